#pragma once
// Builds objects from scene files.
//
// A scene file is YAML:
//
//   objects:
//     - name: Canvas                 # every key but name is optional
//       tag: Untagged
//       layer: 5                     # 0..31
//       active: true
//       position: [0, 0, 0]          # local, world units
//       rotation: [0, 90, 0]         # local, Euler degrees
//       scale: [1, 1, 1]
//       components:
//         - type: TextLabel          # a registered component type
//           enabled: true
//           text: "Hello"            # fields by name
//           target: Canvas/Panel     # object or component reference: an object path
//           onClick:                 # event hook: a list of calls
//             - {target: Canvas, component: MainMenu_Manager, op: showLevelSelection}
//       children: [ ... ]
//     - template: guard              # an instance of templates/guard.yaml
//       name: Guard 1
//       position: [3, 0, 4]
//       components: [ {type: GuardAgent, speed: 3} ]  # overrides fields of the root's
//                                                     # component of that type, or adds one
//       set: {"Eyes/SightCone.range": 12}             # a field anywhere in the instance
//       children: [ ... ]                             # extra children
//
// Object paths are slash-separated names from the scene's roots ("Canvas/Panel/Title"); a
// path starting with "." is relative to the object holding the field ("./Eyes", "../Door").
// Paths not found in the file are looked up among the objects that survive scene loads.
// Template files (templates/NAME.yaml under the content directory) hold one object in the same
// form as a scene's `objects` entries, under the key `object`.
//
// Every fault is reported with file, line and what is wrong; a file with faults builds
// nothing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DataNode.h"

namespace heist {

class Engine;
class SceneObject;

class SceneLoader {
public:
    explicit SceneLoader(std::string contentDir);

    /// Builds the objects of scene file `file` (relative to the content directory, or absolute)
    /// under `holder`. On any fault nothing stays built, the faults are in errors(), and it
    /// returns false.
    bool build(const std::string& file, Engine& engine, SceneObject& holder);
    /// Same, from text (tests).
    bool buildText(const std::string& text, const std::string& nameForMessages, Engine& engine,
                   SceneObject& holder);

    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& contentDir() const { return contentDir_; }

    /// Faults of a file without keeping anything it builds (the validator).
    std::vector<std::string> check(const std::string& file);

private:
    bool buildTree(const DataNode& root, const std::string& fileName, Engine& engine,
                   SceneObject& holder);
    const DataNode* templateRoot(const std::string& name, std::string& fileOut, std::string& error);

    std::string contentDir_;
    std::vector<std::string> errors_;
    std::map<std::string, std::shared_ptr<DataNode>> templates_;
};

}  // namespace heist
