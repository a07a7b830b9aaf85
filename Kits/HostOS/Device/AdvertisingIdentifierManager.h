#pragma once
// The advertising identifier of the device and the user's tracking choice
// (the AdSupport framework's identifier manager). The framework is optional:
// `sharedManager` answers null unless the framework registry lists
// "/System/Library/Frameworks/AdSupport.framework". The identifier is a UUID
// made once per process; tracking is off unless a test turns it on.
// Every `sharedManager` call is counted, so tests can tell that nobody asked.
// Main thread only.
#include <string>

namespace hostos {

inline constexpr const char* kAdSupportFrameworkPath = "/System/Library/Frameworks/AdSupport.framework";

class AdvertisingIdentifierManager {
 public:
  static AdvertisingIdentifierManager* sharedManager();
  static int lookupCount();

  const std::string& advertisingIdentifier() const { return identifier_; }
  bool isAdvertisingTrackingEnabled() const { return trackingEnabled_; }
  void setAdvertisingTrackingEnabled(bool enabled) { trackingEnabled_ = enabled; }
  void setAdvertisingIdentifier(const std::string& identifier) { identifier_ = identifier; }

 private:
  AdvertisingIdentifierManager();

  std::string identifier_;
  bool trackingEnabled_ = false;
};

}  // namespace hostos
