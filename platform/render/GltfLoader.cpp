// glTF reading through tinygltf (the library holds the parser; this file only walks the result).
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/ModelAnimation.h"
#include "platform/render/ModelData.h"

namespace heist {

namespace {

/// Reads element `i` of an accessor as up to 4 floats; false when the layout is not supported.
class AccessorReader {
public:
    // Follows the chain from accessor to buffer view to buffer, testing each index before it is
    // used. Any early return leaves ok_ false. Callers pass -1 for an attribute the primitive does
    // not have, which ends up as simply not ok.
    AccessorReader(const tinygltf::Model& m, int index) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) return;
        acc_ = &m.accessors[static_cast<std::size_t>(index)];
        if (acc_->bufferView < 0 || acc_->bufferView >= static_cast<int>(m.bufferViews.size()))
            return;
        const auto& view = m.bufferViews[static_cast<std::size_t>(acc_->bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return;
        const auto& buf = m.buffers[static_cast<std::size_t>(view.buffer)];
        comps_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc_->type));
        compSize_ =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc_->componentType));
        if (comps_ <= 0 || compSize_ <= 0) return;
        stride_ = acc_->ByteStride(view);
        if (stride_ <= 0) return;
        std::size_t start = view.byteOffset + acc_->byteOffset;
        // The last element needs only its own bytes, not a full stride: three float VEC3 elements
        // at stride 32 from offset 0 need 2 * 32 + 12 = 76 bytes.
        std::size_t need = acc_->count == 0
                               ? 0
                               : start + (acc_->count - 1) * static_cast<std::size_t>(stride_) +
                                     static_cast<std::size_t>(comps_ * compSize_);
        // A file whose accessor runs past its buffer is rejected instead of read out of bounds.
        if (need > buf.data.size() || start > buf.data.size()) return;
        data_ = buf.data.data() + start;
        ok_ = true;
    }
    bool ok() const { return ok_; }
    std::size_t count() const { return ok_ ? acc_->count : 0; }
    int components() const { return comps_; }

    // Needs ok() and i < count(), which are not checked here. Unsigned bytes and shorts are scaled
    // to 0..1, so a byte of 255 reads as 1; ints and index return them unscaled. Components the
    // accessor lacks, and component types not handled here, read as 0.
    void floats(std::size_t i, float* out, int n) const {
        const unsigned char* p = data_ + i * static_cast<std::size_t>(stride_);
        for (int c = 0; c < n; ++c) {
            if (c >= comps_) {
                out[c] = 0;
                continue;
            }
            const unsigned char* q = p + static_cast<std::ptrdiff_t>(c) * compSize_;
            switch (acc_->componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied rather than cast, since the bytes are not sure to be aligned for a
                    // float.
                    std::memcpy(&out[c], q, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[c] = static_cast<float>(*q) / 255.f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v;
                    std::memcpy(&v, q, 2);
                    out[c] = static_cast<float>(v) / 65535.f;
                    break;
                }
                default:
                    out[c] = 0;
            }
        }
    }
    /// Element `i` as up to 4 unsigned integers (joint indices); false for a float accessor.
    bool ints(std::size_t i, std::uint32_t* out, int n) const {
        const unsigned char* p = data_ + i * static_cast<std::size_t>(stride_);
        for (int c = 0; c < n; ++c) {
            // Zeroed first, so components the accessor lacks read as 0 without making the call
            // fail.
            out[c] = 0;
            if (c >= comps_) continue;
            const unsigned char* q = p + static_cast<std::ptrdiff_t>(c) * compSize_;
            switch (acc_->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[c] = *q;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v;
                    std::memcpy(&v, q, 2);
                    out[c] = v;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&out[c], q, 4);
                    break;
                default:
                    return false;
            }
        }
        return true;
    }
    // Vertex index `i`, widened to 32 bits whatever its stored width. It has the same
    // preconditions as floats.
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = data_ + i * static_cast<std::size_t>(stride_);
        switch (acc_->componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return 0;
        }
    }

