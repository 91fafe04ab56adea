// Drawing through a real (software) OpenGL context. Skipped when no context can be made.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "WindowTestScene.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/ModelSkeleton.h"
#include "platform/ui/Gui.h"
#include "platform/window/GlOffscreenTarget.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/GlWindow.h"
#include "platform/window/WindowApp.h"

namespace heist::test {
namespace {

// Opens a 32 by 32 hidden window on the first call and remembers the outcome for the process:
// state is -1 until then, afterwards 0 or 1. The probe window closes at the end of the block,
// before a test opens its own.
bool glAvailable() {
    static int state = -1;
    if (state < 0) {
        preferOffscreenVideo();
        GlWindow w;
        GlWindow::Options o;
        o.hidden = true;
        o.width = o.height = 32;
        std::string error;
        state = w.open(o, error) ? 1 : 0;
    }
    return state == 1;
}

// A decoded picture, four bytes per pixel, top row first. A file that could not be read leaves
// rgba empty, and at() needs a picture of at least one pixel, since its clamp range runs from 0 to
// w - 1 and h - 1.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    /// Pixel at screen coordinates (origin bottom-left, as the UI measures).
    const unsigned char* at(float x, float y) const {
        // The rows are stored from the top while y counts from the bottom, hence the flip: in a
        // picture 360 high, y = 10 reads row 349. Coordinates outside the picture are moved to its
        // nearest edge.
        int px = std::clamp(static_cast<int>(x), 0, w - 1),
            py = std::clamp(h - 1 - static_cast<int>(y), 0, h - 1);
        return &rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(px)) *
                     4];
    }
};

Pixels readPng(const std::string& path) {
    Pixels p;
    int n = 0;
    // Asking for 4 channels makes stb expand files without alpha too, so the four-byte stride used
    // in the tests holds whatever the file contains.
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        p.rgba.assign(data,
                      data + static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4);
        stbi_image_free(data);
    }
    return p;
}

/// Writes an immediate-mode label and a debug line every frame.
class Overlay : public ScriptComponent {
public:
    void onGui() override { Gui::label({20, 20, 400, 60}, "GUI LABEL", Color::white(), 40); }
    void onDrawDebug() override { DebugDraw::line({-50, 1, 5}, {50, 1, 5}, Color::red()); }
};

