/*
 * Switches one car between walking and driving, and separately moves a player to a spawn point.
 * Control runs from the trigger to the get-in button, from its click to OnEnter, and from the
 * get-out click that OnEnter arms to OnExit; scenes can also reach both through their ops. The
 * trigger remembers who walked up, so OnExit has someone to put back on foot. In OnEnter and
 * OnExit a missing button or car skips only its own step.
 */
#include "interactions/CarEnterExit.h"

#include "frontend/FieldCheck.h"
#include "mission/GameplayScript_Handler.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerController.h"

namespace heist {

void CarEnterExit::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    // The driven car carries the tag too, so a collider without a PlayerController above it can
    // get here; the last walker then stays remembered.
    if (auto* pc = other.getComponentInParent<PlayerController>())
        walkedUp_ = Ref<PlayerController>(pc);
    UiButton* button = required(carEnter, *this, "carEnter");
    if (!button) return;
    button->object().setActive(true);
    button->onClick.addListener([] { Log::info("Add Listner Working..."); });
    // The click resolves the component again through the Ref, so a listener that outlives it does
    // nothing.
    Ref<CarEnterExit> self(this);
    button->onClick.addListener([self] {
        if (CarEnterExit* c = self.get()) c->OnEnter();
    });
}

void CarEnterExit::onTriggerExit(SceneObject&) {
    if (UiButton* button = required(carEnter, *this, "carEnter")) {
        button->onClick.removeAllListeners();
        button->object().setActive(false);
    }
}

void CarEnterExit::OnEnter() {
    // The scene's hook runs before the car takes the tag, so its listeners still see the old one.
    OnCarEnter.invoke();
    if (SceneObject* c = required(car, *this, "car")) c->setTag("Player");
    setShown(driver, true, *this, "driver");
    setShown(arrow, false, *this, "arrow");
    if (UiButton* in = carEnter.get()) in->object().setActive(false);
    if (UiButton* out = required(carExit, *this, "carExit")) {
        // One listener however often the player has got in: one click gets him out once.
        if (exitListener_) out->onClick.removeListener(exitListener_);
        Ref<CarEnterExit> self(this);
        // The id is kept so the next drive can remove this listener; 0 means none was added yet.
        exitListener_ = out->onClick.addListener([self] {
            if (CarEnterExit* c = self.get()) c->OnExit();
        });
    }
}

void CarEnterExit::OnExit() {
    OnCarExit.invoke();
    if (SceneObject* c = required(car, *this, "car")) c->setTag("Untagged");
    setShown(driver, false, *this, "driver");
    setShown(arrow, true, *this, "arrow");
    if (UiButton* out = required(carExit, *this, "carExit")) out->object().setActive(false);
    // A player set in the scene wins over the one remembered by the trigger.
    PlayerController* pc = player ? player.get() : walkedUp_.get();
    SceneObject* at = required(spawnPlayer, *this, "spawnPlayer");
    if (!pc)
        reportSceneFault(*this, "no player to put back on foot");
    else if (at)
        pc->object().setPosition(at->position());
}

void CarEnterExit::reflect(TypeBuilder<CarEnterExit>& t) {
    using C = CarEnterExit;
    t.field("carEnter", &C::carEnter)
        .field("carExit", &C::carExit)
        .field("car", &C::car)
        .field("driver", &C::driver)
        .field("arrow", &C::arrow)
        .field("spawnPlayer", &C::spawnPlayer)
        .field("player", &C::player)
        .field("OnCarEnter", &C::OnCarEnter)
        .field("OnCarExit", &C::OnCarExit)
        .op("OnEnter", &C::OnEnter)
        .op("OnExit", &C::OnExit);
}

void SwitchToPlayerKit::Spawn() {
    // The field comes first, then the mission controller's player; with neither, nothing moves.
    SceneObject* who = player ? &player->object() : nullptr;
    if (!who)
        if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get())
            who = gsh->player.get();
    SceneObject* at = required(spawnPoint, *this, "spawnPoint");
    if (!who)
        reportSceneFault(*this, "no player to move");
    else if (at)
        who->setPosition(at->position());
}

void SwitchToPlayerKit::reflect(TypeBuilder<SwitchToPlayerKit>& t) {
    t.field("player", &SwitchToPlayerKit::player)
        .field("spawnPoint", &SwitchToPlayerKit::spawnPoint)
        .op("Spawn", &SwitchToPlayerKit::Spawn);
}

}  // namespace heist
