#pragma once
// InternetChecker: shows the no-internet panel exactly while the device reports no network.
// Long-lived: on its first frame it registers in `instance` and survives scene loads.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class InternetChecker : public ScriptComponent {
public:
    static inline Ref<InternetChecker> instance;

    /// The no-internet panel.
    Ref<SceneObject> internetPanel;

    void onFirstFrame() override;
    void onUpdate() override;
    /// Updates the panel now.
    void CheckInternetConn();

    static void reflect(TypeBuilder<InternetChecker>& t);
};

}  // namespace heist