struct Window : ::testing::Test {
    static void SetUpTestSuite() { registerAll(); }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the UI is not installed and gtest does not run the
        // test's body.
        if (!glAvailable()) GTEST_SKIP() << "no OpenGL context on this machine";
        installUi(engine);
    }
    std::string tempPng(const char* name) {
        // The process id in the directory name keeps test processes running at the same time from
        // overwriting each other's pictures.
        auto dir = std::filesystem::temp_directory_path() /
                   ("heist-window-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    /// A screenshot of `width` x `height` after `seconds` of game time, to a scratch file.
    ScreenshotOptions shot(const char* name, int width, int height, double seconds) {
        ScreenshotOptions so;
        so.path = tempPng(name);
        so.width = width;
        so.height = height;
        so.seconds = seconds;
        return so;
    }
    // gtest builds a new fixture for each test, so a test starts with an empty engine and a click
    // count of 0.
    Engine engine;
    TestUi ui;
};

TEST_F(Window, ScreenshotShowsPanelTextButtonAndScene) {
    addWorld(engine, 200);
    addUi(engine, ui);
    ScreenshotOptions so = shot("menu.png", 640, 360, 0.1);
    ASSERT_EQ(renderScreenshot(engine, so, nullptr), 0);
    Pixels p = readPng(so.path);
    ASSERT_EQ(p.w, 640);
    ASSERT_EQ(p.h, 360);

    UiRect panel = ui.panel->screenRect();
    // Ten pixels in from the panel's bottom-left corner, a place that neither the title across the
    // top nor the centred button covers.
    const unsigned char* c = p.at(panel.x + 10, panel.y + 10);
    // The panel's colour as addUi sets it: 0.1, 0.2 and 0.6 come to about 25.5, 51 and 153 out of
    // 255. The margin of 3 covers rounding, but not lighting or fog applied to the UI.
    EXPECT_NEAR(c[0], 0.1 * 255, 3);
    EXPECT_NEAR(c[1], 0.2 * 255, 3);
    EXPECT_NEAR(c[2], 0.6 * 255, 3);

    // The title is white text over the blue panel: some pixels of its rectangle turn light,
    // and not all of them (glyphs, not a filled box).
    UiRect t = ui.title->screenRect();
    int light = 0, total = 0;
    for (float y = t.y; y < t.y + t.h; y += 1)
        for (float x = t.x; x < t.x + t.w; x += 1, ++total)
            if (p.at(x, y)[0] > 200 && p.at(x, y)[1] > 200) ++light;
    EXPECT_GT(light, 100);
    EXPECT_LT(light, total / 2);

    UiRect b = ui.button->screenRect();
    // Three pixels in from the button's corner, clear of the centred caption; its red of 0.8
    // should read about 204.
    const unsigned char* bc = p.at(b.x + 3, b.y + 3);
    EXPECT_NEAR(bc[0], 0.8 * 255, 3);

    // Outside the panel the scene shows: boxes and ground give more than a couple of colours.
    std::set<int> colours;
    // Samples the left strip of the picture, 90 rows by 50 columns. Packing the three channels
    // into one integer lets the set count distinct colours, so an empty, one-coloured scene fails.
    for (int y = 0; y < p.h; y += 4)
        for (int x = 0; x < 100; x += 2) {
            const unsigned char* q = p.at(static_cast<float>(x), static_cast<float>(y));
            colours.insert(q[0] << 16 | q[1] << 8 | q[2]);
        }
    EXPECT_GT(colours.size(), 10u);
}

TEST_F(Window, GuiLabelsAndDebugShapesDrawOverTheScene) {
    // No boxes here: their red channel goes up to about 0.83, or 211 of 255, which could be
    // confused with the red debug line.
    addWorld(engine, 0);
    engine.createObject("Overlay")->addComponent<Overlay>();
    ScreenshotOptions so = shot("overlay.png", 640, 360, 0.05);
    // Reads the file anew on each call, so it measures the latest render; both renders write to
    // the same path.
    auto countRed = [&] {
        Pixels p = readPng(so.path);
        int red = 0;
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
            if (p.rgba[i] > 200 && p.rgba[i + 1] < 60 && p.rgba[i + 2] < 60) ++red;
        return red;
    };
    ASSERT_EQ(renderScreenshot(engine, so, nullptr), 0);
    EXPECT_EQ(countRed(), 0) << "debug shapes show only in the debug view";
    Pixels p = readPng(so.path);
    int light = 0;
    for (int y = 20; y < 80; ++y)  // the label's rectangle counts from the top-left
        for (int x = 20; x < 420; ++x) {
            // Indexes the rows directly instead of calling at(), whose y counts from the bottom.
            // The 640 is the width asked for in shot().
            const unsigned char* q =
                &p.rgba[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
            if (q[0] > 220 && q[1] > 220 && q[2] > 220) ++light;
        }
    EXPECT_GT(light, 150) << "the GUI label's text";

    // The engine and its objects stay the same between the two renders, so the switch is what
    // accounts for the red pixels that appear.
    engine.debugView = true;
    ASSERT_EQ(renderScreenshot(engine, so, nullptr), 0);
    EXPECT_GT(countRed(), 300) << "a red line across the view";
}

TEST_F(Window, ThousandsOfBoxesOfOneMaterialTakeOneDrawCall) {
    addWorld(engine, 2000);
    preferOffscreenVideo();
    GlWindow w;
    GlWindow::Options o;
    // The window's size does not matter here, because the picture goes to the 1280 by 720
    // offscreen target; the window supplies the GL context.
    o.hidden = true;
    std::string error;
    ASSERT_TRUE(w.open(o, error)) << error;
    GlOffscreenTarget target;
    ASSERT_TRUE(target.create(1280, 720, error)) << error;
    // No window loop runs in this test, so the screen size is matched to the target by hand before
    // the step.
    engine.screen().resize(1280, 720);
    GlRenderer r(engine, ".");
    // The renderer is in place for exactly one step, so the stats describe one frame. It is taken
    // out again because r is a local and is destroyed before the fixture's engine.
    GlRenderService::install(engine).renderer = &r;
    engine.step(1.0 / 60);
    GlRenderService::install(engine).renderer = nullptr;
    // The boxes come in up to 35 colours and still have to share a batch, so colour must not split
    // it. The instance count is 2000 boxes plus the ground, which also shows that none was left
    // out.
    EXPECT_EQ(r.stats().sceneDrawCalls, 2) << "one batch for the boxes, one for the ground plane";
    EXPECT_EQ(r.stats().instances, 2001);
}

TEST_F(Window, ASkinnedModelIsDrawnWhereItsJointsPutIt) {
    if (!modelLoadingAvailable()) GTEST_SKIP() << "built without tinygltf";
    // The two-joint strip of the render tests, 2 m tall, lit by itself, in front of the camera;
    // its upper half hangs on the Tip joint.
    SceneObject* cam = engine.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setPosition({0, 1, -5});
    // A black background and no light in the scene: a bright pixel can then come from nothing but
    // the glowing strip.
    cam->addComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    SceneObject* strip = engine.createObject("Strip");
    strip->setRotation(quatFromEulerDegrees({0, 180, 0}));  // its face towards the camera
    const std::string model = std::string(HEIST_RENDER_TEST_DATA) + "/bend.gltf";
    auto* skeleton = strip->addComponent<ModelSkeleton>();
    skeleton->model = model;
    std::string error;
    // Building the skeleton must come before the search for "Root/Tip" further down, which looks
    // for the joint as a child object.
    ASSERT_TRUE(skeleton->build(".", error)) << error;
    auto* mesh = strip->addComponent<MeshRenderer>();
    mesh->model = model;
    mesh->emissive = {1, 1, 1, 1};
    ScreenshotOptions so = shot("skinned.png", 320, 180, 0.05);
    // Lit pixels in the top 40 % of the picture: above 1.6 m, only the upright strip reaches.
    auto litAbove = [&] {
        Pixels p = readPng(so.path);
        int lit = 0;
        // Rows count from the top, so a picture 180 high has its first 72 rows checked.
        for (int y = 0; y < p.h * 4 / 10; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) +
                            static_cast<std::size_t>(x)) *
                           4] > 150)
                    ++lit;
        return lit;
    };
    ASSERT_EQ(renderScreenshot(engine, so, nullptr), 0);
    EXPECT_GT(litAbove(), 20) << "upright at rest";
    // A quarter turn about z lays the upper half sideways at the height of the joint, about 1 m,
    // well below the 1.6 m where the counted rows begin.
    strip->find("Root/Tip")->setLocalRotation(quatFromEulerDegrees({0, 0, 90}));
    ASSERT_EQ(renderScreenshot(engine, so, nullptr), 0);
    EXPECT_EQ(litAbove(), 0) << "bent over at the Tip joint, nothing reaches that high";
}

