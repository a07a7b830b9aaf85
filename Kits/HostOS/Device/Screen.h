#pragma once
// A display of the device: its bounds in points, scale and modes. The main
// screen is the first. From system version 8 the bounds follow the interface
// orientation (width and height swap in landscape); before, they stay portrait.
// Main thread only; screens are owned by the `Device`.
#include <memory>
#include <vector>

#include "Kits/HostOS/Device/DeviceProfile.h"
#include "Kits/HostOS/Views/Geometry.h"

namespace hostos {

class Screen {
 public:
  Screen(const ScreenProfile& profile, bool boundsFollowOrientation);

  static Screen* mainScreen();               // null before the device boots
  static std::vector<Screen*> screens();

  Rect bounds() const;
  double scale() const { return profile_.scale; }
  double nativeScale() const { return profile_.nativeScale; }
  const std::vector<Size>& availableModes() const { return profile_.modes; }
  Size preferredMode() const { return profile_.modes.front(); }
  Size currentMode() const { return profile_.modes[currentMode_]; }
  void setCurrentMode(size_t index);  // ignored when out of range
  int overscanCompensation() const { return profile_.overscanCompensation; }
  void setOverscanCompensation(int value) { profile_.overscanCompensation = value; }

  void setLandscape(bool landscape) { landscape_ = landscape; }

 private:
  ScreenProfile profile_;
  bool boundsFollowOrientation_;
  bool landscape_ = false;
  size_t currentMode_ = 0;
};

}  // namespace hostos
