#include "frontend/fpsDisplay.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"

namespace heist {

void fpsDisplay::onUpdate() {
    // Real frame length: the read-out measures the frame rate, also while the game is paused.
    deltaTime += (engine().time().realDelta - deltaTime) * 0.1f;
}

std::string fpsDisplay::readout(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    const double fps = seconds > 0 ? 1.0 / static_cast<double>(seconds) : 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, fps);
    return buf;
}

void fpsDisplay::onGui() {
    const Screen& s = engine().screen();
    const int w = s.width;
    const int h = s.height;
    // Whole-number divisions, as the read-out has always been laid out.
    const int labelHeight = (2 * h) / 100;
    const int fontSize = (2 * h) / 20;
    UiRect rect{0, 0, static_cast<float>(w), static_cast<float>(labelHeight)};
    Gui::label(rect, readout(deltaTime), Color::white(), static_cast<float>(fontSize));
}

void fpsDisplay::reflect(TypeBuilder<fpsDisplay>&) {}

}  // namespace heist