TEST_F(Window, PointerPressAndReleaseOnAButtonClicksIt) {
    addUi(engine, ui);
    ScreenshotOptions so = shot("click.png", 1280, 720, 0.1);  // six frames
    Vec2 centre;
    auto perFrame = [&](Engine& e, double t) {
        UiRect b = ui.button->screenRect();
        centre = {b.x + b.w / 2, b.y + b.h / 2};
        // Frame 2 presses, frame 3 releases: the click lands on the release, as a player's does.
        if (t > 1.5 / 60 && t < 2.5 / 60) e.input().setPointer(centre, true);
        if (t > 2.5 / 60 && t < 3.5 / 60) e.input().setPointer(centre, false);
    };
    ASSERT_EQ(renderScreenshot(engine, so, perFrame), 0);
    EXPECT_EQ(ui.clicks, 1);
}

TEST_F(Window, AWindowedRunTakesPointerClicksAndEndsOnQuit) {
    addUi(engine, ui);
    WindowOptions wo;
    wo.width = 800;
    wo.height = 450;
    // Without vsync the loop does not wait for the display, and the test counts frames instead of
    // seconds.
    wo.vsync = false;
    wo.sound = false;
    int frames = 0;
    auto perFrame = [&](Engine& e, double) {
        ++frames;
        UiRect b = ui.button->screenRect();
        Vec2 centre{b.x + b.w / 2, b.y + b.h / 2};
        if (frames == 3) e.input().setPointer(centre, true);
        if (frames == 4) e.input().setPointer(centre, false);
        // Two frames after the release, which leaves time for the click to arrive. The code 3
        // differs from the usual 0, so the check proves that it is passed through.
        if (frames == 6) e.requestQuit(3);
    };
    EXPECT_EQ(runWindowed(engine, wo, perFrame), 3) << "the engine's exit code";
    EXPECT_EQ(ui.clicks, 1);
    EXPECT_EQ(frames, 6) << "the loop stops at the quit request";
    EXPECT_EQ(engine.screen().width, 800) << "the screen is the window's drawable";
}