private:
    // Both pointers lead into the tinygltf model, which must outlive the reader. acc_ can be set
    // while ok_ is still false, so ok() is the test to rely on.
    const tinygltf::Accessor* acc_ = nullptr;
    const unsigned char* data_ = nullptr;
    int comps_ = 0, compSize_ = 0, stride_ = 0;
    bool ok_ = false;
};

// The node's transform relative to its parent. An explicit matrix wins over separate translation,
// rotation and scale, and any of those three that is absent counts as identity.
Mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the 16 numbers copy over in order.
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    // Multiplied in the order translation, rotation, scale, so a point is scaled first and moved
    // last, as glTF defines it.
    Mat4 m(1.f);
    if (n.translation.size() == 3)
        m = glm::translate(
            m, Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                    static_cast<float>(n.translation[2])));
    // glTF writes a quaternion as x, y, z, w while this constructor takes w first, hence index 3
    // in front.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                 static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        m = glm::scale(m, Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                               static_cast<float>(n.scale[2])));
    return m;
}

/// Reads the joints and weights of a skinned primitive's `count` vertices into `part`.
bool readSkinWeights(const tinygltf::Model& m, const tinygltf::Primitive& prim, std::size_t count,
                     const ModelSkin& skin, ModelPart& part, std::string& error) {
    auto jit = prim.attributes.find("JOINTS_0");
    auto wit = prim.attributes.find("WEIGHTS_0");
    if (jit == prim.attributes.end() || wit == prim.attributes.end()) {
        error = "a skinned mesh has no JOINTS_0 or no WEIGHTS_0";
        return false;
    }
    AccessorReader jr(m, jit->second), wr(m, wit->second);
    // The counts must match the positions exactly, because the loop below reads one element of
    // each accessor for every vertex.
    if (!jr.ok() || jr.components() != 4 || jr.count() != count || !wr.ok() ||
        wr.components() != 4 || wr.count() != count) {
        error = "a skinned mesh has unreadable JOINTS_0 or WEIGHTS_0 (four per vertex)";
        return false;
    }
    part.weights.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t j[4];
        float w[4];
        if (!jr.ints(i, j, 4)) {
            error = "a skinned mesh's JOINTS_0 are not unsigned integers";
            return false;
        }
        wr.floats(i, w, 4);
        SkinWeights& sw = part.weights[i];
        float sum = 0;
        for (int c = 0; c < 4; ++c) {
            // A negative or non-finite weight counts as no influence, so it cannot spoil the sum.
            if (!std::isfinite(w[c]) || w[c] < 0) w[c] = 0;
            // Joint numbers are checked only where the weight is above 0. An unused influence may
            // carry any number and is stored as joint 0, so every stored joint with a weight lies
            // inside the skin.
            if (w[c] > 0 && j[c] >= skin.joints.size()) {
                error = "a skinned mesh names joint " + std::to_string(j[c]) + " of a skin of " +
                        std::to_string(skin.joints.size());
                return false;
            }
            sw.joints[static_cast<std::size_t>(c)] =
                static_cast<std::uint16_t>(w[c] > 0 ? j[c] : 0);
            // The sum brings the weights to a total of 1 below: 0.5, 0.25, 0, 0 adds up to 0.75
            // and becomes about 0.667, 0.333, 0, 0.
            sum += w[c];
        }
        // Weights that add up to nothing leave the vertex on the first joint.
        sw.weights = sum > 1e-6f ? Vec4(w[0], w[1], w[2], w[3]) / sum : Vec4(1, 0, 0, 0);
    }
    return true;
}

