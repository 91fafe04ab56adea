// The physics components as scene files see them: type names, fields and decoding.
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsComponents.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {
namespace {

// Stands in for the scene loader while fields are decoded: errors are collected as "line: message"
// for the test to count, and references to objects are answered at once with null instead of being
// looked up later.
struct Ctx : LoadContext {
    std::vector<std::string> errors;
    void error(const DataNode& n, std::string m) override {
        errors.push_back(std::to_string(n.line) + ": " + m);
    }
    void resolveLater(const DataNode&, std::string,
                      std::function<void(SceneObject*)> apply) override {
        apply(nullptr);
    }
    const std::string& contentDir() const override { return dir; }
    std::string dir;
};

DataNode scalar(const std::string& s) {
    return DataNode::makeScalar(s, 1);
}
DataNode list(std::initializer_list<std::string> items) {
    DataNode n;
    n.kind = DataNode::Kind::Sequence;
    for (const auto& i : items) n.items.push_back(scalar(i));
    return n;
}

// Whole name lists are compared, so a missing, extra or reordered field fails as well as a renamed
// one.
TEST(PhysicsComponentFields, EveryTypeHasItsSceneFields) {
    // Either test may be run alone, so each registers the types itself.
    registerPhysicsComponents();
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "center", "vertices", "triangles"}},
        {"RigidBody", {"mass", "useGravity", "isKinematic", "drag", "angularDrag"}},
    };
    for (const auto& [type, fields] : expected) {
        const TypeInfo* t = TypeRegistry::global().find(type);
        // Has to stop the test here, because the next lines read through the pointer.
        ASSERT_NE(t, nullptr) << type;
        std::vector<std::string> names;
        for (const auto& f : t->fields) names.push_back(f.name);
        EXPECT_EQ(names, fields) << type;
    }
}

TEST(PhysicsComponentFields, DecodedFieldsShapeTheCollider) {
    registerPhysicsComponents();
    Engine engine;
    auto& world = engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    SceneObject* holder = engine.createObject("Holder");
    holder->setActive(false);  // as the loader does: fields first, then activation
    SceneObject* o = engine.createObject("Crate", holder);
    const TypeInfo* t = TypeRegistry::global().find("BoxCollider");
    ScriptComponent* c = o->addComponent(*t);
    Ctx ctx;
    EXPECT_TRUE(t->field("size")->decode(*c, list({"2", "4", "6"}), ctx));
    EXPECT_TRUE(t->field("center")->decode(*c, list({"0", "1", "0"}), ctx));
    EXPECT_TRUE(t->field("isTrigger")->decode(*c, scalar("false"), ctx));
    // A single word where three numbers are needed: decoding returns false and reports one error.
    // The bounds below show that the size decoded earlier is kept.
    EXPECT_FALSE(t->field("size")->decode(*c, scalar("big"), ctx));
    EXPECT_EQ(ctx.errors.size(), 1u);
    holder->setActive(true);
    Vec3 mn, mx;
    // Size 2, 4, 6 around a centre at y = 1 gives y from 1 - 2 = -1 to 1 + 2 = 3, and z up to 3.
    ASSERT_TRUE(static_cast<Collider*>(c)->bounds(mn, mx));
    EXPECT_NEAR(mn.y, -1, 1e-3f);
    EXPECT_NEAR(mx.y, 3, 1e-3f);
    EXPECT_NEAR(mx.z, 3, 1e-3f);
    // Activation registers the collider, and does so once.
    EXPECT_EQ(world.colliderCount(), 1u);
}

}  // namespace
}  // namespace heist::test
