/*
 * Brings up SDL video with one window and a double-buffered OpenGL 3.3 core context on it, and
 * takes them down again. open() builds in the order SDL, window, context; once SDL has started,
 * each failure goes through close(), which releases whatever was reached in reverse. The members
 * record how far that got: a null pointer or a false sdlStarted_ means there is nothing to
 * release. The size, swap and fullscreen calls test the window pointer first, so they stay
 * harmless on a closed window.
 */
#include "platform/window/GlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/window/SanitizerPins.h"

namespace heist {

GlWindow::~GlWindow() {
    close();
}

bool GlWindow::open(const Options& o, std::string& error) {
    // Ctrl-C and SIGTERM are the game's own (platform/core/Interrupt.h), not a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    pinGlDriversForLeakChecks();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        // Game controllers are optional; a machine without the joystick subsystem still plays.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return false;
        }
    }
    // Set only after one of the two starts succeeded, so that close() quits SDL only when there is
    // something to quit.
    sdlStarted_ = true;
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    if (o.fullscreen && !o.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, flags);
    if (!window_) {
        // The message is taken before close(), whose SDL calls could replace the last error.
        error = std::string("the window does not open: ") + SDL_GetError();
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy_gl_version() asks the current context, hence the call above. It gives ten times the
    // major version plus the minor: 3.2 reads as 32, is refused, and is split back into "3.2" for
    // the message.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + " is too old (3.3 needed)";
        close();
        return false;
    }
    // Hidden wins over fullscreen, as in the window flags above; toggleFullscreen() flips from
    // this value.
    fullscreen_ = o.fullscreen && !o.hidden;
    // Adaptive sync first, plain vsync when the driver lacks it; without either the loop paces
    // itself.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

// Each handle is cleared once released, so a second call, such as the destructor's after a failed
// open(), does nothing.
void GlWindow::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

void GlWindow::toggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GlWindow::drawableSize(int& w, int& h) const {
    // Without a window both sizes stay 0, so a caller that divides by the height has to check
    // first.
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlWindow::windowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void GlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

std::string GlWindow::glDescription() const {
    if (!context_) return "no context";
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return "OpenGL " + str(GL_VERSION) + " / " + str(GL_RENDERER);
}

}  // namespace heist
