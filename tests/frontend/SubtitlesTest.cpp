// Subtitles follow what is heard: the lines file's words for every clip a source starts, for
// as long as it is heard, in the player's size and background, and nothing for lines out of
// earshot.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FrontendFixture.h"
#include "frontend/Subtitles.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/UiElement.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

// Writes a small content folder, starts an empty scene and builds the subtitle display in it by
// hand. Tests call speak() to start a voice and shownText() to read what the player would see.
struct SubtitleScene : FrontendTest {
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path content =
        fs::temp_directory_path() / ("heist-subtitles-" + std::to_string(::getpid()));
    Subtitles* subs = nullptr;
    TextLabel* label = nullptr;
    SceneObject* backing = nullptr;

    SubtitleScene() {
        // A folder left by an earlier run with the same id would otherwise mix its files with
        // these.
        fs::remove_all(content);
        fs::create_directories(content / "voices");
        // Empty files will do, since the lines reader reports an entry whose sound file does not
        // exist. No entry is written for other.ogg, which makes it the clip without words.
        for (const char* clip : {"alert.ogg", "taunt.ogg", "joke.ogg", "stay.ogg", "other.ogg"})
            std::ofstream(content / "voices" / clip) << "";
        std::ofstream(content / "lines.yaml")
            << R"(voices/alert.ogg: {speaker: g, name: Guard, kind: alert, text: "Hey!"}
voices/taunt.ogg: {speaker: g, name: Guard, kind: taunt, text: "Give up."}
voices/joke.ogg: {speaker: c, name: Sam, kind: joke, text: "Knock knock."}
voices/stay.ogg: {speaker: c, name: Sam, kind: stay, text: "Staying."}
)";
        start({""});
        engine.createObject("Camera")->setTag("MainCamera");
        SceneObject* ui = engine.createObject("Canvas");
        ui->addComponent<Canvas>();
        // The text sits under the backing, so switching the backing off hides both. The Subtitles
        // component lives on a separate object and stays active when the box disappears.
        backing = engine.createObject("Backing", ui);
        backing->addComponent<Panel>()->color = {0, 0, 0, 0.55f};
        label = engine.createObject("Text", backing)->addComponent<TextLabel>();
        SceneObject* holder = engine.createObject("Subtitles", ui);
        // The holder stays inactive until the lines, label and backing are set, so the component
        // does not become active half configured.
        holder->setActive(false);
        subs = holder->addComponent<Subtitles>();
        std::vector<std::string> faults;
        subs->lines.lines = SubtitleLines::read(content.string(), "lines.yaml", faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        subs->label = Ref<TextLabel>(label);
        subs->backing = Ref<SceneObject>(backing);
        holder->setActive(true);
    }
    ~SubtitleScene() override {
        // The error_code form reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(content, ec);
    }

    /// A source at `position` (positional when `spatial`) that plays `clip` (under voices/).
    SoundSource* speak(const std::string& clip, Vec3 position = Vec3(0), bool spatial = false,
                       float length = 1.5f) {
        SceneObject* o = engine.createObject("Speaker " + clip);
        o->setPosition(position);
        auto* s = o->addComponent<SoundSource>();
        // Playback is left to the play() call below, when the clip and the range are in place.
        s->playOnCreate = false;
        s->spatialBlend = spatial ? 1.f : 0.f;
        // With a reach of 10, a spatial voice at distance 6 is heard and one at 20 is not. A flat
        // voice ignores the distance.
        s->maxDistance = 10;
        auto c = std::make_shared<SoundClip>();
        c->name = clip;
        // The source carries the full path, while the lines file uses keys relative to the content
        // folder, such as voices/alert.ogg.
        c->path = (content / "voices" / clip).string();
        // The length is given by hand because the file on disk is empty.
        c->length = length;
        s->clip = c;
        s->play();
        return s;
    }
    // The label may keep old words while the box is hidden, so an inactive backing counts as no
    // text.
    std::string shownText() const { return backing->activeSelf() ? label->text : std::string(); }
};

TEST_F(SubtitleScene, ALineShowsWithWhoSaysItForAsLongAsItIsHeardAndReadsToItsEndWhilePaused) {
    speak("alert.ogg");
    EXPECT_EQ(shownText(), "Guard: Hey!");
    EXPECT_TRUE(log.contains("shows Canvas/Backing"));
    // At time scale 0 game time stands still, so the line's end can't be measured in game time.
    engine.setTimeScale(0);  // the game pauses as he shouts: the line still reads to its end
    run(2.4);                // the clip's 1.5 s and the second it is held
    EXPECT_EQ(shownText(), "Guard: Hey!");
    // 2.4 s is just short of the 2.5 s the line should last, and 2.6 s is just past it.
    run(0.2);
    EXPECT_EQ(shownText(), "");
    EXPECT_FALSE(backing->activeSelf());
}

