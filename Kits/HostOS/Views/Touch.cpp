/*
 * Window positions are converted on request, by passing a null source view to View's conversion; a
 * null target skips it.
 */
#include "Kits/HostOS/Views/Touch.h"

#include "Kits/HostOS/Views/View.h"

namespace hostos {

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

}  // namespace hostos
