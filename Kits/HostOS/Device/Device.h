#pragma once
// The headless device itself: the profile it was booted with, its screens
// and the facts the system reports about it (the UIDevice of this platform).
// `boot` creates the process's one device and prepares the home folder;
// `shutdown` drops it (tests boot a fresh one each). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Device/DeviceProfile.h"
#include "Kits/HostOS/Device/Orientation.h"
#include "Kits/HostOS/Device/Screen.h"

namespace hostos {

// A new random (version 4) UUID in upper-case text form.
std::string makeUuid();

class Device {
 public:
  static bool boot(const DeviceProfile& profile, const std::string& homeFolder, std::string& error);
  static void shutdown();
  static Device& current();           // asserts that the device has booted
  static Device* currentOrNull();

  const DeviceProfile& profile() const { return profile_; }
  const std::string& model() const { return profile_.model; }
  const std::string& systemName() const { return profile_.systemName; }
  const std::string& systemVersion() const { return profile_.systemVersion; }
  Idiom userInterfaceIdiom() const { return profile_.idiom; }
  bool systemVersionAtLeast(const char* version) const;
  // A UUID made on first use and kept under the home folder, so it survives restarts.
  std::string identifierForVendor();

  const std::vector<std::unique_ptr<Screen>>& screens() const { return screens_; }
  Screen* addScreen(const ScreenProfile& profile);
  bool removeScreen(Screen* screen);  // never the main screen

  InterfaceOrientation orientation() const { return orientation_; }
  void setOrientation(InterfaceOrientation o) { orientation_ = o; }
  void beginGeneratingDeviceOrientationNotifications() { ++orientationListeners_; }
  void endGeneratingDeviceOrientationNotifications() { if (orientationListeners_ > 0) --orientationListeners_; }
  bool isGeneratingDeviceOrientationNotifications() const { return orientationListeners_ > 0; }

 private:
  explicit Device(const DeviceProfile& profile);

  DeviceProfile profile_;
  std::vector<std::unique_ptr<Screen>> screens_;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  int orientationListeners_ = 0;
  std::string identifierForVendor_;
};

}  // namespace hostos
