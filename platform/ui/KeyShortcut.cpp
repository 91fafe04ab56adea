/*
 * Gives each button press to a single shortcut. Enabled shortcuts of all engines share one static
 * list, so dispatchPresses filters by engine, picks a winner per button, and only then raises the
 * hooks.
 */
#include "platform/ui/KeyShortcut.h"

#include <algorithm>
#include <map>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace heist {

std::vector<KeyShortcut*>& KeyShortcut::live() {
    static std::vector<KeyShortcut*> list;  // non-owning; entries leave on disable
    return list;
}

void KeyShortcut::onEnable() {
    live().push_back(this);
}

void KeyShortcut::onDisable() {
    std::erase(live(), this);
}

int KeyShortcut::dispatchPresses(Engine& engine) {
    std::map<std::string, KeyShortcut*> topmost;
    for (KeyShortcut* k : live()) {
        if (&k->engine() != &engine || !k->running() || k->button.empty()) continue;
        if (!engine.input().buttonDown(k->button)) continue;
        // A button seen for the first time gets a null entry here, which the first candidate
        // replaces. Priority 5 beats 3 wherever the objects lie; only equal priorities compare
        // hierarchy order.
        KeyShortcut*& best = topmost[k->button];
        if (!best || k->priority > best->priority ||
            (k->priority == best->priority && SceneObject::precedes(best->object(), k->object())))
            best = k;
    }
    // Hooks may open or close dialogs (enabling other shortcuts): take references first.
    std::vector<Ref<KeyShortcut>> chosen;
    for (auto& [name, k] : topmost) chosen.emplace_back(k);
    int raised = 0;
    // An earlier hook may have destroyed a later winner; its reference then yields null and it is
    // not counted.
    for (auto& r : chosen)
        if (KeyShortcut* k = r.get()) {
            k->onPressed.invoke();
            ++raised;
        }
    return raised;
}

void KeyShortcut::reflect(TypeBuilder<KeyShortcut>& t) {
    t.field("button", &KeyShortcut::button)
        .field("priority", &KeyShortcut::priority)
        .field("onPressed", &KeyShortcut::onPressed);
}

}  // namespace heist
