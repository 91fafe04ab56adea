/*
 * Gives a collider its sphere shape, built on request from the current radius and the inherited
 * center; changing the radius stores it before calling shapeChanged().
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Codecs.h"

namespace heist {

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius_).range(0, 10000);
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

ShapeSpec SphereCollider::shapeSpec() const {
    ShapeSpec s;
    s.type = ShapeType::Sphere;
    s.radius = radius_;
    s.center = center_;
    return s;
}

}  // namespace heist
