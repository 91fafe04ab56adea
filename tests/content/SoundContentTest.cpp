// The shipped sounds as tools/art generates them: every clip decodes to something audible and
// unclipped, every voice clip has its subtitle and every subtitle its clip, and a step plays
// the set of the floor under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/audio/Footsteps.h"
#include "platform/audio_openal/ClipDecoder.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SurfaceMaterial.h"
#include "platform/scene/YamlReader.h"

namespace fs = std::filesystem;

namespace heist {
namespace {

// The root of the shipped content, fixed when the test is built, so the tests do not depend on the
// working directory.
const std::string kContent = HEIST_CONTENT_DIR;

// Gathers the clips below a folder, subfolders included. The paths are relative to the content
// root, not to the folder asked for, and use forward slashes, so they can be compared directly
// with the keys of lines.yaml.
std::vector<std::string> clipsUnder(const std::string& rel) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(kContent) / rel)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".ogg" || ext == ".wav"))
            out.push_back(fs::relative(e.path(), kContent).generic_string());
    }
    // Directory iteration has no defined order; sorting makes failures appear in the same order on
    // each machine.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SoundContent, EveryClipDecodesToAPlausibleLengthAndLevelWithoutClipping) {
    const auto clips = clipsUnder("audio");
    // Without this an empty or misplaced audio folder would pass, as the loop would have nothing
    // to check.
    ASSERT_FALSE(clips.empty());
    for (const auto& rel : clips) {
        PcmData pcm;
        std::string error;
        ASSERT_TRUE(decodeClip((fs::path(kContent) / rel).string(), pcm, error)) << error;
        const float seconds = pcm.seconds();
        EXPECT_GE(seconds, 0.04f) << rel;
        EXPECT_LE(seconds, 30.f) << rel;
        // Kept as a double because a full-scale sample squared is about 1.07e9, so a 32-bit sum
        // would overflow after two or three of them.
        double sum = 0;
        std::size_t railed = 0;
        for (std::int16_t s : pcm.samples) {
            sum += double(s) * s;
            if (s >= 32767 || s <= -32767) ++railed;
        }
        // The lower bound of 1 on the count avoids dividing by zero for a clip without samples.
        // The level has a floor of 1 for a similar reason: pure silence then gives about -90 dB
        // instead of the logarithm of zero. The -45 dB limit corresponds to an rms of about 184.
        const double rms = std::sqrt(sum / double(std::max<std::size_t>(1, pcm.samples.size())));
        // Quietest on purpose is the room tone, about -30 dBFS; silence means a broken chain.
        EXPECT_GT(20 * std::log10(std::max(rms, 1.0) / 32768), -45) << rel << " is nearly silent";
        // One sample in 2000 may touch the rail: 48000 samples allow 24. The division is whole, so
        // a clip with fewer than 2000 samples may have none.
        EXPECT_LE(railed, pcm.samples.size() / 2000) << rel << " clips";
    }
}

TEST(SoundContent, EveryVoiceClipHasItsSubtitleAndEverySubtitleItsClip) {
    const std::string file = kContent + "/audio/voices/lines.yaml";
    YamlResult y = readYamlFile(file);
    ASSERT_TRUE(y.ok) << y.error;
    EXPECT_TRUE(y.faults.empty()) << ::testing::PrintToString(y.faults);
    ASSERT_TRUE(y.root.isMap());
    // Filled in the first pass, from subtitles to files, and used in the last loop for the
    // opposite direction. Neither pass alone would find both a missing clip and a missing
    // subtitle.
    std::set<std::string> listed;
    for (const auto& [clip, line] : y.root.entries) {
        listed.insert(clip);
        EXPECT_TRUE(fs::is_regular_file(fs::path(kContent) / clip)) << file << ": " << clip;
        for (const char* key : {"speaker", "name", "kind", "text"}) {
            const DataNode* v = line.get(key);
            // The pointer is tested first, so a missing key is reported as a failure with its line
            // instead of crashing the test.
            EXPECT_TRUE(v && v->isScalar() && !v->scalar.empty())
                << file << ":" << line.line << ": " << key;
        }
    }
    for (const auto& clip : clipsUnder("audio/voices"))
        EXPECT_TRUE(listed.count(clip)) << clip << " has no line in " << file;
}

TEST(SoundContent, TheShippedFootstepFileCoversEverySurface) {
    std::vector<std::string> faults;
    auto steps = Footsteps::read(kContent, "audio/footsteps.yaml", faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // Goes through the names of the enum instead of a fixed list, so a surface added later fails
    // here until the file has steps for it.
    for (const auto& [name, surface] : EnumNames<Surface>::names()) {
        const FootstepSet* set = steps->setFor(name);
        ASSERT_TRUE(set) << name;
        // Having a set is not enough: it must be the surface's own, not that of another one handed
        // out in its place.
        EXPECT_EQ(set->surface, name);
    }
}

TEST(SoundContent, TheFootstepSetFollowsTheFloorsMaterial) {
    registerPhysicsComponents();
    Engine engine;
    auto& world = engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    // Builds one slab at a given x. The slabs are 2 wide and 4 apart, so a ray straight down at
    // one of these positions can meet only that slab.
    auto floor = [&](const char* name, float x, SceneObject* parent = nullptr) {
        SceneObject* o = engine.createObject(name);
        if (parent) o->setParent(parent);
        o->setPosition(Vec3(x, 0, 0));
        o->addComponent<BoxCollider>()->setSize(Vec3(2, 0.2f, 2));
        return o;
    };
    floor("Stage", 0)->addComponent<SurfaceMaterial>()->surface = Surface::Wood;
    floor("Lawn", 4)->addComponent<SurfaceMaterial>()->surface = Surface::Grass;
    // A gantry marked once at its root: its deck is metal though the deck itself says nothing.
    SceneObject* gantry = engine.createObject("Gantry");
    gantry->addComponent<SurfaceMaterial>()->surface = Surface::Metal;
    // The deck gets no material of its own, so metal can only come from looking up through its
    // parent.
    floor("Deck", 8, gantry);
    floor("Yard", 12);  // unmarked: concrete
    // A marked child under a marked parent speaks for itself.
    floor("Boards", 16, gantry)->addComponent<SurfaceMaterial>()->surface = Surface::Wood;
    engine.step(1.0 / 60);

    auto steps = Footsteps::shared(kContent);
    struct Case {
        float x;
        const char* surface;
    } cases[] = {{0, "wood"}, {4, "grass"}, {8, "metal"}, {12, "concrete"}, {16, "wood"}};
    for (const Case& c : cases) {
        RaycastHit hit;
        // Starts 1 above the floor and reaches 2 down, to y = -1, so it passes right through the
        // thin slab at height 0.
        ASSERT_TRUE(world.raycast(Vec3(c.x, 1, 0), Vec3(0, -1, 0), 2, &hit)) << c.surface;
        const Surface s = surfaceOf(hit);
        EXPECT_EQ(surfaceName(s), c.surface);
        // No clip has been picked yet. The same variable goes into all eight calls, and repeating
        // the pick gives the different clips of a set a chance to turn up, each of which must
        // belong to the right surface.
        int last = -1;
        for (int i = 0; i < 8; ++i) {
            ClipRef clip = steps->pick(surfaceName(s), last);
            ASSERT_TRUE(clip) << c.surface;
            EXPECT_NE(clip->path.find(std::string("footsteps/") + c.surface + "_"),
                      std::string::npos)
                << c.surface << ": " << clip->path;
        }
    }
}

}  // namespace
}  // namespace heist
