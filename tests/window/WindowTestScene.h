/*
 * Fills an engine with known objects whose colours and places the tests can then look for in a
 * picture. Component types are registered first, then addWorld, addUi or both create the objects;
 * addUi reports its elements and later clicks through a TestUi.
 */
#pragma once
// A small scene for the windowed tests and benchmarks: a camera, a sun, fog, a grid of boxes
// and a canvas with a panel, a title and a button.
#include <cstdlib>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/FogSettings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {

inline void registerAll() {
    registerUiComponents();
    registerRenderComponents();
}

/// Lets SDL reach a GL context when no X display is set (software EGL).
inline void preferOffscreenVideo() {
    // The last argument, 0, keeps a driver already chosen in the environment. It has to be set
    // before SDL starts its video.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

inline void addWorld(Engine& e, int boxes) {
    SceneObject* cam = e.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setPosition({0, 12, -30});
    cam->setRotation(quatFromEulerDegrees({20, 0, 0}));
    cam->addComponent<Camera>();
    SceneObject* sun = e.createObject("Sun");
    sun->setRotation(quatFromEulerDegrees({50, -30, 0}));
    sun->addComponent<DirectionalLight>();
    e.createObject("Fog")->addComponent<FogSettings>();
    auto* ground = e.createObject("Ground")->addComponent<MeshRenderer>();
    ground->shape = PrimitiveShape::Plane;
    ground->color = {0.3f, 0.35f, 0.3f, 1};
    ground->object().setLocalScale({10, 1, 10});
    // The smallest square grid that holds the boxes: 200 boxes give a side of 15, since 14 * 14 is
    // 196.
    int side = 1;
    while (side * side < boxes) ++side;
    for (int i = 0; i < boxes; ++i) {
        SceneObject* o = e.createObject("Box");
        // Columns are centred on x = 0 and rows run towards larger z; a side of 15 spans x from
        // -10.5 to 10.5.
        o->setPosition({static_cast<float>(i % side - side / 2) * 1.5f, 0.5f,
                        static_cast<float>(i / side) * 1.5f});
        auto* m = o->addComponent<MeshRenderer>();
        m->color = {0.4f + 0.5f * static_cast<float>(i % 7) / 7, 0.3f,
                    0.6f - 0.4f * static_cast<float>(i % 5) / 5, 1};
    }
}

struct TestUi {
    Panel* panel = nullptr;
    TextLabel* title = nullptr;
    UiButton* button = nullptr;
    int clicks = 0;
};

inline void addUi(Engine& e, TestUi& ui) {
    SceneObject* canvasObj = e.createObject("Canvas");
    canvasObj->addComponent<Canvas>();
    SceneObject* panelObj = e.createObject("Panel", canvasObj);
    ui.panel = panelObj->addComponent<Panel>();
    ui.panel->color = {0.1f, 0.2f, 0.6f, 1};
    ui.panel->setCentered({0.5f, 0.5f}, {600, 400});
    SceneObject* titleObj = e.createObject("Title", panelObj);
    ui.title = titleObj->addComponent<TextLabel>();
    // The title fills the top 40 % of the panel, from 240 of 400 up; the button, centred at 120,
    // ends at 160.
    ui.title->anchorMin = {0, 0.6f};
    ui.title->anchorMax = {1, 1};
    ui.title->text = "Heist";
    ui.title->fontSize = 64;
    SceneObject* buttonObj = e.createObject("Play", panelObj);
    ui.button = buttonObj->addComponent<UiButton>();
    ui.button->setCentered({0.5f, 0.3f}, {240, 80});
    ui.button->color = {0.8f, 0.3f, 0.1f, 1};
    ui.button->caption = "Play";
    // The listener keeps this address, so the TestUi must stay in place while the button can be
    // clicked.
    TestUi* self = &ui;
    ui.button->onClick.addListener([self] { ++self->clicks; });
}

}  // namespace heist::test
