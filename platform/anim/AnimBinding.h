#pragma once
// AnimBinding: ties the tracks of a set of clips to the objects and component fields below one
// animated object, and holds their rest pose. Shared by Animator and AnimationPlayer.
//
// A track's path is looked up relative to the animated object ("." or "" is the object
// itself); when no object sits at that exact path, the first descendant (depth first) named
// like the path's last part is used, so one clip serves bodies whose joints nest differently
// and glTF clips whose node paths start at the model's root. A track whose object is missing
// is skipped with one warning per file and path.
//
// The rest pose is the local transform each bound object had at bind time; field tracks rest
// at 0 (they animate offsets).
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimClip.h"

namespace heist {

class SceneObject;
class ScriptComponent;
struct FieldInfo;

/// One pose of every bound target.
struct AnimPose {
    std::vector<Vec3> position;
    std::vector<Quat> rotation;
    std::vector<Vec3> scale;
    std::vector<Vec3> fields;
};

class AnimBinding {
public:
    enum Channel : unsigned char { Position = 1, Rotation = 2, Scale = 4 };

    /// Binds the tracks of `clips` to objects below `root`. `source` names the file in warnings.
    void bind(SceneObject& root, const std::vector<const AnimClip*>& clips,
              const std::string& source);
    bool bound() const { return bound_; }
    void unbind() {
        bound_ = false;
        targets_.clear();
        fields_.clear();
        clips_.clear();
    }

    /// Index of a bound clip, or -1.
    int clipIndex(const AnimClip* clip) const;

    /// Sets `pose` to the rest pose of every target.
    void restPose(AnimPose& pose) const;
    /// Overwrites the targets a clip animates with its values at `t` seconds; `mask`
    /// (per target, may be null) collects the channels written.
    void sample(int clip, float t, AnimPose& pose,
                std::vector<unsigned char>* mask = nullptr) const;
    /// pose = mix(pose, other, w) on the channels in `mask` (every channel when null).
    void blend(AnimPose& pose, const AnimPose& other, float w,
               const std::vector<unsigned char>* mask = nullptr) const;
    /// Channels any bound clip animates, per target.
    const std::vector<unsigned char>& channels() const { return channelMask_; }
    /// The channels one clip animates, per target.
    std::vector<unsigned char> clipChannels(int clip) const;

    /// Writes the animated channels of `pose` to the live objects and fields (transform values
    /// that did not change are not written, so still poses cost the physics nothing).
    void apply(const AnimPose& pose);
    /// Samples one clip and writes only the channels it animates (plain clip playback).
    void applyClip(int clip, float t);

    std::size_t targetCount() const { return targets_.size(); }

private:
    struct Target {
        SceneObject* object = nullptr;  // valid while `alive` has not expired
        std::weak_ptr<SceneObject> alive;
        Vec3 restPosition{0};
        Quat restRotation = identityQuat();
        Vec3 restScale{1};
    };
    struct FieldTarget {
        ScriptComponent* component = nullptr;  // valid while `alive` has not expired
        std::weak_ptr<ScriptComponent> alive;
        const FieldInfo* field = nullptr;
        int width = 1;
    };
    struct ClipBinding {
        const AnimClip* clip = nullptr;
        std::vector<int> tracks;  // target per track, -1 when unbound
        std::vector<int> fields;  // field target per field track, -1 when unbound
    };

    int targetFor(SceneObject& root, const std::string& path, const std::string& source);
    int fieldTargetFor(SceneObject& root, const AnimFieldTrack& f, const std::string& source);
    SceneObject* live(const Target& t) const;
    void writeField(FieldTarget& f, const Vec3& v);
    void writeTransform(std::size_t target, unsigned char channels, const Vec3& p, const Quat& r,
                        const Vec3& s);

    std::vector<Target> targets_;
    std::vector<FieldTarget> fields_;
    std::vector<ClipBinding> clips_;
    std::vector<unsigned char> channelMask_;
    bool bound_ = false;
};

}  // namespace heist
