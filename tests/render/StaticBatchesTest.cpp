// Still meshes are merged into static batches and drop out again the moment they change.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/StaticBatches.h"

namespace heist::test {
namespace {

// An engine, a model cache and the batches under test, driven by hand. The batches see the scene
// only when update() runs, so a test changes objects first and then calls frames() to let the
// change take effect.
struct Statics : ::testing::Test {
    static void SetUpTestSuite() { registerRenderComponents(); }
    MeshRenderer* add(const char* name, Vec3 at, std::string tex = {},
                      SceneObject* parent = nullptr) {
        SceneObject* o = engine.createObject(name, parent);
        o->setPosition(at);
        auto* m = o->addComponent<MeshRenderer>();
        m->texture = std::move(tex);
        return m;
    }
    // Runs the batch update without stepping the engine, so the wait before merging is counted in
    // update calls and no scene time passes.
    void frames(int n) {
        for (int i = 0; i < n; ++i) b.update(engine, models);
    }
    // Judges by absence from the dynamic list. A renderer that is not drawn at all would pass as
    // well, so the tests also check staticCount() or the vertex total.
    bool merged(const MeshRenderer* r) const {
        for (const MeshRenderer* d : b.dynamic())
            if (d == r) return false;
        return true;
    }
    std::size_t vertices() const {
        std::size_t n = 0;
        for (const auto& c : b.chunks()) n += c.vertices.size();
        return n;
    }
    Engine engine;
    ModelCache models{"."};
    StaticBatches b;
};

TEST_F(Statics, StillMeshesMergeAfterTheWaitAndLeaveWhenTheyChange) {
    b.promoteFrames = 3;
    // The leaf hangs under a parent so that moving the parent changes its place in the world while
    // its own position stays untouched.
    SceneObject* parent = engine.createObject("Door");
    MeshRenderer* door = add("Leaf", {0, 0, 0}, {}, parent);
    MeshRenderer* wall = add("Wall", {2, 0, 0});
    frames(2);
    EXPECT_FALSE(merged(wall)) << "not still long enough yet";
    frames(1);
    EXPECT_TRUE(merged(wall));
    EXPECT_TRUE(merged(door));
    EXPECT_EQ(b.staticCount(), 2);
    EXPECT_EQ(vertices(), 48u) << "two boxes of 24 vertices";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"its parent moves",
         [&] {
             parent->setPosition({0, 0, 1});
         }},
        {"its colour changes",
         [&] {
             door->setColor({1, 0, 0, 1});
         }},
        {"its picture changes", [&] { door->texture = "a.png"; }},
        {"its scale changes",
         [&] {
             door->object().setLocalScale({2, 1, 1});
         }},
    };
    // The changes pile up on the same door. Each round ends with the door merged again, which is
    // the state the next round starts from.
    for (const Change& c : changes) {
        c.apply();
        frames(1);
        EXPECT_FALSE(merged(door)) << c.what;
        EXPECT_TRUE(merged(wall)) << c.what;
        // Of the 48 vertices only the wall's 24 remain.
        EXPECT_EQ(vertices(), 24u) << c.what << ": its cell was rebuilt without it";
        frames(3);
        EXPECT_TRUE(merged(door)) << c.what << ": still again";
    }

    door->object().setActive(false);
    frames(1);
    EXPECT_EQ(b.staticCount(), 1) << "a renderer that stops running leaves its batch";
    EXPECT_EQ(vertices(), 24u);
    // The engine is stepped before the next batch update so that a frame passes after the destroy.
    // The wall pointer must not be used from here on.
    engine.destroy(&wall->object());
    engine.step(1.0 / 60);
    frames(1);
    EXPECT_EQ(b.staticCount(), 0);
    EXPECT_EQ(vertices(), 0u);
}

TEST_F(Statics, ChunksSplitByPictureBlendAndCell) {
    b.promoteFrames = 1;
    // All boxes but E lie between 1 and 6 on x and z and so share one cell of 10 units; E at x =
    // 25 lies outside it.
    b.cellSize = 10;
    add("A", {1, 0, 1});
    add("B", {2, 0, 2});                    // same cell, same look: same chunk
    add("C", {3, 0, 3}, "brick.png");       // another picture
    MeshRenderer* d = add("D", {4, 0, 4});  // see-through: sorted on its own
    d->setColor({1, 1, 1, 0.5f});
    add("E", {25, 0, 1});                         // another cell
    add("F", {5, 0, 5})->setColor({1, 1, 1, 0});  // invisible: nothing to draw
    add("G", {6, 0, 6})->castShadows = false;     // drawn, but in no caster chunk
    frames(1);
    int chunks = 0;
    for (const auto& c : b.chunks())
        if (!c.indices.empty()) ++chunks;
    // The three are A, B and G together, C with its own picture, and E in its own cell. D stays
    // dynamic and F adds nothing.
    EXPECT_EQ(chunks, 3);
    EXPECT_FALSE(merged(d));
    // One caster chunk per cell with everything of it that throws shadows: A, B, C in the
    // first (36 indices a box), E in the other.
    std::vector<std::size_t> casters;
    for (const auto& c : b.casterChunks())
        if (!c.indices.empty()) casters.push_back(c.indices.size());
    std::sort(casters.begin(), casters.end());
    // Pictures do not split casters: A, B and C give 3 x 36 = 108 indices, E gives 36. Sorting
    // first keeps the check independent of chunk order.
    EXPECT_EQ(casters, (std::vector<std::size_t>{36, 108}));
    for (const auto& c : b.chunks()) {
        if (c.indices.empty()) continue;
        EXPECT_EQ(c.indices.size() % 3, 0u);
        // World-space vertices: the bounds hold the boxes where they stand.
        EXPECT_LE(c.boundsMin.y, -0.5f + 1e-4f);
        EXPECT_GE(c.boundsMax.y, 0.5f - 1e-4f);
    }
}

}  // namespace
}  // namespace heist::test
