#pragma once
// A rectangle of the view tree. A view has `bounds` (its own coordinates),
// a `center` in its superview's coordinates and a `transform` about that
// center; `frame` is the resulting box in the superview. Views own their
// subviews (front to back = last to first). Subclasses override the touch
// callbacks, `layoutSubviews` and `sizeThatFits`. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Views/Geometry.h"
#include "Kits/HostOS/Views/Layer.h"
#include "Kits/HostOS/Views/Touch.h"

namespace hostos {

class Window;

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

class View : public std::enable_shared_from_this<View> {
 public:
  enum Autoresizing : unsigned {
    None = 0, FlexibleLeftMargin = 1, FlexibleWidth = 2, FlexibleRightMargin = 4,
    FlexibleTopMargin = 8, FlexibleHeight = 16, FlexibleBottomMargin = 32
  };

  explicit View(const Rect& frame = {});
  virtual ~View();

  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform) { transform_ = transform; }

  double contentScaleFactor() const { return layer_.contentsScale; }
  void setContentScaleFactor(double scale);  // > 0
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);  // moves it from a former superview; on top
  void removeFromSuperview();
  void bringSubviewToFront(View* view);
  Window* window() const;  // the window at the root of the tree, or null
  bool isDescendantOf(const View* view) const;

  bool hidden = false;
  bool userInteractionEnabled = true;
  bool multipleTouchEnabled = false;
  bool exclusiveTouch = false;
  unsigned autoresizingMask = None;
  unsigned accessibilityTraits = 0;
  Color backgroundColor;
  std::string name;  // for tests and logs

  void setNeedsLayout() { needsLayout_ = true; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const { return bounds_.size; }

  // Conversions between this view's coordinates and another view's (the
  // window's when `view` is null); both views must share a window or root.
  Point convertPointFromView(Point point, const View* view) const;
  Point convertPointToView(Point point, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;

  // The deepest visible, interactive view containing the point (own coordinates).
  View* hitTest(Point point);

  // A still view of the same frame showing this view's last presented frame.
  std::shared_ptr<View> snapshotViewAfterScreenUpdates(bool afterUpdates) const;
  // Whether view changes animate; headless they apply at once either way.
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);

  virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
  virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
  virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
  virtual void touchesCancelled(const TouchSet& touches, const Event& event) {}

 private:
  Point toSuperview(Point point) const;
  Point fromSuperview(Point point) const;
  Point toRoot(Point point) const;
  Point fromRoot(Point point) const;
  void resizeSubviews(Size oldSize);

  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  Layer layer_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  bool needsLayout_ = true;
};

// A view that shows an image; it only keeps it.
class ImageView : public View {
 public:
  using View::View;
  Image image;
};

}  // namespace hostos