// Appends one part to out.parts with `xf` already applied to its vertices. True can also mean that
// the primitive was skipped; false means `error` is set and nothing was appended. out.images and
// out.skins must be filled before the call, since materials and skin weights are resolved against
// them. A `skin` of -1 means the part is not skinned.
bool addPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, const Mat4& xf,
                  int skin, ModelData& out, std::string& error) {
    // -1 is tinygltf's unset mode, and triangles are glTF's default.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
        return true;  // lines and points are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) return true;
    AccessorReader p(m, pos->second);
    if (!p.ok() || p.components() != 3) {
        error = "a mesh has an unreadable POSITION accessor";
        return false;
    }
    auto nit = prim.attributes.find("NORMAL");
    auto uit = prim.attributes.find("TEXCOORD_0");
    AccessorReader nr(m, nit == prim.attributes.end() ? -1 : nit->second);
    AccessorReader uv(m, uit == prim.attributes.end() ? -1 : uit->second);
    auto tit = prim.attributes.find("TANGENT");
    AccessorReader tg(m, tit == prim.attributes.end() ? -1 : tit->second);
    // Tangents of the wrong shape or count are treated as absent, so computeTangents makes them
    // further down instead of the load failing.
    if (tg.ok() && (tg.components() != 4 || tg.count() != p.count())) tg = AccessorReader(m, -1);

    ModelPart part;
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1)
    // the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    glm::mat3 normalXf = glm::transpose(glm::inverse(glm::mat3(xf)));
    part.mesh.vertices.resize(p.count());
    for (std::size_t i = 0; i < p.count(); ++i) {
        float v[4];
        p.floats(i, v, 3);
        auto& vert = part.mesh.vertices[i];
        vert.position = Vec3(xf * Vec4(v[0], v[1], v[2], 1));
        // Straight up is the fallback for a normal of zero length and for vertices beyond the end
        // of a shorter NORMAL accessor.
        vert.normal = Vec3(0, 1, 0);
        if (nr.ok() && i < nr.count()) {
            nr.floats(i, v, 3);
            Vec3 n = normalXf * Vec3(v[0], v[1], v[2]);
            if (glm::dot(n, n) > 1e-12f) vert.normal = glm::normalize(n);
        }
        vert.uv = Vec2(0, 0);
        if (uv.ok() && i < uv.count()) {
            uv.floats(i, v, 2);
            vert.uv = Vec2(v[0], 1 - v[1]);  // glTF's origin is the top-left of the picture
        }
        if (tg.ok()) {
            tg.floats(i, v, 4);
            // A tangent lies in the surface, so it takes the plain matrix and not the normal one.
            Vec3 t = glm::mat3(xf) * Vec3(v[0], v[1], v[2]);
            // v runs the other way up here (see the uv flip above), so the handedness flips.
            if (glm::dot(t, t) > 1e-12f)
                vert.tangent = Vec4(glm::normalize(t), v[3] < 0 ? 1.f : -1.f);
        }
    }
    if (prim.indices >= 0) {
        AccessorReader ix(m, prim.indices);
        if (!ix.ok()) {
            error = "a mesh has an unreadable index accessor";
            return false;
        }
        part.mesh.indices.reserve(ix.count());
        for (std::size_t i = 0; i < ix.count(); ++i) {
            std::uint32_t k = ix.index(i);
            // Tested here because the triangle loops below use these indices on the vertices
            // without checking them again.
            if (k >= part.mesh.vertices.size()) {
                error = "a mesh index points past its vertices";
                return false;
            }
            part.mesh.indices.push_back(k);
        }
    } else {
        // Without an index accessor the vertices are taken in order, three to a triangle.
        for (std::uint32_t i = 0; i < part.mesh.vertices.size(); ++i)
            part.mesh.indices.push_back(i);
    }
    // Drops an incomplete last triangle, so the loops that step by three can read t + 1 and t + 2:
    // 11 indices become 9.
    part.mesh.indices.resize(part.mesh.indices.size() / 3 * 3);
    if (!nr.ok()) {
        // No normals in the file: face normals averaged per vertex.
        for (auto& v : part.mesh.vertices) v.normal = Vec3(0);
        for (std::size_t t = 0; t < part.mesh.indices.size(); t += 3) {
            auto& a = part.mesh.vertices[part.mesh.indices[t]];
            auto& b = part.mesh.vertices[part.mesh.indices[t + 1]];
            auto& c = part.mesh.vertices[part.mesh.indices[t + 2]];
            // The cross product is left at its full length, twice the triangle's area, so larger
            // faces weigh more in a shared vertex's normal.
            Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (auto& v : part.mesh.vertices)
            v.normal =
                glm::dot(v.normal, v.normal) > 1e-12f ? glm::normalize(v.normal) : Vec3(0, 1, 0);
    }
    // A mirroring transform flips the winding; swap two corners so front faces stay CCW.
    if (glm::determinant(glm::mat3(xf)) < 0)
        for (std::size_t t = 0; t < part.mesh.indices.size(); t += 3)
            std::swap(part.mesh.indices[t + 1], part.mesh.indices[t + 2]);

    if (!tg.ok()) computeTangents(part.mesh);
    if (skin >= 0) {
        // A skinned part keeps its skin's index, and the number of vertices tells readSkinWeights
        // how many joints and weights it must find.
        part.skin = skin;
        if (!readSkinWeights(m, prim, part.mesh.vertices.size(),
                             out.skins[static_cast<std::size_t>(skin)], part, error))
            return false;
    }
    // Without a valid material index the part keeps ModelPart's default look.
    if (prim.material >= 0 && prim.material < static_cast<int>(m.materials.size())) {
        const auto& mat = m.materials[static_cast<std::size_t>(prim.material)];
        const auto& pbr = mat.pbrMetallicRoughness;
        // Goes from a texture index to an image index. The result is -1 for no texture, a bad
        // index, or an image that loadModel left empty because its pixel format is not supported.
        auto imageOf = [&](int tex) {
            if (tex < 0 || tex >= static_cast<int>(m.textures.size())) return -1;
            int src = m.textures[static_cast<std::size_t>(tex)].source;
            return src >= 0 && src < static_cast<int>(out.images.size()) &&
                           out.images[static_cast<std::size_t>(src)].width > 0
                       ? src
                       : -1;
        };
        part.normalImage = imageOf(mat.normalTexture.index);
        if (mat.emissiveFactor.size() == 3)
            part.emissive = {static_cast<float>(mat.emissiveFactor[0]),
                             static_cast<float>(mat.emissiveFactor[1]),
                             static_cast<float>(mat.emissiveFactor[2])};
        // Light brighter than 1 is written as a colour up to 1 times a strength.
        if (auto ext = mat.extensions.find("KHR_materials_emissive_strength");
            ext != mat.extensions.end() && ext->second.Has("emissiveStrength")) {
            const auto& k = ext->second.Get("emissiveStrength");
            double strength = k.IsNumber() ? k.GetNumberAsDouble() : 1.0;
            // A factor of 0.5 with strength 4 gives 2. A strength that is negative or not finite
            // is ignored and the factor stands alone.
            if (std::isfinite(strength) && strength >= 0)
                part.emissive *= static_cast<float>(strength);
        }
        // Alpha modes other than BLEND, including MASK, leave this false.
        part.blend = mat.alphaMode == "BLEND";
        if (pbr.baseColorFactor.size() == 4)
            part.baseColor = {static_cast<float>(pbr.baseColorFactor[0]),
                              static_cast<float>(pbr.baseColorFactor[1]),
                              static_cast<float>(pbr.baseColorFactor[2]),
                              static_cast<float>(pbr.baseColorFactor[3])};
        part.image = imageOf(pbr.baseColorTexture.index);
    }
    out.parts.push_back(std::move(part));
    return true;
}

