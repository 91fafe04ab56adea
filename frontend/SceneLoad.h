#pragma once
// SceneLoad: loads the main menu at once (synchronously, at the end of the frame).
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class SceneLoad : public ScriptComponent {
public:
    static constexpr int kMenuScene = 1;
    void LoadScene();
    static void reflect(TypeBuilder<SceneLoad>& t);
};

}  // namespace heist
