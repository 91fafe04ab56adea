#pragma once
// GlWindow: an SDL window with an OpenGL 3.3 core context (any later core version the driver
// gives is fine). Visible and resizable for play, hidden for off-screen rendering.
#include <string>

struct SDL_Window;

namespace heist {

class GlWindow {
public:
    struct Options {
        std::string title = "Heist";
        int width = 1280, height = 720;  ///< window size, pixels
        bool hidden = false;
        bool fullscreen = false;
        bool vsync = true;
    };
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    /// Initialises SDL video and opens the window; false with `error` set on failure.
    bool open(const Options& o, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    /// Size of the GL drawable in pixels (larger than the window on high-density screens).
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    void swap();
    SDL_Window* handle() const { return window_; }
    /// "OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe" and the like.
    std::string glDescription() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool sdlStarted_ = false;
};

}  // namespace heist
