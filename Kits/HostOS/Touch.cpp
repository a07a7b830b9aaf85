/*
 * Maps a touch's stored window position into a view's own coordinates, or returns it unchanged
 * when the view is null.
 */
#include "Kits/HostOS/Touch.h"

#include "Kits/HostOS/View.h"

namespace hostos {

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

}  // namespace hostos