// Only a path ending in exactly ".glb" is read as binary; any other goes to the JSON reader.
// Warnings are dropped, and trailing line breaks are cut from the error so that it can be used as
// a single message.
bool readGltf(const std::string& path, tinygltf::Model& model, std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                     : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) {
        error = path + ": " + (err.empty() ? "cannot be read as glTF" : err);
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    }
    return ok;
}

/// The file's node tree with rest transforms.
void readNodes(const tinygltf::Model& m, ModelData& out) {
    const int n = static_cast<int>(m.nodes.size());
    // Sized before the loop because a node may list children that come later in the file, and
    // their parent is written before they are visited themselves.
    out.nodes.resize(m.nodes.size());
    for (int i = 0; i < n; ++i) {
        const auto& node = m.nodes[static_cast<std::size_t>(i)];
        ModelNode& o = out.nodes[static_cast<std::size_t>(i)];
        // The index makes a stable name for an unnamed node. loadModel and loadModelAnimations
        // both read nodes through here, so node 7 is called "Node7" in both and their node paths
        // agree.
        o.name = node.name.empty() ? "Node" + std::to_string(i) : node.name;
        o.hasMesh = node.mesh >= 0;
        Mat4 local = nodeMatrix(node);
        // Position, scale and rotation are taken back out of the combined matrix, so nodes given
        // as a matrix and nodes given as parts go the same way. Column 3 holds the translation.
        o.position = Vec3(local[3]);
        // The length of each of the first three columns is the scale along that axis.
        o.scale = {glm::length(Vec3(local[0])), glm::length(Vec3(local[1])),
                   glm::length(Vec3(local[2]))};
        glm::mat3 r(local);
        // Dividing the scale out leaves pure rotation for quat_cast. A column of nearly zero
        // length is left as it is to avoid a division by zero.
        for (int c = 0; c < 3; ++c)
            if (o.scale[c] > 1e-12f) r[c] /= o.scale[c];
        o.rotation = glm::normalize(glm::quat_cast(r));
        // glTF stores only lists of children, so each parent link is filled in from the parent's
        // side. Child indices outside the node list are ignored.
        for (int c : node.children)
            if (c >= 0 && c < n) out.nodes[static_cast<std::size_t>(c)].parent = i;
    }
}

