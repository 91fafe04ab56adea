/*
 * Drives an engine by hand and checks which calls components receive, and when. Recorder
 * components write into one journal that outlives a single test, so the fixture empties it first
 * and tests clear it again before the part they compare. Creation, enabling and disabling by
 * activation show up at once, inside the call that causes them, while first-frame and update calls
 * need an engine step and destruction waits for the end of one. The later tests leave the journal
 * aside and check object lookups and world transforms; the last one returns to it to show that an
 * exception does not stop the frame.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace heist::test {
namespace {

using Journal = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    Engine engine;
};

TEST_F(Lifecycle, CallsComeInEngineOrder) {
    SceneObject* o = engine.createObject("A");
    o->addComponent<Recorder>();
    // No step has run yet: on an active object, addComponent itself makes both calls.
    EXPECT_EQ(journal(), (Journal{"r:create", "r:enable"}));
    engine.step(1.0 / 60);
    EXPECT_EQ(journal(), (Journal{"r:create", "r:enable", "r:first", "r:update", "r:late"}));
    journal().clear();
    engine.destroy(o);
    EXPECT_TRUE(journal().empty()) << "destruction waits for the end of the frame";
    engine.step(1.0 / 60);
    // The object was marked before this step began, so it gets no update or late update in it,
    // only the two closing calls.
    EXPECT_EQ(journal(), (Journal{"r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, InactiveObjectDefersCreationUntilActivated) {
    SceneObject* o = engine.createObject("A");
    o->setActive(false);
    o->addComponent<Recorder>();
    engine.step(1.0 / 60);
    EXPECT_TRUE(journal().empty());
    o->setActive(true);
    EXPECT_EQ(journal(), (Journal{"r:create", "r:enable"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButDoesNotRun) {
    SceneObject* o = engine.createObject("A");
    o->setActive(false);
    auto* r = o->addComponent<Recorder>();
    // Disabled while the object is still inactive, before anything has been created. Activation
    // then brings creation alone, which separates it from enabling.
    r->setEnabled(false);
    o->setActive(true);
    engine.step(1.0 / 60);
    EXPECT_EQ(journal(), (Journal{"r:create"}));
    r->setEnabled(true);
    engine.step(1.0 / 60);
    // The first-frame call belongs to the first frame in which the component is enabled, not to
    // its creation one step earlier.
    EXPECT_EQ(journal(), (Journal{"r:create", "r:enable", "r:first", "r:update", "r:late"}));
}

TEST_F(Lifecycle, ParentDeactivationStopsChildrenAndFirstFrameComesOnce) {
    SceneObject* p = engine.createObject("P");
    SceneObject* c = engine.createObject("C", p);
    c->addComponent<Recorder>();
    engine.step(1.0 / 60);
    journal().clear();
    p->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    // The child is disabled inside the parent's setActive call, with no step between, though its
    // own active flag stays set.
    EXPECT_EQ(journal(), (Journal{"r:disable"}));
    engine.step(1.0 / 60);
    p->setActive(true);
    engine.step(1.0 / 60);
    // The first-frame call was given before the journal was cleared and is not repeated on
    // reactivation. The step taken while inactive adds nothing.
    EXPECT_EQ(journal(), (Journal{"r:disable", "r:enable", "r:update", "r:late"}));
}

// A label activated and written in the same frame shows the new text on its first frame.
class FirstFrameReader : public ScriptComponent {
public:
    std::string text = "old";
    std::string seenOnFirstFrame;
    void onFirstFrame() override { seenOnFirstFrame = text; }
};

// Activates the panel first and writes the label second, from inside an update. That order is the
// point of the test, and clearing fire keeps it to one frame.
class Activator : public ScriptComponent {
public:
    Ref<SceneObject> panel;
    FirstFrameReader* label = nullptr;
    bool fire = false;
    void onUpdate() override {
        if (!fire) return;
        fire = false;
        panel->setActive(true);
        label->text = "new";  // written after activation, same frame
    }
};

TEST_F(Lifecycle, PanelActivatedAndWrittenInOneFrameShowsNewTextOnItsFirstFrame) {
    SceneObject* panel = engine.createObject("Panel");
    panel->setActive(false);
    auto* label = panel->addComponent<FirstFrameReader>();
    auto* act = engine.createObject("Controller")->addComponent<Activator>();
    act->panel = panel;
    act->label = label;
    engine.step(1.0 / 60);
    act->fire = true;
    engine.step(1.0 / 60);
    // Still empty, as the first-frame call does not come in the frame of the activation. Had it
    // come inside setActive, it would have read "old".
    EXPECT_EQ(label->seenOnFirstFrame, "");
    engine.step(1.0 / 60);
    EXPECT_EQ(label->seenOnFirstFrame, "new");
}

TEST_F(Lifecycle, LookupsByTypeNameTagAndPath) {
    SceneObject* root = engine.createObject("Root");
    SceneObject* mid = engine.createObject("Mid", root);
    SceneObject* leaf = engine.createObject("Leaf", mid);
    leaf->setTag("Player");
    auto* r = root->addComponent<Recorder>();
    // The search climbs past Mid, which has no Recorder, up to Root.
    EXPECT_EQ(leaf->getComponentInParent<Recorder>(), r);
    // The Recorder sits on Root itself, so a search in children includes the object it starts
    // from.
    EXPECT_EQ(root->getComponentInChildren<Recorder>(), r);
    EXPECT_EQ(engine.findWithTag("Player"), leaf);
    EXPECT_EQ(engine.findByName("Mid"), mid);
    EXPECT_EQ(engine.findByPath("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(leaf->path(), "Root/Mid/Leaf");
    // From Leaf, the first ".." leads to Mid and the second to Root.
    EXPECT_EQ(leaf->find("../.."), root);
    // Leaf's own flag is untouched. It drops out of the tag lookup because an ancestor is
    // inactive.
    mid->setActive(false);
    EXPECT_EQ(engine.findWithTag("Player"), nullptr) << "tag lookups see active objects only";
    EXPECT_EQ(engine.findByPath("Root/Mid/Leaf"), leaf) << "paths reach inactive objects";
}

TEST_F(Lifecycle, WorldTransformFollowsParent) {
    SceneObject* p = engine.createObject("P");
    SceneObject* c = engine.createObject("C", p);
    p->setLocalPosition({10, 0, 0});
    // A turn of 90 degrees about y carries the child's local (0, 0, 1) to (1, 0, 0). Adding the
    // parent's (10, 0, 0) gives x = 11 and z = 0.
    p->setLocalRotation(quatFromEulerDegrees({0, 90, 0}));
    c->setLocalPosition({0, 0, 1});
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 11, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // Sets the world position under a moved and turned parent, so the local one has to be worked
    // back through both.
    c->setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c->position()), 0, 1e-5);
    c->setParent(nullptr);
    EXPECT_NEAR(glm::length(c->position()), 0, 1e-5) << "reparenting keeps the world pose";
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : ScriptComponent {
        void onUpdate() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    // Created before the Recorder, so that the Recorder's update entry stands for calls still made
    // after the throw.
    engine.createObject("T")->addComponent<Thrower>();
    engine.createObject("R")->addComponent<Recorder>();
    engine.step(1.0 / 60);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_NE(std::find(journal().begin(), journal().end(), "r:update"), journal().end());
}

}  // namespace
}  // namespace heist::test
