/*
 * Switches pages by activating one and deactivating the others, with the tab accents following the
 * same index. `page` holds the current choice, so closing and reopening the dialog returns to the
 * page last shown.
 */
#include "frontend/OptionsDialog.h"

#include <algorithm>

#include "frontend/SoundManager.h"
#include "platform/core/Codecs.h"
#include "platform/ui/UiButton.h"

namespace heist {

void OptionsDialog::showPage(int index) {
    // With no pages the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (pages.empty()) return;
    // Out-of-range requests land on the nearest page: with three pages, 5 becomes 2 and -1 becomes
    // 0.
    page = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (SceneObject* p = pages[i].get()) p->setActive(static_cast<int>(i) == page);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (SceneObject* t = tabs[i].get())
            if (UiButton* b = t->getComponent<UiButton>()) b->accent = static_cast<int>(i) == page;
}

void OptionsDialog::click() {
    if (SoundManager* s = SoundManager::_SoundManager.get()) s->playButtonClickSound();
}

void OptionsDialog::close() {
    object().setActive(false);
}

void OptionsDialog::onEnable() {
    showPage(page);
}

void OptionsDialog::reflect(TypeBuilder<OptionsDialog>& t) {
    using O = OptionsDialog;
    t.field("pages", &O::pages)
        .field("tabs", &O::tabs)
        .field("page", &O::page)
        .range(0, 16)
        .op("showPage", &O::showPage)
        .op("click", &O::click)
        .op("close", &O::close);
}

}  // namespace heist
