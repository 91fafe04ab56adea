// Runs recorded and played back: the same source on the same content reaches the same states,
// and a source of chance that is not the engine's seeded generator is caught at its tick.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "app/Game.h"
#include "app/ReplayCommand.h"
#include "heist_revision.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/replay/Replay.h"
#include "platform/runner/Script.h"

namespace fs = std::filesystem;

namespace heist::test {
namespace {

// Moves its object by a random step every frame from frame `from` on: from the engine's seeded
// generator (a replay repeats it), or from the machine's entropy (no replay can).
class Jitter : public ScriptComponent {
public:
    bool seeded = true;
    unsigned long long from = 0;
    void onUpdate() override {
        if (engine().time().frame < from) return;
        static std::random_device entropy;
        float step = seeded ? Random::value() : static_cast<float>(entropy() % 1000) / 1000.f;
        Vec3 p = object().position();
        object().setPosition({p.x + step, p.y, p.z});
    }
};

// Reloads the scene during frame `at` (the switch takes effect at the frame's end).
class ReloadAt : public ScriptComponent {
public:
    unsigned long long at = 0;
    void onUpdate() override {
        if (engine().time().frame == at) engine().loadScene(engine().activeSceneIndex());
    }
};

struct Replays : ::testing::Test {
    LogCapture quiet;
    std::string content = defaultContentDir();

    // Records `seconds` of the gameplay scene driven by `script`, with a jitter object in it.
    ReplayFile record(const std::string& script, double seconds, bool seededJitter,
                      unsigned long long jitterFrom = 0,
                      const std::function<void(Engine&)>& extra = {}) {
        GameOptions g;
        g.scene = "gameplay";
        g.seed = 99;
        g.seeded = true;
        g.beforeScene = [&](Engine& e) {
            ReplayHeader h;
            h.seed = 99;
            h.contentHash = contentFingerprint(content);
            h.revision = HEIST_SOURCE_REVISION;
            h.scene = "gameplay";
            h.save = e.settings().list();
            e.addService<ReplayRecorder>(std::make_unique<ReplayRecorder>(e, std::move(h)));
        };
        std::string error;
        auto engine = createGame(g, error);
        EXPECT_TRUE(engine) << error;
        auto* j = engine->createObject("Jitter")->addComponent<Jitter>();
        j->seeded = seededJitter;
        j->from = jitterFrom;
        if (extra) extra(*engine);
        auto s = Script::parse(script, "test.script", error);
        EXPECT_TRUE(s) << error;
        for (long f = 0; f < std::lround(seconds * 60); ++f) {
            s->runDue(*engine, static_cast<double>(f) / 60);
            engine->step(1.0 / 60);
        }
        return engine->service<ReplayRecorder>()->file();
    }
    // Plays `r` back (with the same jitter object) and verifies it.
    bool verify(const ReplayFile& r, bool seededJitter, std::string& difference,
                unsigned long long jitterFrom = 0, const std::function<void(Engine&)>& extra = {}) {
        std::string error;
        auto engine = startReplayGame(r, content, error);
        EXPECT_TRUE(engine) << error;
        auto* j = engine->createObject("Jitter")->addComponent<Jitter>();
        j->seeded = seededJitter;
        j->from = jitterFrom;
        if (extra) extra(*engine);
        return verifyReplay(*engine, r, difference);
    }
};

const char* kScript =
    "0.5 set FirstTimeComing_1 int 1\n"
    "4 click Canvas/ObjectiveDialog/StartButton\n"
    "5 axis Vertical 1\n"
    "7 tap 1228 676\n"  // the pause button, by pointer
    "8 click Canvas/PauseScreen/ResumeButton\n"
    "9 button Jump down\n"
    "9.1 button Jump up\n"
    "10 axis Vertical 0\n";

TEST_F(Replays, ARecordedRunPlaysBackToTheSameStates) {
    ReplayFile r = record(kScript, 12, true);
    ASSERT_EQ(r.frames.size(), 720u);
    EXPECT_GE(r.checks.size(), 11u) << "about one state hash a second";
    std::string diff;
    EXPECT_TRUE(verify(r, true, diff)) << diff;
    // Through the file, as `heist replay --verify` reads it.
    std::string error;
    auto again = ReplayFile::parse(r.toText(), "r", error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(verify(*again, true, diff)) << diff;
}

TEST_F(Replays, ADrawThatIsNotTheSeededGeneratorsIsCaughtAtItsTick) {
    ReplayFile r = record(kScript, 6, false, 150);
    std::string diff;
    EXPECT_FALSE(verify(r, false, diff, 150));
    // The first hash after frame 150 is the one at frame 180 (three seconds in).
    EXPECT_EQ(diff.rfind("tick 180 ", 0), 0u) << diff;
    EXPECT_NE(diff.find("roots/Jitter differs"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("roots/Canvas"), std::string::npos) << "only what differs is named";
}

TEST_F(Replays, ASceneSwitchAtTheEndOfACheckedFrameIsNoDifference) {
    // The recording hashes a frame after its updates, before the frame's end switches the
    // scene; the playback must look at the same moment.
    auto extra = [](Engine& e) { e.createObject("Reload")->addComponent<ReloadAt>()->at = 60; };
    ReplayFile r = record(kScript, 3, true, 0, extra);
    ASSERT_FALSE(r.checks.empty());
    ASSERT_EQ(r.checks.front().frame, 60u) << "the switch falls on a checked frame";
    std::string diff;
    EXPECT_TRUE(verify(r, true, diff, 0, extra)) << diff;
}

TEST_F(Replays, TheCommandRefusesARecordingOfOtherContentOrAnotherRevision) {
    ReplayFile r = record("1 quit\n", 0.5, true);
    fs::path dir = fs::temp_directory_path() / ("heist-replay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        std::string revision, content, message;
        int code;
    } cases[] = {
        {HEIST_SOURCE_REVISION, r.header.contentHash, "replay verified: 30 frames", 0},
        {"0000000000ab", r.header.contentHash, "was recorded by source revision '0000000000ab'", 2},
        {HEIST_SOURCE_REVISION, "ffffffffffffffff", "was recorded on other content", 2},
    };
    for (const Case& c : cases) {
        ReplayFile copy = r;
        copy.header.revision = c.revision;
        copy.header.contentHash = c.content;
        std::string error;
        ASSERT_TRUE(copy.save((dir / "r.replay").string(), error)) << error;
        std::string cmd = std::string("env -u DISPLAY ALSOFT_DRIVERS=null ") + HEIST_BINARY +
                          " replay " + (dir / "r.replay").string() + " --verify 2>&1";
        std::string output;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf{};
        for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
            output.append(buf.data(), n);
        const int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), c.code) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace heist::test
