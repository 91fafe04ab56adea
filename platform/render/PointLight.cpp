/*
 * Enters each light in one shared list while it is enabled, with slot_ remembering its place so
 * that leaving needs no search.
 */
#include "platform/render/PointLight.h"

namespace heist {

namespace {
RunningList<PointLight>& pointLightList() {
    static RunningList<PointLight> list;
    return list;
}
}  // namespace

void PointLight::onEnable() {
    pointLightList().add(this, slot_);
}

void PointLight::onDisable() {
    pointLightList().remove(slot_, [](PointLight& l) -> int& { return l.slot_; });
}

PointLight::~PointLight() {
    // Leaves no dangling pointer in the list; after an earlier onDisable() the slot is -1 and this
    // does nothing.
    onDisable();
}

const std::vector<PointLight*>& PointLight::allRunning() {
    return pointLightList().items();
}

void PointLight::reflect(TypeBuilder<PointLight>& t) {
    t.field("color", &PointLight::color)
        .field("intensity", &PointLight::intensity)
        .range(0, 10000)
        .field("range", &PointLight::range)
        .range(0.01, 10000)
        .field("nightOnly", &PointLight::nightOnly);
}

}  // namespace heist
