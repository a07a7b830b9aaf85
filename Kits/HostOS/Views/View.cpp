/*
 * Keeps a tree of rectangles and answers geometry, layout and hit-test questions about it. Bounds,
 * center and transform are the stored state, and the frame is computed from them. Point
 * conversions climb from a view to its root and then descend to the target, one superview step at
 * a time. A parent owns its children through shared pointers while each child holds a raw pointer
 * back, so adding, removing and destroying must keep both sides in step. A size change adjusts the
 * subviews at once and leaves a flag that layoutIfNeeded later consumes.
 */
#include "Kits/HostOS/Views/View.h"

#include <algorithm>

#include "Kits/HostOS/Views/Window.h"

namespace hostos {

View::View(const Rect& frame) {
  bounds_ = Rect{{0, 0}, frame.size};
  center_ = {frame.midX(), frame.midY()};
  layer_.bounds = bounds_;
}

View::~View() {
  // Other owners may keep a child alive longer than this view, so its raw back pointer must not be
  // left dangling.
  for (auto& child : subviews_) child->superview_ = nullptr;
}

Rect View::frame() const {
  // The box is built around the origin so that the transform acts about the center: a 100x40 view
  // turned a quarter has a 40x100 frame with the same center.
  const Rect local = makeRect(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
  const Rect box = transform_.apply(local);
  return makeRect(center_.x + box.minX(), center_.y + box.minY(), box.size.width, box.size.height);
}

void View::setFrame(const Rect& frame) {
  center_ = {frame.midX(), frame.midY()};
  setBounds(Rect{bounds_.origin, frame.size});
}

void View::setBounds(const Rect& bounds) {
  const Size oldSize = bounds_.size;
  bounds_ = bounds;
  layer_.bounds = bounds;
  if (oldSize != bounds.size) {
    // Runs after bounds_ is replaced, since resizeSubviews subtracts the old size from the current
    // one. A change of origin alone reaches neither step.
    resizeSubviews(oldSize);
    needsLayout_ = true;
  }
}

void View::setContentScaleFactor(double scale) {
  if (scale > 0) layer_.contentsScale = scale;
}

void View::resizeSubviews(Size oldSize) {
  const double dw = bounds_.size.width - oldSize.width;
  const double dh = bounds_.size.height - oldSize.height;
  // Each flexible part of an axis (leading margin, size, trailing margin) takes an equal share.
  auto share = [](unsigned mask, unsigned lead, unsigned size, unsigned trail, double delta, double& origin,
                  double& length) {
    // With a flexible left margin and width and a parent 60 wider, there are two parts of 30: the
    // origin moves by 30 and the width grows by 30. A trailing margin needs no write, as it is
    // whatever space remains.
    const int parts = !!(mask & lead) + !!(mask & size) + !!(mask & trail);
    if (parts == 0) return;
    const double each = delta / parts;
    if (mask & lead) origin += each;
    if (mask & size) length += each;
  };
  for (auto& child : subviews_) {
    const unsigned mask = child->autoresizingMask;
    if (mask == None) continue;
    Rect f = child->frame();
    share(mask, FlexibleLeftMargin, FlexibleWidth, FlexibleRightMargin, dw, f.origin.x, f.size.width);
    share(mask, FlexibleTopMargin, FlexibleHeight, FlexibleBottomMargin, dh, f.origin.y, f.size.height);
    child->setFrame(f);
  }
}

void View::addSubview(const std::shared_ptr<View>& view) {
  // Adding a view to itself or to one of its own descendants would form an ownership cycle, so the
  // call does nothing.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  // The argument may refer to the very element in the former superview's list that removal erases,
  // so a separate owner is held across it.
  std::shared_ptr<View> keep = view;
  keep->removeFromSuperview();
  keep->superview_ = this;
  subviews_.push_back(std::move(keep));
}

void View::removeFromSuperview() {
  if (!superview_) return;
  auto& siblings = superview_->subviews_;
  auto found = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
  superview_ = nullptr;
  if (found != siblings.end()) siblings.erase(found);  // may destroy this view: nothing follows
}

void View::bringSubviewToFront(View* view) {
  auto found = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& v) { return v.get() == view; });
  if (found == subviews_.end()) return;
  // Moves the view to the end, which is the front, and keeps the others in order: [A, B, C] with A
  // becomes [B, C, A].
  std::rotate(found, found + 1, subviews_.end());
}

Window* View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(root));
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the callback so that a setNeedsLayout made during layoutSubviews survives for
    // the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Children are visited even when this view needed nothing, because each carries its own flag.
  for (auto& child : subviews_) child->layoutIfNeeded();
}

Point View::toSuperview(Point p) const {
  // The middle of the bounds lands on the center. With bounds origin (0, 50), size 100x100 and
  // center (50, 50), point (10, 60) has offset (-40, -40) and maps to (10, 10).
  const Point offset{p.x - bounds_.midX(), p.y - bounds_.midY()};
  const Point moved = transform_.apply(offset);
  return {center_.x + moved.x, center_.y + moved.y};
}

Point View::fromSuperview(Point p) const {
  const Point offset = transform_.inverted().apply(Point{p.x - center_.x, p.y - center_.y});
  return {offset.x + bounds_.midX(), offset.y + bounds_.midY()};
}

// The root of a tree is its window (or a detached view): its bounds are the shared space.
Point View::toRoot(Point p) const {
  // Stops at the root without applying the root's own center and transform.
  for (const View* v = this; v->superview_; v = v->superview_) p = v->toSuperview(p);
  return p;
}

Point View::fromRoot(Point p) const {
  // The chain is gathered from this view upwards but applied in reverse, since the point starts in
  // root coordinates and must pass through the outermost view first.
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

Point View::convertPointFromView(Point point, const View* view) const {
  return fromRoot(view ? view->toRoot(point) : point);
}

Point View::convertPointToView(Point point, const View* view) const {
  const Point root = toRoot(point);
  return view ? view->fromRoot(root) : root;
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  // Under rotation any corner can become an extreme, so all four are converted and boxed.
  const Point corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                            {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
  Point p = convertPointFromView(corners[0], view);
  double x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
  for (const Point& corner : corners) {
    p = convertPointFromView(corner, view);
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return makeRect(x0, y0, x1 - x0, y1 - y0);
}

View* View::hitTest(Point point) {
  if (hidden || !userInteractionEnabled || !bounds_.contains(point)) return nullptr;
  // Goes from last to first so the frontmost subview wins. A subview's part outside this view's
  // bounds is never reached, as the check above has already failed there.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (View* hit = (*it)->hitTest((*it)->fromSuperview(point))) return hit;
  return this;
}

std::shared_ptr<View> View::snapshotViewAfterScreenUpdates(bool) const {
  // The snapshot has an identity transform, so it takes the outer frame rather than the bounds.
  auto snapshot = std::make_shared<ImageView>(frame());
  snapshot->image = layer_.frontBuffer;
  snapshot->setContentScaleFactor(layer_.contentsScale);
  return snapshot;
}

namespace {
bool animationsEnabled = true;
}

bool View::areAnimationsEnabled() { return animationsEnabled; }
void View::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }

}  // namespace hostos
