#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace heist {

namespace {
Color tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

float primitiveRadius(PrimitiveShape s) {
    static const float radius[5] = {makePrimitive(PrimitiveShape::Box).boundingRadius(),
                                    makePrimitive(PrimitiveShape::Sphere).boundingRadius(),
                                    makePrimitive(PrimitiveShape::Capsule).boundingRadius(),
                                    makePrimitive(PrimitiveShape::Cylinder).boundingRadius(),
                                    makePrimitive(PrimitiveShape::Plane).boundingRadius()};
    return radius[static_cast<int>(s)];
}

/// The six planes of a view (Gribb-Hartmann), each as (normal, distance), inside >= 0.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool outside(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

/// World-space bounding sphere of a mesh of radius `r` (around its origin) under `m`.
bool culled(const Frustum& f, const Mat4& m, float r) {
    float scale =
        std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    return f.outside(Vec3(m[3]), r * scale);
}
}  // namespace

void RenderQueue::build(Engine& engine, ModelCache& models, const Mat4* viewProj) {
    collect(engine, models, MeshRenderer::allRunning(), viewProj, nullptr, 0);
}

void RenderQueue::build(Engine& engine, ModelCache& models,
                        const std::vector<const MeshRenderer*>& renderers, const Mat4* viewProj,
                        const Vec3& eye, float maxDistance) {
    collect(engine, models, renderers, viewProj, &eye, maxDistance);
}

template <class List>
void RenderQueue::collect(Engine& engine, ModelCache& models, const List& renderers,
                          const Mat4* viewProj, const Vec3* eye, float maxDistance) {
    items_.clear();
    culled_ = 0;
    std::optional<Frustum> frustum;
    if (viewProj) frustum.emplace(*viewProj);
    auto tooFar = [&](const Mat4& m, float r) {
        if (!eye || !(maxDistance > 0)) return false;
        float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        return glm::length(Vec3(m[3]) - *eye) - r * scale > maxDistance;
    };
    for (const MeshRenderer* r : renderers) {
        if (&r->engine() != &engine || !r->running()) continue;
        if (!r->model.empty()) {
            const ModelData* m = models.get(r->model);
            if (!m) continue;
            Mat4 world = r->object().localToWorld();
            if ((frustum && culled(*frustum, world, m->radius)) || tooFar(world, m->radius)) {
                ++culled_;
                continue;
            }
            for (int p = 0; p < static_cast<int>(m->parts.size()); ++p) {
                Color c = tint(m->parts[static_cast<std::size_t>(p)].baseColor, r->color);
                if (c.a > 0) items_.push_back({r, m, p, c.a < 1});
            }
        } else if (r->color.a > 0) {
            if (frustum || eye) {
                Mat4 world = r->object().localToWorld();
                float radius = primitiveRadius(r->shape);
                if ((frustum && culled(*frustum, world, radius)) || tooFar(world, radius)) {
                    ++culled_;
                    continue;
                }
            }
            items_.push_back({r, nullptr, -1, r->color.a < 1});
        }
    }
    auto key = [](const Item& i) {
        return std::make_tuple(i.blended, i.model, i.part,
                               i.model ? 0 : static_cast<int>(i.r->shape),
                               std::string_view(i.r->texture));
    };
    std::sort(items_.begin(), items_.end(),
              [&](const Item& a, const Item& b) { return key(a) < key(b); });

    // Batches keep their instance vectors between frames so a steady scene allocates nothing.
    std::size_t used = 0;
    instances_ = 0;
    for (std::size_t i = 0; i < items_.size();) {
        std::size_t j = i;
        while (j < items_.size() && key(items_[j]) == key(items_[i])) ++j;
        if (used == batches_.size()) batches_.emplace_back();
        DrawBatch& b = batches_[used++];
        const Item& first = items_[i];
        b.shape = first.r->shape;
        b.model = first.model;
        b.part = first.part;
        b.texture = first.r->texture;
        b.blended = first.blended;
        b.instances.clear();
        for (std::size_t k = i; k < j; ++k) {
            const Item& it = items_[k];
            Color c = it.model ? tint(it.model->parts[static_cast<std::size_t>(it.part)].baseColor,
                                      it.r->color)
                               : it.r->color;
            b.instances.push_back({it.r->object().localToWorld(), c, it.r->textureScale});
        }
        if (eye && !b.blended) {
            Vec3 e = *eye;
            std::sort(b.instances.begin(), b.instances.end(),
                      [e](const DrawInstance& x, const DrawInstance& y) {
                          return glm::length(Vec3(x.model[3]) - e) <
                                 glm::length(Vec3(y.model[3]) - e);
                      });
        }
        instances_ += static_cast<int>(j - i);
        i = j;
    }
    batches_.resize(used);
}

}  // namespace heist
