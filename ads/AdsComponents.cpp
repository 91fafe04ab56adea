#include "ads/AdsComponents.h"

#include "ads/AdsManager_QT.h"
#include "platform/core/Registry.h"

namespace heist {

void registerAdsComponents() {
    TypeRegistry::global().add<AdsManager_QT>("AdsManager_QT");
}

}  // namespace heist
