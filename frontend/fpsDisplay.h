#pragma once
// fpsDisplay: an immediate-mode read-out of the smoothed frame time and rate across the top of
// the screen: "12.3 ms (81 fps)", white, in a strip 2% of the screen high with a font a tenth
// of the screen high.
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class fpsDisplay : public ScriptComponent {
public:
    void onUpdate() override;
    void onGui() override;

    /// Smoothed frame duration, seconds (0 until the first frame).
    float smoothedDelta() const { return deltaTime; }
    /// The read-out for a smoothed frame duration of `seconds`.
    static std::string readout(float seconds);

    static void reflect(TypeBuilder<fpsDisplay>& t);

private:
    float deltaTime = 0;
};

}  // namespace heist
