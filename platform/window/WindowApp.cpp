#include "platform/window/WindowApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio_openal/OpenAlOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoopPulse.h"
#include "platform/input/ControlMap.h"
#include "platform/input/Cursor.h"
#include "platform/input/InputMap.h"
#include "platform/input/SdlInput.h"
#include "platform/input/UiNavigator.h"
#include "platform/input/UiPointer.h"
#include "platform/touchinput/TouchInput.h"
#include "platform/window/GlOffscreenTarget.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/GlWindow.h"

namespace heist {

namespace {

/// Moves the engine's sound onto `out`. Voice ids belong to the output that issued them, so
/// every source is stopped on the old output first, and those that were playing start again
/// on the new one (from the top: at start-up nothing has played for long).
void switchAudioOutput(Engine& engine, AudioSystem& audio, std::unique_ptr<AudioOutput> out) {
    std::vector<SoundSource*> playing;
    for (const auto& roots : {engine.sceneRoots(), engine.persistentRoots()})
        for (SceneObject* root : roots)
            for (SoundSource* s : root->getComponentsInChildren<SoundSource>(true)) {
                if (s->isPlaying()) playing.push_back(s);
                if (s->voice() >= 0) s->stop();
            }
    audio.setOutput(std::move(out));
    for (SoundSource* s : playing) s->play();
}

void setSuspended(Engine& engine, bool on) {
    if (AudioSystem* a = AudioSystem::of(engine))
        if (auto* al = dynamic_cast<OpenAlOutput*>(&a->output())) al->setSuspended(on);
}

/// Attaches a renderer to the engine for the lifetime of a GL context.
class RendererAttachment {
public:
    RendererAttachment(Engine& engine, const std::string& contentDir)
        : service_(GlRenderService::install(engine)),
          renderer_(std::make_unique<GlRenderer>(engine, contentDir)) {
        service_.renderer = renderer_.get();
    }
    ~RendererAttachment() { service_.renderer = nullptr; }
    GlRenderer& renderer() { return *renderer_; }

private:
    GlRenderService& service_;
    std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace

bool parseSize(std::string_view text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    auto r1 = std::from_chars(text.data(), text.data() + x, w);
    auto r2 = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    if (r1.ec != std::errc() || r1.ptr != text.data() + x || r2.ec != std::errc() ||
        r2.ptr != text.data() + text.size())
        return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

bool displayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool explicitDriver = driver && *driver && std::strcmp(driver, "dummy") != 0;
    // Without a display SDL would fall back to an invisible off-screen driver; that is no
    // place to play, so a display must be named.
    if (!explicitDriver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    // Ctrl-C and SIGTERM are the game's own (platform/core/Interrupt.h), not a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // A named display that does not answer (no server behind $DISPLAY) makes SDL fall through
    // to the invisible drivers too: only a driver that shows something counts, unless the
    // caller asked for one by name.
    const char* current = SDL_GetCurrentVideoDriver();
    bool invisible =
        current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return explicitDriver || !invisible;
}

int runWindowed(Engine& engine, const WindowOptions& opts, const FrameHook& perFrame) {
    GlWindow window;
    GlWindow::Options wo;
    wo.title = opts.title;
    wo.width = opts.width;
    wo.height = opts.height;
    wo.fullscreen = opts.fullscreen;
    wo.vsync = opts.vsync;
    std::string error;
    if (!window.open(wo, error)) {
        Log::error("windowed run: " + error);
        return 1;
    }
    Log::info("windowed run: " + window.glDescription());

    // The game may have read the control map already (the options rebind through it); a bare
    // engine reads it here. Players find the file written for them to edit.
    ControlMap& controls = ControlMap::install(engine);
    if (controls.path().empty() && !opts.dataDir.empty())
        controls.load((std::filesystem::path(opts.dataDir) / "input.yaml").string());
    controls.writeIfMissing();
    SdlInput input;
    input.setControlMap(&controls);
    UiPointer::install(engine);
    UiNavigator::install(engine);
    RendererAttachment attach(engine, opts.contentDir);
    if (opts.sound)
        if (AudioSystem* audio = AudioSystem::of(engine))
            switchAudioOutput(engine, *audio, makeAudioOutput());

    auto syncSize = [&] {
        int dw, dh, ww, wh;
        window.drawableSize(dw, dh);
        window.windowSize(ww, wh);
        if (dw > 0 && dh > 0 && (dw != engine.screen().width || dh != engine.screen().height))
            engine.screen().resize(dw, dh);
        input.setWindowScale(ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f,
                             wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f, dh);
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window.handle()), &ddpi, nullptr,
                              nullptr) == 0 &&
            ddpi > 0)
            engine.screen().dpi = ddpi;
    };
    syncSize();
    // A lock asked for before the window existed takes effect now.
    setCursorLocked(cursorLocked());

