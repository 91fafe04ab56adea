#pragma once
// ReverbZone: the room sound of a place (a shop, the vault, the warehouse) while the listener
// is inside its box. Where zones overlap the smallest box around the listener wins; outside
// every zone the mix is dry. The box is centred on the object and follows its position, yaw
// and scale.
//
// Scene-file fields: size (vec3, world units before scale; 10 x 4 x 10), preset (room,
// smallRoom, hall, warehouse, vault, stairwell, alley, street; room), wet (0..1 send level; 1).
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

enum class ReverbPreset { Room, SmallRoom, Hall, Warehouse, Vault, Stairwell, Alley, Street };

template <>
struct EnumNames<ReverbPreset> {
    static const std::vector<std::pair<std::string_view, ReverbPreset>>& names();
};

/// What the output should sound like around the listener now.
struct AudioEnvironment {
    bool reverb = false;  ///< false: dry
    ReverbPreset preset = ReverbPreset::Room;
    float wet = 1;  ///< 0..1
};

class ReverbZone : public ScriptComponent {
public:
    Vec3 size{10, 4, 10};
    ReverbPreset preset = ReverbPreset::Room;
    float wet = 1;

    /// True when `world` lies inside the box.
    bool contains(const Vec3& world) const;
    /// The box's volume in world units, for picking the innermost of nested zones.
    float volume() const;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<ReverbZone>& t);

    /// Running zones of every engine (the audio service filters by engine).
    static const std::vector<ReverbZone*>& allRunning();
};

}  // namespace heist
