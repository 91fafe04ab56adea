#pragma once
// Reading animation files (format in AnimFile.h) and turning glTF animations into clips.
// Files are outside data: every fault is reported as "file:line: what", and a file with any
// fault yields nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimFile.h"
#include "platform/core/DataNode.h"

namespace heist {

struct ModelAnimation;

/// Loads an imported file by its content path; null with `error` set when it cannot.
using AnimImporter =
    std::function<std::shared_ptr<const AnimFile>(const std::string& path, std::string& error)>;

/// Reads an animation file from its YAML tree. `name` is used in messages. Null, with the
/// faults appended to `faults`, when anything is wrong.
std::shared_ptr<const AnimFile> readAnimFile(const DataNode& root, const std::string& name,
                                             const AnimImporter& import,
                                             std::vector<std::string>& faults);

/// Clips from a model's animations: one clip per animation, one track per animated node
/// (its path of node names, see AnimBinding for how paths find objects), rotations as stored.
std::shared_ptr<const AnimFile> animFileFromModel(const std::vector<ModelAnimation>& animations,
                                                  const std::string& name);

}  // namespace heist
