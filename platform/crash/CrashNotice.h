#pragma once
// CrashNotice: the menu's dialog after an unexpected close. On its first frame, when the game
// closed unexpectedly at the last start and nothing has shown it yet in this run, it writes
// the report's path into `pathLabel` and shows `dialog`. The dialog's own buttons close it.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class CrashNotice : public ScriptComponent {
public:
    Ref<SceneObject> dialog;
    Ref<TextLabel> pathLabel;

    void onFirstFrame() override;
    static void reflect(TypeBuilder<CrashNotice>& t);
};

}  // namespace heist
