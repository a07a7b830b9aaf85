/*
 * Maps an orientation to its angle: the two landscapes are opposite quarter turns, upside down a
 * half turn.
 */
#include "Kits/HostOS/Device/Orientation.h"

#include <numbers>

namespace hostos {

double rotationAngle(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::PortraitUpsideDown: return std::numbers::pi;
    case InterfaceOrientation::LandscapeRight: return std::numbers::pi / 2;
    case InterfaceOrientation::LandscapeLeft: return -std::numbers::pi / 2;
    // Portrait and Unknown need no turn.
    default: return 0;
  }
}

}  // namespace hostos
