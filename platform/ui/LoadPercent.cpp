/*
 * Polls a load once per frame and shows its progress; the cast drops the fraction, so 0.259 reads
 * 25%.
 */
#include "platform/ui/LoadPercent.h"

#include <string>

namespace heist {

Routine showLoadPercent(std::shared_ptr<AsyncLoad> load, Ref<TextLabel> label) {
    if (!load) co_return;
    while (!load->isDone()) {
        if (TextLabel* text = label.get())
            text->setText(std::to_string(static_cast<int>(load->progress() * 100.f)) + "%");
        co_await nextFrame();
    }
}

}  // namespace heist
