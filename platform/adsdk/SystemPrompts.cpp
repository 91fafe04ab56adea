/*
 * Builds a timed toast and a two-button dialog out of scene objects at run time. Both hang under
 * one canvas root that is looked up by name among the engine's persistent roots and created on
 * first use. No pointer is kept between calls: the scene tree itself is the state, and an open
 * dialog or a standing toast is recognised by the name of its object. The toast removes itself
 * through a component that checks the clock on update, the dialog through its buttons' listeners.
 */
#include "platform/adsdk/SystemPrompts.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"

namespace heist {

namespace {

constexpr const char* kRootName = "System Prompts";

/// Removes the toast once its time is up (real time: toasts run while the game is paused).
class ToastTimer final : public ScriptComponent {
public:
    // A real time, not a length. The default 0 would end the toast at its first update, so
    // showToast sets this right after adding the component.
    double until = 0;
    void onUpdate() override {
        if (engine().time().realTime >= until) engine().destroy(&object());
    }
};

// A root already marked destroyed is passed over, as it can still be listed; a new one then takes
// its place.
SceneObject& systemPromptRoot(Engine& engine) {
    for (SceneObject* r : engine.persistentRoots())
        if (r->name() == kRootName && !r->destroyed()) return *r;
    SceneObject* o = engine.createObject(kRootName);
    engine.keepAcrossLoads(o);
    auto* canvas = o->addComponent<Canvas>();
    canvas->sortOrder = 1100;
    return *o;
}

// With both anchors on one point the offsets alone give the size: {-300, 60} to {300, 120} is 600
// wide and 60 high. With anchors {0, 0} and {1, 1} the element follows its parent, and the offsets
// are margins.
void placePrompt(UiElement& e, Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax) {
    e.anchorMin = aMin;
    e.anchorMax = aMax;
    e.offsetMin = oMin;
    e.offsetMax = oMax;
}

TextLabel& promptText(SceneObject& parent, const char* name, const std::string& s, float size) {
    SceneObject* o = parent.engine().createObject(name, &parent);
    auto* l = o->addComponent<TextLabel>();
    l->fontSize = size;
    l->setText(s);
    return *l;
}

}  // namespace

void showToast(Engine& engine, const std::string& message, double seconds) {
    SceneObject& root = systemPromptRoot(engine);
    if (SceneObject* old = root.find("Toast")) engine.destroy(old);
    SceneObject* o = engine.createObject("Toast", &root);
    auto* panel = o->addComponent<Panel>();
    panel->color = {0.1f, 0.1f, 0.12f, 0.92f};
    placePrompt(*panel, {0.5f, 0}, {0.5f, 0}, {-300, 60}, {300, 120});
    placePrompt(promptText(*o, "Text", message, 26), {0, 0}, {1, 1}, {10, 0}, {-10, 0});
    auto* timer = o->addComponent<ToastTimer>();
    timer->until = engine.time().realTime + seconds;
    Log::trace("toast: \"" + message + "\"");
}

void openRatePrompt(Engine& engine, const std::string& storePage) {
    SceneObject& root = systemPromptRoot(engine);
    // An open dialog keeps the store page it was built with; the one passed now is dropped.
    if (root.find("RateDialog")) return;
    SceneObject* o = engine.createObject("RateDialog", &root);
    auto* shade = o->addComponent<Panel>();
    shade->color = {0, 0, 0, 0.6f};
    SceneObject* box = engine.createObject("Box", o);
    auto* panel = box->addComponent<Panel>();
    panel->color = {0.1f, 0.11f, 0.16f, 1};
    placePrompt(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {-340, -170}, {340, 170});
    placePrompt(promptText(*box, "Title", "Enjoying Heist?", 44), {0.5f, 0.8f}, {0.5f, 0.8f},
                {-320, -32}, {320, 32});
    placePrompt(promptText(*box, "Body",
                           "Tell other players what you think: rate the game in the store.", 26),
                {0.5f, 0.52f}, {0.5f, 0.52f}, {-310, -50}, {310, 50});
    // The listeners hold a Ref instead of the raw pointer, so closing does nothing once the dialog
    // is gone.
    Ref<SceneObject> dialog(o);
    auto closeDialog = [&engine, dialog] {
        if (SceneObject* d = dialog.get()) engine.destroy(d);
    };
    SceneObject* rate = engine.createObject("Rate", box);
    auto* rb = rate->addComponent<UiButton>();
    rb->caption = "Rate now";
    rb->color = {0.15f, 0.5f, 0.25f, 0.95f};
    placePrompt(*rb, {0.72f, 0.17f}, {0.72f, 0.17f}, {-120, -32}, {120, 32});
    // The listener runs long after this call returns, so it copies storePage and closeDialog; the
    // engine is held by reference and must outlive the dialog.
    rb->onClick.addListener([&engine, storePage, closeDialog] {
        engine.device().openUrl(storePage);
        closeDialog();
    });
    SceneObject* later = engine.createObject("Later", box);
    auto* lb = later->addComponent<UiButton>();
    lb->caption = "Not now";
    placePrompt(*lb, {0.28f, 0.17f}, {0.28f, 0.17f}, {-120, -32}, {120, 32});
    lb->onClick.addListener(closeDialog);
    Log::trace("rate-the-app dialog opens (store page " + storePage + ")");
}

bool ratePromptOpen(Engine& engine) {
    for (SceneObject* r : engine.persistentRoots())
        if (r->name() == kRootName && !r->destroyed())
            if (SceneObject* d = r->find("RateDialog")) return !d->destroyed();
    return false;
}

}  // namespace heist
