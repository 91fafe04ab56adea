#pragma once
// SeenByLine: the failure screen's line on why the guards won. When its object shows, and the
// mission was lost to a guard - the player killed by a character's shot, or any failure while
// a guard had him engaged - its label shows the line of that guard's perception record
// ("Seen by Guard 3 at 12.4 m, 18° off his view"); otherwise it is empty.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class TextLabel;

class SeenByLine : public ScriptComponent {
public:
    /// The label written; the one on this object when unset.
    Ref<TextLabel> label;

    /// The line for the current state of the scene (empty when no guard is to blame).
    [[nodiscard]] std::string currentLine() const;

    void onEnable() override;
    static void reflect(TypeBuilder<SeenByLine>& t);
};

}  // namespace heist
