#pragma once
// TypingText: types a dialog line into a label one character at a time. On its first frame it
// types the text the source label `obj` holds at that moment, so a panel activated and filled
// in the same frame types the new text.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class TypingText : public ScriptComponent {
public:
    /// Pause after each character, game seconds. The default gives one character a frame.
    float TimePause = 0.0001f;
    /// The visible label that receives the typing.
    Ref<TextLabel> DlgBar_Text;
    /// Source label whose text is typed on the first frame.
    Ref<TextLabel> obj;

    void onFirstFrame() override;

    /// Types `messege`: time scale 1, clears and enables the label, starts the typing. A line
    /// of n characters takes n + 1 waits. A new line during typing does not stop the running
    /// one; both append to the same text.
    void ShowDlgBar(const std::string& messege);

    /// The part typed so far.
    const std::string& typedSoFar() const { return Complete_Text; }
    /// True while the typing of the latest line runs.
    [[nodiscard]] bool isTyping() const { return typing_ && routineRunning(typing_); }

    static void reflect(TypeBuilder<TypingText>& t);

private:
    Routine typing();
    RoutineHandle typing_;
    std::string Complete_Text;
    /// The line being typed, one UTF-8 character per entry (a character is never split).
    std::vector<std::string> CharText;
};

}  // namespace heist
