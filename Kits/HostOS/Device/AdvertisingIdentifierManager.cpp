#include "Kits/HostOS/Device/AdvertisingIdentifierManager.h"

#include <memory>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/Bundle.h"

namespace hostos {
namespace {
int gLookups = 0;
}

AdvertisingIdentifierManager::AdvertisingIdentifierManager() : identifier_(makeUuid()) {}

AdvertisingIdentifierManager* AdvertisingIdentifierManager::sharedManager() {
  ++gLookups;
  if (!isFrameworkAvailable(kAdSupportFrameworkPath)) return nullptr;
  static std::unique_ptr<AdvertisingIdentifierManager> shared(new AdvertisingIdentifierManager());
  return shared.get();
}

int AdvertisingIdentifierManager::lookupCount() { return gLookups; }

}  // namespace hostos
