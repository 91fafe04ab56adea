#pragma once
// MeshRenderer: draws its object with a primitive shape or a glTF model, tinted by `color`
// and optionally textured. Pure data: the windowed renderer reads it every frame, headless
// runs ignore it.
//
// Primitive sizes follow the usual engine conventions, in world units before the object's
// scale: Box 1x1x1, Sphere diameter 1, Capsule and Cylinder height 2 and diameter 1 (along y),
// Plane 10x10 in the xz plane facing +y. All are centred on the object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane };
template <>
struct EnumNames<PrimitiveShape> {
    static const std::vector<std::pair<std::string_view, PrimitiveShape>>& names();
};

class MeshRenderer : public ScriptComponent {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    /// Multiplies the texture (or the model's own colours). Alpha below 1 draws blended.
    Color color = Color::white();
    /// Picture under content/ ("textures/brick.png"); empty: untextured.
    std::string texture;
    /// glTF model under content/ (".gltf" or ".glb"); when set it replaces `shape`.
    std::string model;
    /// Texture coordinates are multiplied by this (repeating textures on large planes).
    Vec2 textureScale{1, 1};

    void setColor(Color c) { color = c; }

    ~MeshRenderer() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<MeshRenderer>& t);

    /// Running renderers of every engine, in the order they started running (the renderer
    /// filters by engine). Valid until the next enable or disable.
    static const std::vector<MeshRenderer*>& allRunning();
    /// Identifies this renderer in the renderer's caches; never reused within a run.
    std::uint64_t serial() const { return serial_; }

private:
    friend class StaticBatches;
    int slot_ = -1;  // index in the running list, -1 when absent
    std::uint64_t serial_ = nextSerial();
    mutable int batchSlot_ = -1;  // the static batcher's record, checked against serial_
    static std::uint64_t nextSerial();
};

}  // namespace heist