TEST_F(SubtitleScene, OnlyWhatThePlayerCanHearShows) {
    struct Case {
        const char* what;
        const char* clip;
        Vec3 at;
        bool spatial;
        std::string shown;
    } cases[] = {
        {"a guard beyond his voice's reach", "alert.ogg", {20, 0, 0}, true, ""},
        {"a guard within it", "alert.ogg", {0, 0, 6}, true, "Guard: Hey!"},
        {"a flat voice, from anywhere", "joke.ogg", {200, 0, 0}, false, "Sam: Knock knock."},
        {"a clip nobody speaks", "other.ogg", {0, 0, 0}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speak(c.clip, c.at, c.spatial);
        EXPECT_EQ(shownText(), c.shown);
        // Three seconds outlast the 1.5 s clip and its 1 s hold. Without the wait, the guard's
        // line would still stand above the one in the next case.
        run(3);
    }
}

TEST_F(SubtitleScene, ThePlayersChoicesApplyToTheLineOnScreenAtOnce) {
    // No time is run in this test, so each change seen below comes from refresh() or from a new
    // voice.
    speak("alert.ogg", Vec3(0), false, 10);
    // The value is stored first, because refresh() is what brings the stored choice to the line on
    // screen.
    auto set = [&](const char* key, int v) {
        engine.settings().setInt(key, v);
        subs->refresh();
    };
    set(subtitlekeys::Speakers, 0);
    EXPECT_EQ(shownText(), "Hey!");
    set(subtitlekeys::Size, 2);
    EXPECT_FLOAT_EQ(label->fontSize, subs->largeSize);
    set(subtitlekeys::Size, 0);
    EXPECT_FLOAT_EQ(label->fontSize, subs->smallSize);
    set(subtitlekeys::Background, 0);
    EXPECT_FLOAT_EQ(backing->getComponent<Panel>()->color.a, 0);
    EXPECT_GT(label->outline.a, 0) << "without a background the words get a rim";
    set(subtitlekeys::Background, 2);
    // The rim and the box take turns: the outline goes back to 0 once a background carries the
    // words.
    EXPECT_FLOAT_EQ(backing->getComponent<Panel>()->color.a, subs->solidAlpha);
    EXPECT_FLOAT_EQ(label->outline.a, 0);
    set(subtitlekeys::Size, 7);  // a damaged store reads as the default
    EXPECT_FLOAT_EQ(label->fontSize, subs->mediumSize);
    set(subtitlekeys::Enabled, 0);
    EXPECT_EQ(shownText(), "");
    // The line on screen was removed above; this checks that a voice started while subtitles are
    // off is not shown either.
    speak("taunt.ogg");
    EXPECT_EQ(shownText(), "") << "switched off, nothing shows";
}

TEST_F(SubtitleScene, LinesStackNewestLastAndALineSaidAgainOnlyStaysLonger) {
    speak("alert.ogg");
    speak("taunt.ogg");
    // The repeated alert neither adds a second row nor moves to the end: it keeps its place above
    // the taunt.
    speak("alert.ogg");
    EXPECT_EQ(shownText(), "Guard: Hey!\nGuard: Give up.");
    speak("joke.ogg");
    // This is the fourth different line, and three fit. The alert goes first although it was said
    // twice, as its place dates from the first time.
    speak("stay.ogg");
    EXPECT_EQ(shownText(), "Guard: Give up.\nSam: Knock knock.\nSam: Staying.")
        << "the oldest line gives way";
    // The top edge of the box is remembered with three rows in it. After 3 s those lines have run
    // out, and a single new one must give a lower edge.
    const float lines3 = backing->getComponent<Panel>()->offsetMax.y;
    run(3);
    speak("stay.ogg");
    EXPECT_LT(backing->getComponent<Panel>()->offsetMax.y, lines3) << "the box fits one line";
}

TEST(SubtitleLinesFile, FaultsNameTheFileAndLineAndTheGoodEntriesStay) {
    const fs::path dir =
        fs::temp_directory_path() / ("heist-subtitle-faults-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "v");
    std::ofstream(dir / "v" / "a.ogg") << "";
    std::ofstream(dir / "lines.yaml") << R"(v/a.ogg: {name: Guard, text: "Hey!"}
v/missing.ogg: {name: Guard, text: "Where?"}
v/a.ogg.bak: [not, a, map]
v/b.ogg: {name: Guard, colour: red}
)";
    std::vector<std::string> faults;
    auto lines = SubtitleLines::read(dir.string(), "lines.yaml", faults);
    // The count is asserted because the checks below index into the list.
    ASSERT_EQ(faults.size(), 5u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0], "lines.yaml:2: no sound file 'v/missing.ogg'");
    EXPECT_EQ(faults[1], "lines.yaml:3: 'v/a.ogg.bak': expected {speaker, name, kind, text}");
    EXPECT_EQ(faults[2],
              "lines.yaml:4: 'v/b.ogg': unknown key 'colour' (speaker, name, kind, text)");
    EXPECT_EQ(faults[3], "lines.yaml:4: 'v/b.ogg': no text");
    EXPECT_EQ(faults[4], "lines.yaml:4: no sound file 'v/b.ogg'");
    // Entries with a fault are left out, so v/a.ogg alone remains.
    EXPECT_EQ(lines->size(), 1u);
    ASSERT_NE(lines->find("v/a.ogg"), nullptr);
    EXPECT_EQ(lines->find("v/a.ogg")->text, "Hey!");

    faults.clear();
    // Even for a file that can't be read the result is an empty set of lines, not null.
    EXPECT_EQ(SubtitleLines::read(dir.string(), "nope.yaml", faults)->size(), 0u);
    EXPECT_EQ(faults.size(), 1u) << "an unreadable file is one fault";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace heist::test
