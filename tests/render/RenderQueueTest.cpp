/*
 * Checks how the mesh renderers of an engine are gathered into draw batches, and what a
 * one-triangle glTF file turns into when loaded. The queue tests put renderers on objects, call
 * build and then read the draw calls, instance counts and batches. A build takes the scene as it
 * stands at that call and replaces the previous result, so a test that changes a renderer builds
 * again before it looks. The glTF test needs no engine: it writes its own files to a temporary
 * directory, loads them and removes the directory at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderQueue.h"

namespace heist::test {
namespace {

// GoogleTest makes a new fixture for each test, so engine, model cache and queue start afresh,
// while the component types are registered once for the whole suite.
struct Queue : ::testing::Test {
    static void SetUpTestSuite() { registerRenderComponents(); }
    // The defaults give an opaque white mesh without a picture. The returned pointer lets a test
    // switch the renderer off or reach its object.
    MeshRenderer* add(PrimitiveShape s, Color c = Color::white(), std::string tex = {}) {
        auto* m = engine.createObject("M")->addComponent<MeshRenderer>();
        m->shape = s;
        m->color = c;
        m->texture = std::move(tex);
        return m;
    }
    Engine engine;
    ModelCache models{"."};
    RenderQueue q;
};

TEST_F(Queue, ObjectsSharingMeshPictureAndBlendShareOneBatch) {
    // The red channel runs through ten values, 0 to 0.9, while alpha stays 1. Only colour differs,
    // so a batch key that included it would give ten batches here instead of one.
    for (int i = 0; i < 2000; ++i)
        add(PrimitiveShape::Box, {0.1f * static_cast<float>(i % 10), 0.5f, 0.5f, 1});
    q.build(engine, models);
    ASSERT_EQ(q.drawCalls(), 1) << "colour is per instance, not part of the material";
    EXPECT_EQ(q.instanceCount(), 2000);
    EXPECT_EQ(q.batches()[0].instances.size(), 2000u);
}

TEST_F(Queue, MeshPictureAndBlendEachSplitBatches) {
    add(PrimitiveShape::Box);
    add(PrimitiveShape::Box);
    add(PrimitiveShape::Sphere);
    add(PrimitiveShape::Box, Color::white(), "a.png");
    add(PrimitiveShape::Box, Color::white(), "b.png");
    add(PrimitiveShape::Box, {1, 1, 1, 0.5f});
    add(PrimitiveShape::Box, {1, 1, 1, 0});  // invisible: not drawn at all
    q.build(engine, models);
    // The two plain boxes share a batch; the sphere, a.png, b.png and the half-transparent box
    // take one each, which makes 5 batches for 6 instances. The box with alpha 0 counts in neither
    // number.
    EXPECT_EQ(q.drawCalls(), 5);
    EXPECT_EQ(q.instanceCount(), 6);
    // Blended batches come after every opaque one.
    bool seenBlended = false;
    for (const auto& b : q.batches()) {
        if (seenBlended) {
            EXPECT_TRUE(b.blended);
        }
        seenBlended = seenBlended || b.blended;
    }
    // The loop above would also pass if no batch were blended, so this makes sure that the
    // half-transparent box did get a blended one.
    EXPECT_TRUE(q.batches().back().blended);
}

TEST_F(Queue, OnlyRunningRenderersOfThisEngineDraw) {
    MeshRenderer* a = add(PrimitiveShape::Box);
    MeshRenderer* b = add(PrimitiveShape::Box);
    MeshRenderer* c = add(PrimitiveShape::Box);
    add(PrimitiveShape::Box);
    // Three of the four boxes drop out, each in a different way: component off, object off, object
    // destroyed. No step runs before the build, so the queue has to notice the destroyed one by
    // itself.
    a->setEnabled(false);
    b->object().setActive(false);
    engine.destroy(&c->object());
    {
        Engine other;  // a second engine's renderers never show up here
        other.createObject("X")->addComponent<MeshRenderer>();
        q.build(engine, models);
        EXPECT_EQ(q.instanceCount(), 1)
            << "destroyed objects stop drawing from the destroy call on";
    }
    // The step lets the engine finish the destruction. With a switched on again, it and the fourth
    // box draw, while b's object is still inactive: 2 instances.
    engine.step(1.0 / 60);
    a->setEnabled(true);
    q.build(engine, models);
    EXPECT_EQ(q.instanceCount(), 2);
}

TEST_F(Queue, InstanceMatrixIsTheObjectsWorldTransform) {
    SceneObject* parent = engine.createObject("P");
    parent->setPosition({10, 0, 0});
    parent->setLocalScale({2, 2, 2});
    SceneObject* child = engine.createObject("C", parent);
    child->setLocalPosition({1, 0, 0});
    child->addComponent<MeshRenderer>();
    q.build(engine, models);
    ASSERT_EQ(q.instanceCount(), 1);
    // The parent's scale doubles both the child's offset and the box's half width, so the corner
    // lands at 10 + 2 + 1 = 13. Using the child's local transform alone would give 1.5.
    Vec4 corner = q.batches()[0].instances[0].model * Vec4(0.5f, 0, 0, 1);
    EXPECT_NEAR(corner.x, 10 + 2 * 1 + 2 * 0.5f, 1e-4);
}

TEST_F(Queue, MeshesOutsideTheViewAreLeftOut) {
    // A camera at the origin looking down +z with a 60 degree view, 0.3 to 100 units.
    Mat4 view = glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    // The 60 degrees are the vertical angle. At depth 10 the view reaches 10 * tan(30) * 16/9,
    // about 10.3, to each side. A unit box at x = 40 is far outside that, but scaled to 70 it
    // starts at 40 - 35 = 5 and is in view.
    Mat4 viewProj = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.3f, 100.f) * view;
    struct Case {
        Vec3 position;
        Vec3 scale;
        bool drawn;
    } cases[] = {
        {{0, 0, 10}, {1, 1, 1}, true},    // straight ahead
        {{0, 0, -10}, {1, 1, 1}, false},  // behind
        {{40, 0, 10}, {1, 1, 1}, false},  // far off to the side
        {{40, 0, 10}, {70, 1, 1}, true},  // ... unless it is long enough to reach the view
        {{0, 0, 150}, {1, 1, 1}, false},  // past the far plane
        {{0, 0, 0.2f}, {1, 1, 1}, true},  // straddling the near plane
    };
    for (const auto& c : cases) {
        // Each case has its own engine and queue, so the counts speak of this one object.
        Engine e;
        SceneObject* o = e.createObject("Box");
        o->setPosition(c.position);
        o->setLocalScale(c.scale);
        o->addComponent<MeshRenderer>();
        RenderQueue rq;
        rq.build(e, models, &viewProj);
        EXPECT_EQ(rq.instanceCount(), c.drawn ? 1 : 0)
            << c.position.x << "," << c.position.z << " scale " << c.scale.x;
        EXPECT_EQ(rq.culledCount(), c.drawn ? 0 : 1);
    }
}

TEST_F(Queue, AModelThatFailsToLoadDrawsNothingAndIsReportedOnce) {
    LogCapture log;
    // Three renderers over two builds give six chances to report the missing file, so the failure
    // has to be remembered from one build to the next. The box shows that a missing model does not
    // keep other renderers from drawing.
    for (int i = 0; i < 3; ++i)
        engine.createObject("Car")->addComponent<MeshRenderer>()->model = "models/missing.glb";
    add(PrimitiveShape::Box);
    q.build(engine, models);
    q.build(engine, models);
    EXPECT_EQ(q.instanceCount(), 1);
    EXPECT_EQ(log.count("models/missing.glb"), 1);
}

// A one-triangle glTF with its buffer inline, written by the test.
std::string writeTriangleGltf(const std::filesystem::path& dir, bool broken) {
    // 3 float3 positions (36 bytes) then 3 uint16 indices (6 bytes) + 2 bytes padding.
    const char* b64 = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA=";
    // The broken file differs in its position count alone: 300 positions of 12 bytes need 3600
    // bytes, but the buffer has 44. No normals are given in either file, so the loader has to work
    // them out.
    std::string json = std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
      "nodes":[{"mesh":0,"translation":[0,2,0]}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],
      "materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]},"emissiveFactor":[0.5,0.25,0],
                    "extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":4}}}],
      "buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)") +
                       b64 + R"("}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":)" +
                       (broken ? "300" : "3") +
                       R"(,"type":"VEC3","max":[1,1,0],"min":[0,0,0]},
                   {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})";
    auto path = dir / (broken ? "broken.gltf" : "tri.gltf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a caller loads it.
    std::ofstream(path) << json;
    return path.string();
}

TEST(GltfModels, TrianglesNodeTransformsAndBaseColourAreRead) {
    if (!modelLoadingAvailable()) GTEST_SKIP() << "built without tinygltf";
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("heist-gltf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto m = loadModel(writeTriangleGltf(dir, false), error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->parts.size(), 1u);
    const auto& part = m->parts[0];
    EXPECT_EQ(part.mesh.indices.size(), 3u);
    ASSERT_EQ(part.mesh.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(part.mesh.vertices[1].position.x, 1);
    EXPECT_FLOAT_EQ(part.mesh.vertices[1].position.y, 2) << "the node's translation is baked in";
    EXPECT_NEAR(part.mesh.vertices[0].normal.z, 1, 1e-5)
        << "missing normals are computed from the faces";
    EXPECT_EQ(part.baseColor, (Color{1, 0, 0, 1}));
    // The factor 0.5, 0.25, 0 times the strength 4 gives 2, 1, 0, so values above 1 have to
    // survive loading.
    EXPECT_EQ(part.emissive, Vec3(2, 1, 0)) << "the emitted colour times its strength";

    // An accessor running past its buffer is refused with the file named, not read out of bounds.
    auto bad = loadModel(writeTriangleGltf(dir, true), error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("broken.gltf"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace heist::test
