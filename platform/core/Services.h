#pragma once
// Engine services: systems that live beside the scene graph (physics, navigation, audio,
// rendering) and hook into the frame. The engine never knows their concrete types; game code
// reaches them with engine.service<T>().
namespace heist {

class EngineService {
public:
    virtual ~EngineService() = default;
    /// Start of a frame, after time advanced.
    virtual void beginFrame() {}
    /// One fixed physics step of `dt` game seconds, after the components' physics calls.
    virtual void physicsStep(float /*dt*/) {}
    /// After the every-frame calls and routines, before the after-every-frame calls (animation
    /// poses, so after-every-frame calls see them).
    virtual void beforeLateUpdate() {}
    /// After every-frame, routine and after-every-frame calls.
    virtual void endUpdate() {}
    /// Drawing of the scene (windowed runs).
    virtual void render() {}
    /// Just before the components' immediate-mode GUI calls.
    virtual void beforeGui() {}
    /// After the GUI and debug-shape calls: draw them, present the frame.
    virtual void afterGui() {}
    /// Just before a scene load removes the scene's objects.
    virtual void sceneUnloading() {}
    /// After a new scene's objects exist.
    virtual void sceneLoaded() {}
};

}  // namespace heist