TEST_F(Window, MusicStartedBeforeTheWindowOpensKeepsPlayingOnTheSoundDevice) {
    registerAudioComponents();
    installAudio(engine);
    auto* music = engine.createObject("Music")->addComponent<SoundSource>();
    // Looping keeps the clip from simply ending during the run, which would look like a voice lost
    // in the change of output.
    music->loop = true;
    music->setClip(makeClip("menu_music", 2));
    music->play();
    auto* quiet = engine.createObject("Quiet")->addComponent<SoundSource>();
    quiet->setClip(makeClip("door", 1));
    ASSERT_TRUE(music->isPlaying());
    WindowOptions wo;
    wo.vsync = false;
    int frames = 0;
    auto perFrame = [&](Engine& e, double) {
        if (++frames == 3) e.requestQuit();
    };
    runWindowed(engine, wo, perFrame);
    AudioSystem* audio = AudioSystem::of(engine);
    ASSERT_TRUE(audio);
    // A null cast means that the silent output has been replaced. The device behind the new one is
    // OpenAL Soft's null driver, chosen in main.
    EXPECT_FALSE(dynamic_cast<SilentAudioOutput*>(&audio->output()))
        << "the null sound device opens in tests";
    EXPECT_TRUE(music->isPlaying()) << "its voice moved to the new output";
    // This source was not started before the window opened, so the change of output must not start
    // it either.
    EXPECT_FALSE(quiet->isPlaying());
    quiet->play();
    EXPECT_TRUE(quiet->isPlaying());
    // Both sources play now. If the music had kept an id from the old output, the new output could
    // hand out the same number again.
    EXPECT_NE(quiet->voice(), music->voice()) << "voice ids come from one output";
}

TEST(WindowOptionsParsing, SizesAreWidthByHeightWithinLimits) {
    // The sizes 16 and 8192 sit on the accepted limits, while 12 and 9000 lie just beyond them.
    // The remaining refusals are missing parts, a third part, a sign and spaces.
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720}, {"16x16", true, 16, 16},     {"8192x8192", true, 8192, 8192},
        {"1280", false, 0, 0},         {"x720", false, 0, 0},       {"1280x", false, 0, 0},
        {"12x720", false, 0, 0},       {"1280x720x3", false, 0, 0}, {"-5x20", false, 0, 0},
        {"9000x100", false, 0, 0},     {"1280 x 720", false, 0, 0},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parseSize(c.text, w, h), c.ok) << c.text;
        // The sizes are compared on success alone; what parseSize leaves in w and h after a
        // refusal is not fixed by this test.
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        }
    }
}

}  // namespace
}  // namespace heist::test
