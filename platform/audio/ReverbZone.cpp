/*
 * Keeps a list of the enabled zones and answers whether a point lies in a zone's box and how large
 * that box is in the world. Zones enter and leave the list in onEnable and onDisable; the audio
 * service reads it each frame to choose the smallest one around the listener.
 */
#include "platform/audio/ReverbZone.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/SceneObject.h"

namespace heist {

const std::vector<std::pair<std::string_view, ReverbPreset>>& EnumNames<ReverbPreset>::names() {
    // AudioSystem indexes this table by the preset's value, so the entries must stay in the enum's
    // order.
    static const std::vector<std::pair<std::string_view, ReverbPreset>> n = {
        {"room", ReverbPreset::Room},   {"smallRoom", ReverbPreset::SmallRoom},
        {"hall", ReverbPreset::Hall},   {"warehouse", ReverbPreset::Warehouse},
        {"vault", ReverbPreset::Vault}, {"stairwell", ReverbPreset::Stairwell},
        {"alley", ReverbPreset::Alley}, {"street", ReverbPreset::Street}};
    return n;
}

namespace {
std::vector<ReverbZone*>& zones() {
    static std::vector<ReverbZone*> list;  // non-owning; entries leave on disable
    return list;
}
}  // namespace

const std::vector<ReverbZone*>& ReverbZone::allRunning() {
    return zones();
}

void ReverbZone::onEnable() {
    zones().push_back(this);
}

void ReverbZone::onDisable() {
    std::erase(zones(), this);
}

bool ReverbZone::contains(const Vec3& world) const {
    // In the object's own frame the box is axis-aligned; scale is part of that frame.
    const Vec3 local = object().inverseTransformPoint(world);
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f &&
           std::fabs(local.z) <= size.z * 0.5f;
}

float ReverbZone::volume() const {
    // The lengths of the first three columns are the scales of the axes: size 4 x 3 x 5 with x
    // scaled by 2 gives 8 * 3 * 5 = 120.
    const Mat4 m = object().localToWorld();
    return glm::length(Vec3(m[0])) * size.x * glm::length(Vec3(m[1])) * size.y *
           glm::length(Vec3(m[2])) * size.z;
}

void ReverbZone::reflect(TypeBuilder<ReverbZone>& t) {
    t.field("size", &ReverbZone::size)
        .field("preset", &ReverbZone::preset)
        .field("wet", &ReverbZone::wet);
}

}  // namespace heist
