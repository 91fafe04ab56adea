/*
 * Supplies the capsule form of ShapeSpec; each setter stores its value and then calls
 * shapeChanged(), so a registered collider takes the new shape at once.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Codecs.h"

namespace heist {

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius_)
        .range(0, 10000)
        .field("height", &CapsuleCollider::height_)
        .range(0, 10000)
        .field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}

ShapeSpec CapsuleCollider::shapeSpec() const {
    ShapeSpec s;
    s.type = ShapeType::Capsule;
    s.radius = radius_;
    // With the defaults, height 2 and radius 0.5 leave a cylinder 1 unit long between the two
    // caps.
    s.height = height_;
    s.direction = direction_;
    s.center = center_;
    return s;
}

}  // namespace heist