/// The file's node tree with rest transforms, and its skins.
bool readNodesAndSkins(const tinygltf::Model& m, ModelData& out, std::string& error) {
    readNodes(m, out);
    const int n = static_cast<int>(out.nodes.size());
    for (const auto& s : m.skins) {
        ModelSkin skin;
        for (int j : s.joints) {
            // Rejected here because nodePath is later called with every joint as a node index.
            if (j < 0 || j >= n) {
                error = "a skin names node " + std::to_string(j) + " of " + std::to_string(n);
                return false;
            }
            skin.joints.push_back(j);
        }
        // Identity for every joint is what glTF prescribes when a skin gives no matrices.
        skin.inverseBind.assign(skin.joints.size(), Mat4(1.f));
        if (s.inverseBindMatrices >= 0) {
            AccessorReader ib(m, s.inverseBindMatrices);
            // More matrices than joints are accepted and the extra ones ignored; fewer would leave
            // joints without one.
            if (!ib.ok() || ib.components() != 16 || ib.count() < skin.joints.size()) {
                error = "a skin has unreadable inverse bind matrices (one MAT4 per joint)";
                return false;
            }
            for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                float v[16];
                ib.floats(j, v, 16);
                for (float f : v)
                    if (!std::isfinite(f)) {
                        error = "a skin's inverse bind matrix is not finite";
                        return false;
                    }
                std::memcpy(glm::value_ptr(skin.inverseBind[j]), v, sizeof v);
            }
        }
        out.skins.push_back(std::move(skin));
    }
    // Each joint also gets its path of names, the same form in which loadModelAnimations names the
    // node a channel moves.
    for (ModelSkin& skin : out.skins)
        for (int j : skin.joints) skin.jointPaths.push_back(out.nodePath(j));
    return true;
}

}  // namespace

