/*
 * Resolves the track paths of clips to objects and component fields, then turns sampled keys into
 * writes on them. bind must run first: it builds the target lists, the rest pose and the channel
 * mask that the other methods index in step. From there control takes one of two paths. A mixing
 * caller fills a pose with restPose, overlays clips with sample, combines poses with blend and
 * writes the result with apply; applyClip samples one clip and writes it directly. Transforms are
 * set through the object, fields through the registry's decoder.
 */
#include "platform/anim/AnimBinding.h"

#include <charconv>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace heist {

namespace {

/// Field writes go through the registry's decoders, which never fail on the numbers built here.
class SilentContext final : public LoadContext {
public:
    void error(const DataNode&, std::string) override {}
    // Only float and vec3 fields are decoded with this context; they refer to no scene object, so
    // dropping the callback loses nothing.
    void resolveLater(const DataNode&, std::string, std::function<void(SceneObject*)>) override {}
    const std::string& contentDir() const override { return none_; }

private:
    // contentDir returns a reference, so the string has to live as long as the context.
    std::string none_;
};

// The set lasts for the whole process, so binding the same file again stays silent. Callers join
// the key's parts with newlines to keep neighbouring parts from running together.
void warnOnce(const std::string& key, const std::string& text) {
    static std::set<std::string> said;
    if (said.insert(key).second) Log::warning(text);
}

// Checks all direct children before descending, so a root with children A and Head yields its own
// Head even if A holds another. Below that, whole subtrees go in order: A/B/Head is found before
// C/Head when A comes before C.
SceneObject* findByName(SceneObject& o, std::string_view name) {
    for (const auto& c : o.children())
        if (c->name() == name) return c.get();
    for (const auto& c : o.children())
        if (SceneObject* f = findByName(*c, name)) return f;
    return nullptr;
}

// The exact path wins. Otherwise "Armature/Hips/Head" falls back to the first descendant named
// "Head"; the root itself is never matched by that search.
SceneObject* resolve(SceneObject& root, const std::string& path) {
    if (path.empty() || path == ".") return &root;
    if (SceneObject* o = root.find(path)) return o;
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(path)
                                                       : std::string_view(path).substr(slash + 1);
    // A path ending in a slash, "." or ".." leaves no object name to search for.
    if (last.empty() || last == "." || last == "..") return nullptr;
    return findByName(root, last);
}

// to_chars gives the shortest text that reads back as the same float, whatever the locale. It
// writes no terminator, hence the explicit end pointer.
std::string numberText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Keeps raw pointers to the clips, so they must outlive the binding and keep their track lists
// unchanged.
void AnimBinding::bind(SceneObject& root, const std::vector<const AnimClip*>& clips,
                       const std::string& source) {
    unbind();
    for (const AnimClip* clip : clips) {
        // Null and repeated clips take no slot: {A, null, A, B} binds A as 0 and B as 1. Callers
        // should therefore get indices from clipIndex, not from the input order.
        if (!clip || clipIndex(clip) >= 0) continue;
        ClipBinding cb;
        cb.clip = clip;
        for (const AnimTrack& t : clip->tracks) {
            int idx = targetFor(root, t.path, source);
            // Pushed even when -1, so that entry k always belongs to track k of the clip.
            cb.tracks.push_back(idx);
            if (idx < 0) continue;
            unsigned char bits = (t.position.empty() ? 0 : Position) |
                                 (t.rotation.empty() ? 0 : Rotation) |
                                 (t.scale.empty() ? 0 : Scale);
            channelMask_[static_cast<std::size_t>(idx)] |= bits;
        }
        for (const AnimFieldTrack& f : clip->fields)
            cb.fields.push_back(fieldTargetFor(root, f, source));
        clips_.push_back(std::move(cb));
    }
    // unbind leaves the mask alone, so entries of an earlier bind may trail here. New transform
    // entries were inserted at the front; the resize cuts the excess and the loop rewrites the
    // field part.
    channelMask_.resize(targets_.size() + fields_.size(), 0);
    for (std::size_t i = targets_.size(); i < channelMask_.size(); ++i) channelMask_[i] = Position;
    bound_ = true;
}

int AnimBinding::targetFor(SceneObject& root, const std::string& path, const std::string& source) {
    SceneObject* o = resolve(root, path);
    if (!o) {
        warnOnce(source + "\n" + path, source + ": track '" + path + "' finds no object below '" +
                                           root.path() + "'; it is skipped");
        return -1;
    }
    // Tracks that reach the same object, from one clip or several, share one target and one rest
    // pose.
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].object == o) return static_cast<int>(i);
    Target t;
    t.object = o;
    t.alive = o->selfShared();
    // Rest values are read from the object as it stands now; binding again while it is posed makes
    // that pose the new rest.
    t.restPosition = o->localPosition();
    t.restRotation = o->localRotation();
    t.restScale = o->localScale();
    targets_.push_back(t);
    // Field entries of the mask follow the transform ones; keep the transform part in step.
    channelMask_.insert(channelMask_.begin() + static_cast<std::ptrdiff_t>(targets_.size() - 1), 0);
    return static_cast<int>(targets_.size() - 1);
}

