/*
 * Merges the meshes of renderers that stand still into shared vertex lists, grouped by squares of
 * the ground plan, and leaves the others to be drawn singly. update gives each running renderer a
 * member slot, counts the updates it stays unchanged and moves it into a cell once the count is
 * reached; a change takes it out again and marks the cell dirty. Stopped renderers are dropped
 * next, and only then does rebuild run on dirty cells, because it reads the members' renderer
 * pointers. It fills chunks by material and one caster mesh per cell, in slots recycled through
 * free lists.
 */
#include "platform/render/StaticBatches.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ColorSpace.h"
#include "platform/render/MeshData.h"

namespace heist {

namespace {

// Indexed by the enum's value, so the order here must follow PrimitiveShape; the meshes are built
// once, at the first call.
const MeshData& staticPrimitive(PrimitiveShape s) {
    static const MeshData meshes[5] = {
        makePrimitive(PrimitiveShape::Box), makePrimitive(PrimitiveShape::Sphere),
        makePrimitive(PrimitiveShape::Capsule), makePrimitive(PrimitiveShape::Cylinder),
        makePrimitive(PrimitiveShape::Plane)};
    return meshes[static_cast<int>(s)];
}

Color tintStatic(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// Pictures laid on by face (MeshRenderer::tileSize): texture coordinates and tangent of a
/// vertex from its position and normal in the object's space, `scale` being the object's.
void boxMap(const Vec3& local, const Vec3& n, const Vec3& scale, float tile, Vec2& uv, Vec4& t) {
    // In tiles, not object units: local z from -0.5 to 0.5 at scale 4 with tile 2 runs from -1 to
    // 1, two repeats.
    Vec3 s = local * scale / tile;
    Vec3 a = glm::abs(n);
    // Seen from outside each face: u to the right, v down (pictures' first row is v = 0).
    // w: +1 when v runs along cross(normal, tangent), as MeshVertex::tangent has it.
    if (a.x >= a.y && a.x >= a.z) {
        float sg = n.x >= 0 ? 1.f : -1.f;
        uv = {-sg * s.z, -s.y};
        t = Vec4(0, 0, -sg, -1);
    } else if (a.z >= a.y) {
        float sg = n.z >= 0 ? 1.f : -1.f;
        uv = {sg * s.x, -s.y};
        t = Vec4(sg, 0, 0, -1);
    } else {
        uv = {s.x, s.z};
        t = Vec4(1, 0, 0, n.y >= 0 ? -1.f : 1.f);
    }
}

std::int64_t cellKey(const Vec3& p, float size) {
    // Floor, not a cast alone: at size 16, x = -3 gives -1, where truncation would give 0 and make
    // the cells round the origin twice as wide. Height plays no part.
    auto ix = static_cast<std::int64_t>(std::floor(p.x / size));
    auto iz = static_cast<std::int64_t>(std::floor(p.z / size));
    // The mask keeps the sign bits of a negative iz out of the half that holds ix.
    return (ix << 32) ^ (iz & 0xffffffff);
}

}  // namespace

std::uint64_t worldTransformKey(const SceneObject& obj) {
    return obj.worldTransformVersion();
}

StaticBatches::Look StaticBatches::Look::of(const MeshRenderer& r) {
    // What is listed here is what update notices: a setting left out could change without the cell
    // being rebuilt, leaving old vertices in the chunk.
    return {r.shape,    r.model,    r.texture,           r.normalMap, r.color,      r.textureScale,
            r.tileSize, r.emissive, r.emissiveNightOnly, r.specular,  r.castShadows};
}

int StaticBatches::memberFor(const MeshRenderer& r) {
    int slot = r.batchSlot_;
    if (slot >= 0 && slot < static_cast<int>(members_.size())) {
        const Member& m = members_[static_cast<std::size_t>(slot)];
        // The slot kept in the renderer may be out of date, after a change of engine or once
        // reused for another renderer, so the serial must match as well.
        if (m.live && m.serial == r.serial()) return slot;
    }
    if (freeMembers_.empty()) {
        slot = static_cast<int>(members_.size());
        members_.emplace_back();
    } else {
        slot = freeMembers_.back();
        freeMembers_.pop_back();
    }
    Member& m = members_[static_cast<std::size_t>(slot)];
    m = Member{};
    m.renderer = &r;
    m.serial = r.serial();
    m.live = true;
    m.transformKey = worldTransformKey(r.object());
    m.look = Look::of(r);
    r.batchSlot_ = slot;
    return slot;
}

void StaticBatches::removeFromCell(int index) {
    Member& m = members_[static_cast<std::size_t>(index)];
    auto it = cells_.find(m.cell);
    if (it != cells_.end()) {
        std::erase(it->second.members, index);
        // The cell itself stays, even when empty; update erases it after the rebuild has given its
        // chunks back.
        it->second.dirty = true;
    }
    m.merged = false;
}

void StaticBatches::update(Engine& engine, ModelCache& models) {
    if (engine_ != &engine) {
        // Another engine: nothing of the last one's is worth keeping.
        members_.clear();
        // The free lists hold indices into the cleared vectors, so they must go together.
        freeMembers_.clear();
        cells_.clear();
        chunks_.clear();
        freeChunks_.clear();
        casters_.clear();
        freeCasters_.clear();
        engine_ = &engine;
    }
    ++frame_;
    rebuilt_ = 0;
    dynamic_.clear();
    const int promote = std::max(1, promoteFrames);
    for (const MeshRenderer* r : MeshRenderer::allRunning()) {
        if (&r->engine() != &engine || !r->running()) continue;
        int index = memberFor(*r);
        Member& m = members_[static_cast<std::size_t>(index)];
        m.seenFrame = frame_;
        std::uint64_t key = worldTransformKey(r->object());
        bool same = key == m.transformKey && m.look == Look::of(*r);
        // See-through meshes are sorted one by one; kept-apart layers are drawn on their own.
        bool mergeable = r->color.a >= 1 && !(keepApart & layerBit(r->object().layer()));
        // Asked at each update, so a merged renderer leaves its cell when its model turns out to
        // hold a part that can't be merged.
        if (mergeable && !r->model.empty())
            if (const ModelData* md = models.get(r->model))
                for (const ModelPart& part : md->parts)
                    // A skinned part deforms by its joints even while its object stands.
                    if (part.blend || part.baseColor.a < 1 || part.skin >= 0) mergeable = false;
        if (!same || !mergeable) {
            if (m.merged) removeFromCell(index);
            m.transformKey = key;
            if (!same) m.look = Look::of(*r);
            // Counting restarts with the change: with promoteFrames 3, the third unchanged update
            // in a row merges the renderer.
            m.stillFrames = 0;
        } else if (!m.merged && ++m.stillFrames >= promote) {
            m.cell = cellKey(r->object().position(), cellSize);
            Cell& c = cells_[m.cell];
            c.members.push_back(index);
            c.dirty = true;
            m.merged = true;
        }
        // A renderer taken out or merged above changes sides within this update, and its cell is
        // rebuilt below, so it is neither missing nor listed twice.
        if (!m.merged) dynamic_.push_back(r);
    }
    // Renderers that stopped running since the last update leave their cells. Their pointers
    // may dangle, so nothing here reads them.
    staticCount_ = 0;
    // Must come before the rebuilds: it takes vanished renderers out of the cells, whose members
    // rebuild dereferences.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (!m.live) continue;
        if (m.seenFrame != frame_) {
            if (m.merged) removeFromCell(static_cast<int>(i));
            m = Member{};
            freeMembers_.push_back(static_cast<int>(i));
        } else if (m.merged) {
            ++staticCount_;
        }
    }
    for (auto it = cells_.begin(); it != cells_.end();) {
        Cell& c = it->second;
        // An emptied cell is rebuilt too, since that returns its chunks to the free list and lets
        // the test below erase it.
        if (c.dirty) {
            rebuild(c, models);
            ++rebuilt_;
        }
        if (c.members.empty() && c.chunks.empty()) {
            if (c.caster >= 0) {
                casters_[static_cast<std::size_t>(c.caster)] = StaticCasterChunk{};
                freeCasters_.push_back(c.caster);
            }
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
}

void StaticBatches::rebuild(Cell& cell, ModelCache& models) {
    cell.dirty = false;
    for (int ci : cell.chunks) {
        StaticChunk& ch = chunks_[static_cast<std::size_t>(ci)];
        ch = StaticChunk{};
        freeChunks_.push_back(ci);
    }
    cell.chunks.clear();
    if (cell.caster < 0) {
        if (freeCasters_.empty()) {
            cell.caster = static_cast<int>(casters_.size());
            casters_.emplace_back();
        } else {
            cell.caster = freeCasters_.back();
            freeCasters_.pop_back();
        }
    }
    StaticCasterChunk& caster = casters_[static_cast<std::size_t>(cell.caster)];
    caster = StaticCasterChunk{};
    // A new id at each rebuild tells this content from what the recycled slot held before.
    caster.id = nextChunkId_++;
    // Inverted bounds, so the first vertex sets both; a caster with no vertices keeps min above
    // max.
    caster.boundsMin = Vec3(std::numeric_limits<float>::max());
    caster.boundsMax = Vec3(-std::numeric_limits<float>::max());

    // Finds this cell's chunk for the given material or opens one. Colour, emission, specular and
    // texture scale are not part of the match, as append writes them into the vertices. The
    // reference holds only until the next call, which may grow chunks_ and move its contents.
    auto chunkFor = [&](const std::string& texture, const std::string& normalMap,
                        const ModelData* model, int image, int normalImage,
                        bool nightOnly) -> StaticChunk& {
        for (int ci : cell.chunks) {
            StaticChunk& ch = chunks_[static_cast<std::size_t>(ci)];
            if (ch.model == model && ch.image == image && ch.normalImage == normalImage &&
                ch.emissiveNightOnly == nightOnly && ch.texture == texture &&
                ch.normalMap == normalMap)
                return ch;
        }
        int ci;
        if (freeChunks_.empty()) {
            ci = static_cast<int>(chunks_.size());
            chunks_.emplace_back();
        } else {
            ci = freeChunks_.back();
            freeChunks_.pop_back();
        }
        cell.chunks.push_back(ci);
        StaticChunk& ch = chunks_[static_cast<std::size_t>(ci)];
        ch.texture = texture;
        ch.normalMap = normalMap;
        ch.model = model;
        ch.image = image;
        ch.normalImage = normalImage;
        ch.emissiveNightOnly = nightOnly;
        ch.id = nextChunkId_++;
        ch.boundsMin = Vec3(std::numeric_limits<float>::max());
        ch.boundsMax = Vec3(-std::numeric_limits<float>::max());
        return ch;
    };
    auto append = [&caster](StaticChunk& ch, const MeshData& mesh, const Mat4& m, Color color,
                            const MeshRenderer& r, const Vec3& extraEmissive) {
        // Keeps normals perpendicular to the surface under uneven scale: at scale (2, 1, 1) the
        // normal (1, 1, 0) becomes (0.5, 1, 0), made unit later.
        glm::mat3 n = glm::inverseTranspose(glm::mat3(m));
        glm::mat3 lin(m);
        // A mirroring transform turns the winding round; keep front faces counter-clockwise.
        bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        Vec3 scale{glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
        Vec4 emissive{r.emissive.r + extraEmissive.x, r.emissive.g + extraEmissive.y,
                      r.emissive.b + extraEmissive.z, r.specular};
        Vec3 lc = linearFromSrgb(color);
        Color linear{lc.x, lc.y, lc.z, color.a};
        auto base = static_cast<std::uint32_t>(ch.vertices.size());
        for (const MeshVertex& v : mesh.vertices) {
            Vec3 p = Vec3(m * Vec4(v.position, 1.f));
            Vec3 nn = n * v.normal;
            float len = glm::length(nn);
            Vec2 uv = v.uv * r.textureScale;
            Vec4 tan = v.tangent;
            if (r.tileSize > 0) boxMap(v.position, v.normal, scale, r.tileSize, uv, tan);
            Vec3 t = lin * Vec3(tan);
            float tl = glm::length(t);
            // The handedness follows a mirroring transform too.
            float w = (tan.w < 0 ? -1.f : 1.f) * (mirrored ? -1.f : 1.f);
            ch.vertices.push_back({p, len > 0 ? nn / len : nn, uv, linear,
                                   Vec4(tl > 0 ? t / tl : Vec3(1, 0, 0), w), emissive});
            ch.boundsMin = glm::min(ch.boundsMin, p);
            ch.boundsMax = glm::max(ch.boundsMax, p);
        }
        // Leftover indices that don't fill a triangle are dropped: 7 give two triangles.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (mirrored) std::swap(b, c);
            ch.indices.insert(ch.indices.end(), {base + a, base + b, base + c});
        }
        if (!r.castShadows) return;
        auto cbase = static_cast<std::uint32_t>(caster.positions.size());
        for (std::size_t k = 0; k < mesh.vertices.size(); ++k) {
            const Vec3& p = ch.vertices[base + k].position;
            caster.positions.push_back(p);
            caster.boundsMin = glm::min(caster.boundsMin, p);
            caster.boundsMax = glm::max(caster.boundsMax, p);
        }
        // Copies the triangles just added, winding swap included, from the chunk's end and rebases
        // them: with base 100 and cbase 40, index 103 becomes 43.
        for (std::size_t i = 0; i < mesh.indices.size() / 3 * 3; ++i)
            caster.indices.push_back(
                cbase + (ch.indices[ch.indices.size() - mesh.indices.size() / 3 * 3 + i] - base));
    };

    for (int index : cell.members) {
        const Member& m = members_[static_cast<std::size_t>(index)];
        const MeshRenderer* r = m.renderer;
        Mat4 world = r->object().localToWorld();
        if (r->model.empty()) {
            if (!(r->color.a > 0)) continue;
            append(chunkFor(r->texture, r->normalMap, nullptr, -1, -1, r->emissiveNightOnly),
                   staticPrimitive(r->shape), world, r->color, *r, Vec3(0));
            continue;
        }
        const ModelData* md = models.get(r->model);
        if (!md) continue;
        for (const ModelPart& part : md->parts) {
            Color c = tintStatic(part.baseColor, r->color);
            if (!(c.a > 0)) continue;
            // Without a texture of its own the renderer shows the model's images, which are told
            // apart by model and image number; with one, the model stays out of the match, so
            // parts of different models can share a chunk.
            bool own = r->texture.empty();
            StaticChunk& ch =
                chunkFor(own ? std::string() : r->texture, own ? std::string() : r->normalMap,
                         own ? md : nullptr, own ? part.image : -1, own ? part.normalImage : -1,
                         r->emissiveNightOnly);
            append(ch, part.mesh, world, c, *r, part.emissive);
        }
    }
}

}  // namespace heist