    bool focused = true, minimized = false, closed = false;
    double runSeconds = 0;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!closed && !engine.quitRequested() && !interruptSignal()) {
        bool paused = opts.pauseWhenUnfocused && (!focused || minimized);
        SDL_Event e;
        // In the background the loop idles on the event queue instead of spinning.
        bool have = paused ? SDL_WaitEventTimeout(&e, 100) : SDL_PollEvent(&e);
        while (have) {
            switch (e.type) {
                case SDL_QUIT:
                    closed = true;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focused = false;
                            input.releaseAll();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            focused = true;
                            setCursorLocked(cursorLocked());
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            minimized = true;
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            minimized = false;
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            syncSize();
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                        window.toggleFullscreen();
                        break;
                    }
                    input.handleEvent(e);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    // Fingers reach the on-screen controls; SDL also turns the first one into
                    // mouse events, which the menus use.
                    const Vec2 px{e.tfinger.x * static_cast<float>(engine.screen().width),
                                  (1 - e.tfinger.y) * static_cast<float>(engine.screen().height)};
                    TouchInput::install(engine).feedFinger(
                        static_cast<long long>(e.tfinger.fingerId), px, e.type != SDL_FINGERUP);
                    input.handleEvent(e);
                    break;
                }
                default:
                    input.handleEvent(e);
                    break;
            }
            have = SDL_PollEvent(&e);
        }
        bool nowPaused = opts.pauseWhenUnfocused && (!focused || minimized);
        if (nowPaused != paused) setSuspended(engine, nowPaused);
        // A minimised window may get no frame time at all from the system: not a hang.
        MainLoopPulse::setMinimised(minimized);

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        // A frame in the background has no real time: the game stands still but keeps its
        // frame loop (and so its window) alive.
        if (nowPaused) dt = 0;

        syncSize();
        attach.renderer().drawing = !nowPaused;  // nothing is shown in the background
        if (opts.replayStep) {
            // A recording plays itself: the player's devices do not reach the game.
            if (!nowPaused && !opts.replayStep(engine)) break;
        } else {
            input.apply(engine.input());
            if (perFrame) perFrame(engine, runSeconds);
            if (engine.quitRequested()) break;
            engine.step(dt);
        }
        runSeconds += std::min(dt, static_cast<double>(Time::maxDelta));
        if (!nowPaused) window.swap();
        MainLoopPulse::frameDone(engine);

        // Without vsync (or when the driver ignores it) keep to about 240 frames a second.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (spent < 1.0 / 240) SDL_Delay(static_cast<Uint32>((1.0 / 240 - spent) * 1000));
    }
    setSuspended(engine, false);
    MainLoopPulse::setMinimised(false);
    MainLoopPulse::loopEnded();
    if (int sig = interruptSignal()) return interruptExitCode(sig);
    return closed && !engine.quitRequested() ? 0 : engine.exitCode();
}

int renderScreenshot(Engine& engine, const ScreenshotOptions& opts, const FrameHook& perFrame) {
    GlWindow window;
    GlWindow::Options wo;
    wo.width = 64;
    wo.height = 64;
    wo.hidden = true;
    wo.vsync = false;
    std::string error;
    if (!window.open(wo, error)) {
        Log::error("screenshot: " + error);
        return 1;
    }
    int w = std::clamp(opts.width, 16, 8192), h = std::clamp(opts.height, 16, 8192);
    // Off-screen target of the requested size, independent of the (hidden) window.
    GlOffscreenTarget target;
    if (!target.create(w, h, error)) {
        Log::error("screenshot: " + error);
        return 1;
    }
    Log::info("screenshot: " + window.glDescription());
    engine.screen().resize(w, h);
    UiPointer::install(engine);
    UiNavigator::install(engine);
    int rc = 0;
    {
        RendererAttachment attach(engine, opts.contentDir);
        GlRenderer& r = attach.renderer();
        const double step = 1.0 / 60;
        long frames = std::max(1L, std::lround(std::max(opts.seconds, 0.0) / step));
        for (long i = 0; i < frames; ++i) {
            if (perFrame) perFrame(engine, static_cast<double>(i) * step);
            bool last = i == frames - 1 || engine.quitRequested();
            r.drawing = last;
            engine.step(engine.quitRequested() ? 0.0 : step);
            MainLoopPulse::frameDone(engine);
            if (last) break;
        }
        MainLoopPulse::loopEnded();
        if (!writePng(opts.path, w, h, target.read())) {
            Log::error("screenshot: " + opts.path + " cannot be written");
            rc = 1;
        } else {
            Log::info("screenshot: wrote " + opts.path + " (" + std::to_string(w) + "x" +
                      std::to_string(h) + ", " + std::to_string(r.stats().drawCalls) +
                      " draw calls)");
        }
    }
    if (rc == 0 && engine.quitRequested()) rc = engine.exitCode();
    return rc;
}

}  // namespace heist
