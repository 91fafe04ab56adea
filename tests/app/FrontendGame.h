#pragma once
// The whole game, headless, on a scratch data directory: start it at a scene, step it frame by
// frame at 60 fps, click buttons and call operations as a player or a script would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"

namespace heist::test {

struct FrontendGame : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    LogCapture log;

    FrontendGame() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("heist-frontend-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
               "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~FrontendGame() override {
        engine.reset();
        Log::setEnabled(true);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// Starts a run at `scene` on the data directory (ending any earlier run first, which
    /// closes its store).
    void boot(const std::string& scene) {
        engine.reset();
        GameOptions o;
        o.dataDir = dir.string();
        o.scene = scene;
        std::string error;
        engine = createGame(o, error);
        ASSERT_TRUE(engine) << error;
    }

    void frames(int n) {
        for (int i = 0; i < n && !engine->quitRequested(); ++i) engine->step(1.0 / 60);
    }
    void run(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

    SceneObject* find(std::string_view path) { return engine->findByPath(path); }
    bool shown(std::string_view path) {
        SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    void click(std::string_view path) {
        SceneObject* o = find(path);
        ASSERT_NE(o, nullptr) << "no object " << path;
        auto* b = o->getComponent<UiButton>();
        ASSERT_NE(b, nullptr) << "no button on " << path;
        std::string why;
        ASSERT_TRUE(b->click(&why)) << path << ": " << why;
    }
    std::string text(std::string_view path) {
        SceneObject* o = find(path);
        TextLabel* l = o ? o->getComponent<TextLabel>() : nullptr;
        return l ? l->text : "<no label " + std::string(path) + ">";
    }
    /// Calls an operation without an argument on the first running component of a type.
    void call(std::string_view type, std::string_view op) {
        ScriptComponent* c = engine->findComponent(type);
        ASSERT_NE(c, nullptr) << "no running " << type;
        const OpInfo* info = c->type().op(op);
        ASSERT_NE(info, nullptr) << type << " has no operation " << op;
        info->call(*c, {});
    }
    int stored(std::string_view key, int def = -1) { return engine->settings().getInt(key, def); }

    /// Event names recorded by the analytics client in this run's data directory.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        std::ifstream in(dir / "analytics.jsonl");
        const std::string key = "\"name\": \"";
        for (std::string l; std::getline(in, l);) {
            auto p = l.find(key);
            if (p != std::string::npos && l.size() >= 2)
                out.push_back(l.substr(p + key.size(), l.size() - 2 - p - key.size()));
        }
        return out;
    }
};

}  // namespace heist::test
