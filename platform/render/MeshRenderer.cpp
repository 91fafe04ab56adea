/*
 * Keeps the process-wide list of running mesh renderers and describes their fields for reflection.
 * Enabling appends a renderer and notes its index in slot_; disabling uses that index to remove it
 * without a search. The two must stay in step: list[slot_] is the renderer itself while slot_ is
 * not negative.
 */
#include "platform/render/MeshRenderer.h"

namespace heist {

namespace {
std::vector<MeshRenderer*>& runningList() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

const std::vector<std::pair<std::string_view, PrimitiveShape>>& EnumNames<PrimitiveShape>::names() {
    static const std::vector<std::pair<std::string_view, PrimitiveShape>> n = {
        {"Box", PrimitiveShape::Box},         {"Sphere", PrimitiveShape::Sphere},
        {"Capsule", PrimitiveShape::Capsule}, {"Cylinder", PrimitiveShape::Cylinder},
        {"Plane", PrimitiveShape::Plane},
    };
    return n;
}

void MeshRenderer::onEnable() {
    // A second enable must not list the renderer twice, as disabling removes only one entry.
    if (slot_ >= 0) return;
    auto& list = runningList();
    slot_ = static_cast<int>(list.size());
    list.push_back(this);
}

void MeshRenderer::onDisable() {
    // Also reached from the destructor, so a renderer never outlives its slot.
    if (slot_ < 0) return;
    auto& list = runningList();
    // Swap-remove keeps enable/disable O(1); draw order within a batch does not matter.
    MeshRenderer* last = list.back();
    // With A, B, C listed, disabling A puts C at index 0 and leaves C, B. If this renderer is
    // itself the last, both writes change nothing, so slot_ is cleared only afterwards.
    list[static_cast<std::size_t>(slot_)] = last;
    last->slot_ = slot_;
    list.pop_back();
    slot_ = -1;
}

MeshRenderer::~MeshRenderer() {
    onDisable();
}

std::uint64_t MeshRenderer::nextSerial() {
    static std::uint64_t next = 0;
    // Serials start at 1, so 0 belongs to no renderer.
    return ++next;
}

const std::vector<MeshRenderer*>& MeshRenderer::allRunning() {
    return runningList();
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("model", &MeshRenderer::model)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("normalMap", &MeshRenderer::normalMap)
        .field("tileSize", &MeshRenderer::tileSize)
        .range(0, 10000)
        .field("emissive", &MeshRenderer::emissive)
        .field("emissiveNightOnly", &MeshRenderer::emissiveNightOnly)
        .field("specular", &MeshRenderer::specular)
        .range(0, 1)
        .field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace heist
