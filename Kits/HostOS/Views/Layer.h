#pragma once
// The backing layer of a view: its bounds, scale and opacity, the drawable
// properties an EAGL surface reads, and the front buffer that `present`
// fills with the last frame. Owned by its view; main thread only.
#include <map>
#include <string>

#include "Kits/HostOS/Views/Geometry.h"
#include "Kits/HostOS/Graphics/Image.h"

namespace hostos {

class Layer {
 public:
  Rect bounds;                 // points
  double contentsScale = 1;    // pixels per point
  bool opaque = false;
  std::map<std::string, std::string> drawableProperties;  // e.g. "kEAGLDrawablePropertyColorFormat"
  Image frontBuffer;           // the last presented frame; empty until then

  // The pixel size a drawable of this layer has (rounded).
  int pixelWidth() const;
  int pixelHeight() const;
};

}  // namespace hostos
