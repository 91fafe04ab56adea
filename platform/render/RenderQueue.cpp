/*
 * Turns one engine's renderers into a short list of instanced draws. Both build() overloads go
 * through collect(), which lists an item per visible primitive or model part, sorts the items so
 * that equal materials lie side by side, and cuts the sorted list into batches wherever the key
 * changes. Items and batches are members reused by every build, so what batches() returns holds
 * only until the next one. Without an eye there is no distance limit and no ordering by distance.
 */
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
    // Measured once, on the first call, from meshes that are then thrown away. The shape's number
    // is the index, so this order must match the enum and a new shape needs an entry.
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
        // glm stores columns; after the transpose t[i] is row i of the matrix. A clip-space test
        // such as -w <= x then becomes row 3 plus row 0 dotted with the world point.
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // With unit normals the plane value is a true distance in world units, which outside() can
        // compare with a radius.
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    // One plane with the whole sphere behind it is enough. A sphere near a corner may pass all six
    // and still be unseen, which costs a draw but loses nothing.
    bool outside(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

float maxScale(const Mat4& m) {
    // The longest column is the largest axis scale: a scale of (1, 3, 2) triples the radius, so
    // the sphere still holds the stretched mesh.
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}
}  // namespace

void RenderQueue::build(Engine& engine, ModelCache& models, const Mat4* viewProj) {
    collect(engine, models, MeshRenderer::allRunning(), viewProj, nullptr, 0, RenderFilter{});
}

void RenderQueue::build(Engine& engine, ModelCache& models,
                        const std::vector<const MeshRenderer*>& renderers, const Mat4* viewProj,
                        const Vec3& eye, float maxDistance, RenderFilter filter) {
    collect(engine, models, renderers, viewProj, &eye, maxDistance, filter);
}

template <class List>
void RenderQueue::collect(Engine& engine, ModelCache& models, const List& renderers,
                          const Mat4* viewProj, const Vec3* eye, float maxDistance,
                          RenderFilter filter) {
    items_.clear();
    culled_ = 0;
    std::optional<Frustum> frustum;
    if (viewProj) frustum.emplace(*viewProj);
    auto leftOut = [&](const Mat4& m, float r) {
        if (frustum && frustum->outside(Vec3(m[3]), r)) return true;
        // Measured to the sphere's near side: with a limit of 100 and a radius of 5, a mesh 104
        // away stays and one 106 away goes.
        return eye && maxDistance > 0 && glm::length(Vec3(m[3]) - *eye) - r > maxDistance;
    };
    for (const MeshRenderer* r : renderers) {
        if (&r->engine() != &engine || !r->running()) continue;
        if (!(filter.layers & layerBit(r->object().layer()))) continue;
        if (!r->model.empty()) {
            const ModelData* m = models.get(r->model);
            if (!m) continue;
            Mat4 world = r->object().localToWorld();
            float radius = m->radius * maxScale(world);
            if (leftOut(world, radius)) {
                // Counted once per renderer, however many parts its model has.
                ++culled_;
                continue;
            }
            for (int p = 0; p < static_cast<int>(m->parts.size()); ++p) {
                const ModelPart& part = m->parts[static_cast<std::size_t>(p)];
                Color c = tint(part.baseColor, r->color);
                // The alphas multiply, so a part at 0.5 under a renderer at 0.5 blends at 0.25; a
                // part with no alpha left is skipped.
                if (c.a > 0)
                    items_.push_back(
                        {r, m, p, c.a < 1 || part.blend, part.skin >= 0, 0, world, radius});
            }
        } else if (r->color.a > 0) {
            Mat4 world = r->object().localToWorld();
            float radius = primitiveRadius(r->shape) * maxScale(world);
            if (leftOut(world, radius)) {
                ++culled_;
                continue;
            }
            items_.push_back({r, nullptr, -1, r->color.a < 1, false, 0, world, radius});
        }
    }
    for (Item& i : items_)
        if (i.blended && eye) i.distance = glm::length(Vec3(i.world[3]) - *eye);
    // Everything a batch shares must be in this key, or items with different state would be
    // merged. Shape counts as 0 for models, since they do not use it. A skinned item adds its
    // renderer, which keeps two figures of the same model apart.
    auto key = [](const Item& i) {
        return std::make_tuple(i.model, i.part, i.model ? 0 : static_cast<int>(i.r->shape),
                               std::string_view(i.r->texture), std::string_view(i.r->normalMap),
                               i.r->tileSize > 0, i.skinned ? i.r : nullptr);
    };
    // Opaque ones by material; see-through ones after them, farthest first (a stable order
    // among equals, so a steady scene does not flicker).
    std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
        if (a.blended != b.blended) return !a.blended;
        if (a.blended) return a.distance > b.distance;
        return key(a) < key(b);
    });

    // Batches keep their instance vectors between frames so a steady scene allocates nothing.
    std::size_t used = 0;
    instances_ = 0;
    // Each pass takes the run [i, j) of neighbours with equal keys. See-through items are in
    // distance order, so materials A, B, A from far to near give three batches, while A, A, B give
    // two.
    for (std::size_t i = 0; i < items_.size();) {
        std::size_t j = i;
        while (j < items_.size() && items_[j].blended == items_[i].blended &&
               key(items_[j]) == key(items_[i]))
            ++j;
        // Grown before the reference is taken, since growing the vector could move the batches.
        if (used == batches_.size()) batches_.emplace_back();
        DrawBatch& b = batches_[used++];
        const Item& first = items_[i];
        b.shape = first.r->shape;
        b.model = first.model;
        b.part = first.part;
        b.texture = first.r->texture;
        b.normalMap = first.r->normalMap;
        b.boxMapped = first.r->tileSize > 0;
        b.blended = first.blended;
        b.skinnedBy = first.skinned ? first.r : nullptr;
        b.instances.clear();
        for (std::size_t k = i; k < j; ++k) {
            const Item& it = items_[k];
            const MeshRenderer& r = *it.r;
            DrawInstance d;
            d.model = it.world;
            d.color = it.model ? tint(it.model->parts[static_cast<std::size_t>(it.part)].baseColor,
                                      r.color)
                               : r.color;
            d.uvScale = r.tileSize > 0 ? Vec2(1 / r.tileSize) : r.textureScale;
            d.emissive = r.emissive;
            if (it.model) {
                // The part's own glow is added to the renderer's, and the one emissiveNightOnly
                // flag governs the sum.
                const Vec3& e = it.model->parts[static_cast<std::size_t>(it.part)].emissive;
                d.emissive = {d.emissive.r + e.x, d.emissive.g + e.y, d.emissive.b + e.z, 1};
            }
            d.emissiveNightOnly = r.emissiveNightOnly;
            d.specular = r.specular;
            d.radius = it.radius;
            d.castShadows = r.castShadows;
            b.instances.push_back(d);
        }
        // Blended batches keep the far-to-near order they were collected in; sorting them here
        // would spoil the blending.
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
    // Drops batches left from a longer earlier frame, which drawCalls() would otherwise count.
    batches_.resize(used);
}

}  // namespace heist
