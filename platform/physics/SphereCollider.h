#pragma once
// SphereCollider: a sphere of `radius` around `center`; the largest axis of the object's scale
// scales the radius. Scene-file fields: isTrigger, center, radius.
#include "platform/physics/Collider.h"

namespace heist {

class SphereCollider : public Collider {
public:
    static void reflect(TypeBuilder<SphereCollider>& t);
    float radius() const { return radius_; }
    void setRadius(float r);
    ShapeSpec shapeSpec() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace heist
