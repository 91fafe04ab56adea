#pragma once
// The two shop zones: trigger volumes at the shops that switch a shop's interface on when the
// player (tag "Player", also the driven car) arrives. They only show and hide objects.
//
// PawnShopEnterExit: arriving opens the panel and its buttons and switches the navigation guide
// off; nothing closes them again here.
// WeaponStoreEnterExit: the panel is open exactly while the player is inside; the button group,
// once shown, stays.
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PawnShopEnterExit : public ScriptComponent {
public:
    Ref<SceneObject> activePanel;
    Ref<SceneObject> activeButtons;
    /// The navigation guide that leads the player to the pawn shop.
    Ref<SceneObject> offNavigate;

    void onTriggerEnter(SceneObject& other) override;
    static void reflect(TypeBuilder<PawnShopEnterExit>& t);
};

class WeaponStoreEnterExit : public ScriptComponent {
public:
    Ref<SceneObject> activePanel;
    Ref<SceneObject> activeButtons;

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    static void reflect(TypeBuilder<WeaponStoreEnterExit>& t);
};

}  // namespace heist
