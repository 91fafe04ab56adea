#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace heist {

namespace {
Color tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void RenderQueue::build(Engine& engine, ModelCache& models) {
    items_.clear();
    for (const MeshRenderer* r : MeshRenderer::allRunning()) {
        if (&r->engine() != &engine || !r->running()) continue;
        if (!r->model.empty()) {
            const ModelData* m = models.get(r->model);
            if (!m) continue;
            for (int p = 0; p < static_cast<int>(m->parts.size()); ++p) {
                Color c = tint(m->parts[static_cast<std::size_t>(p)].baseColor, r->color);
                if (c.a > 0) items_.push_back({r, m, p, c.a < 1});
            }
        } else if (r->color.a > 0) {
            items_.push_back({r, nullptr, -1, r->color.a < 1});
        }
    }
    auto key = [](const Item& i) {
        return std::make_tuple(i.blended, i.model, i.part, i.model ? 0 : static_cast<int>(i.r->shape), std::string_view(i.r->texture));
    };
    std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });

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
            Color c = it.model ? tint(it.model->parts[static_cast<std::size_t>(it.part)].baseColor, it.r->color) : it.r->color;
            b.instances.push_back({it.r->object().localToWorld(), c, it.r->textureScale});
        }
        instances_ += static_cast<int>(j - i);
        i = j;
    }
    batches_.resize(used);
}

}  // namespace heist