int AnimBinding::fieldTargetFor(SceneObject& root, const AnimFieldTrack& f,
                                const std::string& source) {
    SceneObject* o = resolve(root, f.path);
    ScriptComponent* c = o ? o->getComponent(f.component) : nullptr;
    const FieldInfo* info = c ? c->type().field(f.field) : nullptr;
    if (!info || (info->typeName != "float" && info->typeName != "vec3")) {
        warnOnce(source + "\n" + f.path + "\n" + f.component + "." + f.field,
                 source + ": no " + f.component + " with a float or vec3 field '" + f.field +
                     "' at '" + (f.path.empty() ? "." : f.path) + "' below '" + root.path() +
                     "'; the track is skipped");
        return -1;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].component == c && fields_[i].field == info) return static_cast<int>(i);
    FieldTarget t;
    t.component = c;
    t.alive = c->selfShared();
    t.field = info;
    // The width follows the registered field type, not the track's own width.
    t.width = info->typeName == "float" ? 1 : 3;
    fields_.push_back(t);
    channelMask_.push_back(Position);
    return static_cast<int>(fields_.size() - 1);
}

int AnimBinding::clipIndex(const AnimClip* clip) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].clip == clip) return static_cast<int>(i);
    return -1;
}

void AnimBinding::restPose(AnimPose& pose) const {
    const std::size_t n = targets_.size();
    pose.position.resize(n);
    pose.rotation.resize(n);
    pose.scale.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        pose.position[i] = targets_[i].restPosition;
        pose.rotation[i] = targets_[i].restRotation;
        pose.scale[i] = targets_[i].restScale;
    }
    // Rest zeros for fields are also what apply writes when no sampled clip drives the field.
    pose.fields.assign(fields_.size(), Vec3(0));
}

// The pose must already be sized by restPose for this binding, and a mask needs one entry per
// target followed by one per field. Bits are only added, so the caller clears the mask. If two
// tracks of a clip drive the same channel, the later one wins.
void AnimBinding::sample(int clip, float t, AnimPose& pose,
                         std::vector<unsigned char>* mask) const {
    if (clip < 0 || clip >= static_cast<int>(clips_.size())) return;
    const ClipBinding& cb = clips_[static_cast<std::size_t>(clip)];
    const AnimClip& c = *cb.clip;
    for (std::size_t k = 0; k < c.tracks.size(); ++k) {
        const int idx = cb.tracks[k];
        if (idx < 0) continue;
        const auto i = static_cast<std::size_t>(idx);
        const AnimTrack& tr = c.tracks[k];
        const Target& tg = targets_[i];
        unsigned char bits = 0;
        if (!tr.position.empty()) {
            Vec3 v = sampleVec3(tr.position, t, tr.step);
            // With a rest position of (0, 1, 0), a relative key of (0, 0.5, 0) gives (0, 1.5, 0);
            // an absolute key replaces the rest value.
            pose.position[i] = tr.relative ? tg.restPosition + v : v;
            bits |= Position;
        }
        if (!tr.rotation.empty()) {
            Quat q = sampleQuat(tr.rotation, t, tr.step);
            // Rest stands on the left, so the key turns the object about its own rest axes.
            pose.rotation[i] = tr.relative ? tg.restRotation * q : q;
            bits |= Rotation;
        }
        if (!tr.scale.empty()) {
            Vec3 v = sampleVec3(tr.scale, t, tr.step);
            pose.scale[i] = tr.relative ? tg.restScale * v : v;
            bits |= Scale;
        }
        if (mask) (*mask)[i] |= bits;
    }
    for (std::size_t k = 0; k < c.fields.size(); ++k) {
        const int idx = cb.fields[k];
        if (idx < 0) continue;
        // Field tracks are sampled without a test for empty keys, so each bound one needs at least
        // one key.
        pose.fields[static_cast<std::size_t>(idx)] =
            sampleVec3(c.fields[k].keys, t, c.fields[k].step);
        if (mask) (*mask)[targets_.size() + static_cast<std::size_t>(idx)] |= Position;
    }
}

