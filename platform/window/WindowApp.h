#pragma once
// Entry points for the game's main: a windowed run with real time, and an off-screen run that
// writes one picture.
//
// Both drive the same engine loop as headless runs. `perFrame(engine, runSeconds)` is called
// before each frame with the seconds of real time stepped so far (0 before the first frame;
// time stands still while the window is in the background); scripts and quit checks plug in
// there. Both end when engine.quitRequested() is true (or the window closes) and return the
// process exit code.
#include <functional>
#include <string>
#include <string_view>

namespace heist {

class Engine;

using FrameHook = std::function<void(Engine&, double runSeconds)>;

struct WindowOptions {
    std::string title = "Heist";
    int width = 1280, height = 720;  ///< window size at start, pixels
    bool fullscreen = false;         ///< F11 toggles it while playing
    bool vsync = true;
    /// Game time stands still while the window is in the background (sound is muted too).
    bool pauseWhenUnfocused = true;
    /// Pictures, models and fonts are read from here.
    std::string contentDir = "content";
    /// Player files: input.yaml (the control mapping, written with defaults when missing).
    /// Empty: the default controls, no file.
    std::string dataDir;
    /// Opens a sound device for the engine's audio service, if it has one.
    bool sound = true;
    /// Playing back a recording: called once a window frame instead of feeding the devices'
    /// input and stepping the engine (it steps the engine itself, by the recorded duration).
    /// The window closes when it returns false.
    std::function<bool(Engine&)> replayStep;
};

struct ScreenshotOptions {
    std::string path;                ///< PNG to write
    int width = 1280, height = 720;  ///< picture size, pixels
    double seconds = 1;              ///< game runs this long (fixed 1/60 s frames) first
    std::string contentDir = "content";
};

/// True when a window can be shown: a display is set (DISPLAY, WAYLAND_DISPLAY, or an explicit
/// SDL_VIDEODRIVER other than "dummy") and SDL's video starts.
bool displayAvailable();

/// Plays in a window until quit. Returns the engine's exit code, or 1 when no window opens.
int runWindowed(Engine& engine, const WindowOptions& opts, const FrameHook& perFrame);

/// Runs the scene for `seconds` at 1/60 s per frame with nothing on screen, draws the last
/// frame off-screen at the given size and writes it as a PNG. Returns 0 on success, 1 when
/// no GL context opens or the file cannot be written (logged), or the engine's exit code when
/// the game quits on its own.
int renderScreenshot(Engine& engine, const ScreenshotOptions& opts, const FrameHook& perFrame);

/// Parses "WxH" (e.g. "1280x720"); false for anything else or sizes outside 16..8192.
bool parseSize(std::string_view text, int& width, int& height);

}  // namespace heist
