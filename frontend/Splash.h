#pragma once
// Splash: shows the splash picture and, when asked, loads the main menu after a fixed delay.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class Splash : public ScriptComponent {
public:
    /// The full-screen splash image.
    Ref<ImageView> SplashImage;
    /// Picture (path under content/) put into SplashImage on the first frame.
    std::string splashSprite;

    /// Game seconds from loadscene to the switch to the main menu.
    static constexpr double kDelay = 3.0;
    /// Build index of the main menu.
    static constexpr int kMenuScene = 1;

    void onFirstFrame() override;
    /// Loads the main menu kDelay seconds of game time from now (synchronously, at the end of
    /// that frame). A second call while one is waiting changes nothing. Called before the
    /// splash object runs (a hook raised earlier in the same scene activation), the wait
    /// starts as soon as it does.
    void loadscene();

    void onEnable() override;

    static void reflect(TypeBuilder<Splash>& t);

private:
    Routine delayedLoad();
    RoutineHandle pending_;
    bool requested_ = false;  // asked before the object was running
};

}  // namespace heist
