// Skinned glTF models: reading skins, posing a part by the objects standing for its joints, and
// what the batchers do with it. data/bend.gltf is a two-joint strip: Root at the origin, Tip one
// metre up; vertices 0 and 1 on Root, vertex 2 (0, 2, 0) on Tip, vertex 3 (0.5, 1, 0) half on
// each. Its mesh node stands at (5, 0, 0), which a skinned mesh ignores. Its animation "Bend"
// turns Tip a quarter round z in one second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelSkeleton.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Skinning.h"
#include "platform/render/StaticBatches.h"
#include "platform/scene/SceneLoader.h"

#ifndef HEIST_RENDER_TEST_DATA
#error "HEIST_RENDER_TEST_DATA must name tests/render/data"
#endif

namespace heist::test {
namespace {

const std::string kBend = std::string(HEIST_RENDER_TEST_DATA) + "/bend.gltf";

// Compares with a small tolerance, since quarter turns built from sines and cosines leave rounding
// errors. A failure is reported at these lines and not at the caller's, so the text in what has to
// tell which check it was.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Loads the strip before each test. A skip or a failed assertion in SetUp keeps the test body from
// running, so the tests may use model without checking it.
struct Skinned : ::testing::Test {
    static void SetUpTestSuite() { registerRenderComponents(); }
    void SetUp() override {
        if (!modelLoadingAvailable()) GTEST_SKIP() << "built without tinygltf";
        std::string error;
        model = loadModel(kBend, error);
        ASSERT_TRUE(model) << error;
    }
    /// A figure drawing the strip with its skeleton made, moved and turned somewhere.
    SceneObject* figure() {
        SceneObject* o = engine.createObject("Figure");
        // The figure stands away from the origin and is turned, so that a pose worked out in world
        // space would not match the expected positions by chance.
        o->setPosition({10, 0, -3});
        o->setRotation(quatFromEulerDegrees({0, 90, 0}));
        auto* s = o->addComponent<ModelSkeleton>();
        s->model = kBend;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(s->build(".", error)) << error;
        o->addComponent<MeshRenderer>()->model = kBend;
        return o;
    }
    // Runs the two steps of skinning: poseJoints makes the joint matrices of skin 0 from the
    // objects below the drawer, then skinVertices blends the vertices of part 0 with them. The
    // result is in the drawer's own space, so it can be compared with the file's positions
    // directly.
    std::vector<MeshVertex> posed(SceneObject& drawer) {
        std::vector<Mat4> joints;
        poseJoints(*model, 0, drawer, joints);
        std::vector<MeshVertex> out;
        skinVertices(model->parts[0], joints, out);
        return out;
    }
    Engine engine;
    std::shared_ptr<const ModelData> model;
};

TEST_F(Skinned, TheFileGivesItsSkinNodesAndWeightsAndLeavesTheMeshInBindSpace) {
    ASSERT_EQ(model->parts.size(), 1u);
    const ModelPart& part = model->parts[0];
    EXPECT_EQ(part.skin, 0);
    ASSERT_EQ(part.weights.size(), 4u);
    // Weights name joints by their place in the skin's joint list, not by node number. In this
    // file the list is 0, 1, so the two happen to be equal.
    EXPECT_EQ(part.weights[2].joints[0], 1);
    EXPECT_FLOAT_EQ(part.weights[3].weights.x, 0.5f);
    EXPECT_FLOAT_EQ(part.weights[3].weights.y, 0.5f);
    expectNear(part.mesh.vertices[2].position, {0, 2, 0}, "the mesh node's (5, 0, 0) is not baked");
    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints, (std::vector<int>{0, 1}));
    EXPECT_EQ(model->nodePath(1), "Root/Tip");
    EXPECT_TRUE(model->nodes[2].hasMesh);
    // The tip vertex at (0, 2, 0) is 2 from the origin; with a smaller radius the strip could be
    // culled while its end is still in view.
    EXPECT_GE(model->radius, 2.f) << "culling keeps the whole strip";
}

TEST_F(Skinned, ThePartFollowsItsJointObjectsInTheDrawersOwnSpace) {
    SceneObject* fig = figure();
    SceneObject* tip = fig->find("Root/Tip");
    ASSERT_TRUE(tip) << "the skeleton makes the joints below the figure, mesh nodes left out";
    EXPECT_FALSE(fig->find("Figure"));
    expectNear(tip->localPosition(), {0, 1, 0}, "at the node's rest transform");

    // At rest every vertex stays where the file put it, wherever the figure stands.
    auto rest = posed(*fig);
    // At rest a joint's movement and its inverse bind matrix cancel out. The figure's own place
    // and turn must not show up here, or they would be applied a second time when the figure is
    // drawn.
    for (std::size_t i = 0; i < rest.size(); ++i)
        expectNear(rest[i].position, model->parts[0].mesh.vertices[i].position, "rest pose");

    // Tip turned a quarter round z: its vertex swings to (-1, 1, 0), the shared one goes half way.
    tip->setLocalRotation(quatFromEulerDegrees({0, 0, 90}));
    auto bent = posed(*fig);
    expectNear(bent[0].position, {0, 0, 0}, "on Root");
    // Seen from Tip at (0, 1, 0) the vertex is at (0, 1, 0). The quarter turn takes that to (-1,
    // 0, 0), and adding Tip's place gives (-1, 1, 0).
    expectNear(bent[2].position, {-1, 1, 0}, "on Tip");
    // Root leaves this vertex at (0.5, 1, 0) and Tip takes it to (0, 1.5, 0); half of each gives
    // (0.25, 1.25, 0).
    expectNear(bent[3].position, {0.25f, 1.25f, 0}, "half on each");

    // A quarter round y leaves Tip's vertex where it is but turns its normal from +z to +x;
    // the shared vertex's blended normal is unit again.
    tip->setLocalRotation(quatFromEulerDegrees({0, 90, 0}));
    auto turned = posed(*fig);
    expectNear(turned[2].position, {0, 2, 0}, "on the axis");
    expectNear(turned[2].normal, {1, 0, 0}, "normals turn with the joint");
    // Half of +z and half of +x make a normal about 0.71 long, so it has to be normalised again
    // after blending.
    EXPECT_NEAR(glm::length(turned[3].normal), 1, 1e-5f);
}

TEST_F(Skinned, AJointWithoutItsObjectStaysAtRest) {
    SceneObject* fig = figure();
    // Turned before it is destroyed, so that a pose left over from the lost object would show as
    // (-1, 1, 0) and not as the rest position.
    fig->find("Root/Tip")->setLocalRotation(quatFromEulerDegrees({0, 0, 90}));
    engine.destroy(fig->find("Root/Tip"));
    // The step lets the destruction finish, so that posing finds no object for Tip.
    engine.step(1.0 / 60);
    auto out = posed(*fig);
    expectNear(out[2].position, {0, 2, 0}, "Tip's vertex at rest");
}

TEST_F(Skinned, EachSkinnedRendererIsABatchOfItsOwnAndIsNeverMerged) {
    SceneObject* a = figure();
    SceneObject* b = figure();
    ModelCache models{"."};
    RenderQueue q;
    q.build(engine, models);
    ASSERT_EQ(q.drawCalls(), 2) << "one deformed mesh per renderer";
    EXPECT_EQ(q.batches()[0].instances.size(), 1u);
    // The order of the two batches is left open: the owners have to differ, and each figure's
    // renderer has to be one of them.
    std::vector<const MeshRenderer*> owners{q.batches()[0].skinnedBy, q.batches()[1].skinnedBy};
    EXPECT_NE(owners[0], owners[1]);
    for (const MeshRenderer* r : {a->getComponent<MeshRenderer>(), b->getComponent<MeshRenderer>()})
        EXPECT_NE(std::find(owners.begin(), owners.end(), r), owners.end());

    StaticBatches statics;
    statics.promoteFrames = 2;
    // Five updates are well past promoteFrames, and the figures do not move in between, so
    // standing still is not what keeps them out of the static batches.
    for (int i = 0; i < 5; ++i) statics.update(engine, models);
    EXPECT_EQ(statics.staticCount(), 0) << "a still figure still deforms";
    EXPECT_EQ(statics.dynamic().size(), 2u);
}

TEST_F(Skinned, ASceneFileMakesTheSkeletonAndNamesABrokenModelAtItsLine) {
    SceneLoader loader(".");
    SceneObject* holder = engine.createObject("Holder");
    // The text after the assertion is evaluated only when it fails, so front() is not called on an
    // empty error list.
    ASSERT_TRUE(
        loader.buildText("objects:\n  - name: Fig\n    components: [{type: ModelSkeleton, "
                         "model: \"" +
                             kBend + "\"}]\n",
                         "fig.yaml", engine, *holder))
        << loader.errors().front();
    EXPECT_TRUE(holder->find("Fig/Root/Tip"));

    // A second loader, so that the error count below covers this text alone.
    SceneLoader broken(".");
    EXPECT_FALSE(broken.buildText(
        "objects:\n  - name: Fig\n    components: [{type: ModelSkeleton, model: nowhere.glb}]\n",
        "fig.yaml", engine, *holder));
    ASSERT_EQ(broken.errors().size(), 1u);
    // The component stands on the third line of the text, after "objects:" and the name. The file
    // name is just the label passed in with the text.
    EXPECT_NE(broken.errors()[0].find("fig.yaml:3"), std::string::npos) << broken.errors()[0];
    EXPECT_NE(broken.errors()[0].find("nowhere.glb"), std::string::npos) << broken.errors()[0];
}

TEST(SkinnedFiles, FaultsInASkinAreRefusedWithTheFileNamed) {
    if (!modelLoadingAvailable()) GTEST_SKIP() << "built without tinygltf";
    std::stringstream ss;
    ss << std::ifstream(kBend).rdbuf();
    const std::string good = ss.str();
    auto dir =
        std::filesystem::temp_directory_path() / ("heist-skin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case swaps one piece of the good file and names the message it must cause. The search
    // texts include the fixture's line breaks and indentation, so reformatting it breaks them. In
    // the float case the count drops from 4 to 2, because two entries of four floats take the same
    // 32 bytes as four entries of four 16-bit numbers and so still fit the data.
    const Case cases[] = {
        {"a joint index past the skin", "\"joints\": [\n    0,\n    1\n   ]",
         "\"joints\": [\n    0\n   ]", "names joint 1 of a skin of 1"},
        {"a skin naming a node that is not there", "\"joints\": [\n    0,\n    1\n   ]",
         "\"joints\": [\n    0,\n    9\n   ]", "a skin names node 9 of 3"},
        {"too few inverse bind matrices", "\"count\": 2,\n   \"type\": \"MAT4\"",
         "\"count\": 1,\n   \"type\": \"MAT4\"", "inverse bind matrices"},
        {"no weights", "\"WEIGHTS_0\": 2", "\"TEXCOORD_1\": 2", "no WEIGHTS_0"},
        {"joints stored as floats",
         "\"componentType\": 5123,\n   \"count\": 4,\n   \"type\": \"VEC4\"",
         "\"componentType\": 5126,\n   \"count\": 2,\n   \"type\": \"VEC4\"",
         "unreadable JOINTS_0"},
    };
    for (const Case& c : cases) {
        // Starts from the good text each time, so that one case's fault does not carry over into
        // the next.
        std::string text = good;
        auto at = text.find(c.from);
        // Without this check, a search text that is not found would make replace throw instead of
        // naming the case.
        ASSERT_NE(at, std::string::npos) << c.what << ": the fixture changed";
        text.replace(at, std::string(c.from).size(), c.to);
        auto path = dir / "skin.gltf";
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(loadModel(path.string(), error)) << c.what;
        EXPECT_NE(error.find("skin.gltf"), std::string::npos) << c.what << ": " << error;
        // The message is checked too, since a file refused for some other reason would otherwise
        // pass.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace heist::test
