#pragma once
// AnimClip: key-framed local transforms of the animated object's descendants, and key-framed
// values of their component fields.
//
// A transform track names its object by a path relative to the animated object ("Torso/Head";
// "." or empty is the animated object itself) and holds up to three channels: position,
// rotation and scale, each a list of keys (time in seconds, value). Values between keys are
// interpolated linearly (rotations by slerp, the short way round), or held until the next key
// for step tracks. Before the first key a channel holds the first value, after the last key the
// last value.
//
// A relative track adds its keys to the object's rest pose (the local transform it had when
// the animation first bound to it): position = rest + key, rotation = rest * key,
// scale = rest * key. That lets one clip drive bodies laid out differently.
//
// A field track writes a float or vec3 field of a component (found by its registered type
// name on the object at the path) through the registry, e.g. a camera's angle offsets.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

/// Keys of one channel: times in seconds, non-decreasing, all finite and at least 0.
template <class V>
struct AnimKeys {
    std::vector<float> times;
    std::vector<V> values;
    bool empty() const { return times.empty(); }
};

/// Rotation keys, kept ready for fast slerps: each key is on the same side of the sphere as
/// the one before it (q and -q are one rotation) and `angles` holds each segment's angle.
struct RotationKeys : AnimKeys<Quat> {
    std::vector<float> angles;  ///< radians from key i to key i + 1
    /// Call once after filling times and values.
    void prepare();
};

struct AnimTrack {
    std::string path;  ///< relative to the animated object; "" is the object itself
    bool relative = false;
    bool step = false;
    AnimKeys<Vec3> position;
    RotationKeys rotation;
    AnimKeys<Vec3> scale;
};

struct AnimFieldTrack {
    std::string path;       ///< object holding the component, as for AnimTrack
    std::string component;  ///< registered component type name
    std::string field;
    int width = 1;  ///< 1: a float field, 3: a vec3 field
    bool step = false;
    AnimKeys<Vec3> keys;  ///< a float field uses x only
};

struct AnimClip {
    std::string name;
    float length = 0;   ///< seconds; at least the last key time
    bool loop = false;  ///< the default of states and players that play it
    std::vector<AnimTrack> tracks;
    std::vector<AnimFieldTrack> fields;
};

/// Value of a channel at `t` seconds. The channel must not be empty.
Vec3 sampleVec3(const AnimKeys<Vec3>& keys, float t, bool step);
Quat sampleQuat(const RotationKeys& keys, float t, bool step);

/// Where in the clip a play of `seconds` falls: wrapped for a loop, held at the ends otherwise.
float clipTime(const AnimClip& clip, double seconds, bool loop);

}  // namespace heist
