/*
 * Turns a world point into an icon position on the screen. An enabled marker adds itself to the
 * engine's HudMarkerSystem, whose endUpdate() calls place() on those that are running. place()
 * projects the point through the main camera, writes the public results (distance, onScreen,
 * screenPosition, arrow), and only then builds or moves the interface objects. Those objects are
 * held through Ref handles that are tested before use, so the results are there even when no
 * visual is.
 */
#include "platform/hudmarker/HudMarker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Services.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiElement.h"

namespace heist {

namespace {
constexpr const char* kCanvasName = "HUD Markers";
constexpr float kArrowSize = 28;
}  // namespace

// One per engine; lists the markers that are currently enabled.
class HudMarkerSystem final : public EngineService {
public:
    HudMarkerSystem() = default;
    void endUpdate() override {
        // Iterates over a copy, since a marker could be added or removed during the loop. Each
        // pointer is looked up in the live list before it is dereferenced, as one removed
        // meanwhile may already be gone.
        auto markers = markers_;
        for (HudMarker* m : markers)
            if (std::find(markers_.begin(), markers_.end(), m) != markers_.end() && m->running())
                m->place();
    }
    void add(HudMarker* m) {
        if (std::find(markers_.begin(), markers_.end(), m) == markers_.end()) markers_.push_back(m);
    }
    void remove(HudMarker* m) { std::erase(markers_, m); }
    static HudMarkerSystem& install(Engine& e) {
        if (auto* s = e.service<HudMarkerSystem>()) return *s;
        return e.addService<HudMarkerSystem>(std::make_unique<HudMarkerSystem>());
    }

private:
    std::vector<HudMarker*> markers_;  // non-owning: markers remove themselves when stopping
};

Vec3 HudMarker::worldPoint() const {
    const SceneObject& t = target ? *target : object();
    return t.position() + targetOffset;
}

void HudMarker::makeVisuals() {
    if (visual_) return;
    Engine& e = engine();
    SceneObject* canvas = e.findByPath(kCanvasName);
    if (!canvas) {
        canvas = e.createObject(kCanvasName);
        canvas->addComponent<Canvas>()->sortOrder = -1;
    }
    SceneObject* v = e.createObject(object().name() + " Marker", canvas);
    auto* img = v->addComponent<ImageView>();
    img->picture = icon;
    img->color = color;
    img->setCentered(Vec2(0.5f), Vec2(iconSize));
    SceneObject* a = e.createObject("Arrow", v);
    auto* arrowImg = a->addComponent<ImageView>();
    arrowImg->picture = "ui/arrow_0.png";
    arrowImg->color = color;
    arrowImg->setCentered(Vec2(0.5f), Vec2(kArrowSize));
    a->setActive(false);
    SceneObject* l = e.createObject("Distance", v);
    auto* text = l->addComponent<TextLabel>();
    text->fontSize = 20;
    text->color = color;
    text->anchorMin = Vec2(0.5f, 0);
    text->anchorMax = Vec2(0.5f, 0);
    text->offsetMin = Vec2(-60, -26);
    text->offsetMax = Vec2(60, -2);
    visual_ = Ref<SceneObject>(v);
    arrowObj_ = Ref<SceneObject>(a);
    label_ = Ref<SceneObject>(l);
}

void HudMarker::showVisuals(bool on) {
    if (SceneObject* v = visual_.get()) v->setActive(on);
}

void HudMarker::place() {
    Engine& e = engine();
    const Camera* cam = Camera::main(e);
    // Without a main camera the icon is hidden and the placement fields keep their last values.
    if (!cam) {
        showVisuals(false);
        return;
    }
    const Screen& screen = e.screen();
    const float w = static_cast<float>(std::max(screen.width, 1));
    const float h = static_cast<float>(std::max(screen.height, 1));
    const Vec3 world = worldPoint();
    distance = glm::distance(cam->object().position(), world);
    const Vec3 p = cam->worldToScreenPoint(world, screen);
    // Canvas pixels to screen pixels, as the markers' canvas lays them out.
    const float scale = std::min(w / 1280.f, h / 720.f);
    // At 1920x1080 the scale is 1.5, so the default edgeMargin of 56 becomes 84 screen pixels.
    const float margin = edgeMargin * scale;
    const Vec2 centre{w / 2, h / 2};
    const bool behind = p.z <= 0;
    onScreen = !behind && p.x >= margin && p.x <= w - margin && p.y >= margin && p.y <= h - margin;
    if (onScreen) {
        screenPosition = Vec2(p.x, p.y);
        arrow = -1;
    } else {
        Vec2 d = Vec2(p.x, p.y) - centre;
        // Behind the view a target straight ahead of its back still needs a side: down.
        if (glm::length(d) < 1e-3f) d = Vec2(0, -1);
        const float halfW = std::max(w / 2 - margin, 1.f), halfH = std::max(h / 2 - margin, 1.f);
        // Scales d until it meets the nearer side of the margin box; a zero component gets a huge
        // factor so it does not set the limit. At 1920x1080 with margin 84, halfW is 876 and halfH
        // 456: for d = (2000, 100), t = min(0.438, 4.56), which puts the icon at (1836, 583.8).
        const float t = std::min(d.x != 0 ? halfW / std::fabs(d.x) : 1e9f,
                                 d.y != 0 ? halfH / std::fabs(d.y) : 1e9f);
        // On the edge (for an off-screen point inside the margin box, as for one behind).
        screenPosition = centre + d * t;
        const float angle = std::atan2(d.y, d.x);
        // Rounds to the nearest eighth of a turn, from -4 to 4. The wrap on the next line makes
        // negatives positive: straight down is -2 and becomes 6, while left becomes 4 from either
        // sign.
        int sector = static_cast<int>(std::lround(angle / (std::numbers::pi_v<float> / 4)));
        arrow = ((sector % 8) + 8) % 8;
    }

    makeVisuals();
    SceneObject* v = visual_.get();
    if (!v) return;
    v->setActive(true);
    if (UiElement* el = v->getComponent<UiElement>())
        el->setCentered(Vec2(screenPosition.x / w, screenPosition.y / h), Vec2(iconSize));
    if (SceneObject* a = arrowObj_.get()) {
        a->setActive(arrow >= 0);
        if (arrow >= 0) {
            const float ang = static_cast<float>(arrow) * std::numbers::pi_v<float> / 4;
            const Vec2 out{std::cos(ang), std::sin(ang)};
            if (ImageView* img = a->getComponent<ImageView>()) {
                img->picture = "ui/arrow_" + std::to_string(arrow) + ".png";
                // With the default icon the arrow's centre lies 20 + 14 = 34 canvas pixels from
                // the icon's centre, whatever the direction.
                const Vec2 at = out * (iconSize / 2 + kArrowSize / 2);
                img->anchorMin = img->anchorMax = Vec2(0.5f);
                img->offsetMin = at - Vec2(kArrowSize / 2);
                img->offsetMax = at + Vec2(kArrowSize / 2);
            }
        }
    }
    if (SceneObject* l = label_.get()) {
        l->setActive(showDistance);
        // Written straight into the field: a distance counting down is no news for the log.
        if (TextLabel* text = l->getComponent<TextLabel>())
            text->text = std::to_string(static_cast<int>(std::lround(distance))) + " m";
    }
}

void HudMarker::onEnable() {
    HudMarkerSystem::install(engine()).add(this);
}

void HudMarker::onDisable() {
    // Looks the service up without installing it, as there is nothing to leave when none exists.
    if (auto* s = engine().service<HudMarkerSystem>()) s->remove(this);
    showVisuals(false);
}

void HudMarker::onDestroy() {
    // The arrow and the label were created under this object, so only the root is named here.
    if (SceneObject* v = visual_.get()) engine().destroy(v);
}

void HudMarker::reflect(TypeBuilder<HudMarker>& t) {
    using M = HudMarker;
    t.field("target", &M::target)
        .field("targetOffset", &M::targetOffset)
        .field("icon", &M::icon)
        .field("color", &M::color)
        .field("iconSize", &M::iconSize)
        .field("edgeMargin", &M::edgeMargin)
        .field("showDistance", &M::showDistance)
        .field("onScreen", &M::onScreen)
        .field("screenPosition", &M::screenPosition)
        .field("distance", &M::distance)
        .field("arrow", &M::arrow);
}

}  // namespace heist
