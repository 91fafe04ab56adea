#pragma once
// MeshRenderer: draws its object with a primitive shape or a glTF model, tinted by `color`
// and optionally textured. Pure data: the windowed renderer reads it every frame, headless
// runs ignore it.
//
// The material: `color` and the picture are the surface's own colour as painted (sRGB, as a
// colour picker shows it); light is worked out in linear space. `normalMap` adds the small
// bumps of the surface (a tangent-space picture, e.g. "textures/brick_normal.png").
// `tileSize` > 0 lays the picture on in world units instead of the mesh's own coordinates:
// each face of the object gets one repeat per `tileSize` metres of its scaled size, so a
// 40 m wall and a 2 m wall show bricks of one size. `emissive` is light the surface gives off
// itself (linear, may exceed 1: lit windows, signs, lamp bulbs), times the picture's colour
// when there is one: shadows do not dim it, fog does, and with `emissiveNightOnly` it fades in
// only as the sky darkens.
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
    /// Tangent-space normal picture under content/; empty: a flat surface. It follows the
    /// colour picture's coordinates (textureScale and tileSize included).
    std::string normalMap;
    /// Metres per repeat of the pictures laid on by face (at least 0; 0: the mesh's own
    /// coordinates times textureScale).
    float tileSize = 0;
    /// Light given off, linear RGB (alpha unused); black for none.
    Color emissive{0, 0, 0, 1};
    /// The emissive light fades in as the sky darkens (shop windows, street lamps).
    bool emissiveNightOnly = false;
    /// Strength of the shine of light sources on the surface, 0 (matt) to 1 (polished).
    float specular = 0;
    /// Whether the mesh throws shadows (large flat floors need not: nothing lies below them).
    bool castShadows = true;

    void setColor(Color c) { color = c; }

    ~MeshRenderer() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<MeshRenderer>& t);

    /// Light given off at `night` (0 full day .. 1 full night), as drawn.
    Color emissionAt(float night) const {
        float k = emissiveNightOnly ? night : 1.f;
        return {emissive.r * k, emissive.g * k, emissive.b * k, 1};
    }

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
