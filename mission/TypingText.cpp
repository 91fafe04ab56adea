/*
 * Types a text onto a label one character at a time. On the first frame the text of the source
 * label goes to ShowDlgBar, which can also be called with other text; it splits the text into
 * CharText, clears the label and starts the typing routine. That routine moves characters from
 * CharText to Complete_Text and shows the result after each one.
 */
#include "mission/TypingText.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
std::vector<std::string> utf8Characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 shifted right by 5 is 6, so the character has 2
        // bytes. A stray continuation byte such as 0xA9 fits no pattern and counts as 1.
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xe  ? 3
                          : (lead >> 3) == 0x1e ? 4
                                                : 1;
        std::size_t end = i + 1;
        // Take continuation bytes only; a malformed sequence yields its bytes one by one.
        while (end < s.size() && end < i + len &&
               (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80)
            ++end;
        out.push_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}
}  // namespace

void TypingText::onFirstFrame() {
    if (TextLabel* source = obj.get()) {
        ShowDlgBar(source->getText());
        return;
    }
    Log::error("TypingText on " + object().path() + ": no source label (obj) to type");
}

void TypingText::ShowDlgBar(const std::string& messege) {
    // The pauses between characters run in game time, so at time scale 0 the typing would not
    // advance.
    engine().setTimeScale(1);
    CharText = utf8Characters(messege);
    Complete_Text.clear();
    if (TextLabel* label = DlgBar_Text.get()) {
        label->setText("");
        label->setEnabled(true);
    }
    typing_ = startRoutine(typing(), "typing");
}

Routine TypingText::typing() {
    engine().setTimeScale(1);
    // The line is read afresh each step: a later ShowDlgBar replaces it under a running typing.
    for (std::size_t i = 0; i <= CharText.size(); ++i) {
        // The loop makes one pass more than there are characters: for "Hi", passes 0 and 1 add a
        // letter and pass 2 only waits, so the routine ends one pause after the last letter.
        if (i < CharText.size()) {
            Complete_Text += CharText[i];
            if (TextLabel* label = DlgBar_Text.get()) label->setText(Complete_Text);
        }
        co_await waitGame(TimePause);
    }
}

void TypingText::reflect(TypeBuilder<TypingText>& t) {
    t.field("TimePause", &TypingText::TimePause)
        .range(0, 60)
        .field("DlgBar_Text", &TypingText::DlgBar_Text)
        .field("obj", &TypingText::obj)
        .op("ShowDlgBar", &TypingText::ShowDlgBar);
}

}  // namespace heist
