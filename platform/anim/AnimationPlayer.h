#pragma once
// AnimationPlayer: a plain clip player for props (doors, lifts, fans). Plays one clip of its
// files at a time by name, in game time; writes only the channels that clip animates, and
// leaves the pose where the clip ends (or was stopped).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimBinding.h"
#include "platform/anim/AnimFile.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AnimationPlayer : public ScriptComponent {
public:
    /// Content paths of clip files (animation files or glTF models); every clip has a name.
    std::vector<std::string> clips;
    /// Playback rate (0 holds the pose; negative counts as 0).
    float speed = 1;
    /// A clip to start when the component first runs; empty: none.
    std::string autoPlay;

    /// Starts `clipName` from its beginning, replacing the clip playing. False, with one
    /// warning per name, when no file holds it.
    bool play(std::string_view clipName);
    /// True while a clip plays: always for a looping clip, until its end otherwise.
    bool isPlaying() const { return playing_; }
    /// Stops where it is; the pose stays.
    void stop() { playing_ = false; }
    /// The clip playing or last played, or empty.
    const std::string& currentClip() const;
    /// Seconds into the current clip's play (not wrapped).
    double time() const { return time_; }

    void Play(const std::string& clipName) { play(clipName); }

    /// Adds a loaded file (tests and code).
    void addClipFile(std::shared_ptr<const AnimFile> file);
    /// One evaluation of `dt` game seconds (the animation service calls it every frame).
    void evaluate(float dt);

    void onEnable() override;
    void onFirstFrame() override;
    void onDisable() override;
    ~AnimationPlayer() override;
    static void reflect(TypeBuilder<AnimationPlayer>& t);

private:
    const AnimClip* find(std::string_view name) const;

    std::vector<std::shared_ptr<const AnimFile>> files_;
    AnimBinding binding_;
    const AnimClip* clip_ = nullptr;
    int clipIndex_ = -1;
    double time_ = 0;
    bool playing_ = false;
    bool posePending_ = false;  // the first pose of a play is written even at time scale 0
    int slot_ = -1;
    friend class AnimationSystem;
};

}  // namespace heist