// A weight of 0 keeps pose and 1 gives other: a position of 2 blended toward 6 at 0.25 becomes 3.
// Channels outside the mask stay as they were.
void AnimBinding::blend(AnimPose& pose, const AnimPose& other, float w,
                        const std::vector<unsigned char>* mask) const {
    const std::size_t n = targets_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char bits = mask ? (*mask)[i] : 0xff;
        if (bits & Position) pose.position[i] = glm::mix(pose.position[i], other.position[i], w);
        if (bits & Rotation)
            pose.rotation[i] = glm::normalize(glm::slerp(pose.rotation[i], other.rotation[i], w));
        if (bits & Scale) pose.scale[i] = glm::mix(pose.scale[i], other.scale[i], w);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!mask || (*mask)[n + i]) pose.fields[i] = glm::mix(pose.fields[i], other.fields[i], w);
}

std::vector<unsigned char> AnimBinding::clipChannels(int clip) const {
    std::vector<unsigned char> mask(targets_.size() + fields_.size(), 0);
    AnimPose scratch;
    restPose(scratch);
    // The time is irrelevant, since the bits depend on which channels have keys. An index out of
    // range yields an all-zero mask.
    sample(clip, 0, scratch, &mask);
    return mask;
}

SceneObject* AnimBinding::live(const Target& t) const {
    // The weak pointer is tested first because the raw pointer may dangle once it has expired. An
    // object marked destroyed can still be held by someone, hence the second test.
    if (t.alive.expired() || t.object->destroyed()) return nullptr;
    return t.object;
}

void AnimBinding::writeTransform(std::size_t i, unsigned char bits, const Vec3& p, const Quat& r,
                                 const Vec3& s) {
    SceneObject* o = live(targets_[i]);
    if (!o) return;
    // The comparison is exact, so even the smallest change is written.
    if ((bits & Position) && o->localPosition() != p) o->setLocalPosition(p);
    if ((bits & Rotation) && o->localRotation() != r) o->setLocalRotation(r);
    if ((bits & Scale) && o->localScale() != s) o->setLocalScale(s);
}

void AnimBinding::writeField(FieldTarget& f, const Vec3& v) {
    // Written every time, even unchanged: other code may have set the field since.
    if (f.alive.expired() || f.component->destroyed()) return;
    DataNode node;
    if (f.width == 1) {
        node = DataNode::makeScalar(numberText(v.x));
    } else {
        node.kind = DataNode::Kind::Sequence;
        for (int c = 0; c < 3; ++c) node.items.push_back(DataNode::makeScalar(numberText(v[c])));
    }
    SilentContext quiet;
    f.field->decode(*f.component, node, quiet);
}

// Uses the mask of all bound clips, so a channel that the current clips leave at rest in the pose
// is driven back to rest.
void AnimBinding::apply(const AnimPose& pose) {
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (channelMask_[i])
            writeTransform(i, channelMask_[i], pose.position[i], pose.rotation[i], pose.scale[i]);
    for (std::size_t i = 0; i < fields_.size(); ++i) writeField(fields_[i], pose.fields[i]);
}

void AnimBinding::applyClip(int clip, float t) {
    // Lets a -1 from clipIndex through as a no-op, before the cast to an unsigned index.
    if (clip < 0 || clip >= static_cast<int>(clips_.size())) return;
    const ClipBinding& cb = clips_[static_cast<std::size_t>(clip)];
    const AnimClip& c = *cb.clip;
    for (std::size_t k = 0; k < c.tracks.size(); ++k) {
        const int idx = cb.tracks[k];
        if (idx < 0) continue;
        const auto i = static_cast<std::size_t>(idx);
        const AnimTrack& tr = c.tracks[k];
        const Target& tg = targets_[i];
        unsigned char bits = 0;
        // These defaults only fill the arguments; a channel without keys has no bit set and its
        // default is never written.
        Vec3 p{0}, s{1};
        Quat r = identityQuat();
        if (!tr.position.empty()) {
            Vec3 v = sampleVec3(tr.position, t, tr.step);
            p = tr.relative ? tg.restPosition + v : v;
            bits |= Position;
        }
        if (!tr.rotation.empty()) {
            Quat q = sampleQuat(tr.rotation, t, tr.step);
            r = tr.relative ? tg.restRotation * q : q;
            bits |= Rotation;
        }
        if (!tr.scale.empty()) {
            Vec3 v = sampleVec3(tr.scale, t, tr.step);
            s = tr.relative ? tg.restScale * v : v;
            bits |= Scale;
        }
        writeTransform(i, bits, p, r, s);
    }
    for (std::size_t k = 0; k < c.fields.size(); ++k) {
        const int idx = cb.fields[k];
        if (idx < 0) continue;
        writeField(fields_[static_cast<std::size_t>(idx)],
                   sampleVec3(c.fields[k].keys, t, c.fields[k].step));
    }
}

}  // namespace heist
