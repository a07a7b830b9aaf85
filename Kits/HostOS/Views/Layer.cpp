/*
 * Converts point sizes to whole pixels: 100.3 points at scale 2 is 200.6, giving 201.
 */
#include "Kits/HostOS/Views/Layer.h"

#include <cmath>

namespace hostos {

int Layer::pixelWidth() const { return static_cast<int>(std::lround(bounds.size.width * contentsScale)); }
int Layer::pixelHeight() const { return static_cast<int>(std::lround(bounds.size.height * contentsScale)); }

}  // namespace hostos
