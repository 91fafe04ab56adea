#pragma once
// What a phone's system shows on a game's behalf, drawn in the window: a short toast message
// and the rate-the-app dialog. Both live in the persistent "System Prompts" canvas, over the
// game and its ads, and are traced in the log, so a headless run reports them.
#include <string>

namespace heist {

class Engine;

/// Seconds of real time a short toast stays on screen.
inline constexpr double kShortToastSeconds = 2.0;

/// Shows `text` near the bottom of the screen for `seconds` of real time; a newer toast
/// replaces an older one.
void showToast(Engine& engine, const std::string& text, double seconds = kShortToastSeconds);

/// Opens the rate-the-app dialog: "Rate now" opens `storePage` (an http or https address)
/// in the browser, "Not now" closes it. A dialog already open stays as it is.
void openRatePrompt(Engine& engine, const std::string& storePage);

/// True while the rate-the-app dialog is open (tests).
bool ratePromptOpen(Engine& engine);

}  // namespace heist
