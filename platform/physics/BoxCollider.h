#pragma once
// BoxCollider: a box of `size` (full edge lengths, local units) around `center`.
// Scene-file fields: isTrigger, center, size.
#include "platform/physics/Collider.h"

namespace heist {

class BoxCollider : public Collider {
public:
    static void reflect(TypeBuilder<BoxCollider>& t);
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);
    ShapeSpec shapeSpec() const override;

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace heist
