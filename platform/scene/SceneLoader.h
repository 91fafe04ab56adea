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
//           onClick:                 # event hook: a list of calls, or of fields to set
//             - {target: Canvas, component: MainMenu_Manager, op: showLevelSelection}
//             - {target: Timer, component: TimerScript, field: stopTimer, value: true}
//       children: [ ... ]
//     - template: guard              # an instance of templates/guard.yaml
//       name: Guard 1
//       position: [3, 0, 4]
//       components: [ {type: GuardAgent, speed: 3} ]  # overrides fields of the root's
//                                                     # component of that type, or adds one
//       set: {"Eyes/SightCone.range": 12}             # a field anywhere in the instance
//       children: [ ... ]                             # extra children
//
// Numbers must be finite and fit their field; a field that declares a range (a time, a
// volume, a count) takes only values inside it.
//
// Object paths are slash-separated names from the scene's roots ("Canvas/Panel/Title"); a
// path starting with "." is relative to the object holding the field ("./Eyes", "../Door").
// Paths not found in the file are looked up among the objects that survive scene loads.
// Template files (templates/NAME.yaml under the content directory) hold one object in the same
// form as a scene's `objects` entries, under the key `object`. Template names stay inside
// templates/ ("missions/night_shift"; no "..", no absolute paths).
//
// Every fault is reported with file, line and what is wrong; a file with faults builds
// nothing. A fault inside a template names the template's own line and where it was
// instanced ("templates/guard.yaml:7: what (instanced at scenes/gameplay.yaml:40)").
//
// Files come from players and modders, so what one file may cost is bounded before anything
// is built: a scene (with every template it instances) may create at most maxObjects()
// objects, a template that instances itself is refused at its first repetition with the chain
// of files, and YAML aliases copy a bounded number of nodes (YamlReader.h).
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DataNode.h"
#include "platform/scene/YamlReader.h"

namespace heist {

class Engine;
class SceneObject;

/// One fault of a load. The same fault met again through another instance of its template
/// adds that instancing site instead of a second line.
struct LoadFault {
    std::string message;                   ///< "file:line: what"
    std::vector<std::string> instancedAt;  ///< "scenes/a.yaml:4" (through ... for nested ones)

    /// The message with the instancing sites, if any: "... (instanced at scenes/a.yaml:4)".
    std::string text() const;
};

class SceneLoader {
public:
    static constexpr std::size_t kDefaultMaxObjects = 100'000;

    explicit SceneLoader(std::string contentDir);

    /// The most objects one file may create, templates included.
    void setMaxObjects(std::size_t n) { maxObjects_ = n; }
    std::size_t maxObjects() const { return maxObjects_; }

    /// Builds the objects of scene file `file` (relative to the content directory, or absolute)
    /// under `holder`. On any fault nothing stays built, the faults are in errors(), and it
    /// returns false.
    bool build(const std::string& file, Engine& engine, SceneObject& holder);
    /// Same, from text (tests).
    bool buildText(const std::string& text, const std::string& nameForMessages, Engine& engine,
                   SceneObject& holder);

    /// The faults of the last build, as text.
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<LoadFault>& faults() const { return faults_; }
    const std::string& contentDir() const { return contentDir_; }

    /// Faults of a scene or template file (relative to the content directory) without keeping
    /// anything it builds (the validator).
    std::vector<LoadFault> checkFaults(const std::string& file);
    std::vector<std::string> check(const std::string& file);

    /// Uses `text` as the template file `file` ("templates/x.yaml") instead of the disk
    /// (tests and fuzzing).
    void addTemplateText(const std::string& file, const std::string& text);

    /// Adds `fault` to `list`, or its instancing sites to the same fault already there.
    static void mergeFault(std::vector<LoadFault>& list, const LoadFault& fault);

private:
    struct Template {
        std::shared_ptr<DataNode> root;   ///< the whole file; null when unreadable
        std::string error;                ///< why it cannot be used (the file's own fault)
        std::vector<std::string> faults;  ///< faults of a readable file (keys given twice)
    };
    friend struct SceneBuilder;
    friend struct ObjectCounter;

    bool buildTree(const DataNode& root, const std::vector<std::string>& readFaults,
                   const std::string& fileName, Engine& engine, SceneObject& holder);
    bool buildObjects(const std::vector<const DataNode*>& objects,
                      const std::vector<std::string>& readFaults, const std::string& fileName,
                      bool isTemplate, Engine& engine, SceneObject& holder);
    /// The template called `name` ("guard", "missions/x", "templates/x.yaml"), read once.
    const Template& findTemplate(const std::string& name, std::string& fileOut);
    static Template templateFrom(YamlResult r, const std::string& rel);
    void finishErrors();

    std::string contentDir_;
    std::size_t maxObjects_ = kDefaultMaxObjects;
    std::vector<LoadFault> faults_;
    std::vector<std::string> errors_;
    std::map<std::string, Template> templates_;
};

}  // namespace heist
