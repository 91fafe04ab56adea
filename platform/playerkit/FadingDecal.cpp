/*
 * Ages a decal against `placedTime`, lowers its alpha near the end and hands it back when its time
 * is up. A reused decal needs restart, which resets both the clock and the alpha that the last
 * life faded out.
 */
#include "platform/playerkit/FadingDecal.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/render/MeshRenderer.h"

namespace heist {

void FadingDecal::restart() {
    placedTime = static_cast<float>(engine().time().gameTime);
    if (MeshRenderer* mr = getComponent<MeshRenderer>()) mr->color.a = 0.9f;
}

void FadingDecal::ReturnToPool() {
    SceneObject& root = poolRoot ? *poolRoot : object();
    if (ObjectPool* p = pool.get())
        p->giveBack(root);
    else
        root.setActive(false);
}

void FadingDecal::onUpdate() {
    const float age = static_cast<float>(engine().time().gameTime) - placedTime;
    if (age >= lifetime) {
        ReturnToPool();
        return;
    }
    const float left = lifetime - age;
    // With a lifetime of 20 and a fadeTime of 2, age 19 leaves 1 second and an alpha of 0.45. A
    // fadeTime of 0 skips the fade and its division.
    if (left < fadeTime && fadeTime > 0)
        if (MeshRenderer* mr = getComponent<MeshRenderer>())
            mr->color.a = 0.9f * std::clamp(left / fadeTime, 0.f, 1.f);
}

void FadingDecal::reflect(TypeBuilder<FadingDecal>& t) {
    t.field("lifetime", &FadingDecal::lifetime)
        .field("fadeTime", &FadingDecal::fadeTime)
        .field("poolRoot", &FadingDecal::poolRoot)
        .field("pool", &FadingDecal::pool)
        .op("ReturnToPool", &FadingDecal::ReturnToPool);
}

}  // namespace heist
