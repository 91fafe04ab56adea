#pragma once
// The test level of the player kit with the camera rig on it: a pivot (LookControl,
// ViewAnimOffsets) with the main camera (CameraControl, Camera) below it, and a weapon object
// under the pivot holding a pistol (slot 0) and a scoped rifle (slot 1).
#include "camera/CameraControl.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerAim.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/ViewAnimOffsets.h"
#include "platform/playerkit/WeaponSlot.h"
#include "platform/playerkit/WeaponSway.h"
#include "platform/render/Camera.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {

class RigFixture : public KitFixture {
public:
    RigFixture() {
        aim = player->addComponent<PlayerAim>();
        pivotObj = engine.createObject("CameraRig");
        look = pivotObj->addComponent<LookControl>();
        look->playerObj = Ref<SceneObject>(player);
        anim = pivotObj->addComponent<ViewAnimOffsets>();
        anim->walker = Ref<PlayerWalker>(walker);
        cam = engine.createObject("Main Camera", pivotObj);
        cam->setTag("MainCamera");
        rig = cam->addComponent<CameraControl>();
        rig->playerObj = Ref<SceneObject>(player);
        cam->addComponent<Camera>();
        weapons = engine.createObject("Weapons", pivotObj);
        sway = weapons->addComponent<WeaponSway>();
        set = weapons->addComponent<PlayerWeaponSet>();
        for (int i = 0; i < 2; ++i) {
            SceneObject* s = engine.createObject(i ? "Rifle" : "Pistol", weapons);
            auto* w = s->addComponent<WeaponSlot>();
            w->weaponName = s->name();
            w->haveWeapon = true;
            w->fpZoomInTp = i == 1;
            set->weaponOrder.emplace_back(s);
        }
        controller->weaponObj = Ref<SceneObject>(weapons);
    }

    void press(const char* button) { engine.input().setButton(button, true); }
    void letGo(const char* button) { engine.input().setButton(button, false); }
    /// A press and release of the camera button within one frame (a tap).
    void tapCamera() {
        press("Camera");
        letGo("Camera");
        run(kFrame);
    }
    float now() const { return static_cast<float>(engine.time().gameTime); }
    /// How far the camera sits from the orbit pivot.
    float orbitDistance() const { return glm::distance(cam->position(), rig->targetPos2); }

    PlayerAim* aim = nullptr;
    SceneObject* pivotObj = nullptr;
    LookControl* look = nullptr;
    ViewAnimOffsets* anim = nullptr;
    SceneObject* cam = nullptr;
    CameraControl* rig = nullptr;
    SceneObject* weapons = nullptr;
    WeaponSway* sway = nullptr;
    PlayerWeaponSet* set = nullptr;
};

}  // namespace heist::test
