/*
 * Keeps the labels in one process-wide list: label appends, beginPhase empties it, and the
 * reference from labels follows both changes.
 */
#include "platform/ui/Gui.h"

namespace heist {

namespace {
std::vector<GuiLabel>& store() {
    static std::vector<GuiLabel> labels;
    return labels;
}
}  // namespace

void Gui::label(const UiRect& rect, std::string text, Color color, float fontSize) {
    store().push_back({rect, std::move(text), color, fontSize});
}

const std::vector<GuiLabel>& Gui::labels() {
    return store();
}

void Gui::beginPhase() {
    store().clear();
}

}  // namespace heist
