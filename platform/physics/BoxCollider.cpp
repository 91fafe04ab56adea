/*
 * Supplies the box form of ShapeSpec in unscaled local units; setSize() passes each change on
 * through shapeChanged().
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Codecs.h"

namespace heist {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size_);
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    shapeChanged();
}

ShapeSpec BoxCollider::shapeSpec() const {
    ShapeSpec s;
    s.type = ShapeType::Box;
    s.size = size_;
    s.center = center_;
    return s;
}

}  // namespace heist
