#pragma once
// The loading read-out shared by every scene switch with a progress screen.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/TextLabel.h"

namespace heist {

/// A routine (start it on the component that owns the screen) that writes the whole percent of
/// `load` ("0%", "25%", ...) into `label` every frame until the load is done; the new scene
/// then takes over the screen. Ends at once for a null load; `label` may be unset.
Routine showLoadPercent(std::shared_ptr<AsyncLoad> load, Ref<TextLabel> label);

}  // namespace heist
