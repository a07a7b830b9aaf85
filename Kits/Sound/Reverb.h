#pragma once
// A 3D reverb: a place in the world where what the listener hears gets the
// reverb of these properties. Inside the minimum distance the reverb is at
// full strength, beyond the maximum it is gone, and in between its wet
// level falls linearly with the listener's distance. The global reverb
// unit (the soundcard's "SFX Reverb" input, which channels send into) runs
// with the properties of the active reverb the listener is most inside
// (the first made among equals) and outputs only the wet sound, scaled by
// that strength; with no reverb around the listener it is silent.
//
// Threading: main thread, under the system lock; the mixer reads the
// reverbs while it holds the same lock. Reverbs survive System::close
// until released.
#include "Kits/Sound/Types.h"

namespace ksound {

class Reverb
{
public:
  Result set3DAttributes(const Vector* position, float mindistance, float maxdistance);
  Result get3DAttributes(Vector* position, float* mindistance, float* maxdistance);
  Result setProperties(const ReverbProperties* properties);
  Result getProperties(ReverbProperties* properties);
  Result setActive(bool active);
  Result getActive(bool* active);
  Result release();

private:
  friend class System;
  explicit Reverb(System* system) : system_(system) {}
  // 1 inside the minimum distance, 0 beyond the maximum, linear between.
  float strengthAt(const Vector& listener) const;

  System* system_;
  Vector position_{};
  float minDistance_ = 0, maxDistance_ = 0;
  ReverbProperties properties_{};
  bool active_ = false;
};

}  // namespace ksound
