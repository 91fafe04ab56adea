#pragma once
// AnimFile: one animation file under content/anim/: clips, and optionally a state machine
// (parameters and layers of states and transitions) that plays them. Loaded once per path
// and shared, read-only, by every component that uses it (see AnimLibrary).
//
// The format (YAML); every key but the ones marked is optional:
//
//   import: [anim/guard_clips.yaml, models/guard.glb]  # more clips: the clips of other
//                                                       # animation files, the animations
//                                                       # of glTF models
//   clips:
//     - name: Walk                 # required, unique in the file
//       length: 1.0                # seconds; default: the last key's time
//       loop: true                 # default for states and players (false)
//       relative: true             # default of the tracks' `relative` (false)
//       tracks:
//         - path: LegL             # required; relative to the animated object, "." for itself
//           relative: true         # keys add to the rest pose (see AnimClip.h)
//           interpolation: linear  # linear (default) or step
//           position: [[0, 0, 0, 0], [0.5, 0, 0.05, 0]]  # rows of [time, x, y, z]
//           rotation: [[0, 25, 0, 0], [0.5, -25, 0, 0]]  # Euler degrees (pitch, yaw, roll)
//           scale:    [[0, 1, 1, 1]]
//         - path: .
//           component: CameraControl                 # a field track: a float or vec3 field
//           field: CameraAnglesAnim
//           keys: [[0, 0, 0, 0], [0.1, -4, 0, 0]]    # rows of [time, value] or [time, x, y, z]
//
//   parameters:
//     - {name: AnimState, type: int, default: 0}      # int, float, bool or trigger
//     - {name: Attack, type: trigger}
//   layers:                        # layer 0 first; later layers override it where they animate
//     - name: Base
//       weight: 1                  # 0..1; layer 0 always counts fully
//       start: Idle                # default: the first state
//       states:
//         - {name: Idle, clip: Idle, speed: 1, loop: true}  # clip may be left out: an empty
//                                                           # state one second long
//       transitions:               # tried in file order, "any" ones first
//         - from: Idle             # a state, a list of states, or any
//           to: Walk               # required
//           when: [AnimState == 1] # all must hold; see below
//           exitTime: 0.9          # normalised time of the source state it waits for
//           duration: 0.15         # cross-fade, seconds (default 0.1)
//           offset: 0              # normalised time the target state starts at
//           toSelf: false          # an "any" transition may restart the current state
//
// Conditions: "Name == 3", "Name != 3", "Name > 0.5", "Name < 2" on ints (all four) and
// floats (> and <); "Name" (true) and "not Name" or "!Name" (false; quote it, a bare ! starts
// a YAML tag) on bools; "Name" on triggers. A trigger
// stays set until a transition that names it fires (which consumes it) or it is reset.
// A transition needs conditions or an exit time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimClip.h"

namespace heist {

enum class AnimParamType { Int, Float, Bool, Trigger };

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Int;
    double value = 0;  ///< default; ints, bools and triggers (0 or 1) are held as numbers too
};

struct AnimCondition {
    enum class Op { Equals, NotEquals, Greater, Less, IsTrue, IsFalse };
    int param = -1;  ///< index in AnimFile::parameters
    Op op = Op::IsTrue;
    double threshold = 0;
};

struct AnimTransition {
    int from = -1;  ///< state index; -1 for "any state"
    int to = -1;
    std::vector<AnimCondition> conditions;
    float exitTime = -1;  ///< normalised; negative: none
    float duration = 0.1f;
    float offset = 0;
    bool toSelf = false;
    int line = 0;  ///< where it was written, for messages
};

struct AnimState {
    std::string name;
    const AnimClip* clip = nullptr;  ///< null: an empty state
    float speed = 1;
    bool loop = false;
    /// Seconds of one play: the clip's length, 1 for an empty state or a zero-length clip.
    float length() const { return clip && clip->length > 0 ? clip->length : 1.f; }
};

struct AnimLayer {
    std::string name;
    float weight = 1;
    int start = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyTransitions;
    /// Transitions leaving each state, by state index.
    std::vector<std::vector<AnimTransition>> transitions;

    int stateIndex(std::string_view name) const;
};

struct AnimFile {
    std::string path;  ///< as it was named (content-relative), for messages
    /// Clips this file defines; stable addresses (states point at them).
    std::vector<std::unique_ptr<AnimClip>> ownClips;
    /// Files whose clips were imported, kept alive for the states that point into them.
    std::vector<std::shared_ptr<const AnimFile>> imports;
    /// Every clip a state or player can name: the file's own, then the imported ones.
    std::vector<const AnimClip*> clips;
    std::vector<AnimParam> parameters;
    std::vector<AnimLayer> layers;

    const AnimClip* clip(std::string_view name) const;
    int parameterIndex(std::string_view name) const;
    bool isController() const { return !layers.empty(); }
};

std::string_view animParamTypeName(AnimParamType t);

}  // namespace heist
