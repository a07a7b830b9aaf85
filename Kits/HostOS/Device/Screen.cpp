/*
 * Gives each screen its own copy of a profile and reaches the list of screens through the current
 * device.
 */
#include "Kits/HostOS/Device/Screen.h"

#include "Kits/HostOS/Device/Device.h"

namespace hostos {

Screen::Screen(const ScreenProfile& profile, bool boundsFollowOrientation)
    : profile_(profile), boundsFollowOrientation_(boundsFollowOrientation) {
  // `preferredMode` and `currentMode` read the list unchecked, so it must never be empty.
  if (profile_.modes.empty())
    profile_.modes.push_back({profile_.points.width * profile_.scale, profile_.points.height * profile_.scale});
}

Screen* Screen::mainScreen() {
  const auto all = screens();
  return all.empty() ? nullptr : all.front();
}

std::vector<Screen*> Screen::screens() {
  std::vector<Screen*> all;
  // With no device the list is empty, which makes `mainScreen` return null.
  if (Device* device = Device::currentOrNull())
    for (const auto& screen : device->screens()) all.push_back(screen.get());
  return all;
}

Rect Screen::bounds() const {
  const Size portrait = profile_.points;
  // A 375x667 screen reports 667x375 here.
  if (boundsFollowOrientation_ && landscape_) return makeRect(0, 0, portrait.height, portrait.width);
  return makeRect(0, 0, portrait.width, portrait.height);
}

void Screen::setCurrentMode(size_t index) {
  // Keeps `currentMode_` a valid index.
  if (index < profile_.modes.size()) currentMode_ = index;
}

}  // namespace hostos
