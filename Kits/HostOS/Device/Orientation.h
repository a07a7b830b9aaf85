#pragma once
// Interface orientations as the system numbers them, and their masks
// (bit `1 << orientation`; all four is 30).
namespace hostos {

enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

constexpr unsigned orientationMask(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }
constexpr unsigned kAllOrientations = 30;
constexpr unsigned kAllButUpsideDown = 26;

constexpr bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

// The rotation (radians) that takes content from portrait to `o`.
double rotationAngle(InterfaceOrientation o);

}  // namespace hostos