bool modelLoadingAvailable() {
    return true;
}

// Images come first, then nodes and skins, then the walk over the scene that adds the meshes,
// because addPrimitive looks up the earlier results by index. On failure the result is null and
// `error` starts with the path.
std::shared_ptr<const ModelData> loadModel(const std::string& path, std::string& error) {
    tinygltf::Model model;
    if (!readGltf(path, model, error)) return nullptr;
    auto out = std::make_shared<ModelData>();
    // Every image gets a slot, even one that is not 8-bit RGBA, so that positions in out->images
    // match the file's image indices. An unsupported image keeps its empty ImageData, which
    // imageOf reports as -1.
    for (const auto& img : model.images) {
        ImageData d;
        if (img.bits == 8 && img.component == 4 && img.width > 0 && img.height > 0 &&
            img.image.size() ==
                static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4) {
            d.width = img.width;
            d.height = img.height;
            d.rgba = img.image;
        }
        out->images.push_back(std::move(d));
    }
    // Holds a helper's message without the path, which is put in front where the failure is
    // returned.
    std::string fault;
    if (!readNodesAndSkins(model, *out, fault)) {
        error = path + ": " + fault;
        return nullptr;
    }
    // Visits a node and then its children, handing down the combined transform. A node that is out
    // of range or too deep is passed over and still gives true; false comes only from addPrimitive
    // and ends the whole walk with `fault` set.
    std::function<bool(int, const Mat4&, int)> visit = [&](int nodeIndex, const Mat4& parent,
                                                           int depth) {
        // Node graphs are trees by the format's rules; the depth limit guards against a cyclic
        // file.
        if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()) || depth > 64)
            return true;
        const auto& node = model.nodes[static_cast<std::size_t>(nodeIndex)];
        Mat4 xf = parent * nodeMatrix(node);
        // A skinned mesh is placed by its joints alone: its node's transform does not apply.
        const bool skinned = node.skin >= 0 && node.skin < static_cast<int>(out->skins.size());
        // A mesh used by several nodes is added once for each of them, every time with that node's
        // own transform baked in.
        if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size()))
            for (const auto& prim : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                if (!addPrimitive(model, prim, skinned ? Mat4(1.f) : xf, skinned ? node.skin : -1,
                                  *out, fault))
                    return false;
        // Children take the node's real transform even when its own mesh is skinned and was added
        // with identity.
        for (int child : node.children)
            if (!visit(child, xf, depth + 1)) return false;
        return true;
    };
    // tinygltf gives -1 when the file names no default scene, and the first scene is then used.
    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex < static_cast<int>(model.scenes.size())) {
        for (int n : model.scenes[static_cast<std::size_t>(sceneIndex)].nodes)
            if (!visit(n, Mat4(1.f), 0)) {
                error = path + ": " + fault;
                return nullptr;
            }
    } else {
        // No scene list: draw every node that is nobody's child.
        std::vector<bool> isChild(model.nodes.size(), false);
        // All child links are marked before any node is visited, since a node's parent may come
        // after it in the list.
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(isChild.size()))
                    isChild[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < model.nodes.size(); ++i)
            if (!isChild[i] && !visit(static_cast<int>(i), Mat4(1.f), 0)) {
                error = path + ": " + fault;
                return nullptr;
            }
    }
    // Also catches files with only lines or points, and files without scenes whose nodes form a
    // closed ring, where no node counts as a root.
    if (out->parts.empty()) {
        error = path + ": holds no triangle meshes";
        return nullptr;
    }
    // The radius covers the farthest-reaching part. Skinned parts get a quarter more because a
    // pose can carry vertices beyond the rest shape: a radius of 2 counts as 2.5.
    for (const auto& part : out->parts)
        out->radius =
            std::max(out->radius, part.mesh.boundingRadius() * (part.skin >= 0 ? 1.25f : 1.f));
    return out;
}

}  // namespace heist

