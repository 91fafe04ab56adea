#pragma once
// ModelSkeleton: makes the objects a skinned glTF model's joints move by.
//
// For every node of the model file that holds no mesh (the joints, the nodes above them and
// empty helpers such as where a hand holds a tool) an object of the node's name is made below
// this one, in the file's tree and at the node's rest transform. Nodes that already have an
// object at their path are left as they are. A MeshRenderer on the same object drawing the same
// model then follows these objects (Skinning.h), so an Animator or AnimationPlayer here poses
// the model by name ("Torso", "Hips/LegL") like any articulated figure.
//
// The file is read once per process. Set from a scene file, the objects are made as the field
// is read (the file's faults are the scene's, at the field's line); set from code, call build()
// (or they are made the next time the component starts running).
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

struct ModelData;

class ModelSkeleton : public ScriptComponent {
public:
    /// glTF model under the content directory (".gltf" or ".glb").
    std::string model;

    void onEnable() override;
    static void reflect(TypeBuilder<ModelSkeleton>& t);

    /// Makes the missing objects now (the model read from `contentDir`). False with `error`
    /// set when the file cannot be read.
    bool build(const std::string& contentDir, std::string& error);

private:
    std::string built_;  // the model the objects were last made for
};

}  // namespace heist
