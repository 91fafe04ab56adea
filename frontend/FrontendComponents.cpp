#include "frontend/FrontendComponents.h"

#include "frontend/SoundManager.h"
#include "platform/core/Registry.h"

namespace heist {

void registerFrontendComponents() {
    auto& r = TypeRegistry::global();
    r.add<SoundManager>("SoundManager");
}

}  // namespace heist
