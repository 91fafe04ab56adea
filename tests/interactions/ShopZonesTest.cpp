// The shop zones on real trigger volumes: who opens them and what stays open.
#include "interactions/ShopZones.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

struct Shop {
    SceneObject* panel;
    SceneObject* buttons;
    SceneObject* guide;
};

// The panel and the buttons start hidden and the guide starts shown, so a visitor the zone ignores
// leaves false, false, true behind, as the guard and parked car rows expect.
Shop shopObjects(VolumeScene& s) {
    return {s.object("Panel", false), s.object("Buttons", false), s.object("Guide")};
}

TEST(ShopZones, ThePlayerOpensThemOnFootOrByCarAndOnlyTheWeaponStoreClosesItsPanel) {
    struct Case {
        const char* name;
        bool pawn;        // pawn shop, else weapon store
        const char* tag;  // who walks in and out
        // panelInside is read while the visitor stands in the zone, the other three after he has
        // left, so a row with true and then false describes a panel that closes on exit.
        bool panelInside, panelAfter, buttonsAfter, guideAfter;
    };
    const Case cases[] = {
        {"pawn shop on foot", true, "Player", true, true, true, false},
        {"pawn shop, a guard", true, "Guard", false, false, false, true},
        {"weapon store", false, "Player", true, false, true, true},
        {"weapon store, a parked car", false, "Untagged", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeScene s;
        Shop shop = shopObjects(s);
        SceneObject* z = s.zone("Shop");
        if (c.pawn) {
            auto* pz = z->addComponent<PawnShopEnterExit>();
            pz->activePanel = Ref<SceneObject>(shop.panel);
            pz->activeButtons = Ref<SceneObject>(shop.buttons);
            pz->offNavigate = Ref<SceneObject>(shop.guide);
        } else {
            // The weapon store is given no guide, so the guide stays shown in both of its rows,
            // whoever walks in.
            auto* wz = z->addComponent<WeaponStoreEnterExit>();
            wz->activePanel = Ref<SceneObject>(shop.panel);
            wz->activeButtons = Ref<SceneObject>(shop.buttons);
        }
        SceneObject* who = s.walker(c.tag);
        s.frame();
        // The zone lies around the origin, so this one move is the entry; the move to away() below
        // is the exit.
        who->setPosition(Vec3(0));
        s.frame();
        EXPECT_EQ(shop.panel->activeSelf(), c.panelInside);
        who->setPosition(VolumeScene::away());
        s.frame();
        EXPECT_EQ(shop.panel->activeSelf(), c.panelAfter);
        EXPECT_EQ(shop.buttons->activeSelf(), c.buttonsAfter);
        EXPECT_EQ(shop.guide->activeSelf(), c.guideAfter);
    }
}

}  // namespace
}  // namespace heist::test
