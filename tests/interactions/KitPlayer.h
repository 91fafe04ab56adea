#pragma once
// A player of the player kit for the interaction tests: an object tagged "Player" with a
// kinematic body capsule (so trigger volumes notice it) and a PlayerController whose weapon
// object holds a PlayerWeaponSet of 12 slots: 2 to 5 the heist tools, 7 to 11 the shop
// weapons, none owned. Moved by hand with setPosition.
#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/PlayerkitComponents.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist::test {

struct KitPlayer {
    SceneObject* object = nullptr;
    PlayerController* controller = nullptr;
    PlayerWeaponSet* weapons = nullptr;

    /// Builds the player under `parent` (a scene root when null), or onto `existing`.
    explicit KitPlayer(Engine& engine, SceneObject* existing = nullptr) {
        registerPlayerkitComponents();
        object = existing ? existing : engine.createObject("Player");
        object->setTag("Player");
        object->addComponent<CapsuleCollider>();
        object->addComponent<RigidBody>()->setKinematic(true);
        controller = object->addComponent<PlayerController>();
        SceneObject* w = engine.createObject("Weapons", object);
        controller->weaponObj = Ref<SceneObject>(w);
        weapons = w->addComponent<PlayerWeaponSet>();
        weapons->switchTime = 0.25f;
        weapons->player = Ref<PlayerController>(controller);
        for (int i = 0; i < 12; ++i) {
            SceneObject* s = engine.createObject("Slot " + std::to_string(i), w);
            auto* slot = s->addComponent<WeaponSlot>();
            slot->weaponName = "slot " + std::to_string(i);
            slot->kind = (i >= 2 && i <= 5) ? WeaponKind::Tool : WeaponKind::Gun;
            weapons->weaponOrder.emplace_back(s);
        }
    }
    WeaponSlot& slot(int i) const { return *weapons->slot(i); }
    void give(int slotIndex) const { slot(slotIndex).haveWeapon = true; }
};

}  // namespace heist::test
