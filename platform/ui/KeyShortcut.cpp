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

namespace {
// Sibling indices from the root down to `o`; the holder's index of the root comes first.
std::vector<int> chain(const SceneObject& o) {
    std::vector<int> out;
    for (const SceneObject* p = &o; p; p = p->parent()) out.push_back(p->siblingIndex());
    out.push_back(o.persistent() ? 1 : 0);  // persistent objects after the scene's
    std::reverse(out.begin(), out.end());
    return out;
}
}  // namespace

bool KeyShortcut::laterInHierarchy(const SceneObject& a, const SceneObject& b) {
    // Lexicographic order of the chains is depth-first order; a descendant comes after its
    // ancestor because its chain is longer with the same start.
    return chain(b) < chain(a);
}

int KeyShortcut::dispatchPresses(Engine& engine) {
    std::map<std::string, KeyShortcut*> topmost;
    for (KeyShortcut* k : live()) {
        if (&k->engine() != &engine || !k->running() || k->button.empty()) continue;
        if (!engine.input().buttonDown(k->button)) continue;
        KeyShortcut*& best = topmost[k->button];
        if (!best || k->priority > best->priority ||
            (k->priority == best->priority && laterInHierarchy(k->object(), best->object())))
            best = k;
    }
    // Hooks may open or close dialogs (enabling other shortcuts): take references first.
    std::vector<Ref<KeyShortcut>> chosen;
    for (auto& [name, k] : topmost) chosen.emplace_back(k);
    int raised = 0;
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
