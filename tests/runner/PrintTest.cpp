// The print action: an object's pose, or one field read through the registry, as a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/runner/Script.h"

namespace heist {
namespace test {

// An ordinary enum with no text of its own; the EnumNames specialisation below supplies the names,
// so the script's print of mood gives "Alert" and not the number 1.
enum class Mood { Calm, Alert };

/// A field the registry cannot write as text.
struct Opaque {
    int hidden = 0;
};

}  // namespace test

// The test namespace is closed here because a specialisation must sit in a namespace enclosing its
// template. It also has to come before Probe::reflect, which takes the address of a Mood field.
template <>
struct EnumNames<test::Mood> {
    static const std::vector<std::pair<std::string_view, test::Mood>>& names() {
        // Built on the first call and kept for the whole process, so the returned reference stays
        // valid. The string_views point at literals, which live just as long.
        static const std::vector<std::pair<std::string_view, test::Mood>> n = {
            {"Calm", test::Mood::Calm}, {"Alert", test::Mood::Alert}};
        return n;
    }
};
template <>
struct FieldCodec<test::Opaque> {
    // This word reaches the log: the error for Probe.secret names the field's kind as "(opaque)".
    static constexpr const char* name = "opaque";
    static bool decode(const DataNode&, test::Opaque&, LoadContext&) { return true; }
};

namespace test {
namespace {

class Probe : public ScriptComponent {
public:
    int count = 3;
    float speed = 0.075f;
    bool armed = true;
    std::string label = "Back door";
    std::vector<int> slots{2, 5};
    Vec3 offset{1.5f, -2, 0.25f};
    Ref<SceneObject> target;
    Mood mood = Mood::Alert;
    EventHook onDone;
    Opaque secret;
    static void reflect(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("armed", &Probe::armed)
            .field("label", &Probe::label)
            .field("slots", &Probe::slots)
            .field("offset", &Probe::offset)
            .field("target", &Probe::target)
            .field("mood", &Probe::mood)
            .field("onDone", &Probe::onDone)
            .field("secret", &Probe::secret);
    }
};

TEST(Print, PosesAndFieldsAreLoggedAndMistakesAreErrorsThatDoNotStopTheRun) {
    TypeRegistry::global().add<Probe>("Probe");
    Engine engine;
    SceneObject* missions = engine.createObject("Missions");
    SceneObject* m = engine.createObject("Night Shift", missions);
    m->setPosition(Vec3(12.5f, 0, -3.25f));
    m->setRotation(quatFromEulerDegrees(Vec3(0, 90, 0)));
    auto* probe = m->addComponent<Probe>();
    probe->target = Ref<SceneObject>(missions);
    // The hook prints as its number of listeners, so this single one gives "1 call".
    probe->onDone.addListener([] {});

    std::string err;
    // Every action is due at time 0, so one runDue call reaches them all. The object names contain
    // spaces, so a path cannot be cut at its first blank.
    auto script = Script::parse(
        "0 print Missions/Night Shift\n"
        "0 print Missions/Night Shift Probe.count\n"
        "0 print Missions/Night Shift Probe.speed\n"
        "0 print Missions/Night Shift Probe.armed\n"
        "0 print Missions/Night Shift Probe.label\n"
        "0 print Missions/Night Shift Probe.slots\n"
        "0 print Missions/Night Shift Probe.offset\n"
        "0 print Missions/Night Shift Probe.target\n"
        "0 print Missions/Night Shift Probe.mood\n"
        "0 print Missions/Night Shift Probe.onDone\n"
        "0 print Missions/Day Shift\n"
        "0 print Missions/Night Shift Camera.fieldOfView\n"
        "0 print Missions/Night Shift Probe.colour\n"
        "0 print Missions/Night Shift Probe.secret\n"
        "0 print Missions\n",
        "p.script", err);
    ASSERT_TRUE(script) << err;
    // Capturing starts after the parse, so that line i of the log belongs to action i.
    LogCapture log;
    // The count covers actions that ran, including the four that end in an error.
    EXPECT_EQ(script->runDue(engine, 0), 15);
    const char* expected[] = {
        "Missions/Night Shift at (12.50, 0.00, -3.25) rotation (0.00, 90.00, 0.00)",
        "Missions/Night Shift Probe.count = 3",
        "Missions/Night Shift Probe.speed = 0.075",
        "Missions/Night Shift Probe.armed = true",
        "Missions/Night Shift Probe.label = Back door",
        "Missions/Night Shift Probe.slots = [2, 5]",
        "Missions/Night Shift Probe.offset = (1.5, -2, 0.25)",
        "Missions/Night Shift Probe.target = Missions",
        "Missions/Night Shift Probe.mood = Alert",
        "Missions/Night Shift Probe.onDone = 1 call",
        "p.script:11: print: no object at 'Missions/Day Shift'",
        "p.script:12: print: no Camera on 'Missions/Night Shift'",
        "p.script:13: print: Probe has no field 'colour'",
        "p.script:14: print: Probe.secret (opaque) cannot be read as text",
        "Missions at (0.00, 0.00, 0.00) rotation (0.00, 0.00, 0.00)",
    };
    // Fatal on a mismatch, because the loop below indexes the log by the expected table's size.
    ASSERT_EQ(log.lines().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NE(log.lines()[i].text.find(expected[i]), std::string::npos)
            << "line " << i << ": " << log.lines()[i].text;
    EXPECT_EQ(log.lines()[10].level, LogLevel::Error);
    EXPECT_EQ(script->failures(), 4);
    EXPECT_EQ(engine.faults().size(), 4u);
}

}  // namespace
}  // namespace test
}  // namespace heist