// ---- Animations ----

namespace heist {

// `out` is emptied first, and on failure it may hold the animations read before the faulty one, so
// use it only after true. A file without animations gives true and an empty list.
bool loadModelAnimations(const std::string& path, std::vector<ModelAnimation>& out,
                         std::string& error) {
    out.clear();
    tinygltf::Model model;
    if (!readGltf(path, model, error)) return false;

    // Channels name their node by its path of names from a root (ModelData::nodePath).
    const std::size_t n = model.nodes.size();
    // Only the node tree is needed for the paths; meshes, images and skins are not converted here.
    ModelData tree;
    readNodes(model, tree);

    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const auto& anim = model.animations[a];
        ModelAnimation result;
        result.name = anim.name.empty() ? "Animation" + std::to_string(a) : anim.name;
        for (const auto& ch : anim.channels) {
            ModelAnimationChannel out1;
            if (ch.target_path == "translation")
                out1.target = ModelAnimationChannel::Target::Translation;
            else if (ch.target_path == "rotation")
                out1.target = ModelAnimationChannel::Target::Rotation;
            else if (ch.target_path == "scale")
                out1.target = ModelAnimationChannel::Target::Scale;
            else
                continue;  // morph weights are not animated here
            // Checked before use, because the sampler lookup and nodePath below both index with
            // these numbers.
            if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= n ||
                ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size()) {
                error = path + ": animation '" + result.name +
                        "' has a channel with a bad node or sampler";
                return false;
            }
            const auto& sampler = anim.samplers[static_cast<std::size_t>(ch.sampler)];
            // The sampler's input holds the key times and its output the values at those keys.
            AccessorReader in(model, sampler.input), values(model, sampler.output);
            const int width = out1.target == ModelAnimationChannel::Target::Rotation ? 4 : 3;
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            // A cubic sampler stores three outputs for each key, so 5 keys must come with 15
            // values; other modes store one per key.
            const std::size_t per = cubic ? 3 : 1;  // in-tangent, value, out-tangent
            if (!in.ok() || in.components() != 1 || !values.ok() || values.components() != width ||
                values.count() != in.count() * per) {
                error = path + ": animation '" + result.name + "' has an unreadable sampler";
                return false;
            }
            // Only STEP is marked. Cubic keys are stored like linear ones, with their tangents
            // left out.
            out1.step = sampler.interpolation == "STEP";
            out1.nodePath = tree.nodePath(ch.target_node);
            out1.times.resize(in.count());
            out1.values.resize(in.count());
            for (std::size_t k = 0; k < in.count(); ++k) {
                float t = 0;
                in.floats(k, &t, 1);
                // Times must be finite, not negative and never falling. Two keys at the same time
                // are allowed, and the first key need not be at 0.
                if (!std::isfinite(t) || t < 0 || (k > 0 && t < out1.times[k - 1])) {
                    error = path + ": animation '" + result.name + "' has key times out of order";
                    return false;
                }
                out1.times[k] = t;
                float v[4] = {0, 0, 0, 1};
                // For cubic samplers the + 1 skips the in-tangent: key 2 reads element 2 * 3 + 1 =
                // 7.
                values.floats(k * per + (cubic ? 1 : 0), v, width);
                // Rotations fill all four components as x, y, z, w; translations and scales leave
                // the fourth at 0.
                out1.values[k] = Vec4(v[0], v[1], v[2], width == 4 ? v[3] : 0.f);
            }
            // A channel without keys is dropped, so every stored channel has at least one time and
            // one value.
            if (!out1.times.empty()) result.channels.push_back(std::move(out1));
        }
        // Added even when no channel was kept, so positions in `out` match the file's animation
        // indices.
        out.push_back(std::move(result));
    }
    return true;
}

}  // namespace heist
