#include "Kits/HostOS/Screen.h"

#include <numbers>

#include "Kits/HostOS/Device.h"
#include "Kits/HostOS/Orientation.h"

namespace hostos {

double rotationAngle(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::PortraitUpsideDown: return std::numbers::pi;
    case InterfaceOrientation::LandscapeLeft: return std::numbers::pi / 2;
    case InterfaceOrientation::LandscapeRight: return -std::numbers::pi / 2;
    default: return 0;
  }
}

Screen::Screen(const ScreenProfile& profile, bool boundsFollowOrientation)
    : profile_(profile), boundsFollowOrientation_(boundsFollowOrientation) {
  if (profile_.modes.empty())
    profile_.modes.push_back({profile_.points.width * profile_.scale, profile_.points.height * profile_.scale});
}

Screen* Screen::mainScreen() {
  const auto all = screens();
  return all.empty() ? nullptr : all.front();
}

std::vector<Screen*> Screen::screens() {
  std::vector<Screen*> all;
  if (Device* device = Device::currentOrNull())
    for (const auto& screen : device->screens()) all.push_back(screen.get());
  return all;
}

Rect Screen::bounds() const {
  const Size portrait = profile_.points;
  if (boundsFollowOrientation_ && landscape_) return makeRect(0, 0, portrait.height, portrait.width);
  return makeRect(0, 0, portrait.width, portrait.height);
}

void Screen::setCurrentMode(size_t index) {
  if (index < profile_.modes.size()) currentMode_ = index;
}

}  // namespace hostos
