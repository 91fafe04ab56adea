#pragma once
// Animations stored in glTF 2.0 files: each animation's translation, rotation and scale
// channels, keyed by the path of node names from a root of the file's scene. Weights (morph
// targets) are not read.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

struct ModelAnimationChannel {
    enum class Target { Translation, Rotation, Scale };
    /// Slash-separated node names from a root node down to the animated node ("Body/ArmL").
    std::string nodePath;
    Target target = Target::Translation;
    /// True for STEP samplers; LINEAR and CUBICSPLINE (its values only) interpolate linearly.
    bool step = false;
    std::vector<float> times;  ///< seconds, non-decreasing
    /// x, y, z (and w for rotations, as glTF stores them) per key.
    std::vector<Vec4> values;
};

struct ModelAnimation {
    std::string name;  ///< the file's name for it, else "Animation<index>"
    std::vector<ModelAnimationChannel> channels;
};

/// Reads every animation of a model file. On failure returns false and sets `error` to a
/// message naming the file and the fault; a file without animations gives an empty list.
bool loadModelAnimations(const std::string& path, std::vector<ModelAnimation>& out,
                         std::string& error);

}  // namespace heist
