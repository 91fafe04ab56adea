#pragma once
// CapsuleCollider: a capsule of total `height` (caps included) and `radius` around `center`,
// along axis `direction` (0 x, 1 y, 2 z). Scene-file fields: isTrigger, center, radius,
// height, direction.
#include "platform/physics/Collider.h"

namespace heist {

class CapsuleCollider : public Collider {
public:
    static void reflect(TypeBuilder<CapsuleCollider>& t);
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setRadius(float r);
    void setHeight(float h);
    void setDirection(int axis);
    ShapeSpec shapeSpec() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace heist
