/*
 * Implements the retained view tree. Each view stores model geometry (centre, size, bounds origin,
 * anchor, transform) and appearance. Most setters go through geometryWillChange/geometryDidChange
 * or setNeedsDisplay, so the hosting Window invalidates the old and new areas and schedules a
 * sync. While the shared Animator is recording, setters also pass it the presented value and the
 * new one, and the presented*() getters read back what animations show right now. Tree edits go
 * through insertAt and removeFromSuperview, which keep superview links weak, subviews owned and
 * keep-in-front views on top. Painting runs render, renderNode, renderPlaced, renderWithOpacity
 * and renderContent, with thread-local pass and range state that culls views outside the painted
 * area and splits a subtree at a mark.
 */
#include "platform/ui/View.h"

#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PaintBands.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {
// Every view uses the one shared Animator; the setters and presented getters all go through it.
Animator& animator() { return Animator::shared(); }
// The default for drawn lives in this declaration; the definition further down repeats none, so
// renderWithOpacity's two-argument call gets false.
void unionSubtree(const View* v, const QTransform& toRoot, QRectF& out, bool drawn = false);

// Layout arithmetic on odd server values can give NaN or infinity; a view
// keeps finite geometry (0 instead) so painting and hit-testing stay sound.
qreal finite(qreal v) { return std::isfinite(v) ? v : 0; }
QPointF finite(const QPointF& p) { return QPointF(finite(p.x()), finite(p.y())); }
QSizeF finite(const QSizeF& s) { return QSizeF(finite(s.width()), finite(s.height())); }
// Each component is filtered on its own, so a rect with a NaN width keeps its finite origin.
QRectF finite(const QRectF& r) { return QRectF(finite(r.topLeft()), finite(r.size())); }
}  // namespace

View::View(const QRectF& rawFrame) {
  const QRectF frame = finite(rawFrame);
  size_ = frame.size();
  // With the default anchor (0.5, 0.5), frame (10, 20, 100, 50) gives size 100×50 and centre (60,
  // 45); the bounds origin stays (0, 0) and the transform stays identity.
  center_ = frame.topLeft() + QPointF(anchor_.x() * size_.width(), anchor_.y() * size_.height());
}

View::~View() {
  // Called first, while the view is still whole.
  Animator::viewDestroyed(this);
  // Subviews that outlive us (held elsewhere) no longer have a superview.
  for (auto& v : subviews_) v->superview_.reset();
  // Each recognizer is detached from this view before the vector releases it.
  for (auto& r : recognizers_) r->detach();
}

std::shared_ptr<View> View::create(const QRectF& frame) { return std::make_shared<View>(frame); }

// ---- Geometry ----

QRectF View::frame() const {
  // The size is placed around the anchor: anchor (0.5, 0.5) and size 100×50 give (-50, -25, 100,
  // 50). The transform maps that to its bounding box, and the centre (60, 45) moves it back to
  // (10, 20, 100, 50).
  const QRectF local(-anchor_.x() * size_.width(), -anchor_.y() * size_.height(), size_.width(), size_.height());
  if (transform_.isIdentity()) return local.translated(center_);
  return transform_.mapRect(local).translated(center_);
}

void View::setFrame(const QRectF& frame) {
  const QRectF f = finite(frame);
  const QPointF c = f.topLeft() + QPointF(anchor_.x() * f.width(), anchor_.y() * f.height());
  // When nothing changes there is no animation record and no invalidation.
  if (c == center_ && f.size() == size_) return;
  const bool sized = f.size() != size_;
  // The recorded start is the presented value, so an animation starts from what is on screen.
  if (animator().isRecording()) {
    animator().record(this, Animator::Property::Center, presentedCenter(), c);
    if (sized) animator().record(this, Animator::Property::Size, presentedBounds().size(), f.size());
  }
  // Invalidates where the subtree paints before the change; geometryDidChange invalidates the new
  // place, so a move repaints both.
  geometryWillChange();
  center_ = c;
  size_ = f.size();
  geometryDidChange(sized);
}

QRectF View::bounds() const { return QRectF(boundsOrigin_, size_); }

void View::setBounds(const QRectF& rawBounds) {
  const QRectF bounds = finite(rawBounds);
  const bool sized = bounds.size() != size_;
  // Only size and origin are stored; the centre stays, so the frame grows about the anchor. For
  // example, 100×50 to 120×50 at centre (60, 45) moves frame x from 10 to 0.
  if (!sized && bounds.topLeft() == boundsOrigin_) return;
  if (animator().isRecording()) {
    if (sized) animator().record(this, Animator::Property::Size, presentedBounds().size(), bounds.size());
    if (bounds.topLeft() != boundsOrigin_)
      animator().record(this, Animator::Property::BoundsOrigin, presentedBounds().topLeft(), bounds.topLeft());
  }
  geometryWillChange();
  boundsOrigin_ = bounds.topLeft();
  size_ = bounds.size();
  geometryDidChange(sized);
}

// The size is kept, so the frame stays put and only the content scrolls (see layerToSuperview).
void View::setBoundsOrigin(const QPointF& origin) { setBounds(QRectF(origin, size_)); }

void View::setCenter(const QPointF& rawCenter) {
  const QPointF center = finite(rawCenter);
  if (center == center_) return;
  if (animator().isRecording()) animator().record(this, Animator::Property::Center, presentedCenter(), center);
  geometryWillChange();
  center_ = center;
  geometryDidChange(false);
}

void View::setAnchorPoint(const QPointF& anchor) {
  // No animation is recorded. The centre stays, so anchor (0, 0) with centre (60, 45) and size
  // 100×50 gives frame (60, 45, 100, 50).
  if (anchor == anchor_) return;
  geometryWillChange();
  anchor_ = finite(anchor);
  geometryDidChange(false);
}

void View::setTransform(const QTransform& rawTransform) {
  // The six affine entries are checked as one sum: a NaN or infinity in any of them, or a sum that
  // overflows, makes it non-finite, and the identity is used instead.
  const QTransform transform =
      std::isfinite(rawTransform.m11() + rawTransform.m12() + rawTransform.m21() + rawTransform.m22() +
                    rawTransform.dx() + rawTransform.dy())
          ? rawTransform
          : QTransform();
  if (transform == transform_) return;
  if (animator().isRecording())
    animator().record(this, Animator::Property::Transform, QVariant::fromValue(presentedTransform()),
                      QVariant::fromValue(transform));
  geometryWillChange();
  transform_ = transform;
  geometryDidChange(false);
}

void View::setLeft(qreal x) { setDiy_x(x); }
void View::setTop(qreal y) { setDiy_y(y); }
void View::setRight(qreal right) {
  QRectF f = frame();
  // With right 150 and width 40, x becomes 110; the size is kept.
  f.moveLeft(right - f.width());
  setFrame(f);
}
void View::setBottom(qreal bottom) {
  QRectF f = frame();
  f.moveTop(bottom - f.height());
  setFrame(f);
}
// Each of these rewrites one frame field and hands the whole frame to setFrame, so one change
// gives one record and one invalidation pair.
void View::setDiy_x(qreal x) {
  QRectF f = frame();
  f.moveLeft(x);
  setFrame(f);
}
void View::setDiy_y(qreal y) {
  QRectF f = frame();
  f.moveTop(y);
  setFrame(f);
}
void View::setDiy_width(qreal w) {
  QRectF f = frame();
  // setWidth keeps the left edge: frame (10, 20, 100, 50) with width 60 moves the centre from (60,
  // 45) to (40, 45).
  f.setWidth(w);
  setFrame(f);
}
void View::setDiy_height(qreal h) {
  QRectF f = frame();
  f.setHeight(h);
  setFrame(f);
}

// ---- Appearance ----

void View::setBackgroundColor(const QColor& color) {
  // An invalid colour counts as none, so backgroundColor() never returns an invalid colour.
  const QColor c = color.isValid() ? color : QColor(Qt::transparent);
  if (c == backgroundColor_) return;
  if (animator().isRecording())
    animator().record(this, Animator::Property::BackgroundColor, presentedBackgroundColor(), c);
  backgroundColor_ = c;
  // Only the look changes, not the area, so one repaint request is enough.
  setNeedsDisplay();
}

void View::setAlpha(qreal alpha) {
  // NaN is ignored and the alpha is kept; other values are clamped, so 1.5 becomes 1.
  if (std::isnan(alpha)) return;
  alpha = std::clamp<qreal>(alpha, 0, 1);
  if (alpha == alpha_) return;
  if (animator().isRecording()) animator().record(this, Animator::Property::Alpha, presentedAlpha(), alpha);
  // Alpha goes the geometry way: below 0.01 a view paints nothing and takes no touches, so its
  // whole subtree area repaints.
  geometryWillChange();
  alpha_ = alpha;
  geometryDidChange(false);
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  geometryWillChange();
  hidden_ = hidden;
  geometryDidChange(false);
}

// This affects only hit-testing, so nothing repaints.
void View::setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }

void View::setClipsToBounds(bool clips) {
  if (clips == clips_) return;
  // Clipping changes where the subtree paints, so both the full old area and the full new area are
  // invalidated.
  geometryWillChange();
  clips_ = clips;
  geometryDidChange(false);
}

void View::setCornerRadius(qreal radius) {
  // These setters have no equality check and record no animation; every call asks for a repaint.
  cornerRadius_ = radius;
  setNeedsDisplay();
}
void View::setBorderWidth(qreal width) {
  borderWidth_ = width;
  setNeedsDisplay();
}
void View::setBorderColor(const QColor& color) {
  borderColor_ = color;
  setNeedsDisplay();
}
void View::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Pre-order: this view is checked before its subviews, so an untagged view asked for tag 0
  // returns itself.
  if (tag_ == tag) return shared_from_this();
  for (const auto& v : subviews_)
    if (auto found = v->viewWithTag(tag)) return found;
  return nullptr;
}

// ---- Presented values ----

QPointF View::presentedCenter() const {
  QPointF c = center_;
  // The Animator's implicit value replaces the model value, and then the result passes through
  // keyCenter for key animations.
  if (auto v = animator().presented(this, Animator::Property::Center)) c = v->toPointF();
  return animator().keyCenter(this, c);
}

QRectF View::presentedBounds() const {
  QSizeF s = size_;
  QPointF o = boundsOrigin_;
  if (auto v = animator().presented(this, Animator::Property::Size)) s = v->toSizeF();
  if (auto v = animator().presented(this, Animator::Property::BoundsOrigin)) o = v->toPointF();
  return QRectF(o, s);
}

qreal View::presentedAlpha() const {
  qreal a = alpha_;
  if (auto v = animator().presented(this, Animator::Property::Alpha)) a = v->toDouble();
  return animator().keyAlpha(this, a);
}

QTransform View::presentedTransform() const {
  QTransform t = transform_;
  if (auto v = animator().presented(this, Animator::Property::Transform)) t = v->value<QTransform>();
  return animator().keyTransform(this, t);
}

QColor View::presentedBackgroundColor() const {
  // The colour has only the implicit step; there is no key-animation step for it.
  if (auto v = animator().presented(this, Animator::Property::BackgroundColor)) return v->value<QColor>();
  return backgroundColor_;
}

QRectF View::presentedFrame() const {
  const QRectF b = presentedBounds();
  // The same shape as frame(), but built from presented parts; the anchor itself is never
  // animated.
  const QRectF local(-anchor_.x() * b.width(), -anchor_.y() * b.height(), b.width(), b.height());
  return presentedTransform().mapRect(local).translated(presentedCenter());
}

// ---- The tree ----

Window* View::window() const {
  const View* v = this;
  while (auto s = v->superview_.lock()) v = s.get();
  // Only the top view's hostWindow_ counts, so a subtree that is not attached to a hosted top has
  // no window.
  return v->hostWindow_;
}

std::shared_ptr<View> View::rootAncestor() {
  std::shared_ptr<View> v = shared_from_this();
  while (auto s = v->superview()) v = s;
  return v;
}

std::size_t View::indexOfSubview(const View* view) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == view) return i;
  // When the view is not found, the result is size(), which callers use as "at the end".
  return subviews_.size();
}

std::size_t View::frontLimit() const {
  // Views that do not keep in front are placed at or below this index. With [A, B, H] where H
  // keeps in front, adding C clamps index 3 to 2, giving [A, B, C, H].
  for (std::size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i]->keepsInFront_) return i;
  return subviews_.size();
}

void View::insertAt(const std::shared_ptr<View>& view, std::size_t index) {
  // isDescendantOfView(view) holds when this lies inside view or is view; inserting then would
  // make view contain its own ancestor.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;  // no cycles
  // A strong reference for the whole call, because leaving the old superview drops that owner's
  // reference.
  std::shared_ptr<View> keep = view;
  // Read before any change, so the check at the end compares against where the view came from.
  Window* oldWindow = view->window();
  if (auto old = view->superview()) {
    if (old.get() == this) {
      const std::size_t at = indexOfSubview(view.get());
      subviews_.erase(subviews_.begin() + at);
      // Reordering within this view: erasing shifts later indices down, so index 4 after erasing
      // at 1 becomes 3. No move hooks or layout run on this path, only a repaint.
      if (index > at) --index;
      if (!view->keepsInFront_) index = std::min(index, frontLimit());
      subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
      // The subtree's area stays the same; only what lies on top inside it changed.
      if (Window* w = window()) w->invalidate(view->presentedSubtreeRectInRoot());
      return;
    }
    // Runs the old parent's removal hooks and invalidates the old area.
    view->removeFromSuperview();
  }
  // The hook sees the old state: superview_ is still unset here.
  view->willMoveToSuperview(this);
  if (!view->keepsInFront_) index = std::min(index, frontLimit());
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  // A weak back-link: a view owns its subviews but never its superview, so shared pointers form no
  // cycle.
  view->superview_ = weak_from_this();
  view->didMoveToSuperview();
  didAddSubview(view.get());
  // The parent resolves the child's constraints, and the child lays out its own subviews.
  setNeedsLayout();
  view->setNeedsLayout();
  // Invalidates the new area and schedules a sync, now that the view is in place.
  view->geometryDidChange(false);
  if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertAt(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { insertAt(view, index); }

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  // A null sibling or one that is not here gives size(), so the view goes on top.
  const std::size_t at = sibling ? indexOfSubview(sibling.get()) : subviews_.size();
  insertAt(view, at);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  const std::size_t at = sibling ? indexOfSubview(sibling.get()) : subviews_.size();
  // Above the sibling means at its index plus one; a sibling that is not found also puts the view
  // on top.
  insertAt(view, at >= subviews_.size() ? subviews_.size() : at + 1);
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // Keeps the view alive, since erasing it from the parent's vector may drop its last owner.
  std::shared_ptr<View> keep = shared_from_this();
  Window* oldWindow = window();
  // Invalidates while still in the tree; afterwards window() finds no window.
  geometryWillChange();
  parent->willRemoveSubview(this);
  willMoveToSuperview(nullptr);
  const std::size_t at = parent->indexOfSubview(this);
  if (at < parent->subviews_.size()) parent->subviews_.erase(parent->subviews_.begin() + at);
  superview_.reset();
  didMoveToSuperview();
  // Only a view that was in a window tells its subtree that it moved.
  if (oldWindow) {
    notifyMovedToWindow();
    oldWindow->syncNativeWidgets();  // hide native widgets that left the window
  }
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  // Appends, so keep-in-front siblings still stay above the view.
  if (view && view->superview().get() == this) insertAt(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  // Index 0 is never clamped, so the view goes to the very back.
  if (view && view->superview().get() == this) insertAt(view, 0);
}

bool View::isDescendantOfView(const View* view) const {
  // A null view is an ancestor of nothing.
  if (!view) return false;
  const View* v = this;
  while (v) {
    if (v == view) return true;
    auto s = v->superview_.lock();
    v = s.get();
  }
  return false;
}

void View::setHostWindow(Window* window) { hostWindow_ = window; }

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Iterates over a copy, because a didMoveToWindow hook may add or remove subviews.
  for (const auto& v : std::vector<std::shared_ptr<View>>(subviews_)) v->notifyMovedToWindow();
}

// ---- Layout ----

void View::setNeedsLayout() {
  // Requests made during this view's own layout are dropped, so setting subview frames in
  // layoutSubviews does not flag this view again.
  if (inLayout_) return;
  needsLayout_ = true;
  if (Window* w = window()) w->scheduleSync();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Constraints are resolved first, so layoutSubviews sees the constrained frames and may
    // override them.
    needsLayout_ = false;
    inLayout_ = true;
    applyConstraintsToSubviews();
    layoutSubviews();
    inLayout_ = false;
  }
  // Every subview is visited, flagged or not, because a deeper view may need layout; the copy
  // guards against layout changing the list.
  for (const auto& v : std::vector<std::shared_ptr<View>>(subviews_)) v->layoutIfNeeded();
}

void View::sizeToFit() {
  // The current size goes to sizeThatFits; the frame's top-left stays.
  const QSizeF s = sizeThatFits(size_);
  QRectF f = frame();
  f.setSize(s);
  setFrame(f);
}

void View::addConstraint(const LayoutConstraint& constraint) {
  auto item = constraint.item.lock();
  // A constraint whose item is gone is dropped.
  if (!item) return;
  item->constraints_.push_back(constraint);
  // The item's parent applies the constraint in applyConstraintsToSubviews, so the parent is the
  // view that must lay out again.
  if (auto parent = item->superview()) parent->setNeedsLayout();
  // Set directly, without scheduling a sync.
  item->needsLayout_ = true;
}

void View::addConstraints(const std::vector<LayoutConstraint>& constraints) {
  for (const auto& c : constraints) addConstraint(c);
}

void View::removeAllConstraints() {
  constraints_.clear();
  if (auto parent = superview()) parent->setNeedsLayout();
}

void View::applyConstraintsToSubviews() {
  for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_))
    if (!child->constraints_.empty()) child->setFrame(constrainedFrame(child->constraints_, child->frame(), *this));
}

// ---- Drawing ----

void View::setNeedsDisplay() {
  if (displayHost_) {
    // A hosted view is drawn by its host, so the host's area repaints instead.
    displayHost_->setNeedsDisplay();
    return;
  }
  Window* w = window();
  if (!w) return;
  // Where the view draws now (a text may run past its bounds).
  const QTransform toRoot = presentedTransformToRoot();
  const QRectF inRoot = toRoot.mapRect(presentedBounds());
  // A clipping view draws nothing past its bounds.
  if (clips_) {
    w->invalidate(inRoot);
    return;
  }
  // The union with drawingRect covers drawing that reaches past the bounds.
  w->invalidate(inRoot | toRoot.mapRect(drawingRect()));
}

namespace {
// The area a subtree covers, in root coordinates (clipping views bound their
// subtrees): the views' bounds, or with `drawn` wherever their own drawing
// reaches (a text running past its label), which a repaint must cover.
void unionSubtree(const View* v, const QTransform& toRoot, QRectF& out, bool drawn) {
  // A hidden view adds nothing, and neither does its subtree.
  if (v->isHidden()) return;
  const QRectF b = drawn && !v->clipsToBounds() ? v->drawingRect() : v->presentedBounds();
  out |= toRoot.mapRect(b);
  // A clipping view adds only itself, because its subtree stays inside its bounds.
  if (v->clipsToBounds()) return;
  // Qt applies the left factor first: child to parent, then parent to root.
  for (const auto& s : v->subviews()) unionSubtree(s.get(), s->presentedTransformToSuperview() * toRoot, out, drawn);
}
}  // namespace

QRectF View::presentedSubtreeRectInRoot() const {
  QRectF out;
  // With drawn true, a repaint also covers text or pictures drawn past the bounds.
  ui::unionSubtree(this, presentedTransformToRoot(), out, true);
  return out;
}

void View::geometryWillChange() {
  if (Window* w = window()) w->invalidate(presentedSubtreeRectInRoot());
}

void View::geometryDidChange(bool sizeChanged) {
  // Only a size change needs this view's own layout; a move keeps the subviews' places in its
  // bounds.
  if (sizeChanged) needsLayout_ = true;
  if (auto parent = superview()) {
    // If any sibling has constraints, the parent lays out again, so constraints are resolved once
    // more after this change.
    for (const auto& s : parent->subviews_) {
      if (!s->constraints_.empty()) {
        parent->setNeedsLayout();
        break;
      }
    }
  }
  if (Window* w = window()) {
    w->invalidate(presentedSubtreeRectInRoot());
    w->scheduleSync();
  }
}

// By default the drawing area is exactly the presented bounds.
QRectF View::drawingRect() const { return presentedBounds(); }

namespace {

// ---- Paint passes ----
// A paint covers an area of its device: the window's dirty region, an area
// repaint, a snapshot's image. Views whose drawing falls wholly outside it
// are not drawn, and the subviews of a clipping view outside it are not
// visited, so a small repaint costs what lies in it and views scrolled out of
// sight cost nothing.
struct PaintPass {
  QRectF area;  // device pixels
};
// Null outside a paint; then nothing is culled and passArea is everywhere.
thread_local const PaintPass* g_pass = nullptr;

// The device pixels a painter can reach: its clip, or its image. (A widget's
// own size says nothing here: QWidget::render paints it into an image of
// another pixel density.)
QRectF paintableArea(QPainter& p) {
  // The clip, which is in painter units, is mapped into device pixels.
  if (p.hasClipping()) return p.deviceTransform().mapRect(p.clipBoundingRect());
  if (QPaintDevice* d = p.device()) {
    if (d->devType() == QInternal::Image) return QRectF(QPointF(0, 0), QSizeF(static_cast<QImage*>(d)->size()));
    if (d->devType() == QInternal::Pixmap) return QRectF(QPointF(0, 0), QSizeF(static_cast<QPixmap*>(d)->size()));
  }
  // A device of unknown extent gives everywhere, so nothing is culled.
  return View::everywhere();
}

struct PassScope {
  PaintPass pass;
  // The outer pass is saved and put back on exit, so passes nest, as when a layer is painted
  // during a window paint.
  const PaintPass* saved = g_pass;
  explicit PassScope(const QRectF& area) : pass{area} { g_pass = &pass; }
  explicit PassScope(QPainter& p) : PassScope(paintableArea(p)) {}
  ~PassScope() { g_pass = saved; }
};

// Whether what lies in a rectangle of device pixels may show in the pass
// (antialiased edges reach into the next pixel).
bool reachesPass(const QRectF& device) {
  // A one-pixel margin: a view whose device rect ends at x 10.0 still counts for a pass that
  // starts at 10.5.
  return !g_pass || device.adjusted(-1, -1, 1, 1).intersects(g_pass->area);
}

}  // namespace

QRectF paint::passArea() { return g_pass ? g_pass->area : View::everywhere(); }

void View::drawLayer(QPainter& painter, const QRectF& bounds) {
  const QColor bg = presentedBackgroundColor();
  // A fully transparent background is not filled at all.
  if (bg.alpha() == 0) return;
  if (cornerRadius_ > 0) {
    QPainterPath path;
    path.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    paint::inBands(painter, bounds, [&] { painter.fillPath(path, bg); });
  } else if (bg.alpha() == 255 && painter.opacity() >= 1) {
    // An opaque colour at full painter opacity is filled directly.
    painter.fillRect(bounds, bg);  // a plain copy of pixels, with no threads
  } else {
    paint::inBands(painter, bounds, [&] { painter.fillRect(bounds, bg); });
  }
}

namespace {
// The split in force while renderRange() paints (null otherwise).
struct RangeState {
  const View* mark;
  View::PaintRange range;
  bool passed;  // mark's subtree has been reached (and painted or skipped)
};
// Null during plain renders.
thread_local RangeState* g_range = nullptr;

// Paints a part of the tree that lies wholly on one side of the mark as a
// plain render does.
struct RangeOff {
  RangeState* saved = g_range;
  // Clears the split for its scope and restores it on exit.
  RangeOff() { g_range = nullptr; }
  ~RangeOff() { g_range = saved; }
};
}  // namespace

void View::renderRange(QPainter& painter, const View& mark, PaintRange range) {
  PassScope pass(painter);
  RangeState state{&mark, range, false};
  // Saved and restored around the render, so an enclosing split survives.
  RangeState* saved = g_range;
  g_range = &state;
  renderNode(painter);
  g_range = saved;
}

void View::render(QPainter& painter) {
  PassScope pass(painter);
  // Clears any split: render() paints the whole subtree.
  RangeOff plain;
  renderNode(painter);
}

void View::renderNode(QPainter& painter) {
  const qreal a = presentedAlpha();
  if (hidden_ || a < 0.01) {
    // A hidden or transparent mark still counts as reached, so later views fall into After.
    if (g_range && this == g_range->mark) g_range->passed = true;
    return;
  }
  if (RangeState* r = g_range) {
    // "before" means the mark is not reached yet and lies neither at nor below this view. With
    // siblings A, M, B under P and M as the mark, A is before, B is after and P is an ancestor.
    const bool before = !r->passed && this != r->mark && !r->mark->isDescendantOfView(this);
    const bool after = r->passed;
    if (this == r->mark) {
      r->passed = true;
      // After skips the mark and its subtree, while UpTo paints them.
      if (r->range == PaintRange::After) return;
    } else if ((before && r->range == PaintRange::After) || (after && r->range == PaintRange::UpTo)) {
      return;
    }
    // A view wholly on one side, or the mark itself, is painted without the split.
    if (before || after || this == r->mark) {
      RangeOff off;
      renderPlaced(painter, a);
      return;
    }
    // An ancestor of the mark: renderContent splits its own parts.
  }
  renderPlaced(painter, a);
}

void View::renderPlaced(QPainter& painter, qreal a) {
  const QTransform local = presentedTransformToSuperview();
  if (g_pass && (clips_ || subviews_.empty())) {
    // A clipping view's drawing and subviews stay in its bounds; a view
    // without subviews draws only itself.
    const QTransform dev = local * painter.deviceTransform();
    // Skips the view when its drawing, or a clipping view's bounds, misses the pass.
    if (!reachesPass(dev.mapRect(clips_ ? presentedBounds() : drawingRect()))) {
      // The mark of a split within it counts as reached.
      if (g_range && !g_range->passed && g_range->mark->isDescendantOfView(this)) g_range->passed = true;
      return;
    }
  }
  painter.save();
  painter.setTransform(local, true);
  renderWithOpacity(painter, a);
  painter.restore();
}

void View::renderWithOpacity(QPainter& painter, qreal a) {
  // When the view is opaque or has nothing to overlap, its alpha simply multiplies into the
  // painter's opacity.
  if (a >= 0.999 || subviews_.empty()) {
    painter.setOpacity(painter.opacity() * a);
    renderContent(painter);
    return;
  }
  // A translucent view with subviews fades as one picture (overlapping
  // subviews do not show through each other): paint it into a layer first,
  // as far as the layer shows in the pass.
  QRectF local;
  // The subtree's presented bounds in this view's coordinates (drawn left false).
  unionSubtree(this, QTransform(), local);
  const QTransform toDevice = painter.deviceTransform();
  // toAlignedRect rounds outward to whole pixels.
  QRect area = toDevice.mapRect(local).toAlignedRect();
  // Only the part the pass shows is rendered: a subtree 400 pixels wide in a pass 100 wide gets a
  // layer 100 wide.
  if (g_pass) area &= g_pass->area.toAlignedRect();
  // Nothing shows, so no layer is made.
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHints(painter.renderHints());
    // The device transform is shifted so the area's top-left lands at layer pixel (0, 0).
    lp.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
    // Culling inside the layer works in layer pixels.
    PassScope pass(QRectF(layer.rect()));
    renderContent(lp);
  }
  // The layer goes back pixel for pixel where it was painted for: painter
  // units become device pixels. Not by dropping the world transform: the
  // device may add an offset of its own below it (a cover widget over a
  // native field paints into the window's backing store at its own place),
  // and the layer would land that far off.
  bool invertible = false;
  const QTransform fromDevice = toDevice.inverted(&invertible);
  // A device transform scaled to zero has no inverse, and nothing is drawn.
  if (!invertible) return;
  painter.save();
  painter.setWorldTransform(fromDevice * painter.worldTransform());
  painter.setOpacity(painter.opacity() * a);
  const QRectF target(area);
  paint::inBands(painter, target, [&] { painter.drawImage(target.topLeft(), layer); });
  painter.restore();
}

void View::renderInBounds(QPainter& painter) {
  PassScope pass(painter);
  RangeOff plain;
  painter.save();
  // No transform to the superview is applied and the hidden flag is not checked: the painter stays
  // in this view's bounds coordinates.
  renderWithOpacity(painter, presentedAlpha());
  painter.restore();
}

void View::renderContent(QPainter& painter) {
  const QRectF b = presentedBounds();
  // Within renderRange() this is an ancestor of the mark: its background and
  // content lie below the mark, its border above.
  const bool ownBelow = !g_range || g_range->range == PaintRange::UpTo;
  // The view's own drawing, where it shows in the pass.
  const bool ownShown = !g_pass || reachesPass(painter.deviceTransform().mapRect(drawingRect()));
  // The background comes first, then draw(), then the subviews, and the border lies on top.
  if (ownBelow && ownShown) drawLayer(painter, b);
  painter.save();
  // The narrowed pass must end before the painter restores its clip, so it is reset first below.
  std::optional<PassScope> clipped;
  if (clips_) {
    if (cornerRadius_ > 0) {
      QPainterPath path;
      path.addRoundedRect(b, cornerRadius_, cornerRadius_);
      painter.setClipPath(path, Qt::IntersectClip);
    } else {
      painter.setClipRect(b, Qt::IntersectClip);
    }
    // Subviews show only within the bounds.
    if (g_pass) clipped.emplace(g_pass->area & painter.deviceTransform().mapRect(b).adjusted(-1, -1, 1, 1));
  }
  if (ownBelow && ownShown) {
    SnapshotDrawScope drawing(*this);
    // Its own save and restore, so state that draw() leaves behind does not reach the subviews.
    painter.save();
    draw(painter, b);
    painter.restore();
  }
  // Subviews in order: later ones paint over earlier ones.
  for (const auto& v : subviews_) v->renderNode(painter);
  clipped.reset();
  painter.restore();
  // For an ancestor of the mark, the mark has been reached once the subviews are painted, so its
  // border falls into After; plain renders always draw it.
  const bool borderShown = !g_range || (g_range->passed ? g_range->range == PaintRange::After
                                                         : g_range->range == PaintRange::UpTo);
  if (ownShown && borderShown && borderWidth_ > 0 && borderColor_.alpha() > 0) {
    // The border lies inside the bounds, above the content.
    const qreal half = borderWidth_ / 2;
    // Inset by half the pen: width 4 on (0, 0, 100, 50) strokes (2, 2, 96, 46), and radius 10
    // becomes 8, so the outer edge follows the view's corners.
    const QRectF r = b.adjusted(half, half, -half, -half);
    painter.save();
    painter.setPen(QPen(borderColor_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    paint::inBands(painter, b, [&] {
      if (cornerRadius_ > 0)
        painter.drawRoundedRect(r, std::max<qreal>(0, cornerRadius_ - half), std::max<qreal>(0, cornerRadius_ - half));
      else
        painter.drawRect(r);
    });
    painter.restore();
  }
}

// ---- Coordinates ----

namespace {
QTransform layerToSuperview(const QPointF& center, const QRectF& bounds, const QPointF& anchor, const QTransform& t) {
  // The bounds point at the anchor maps onto the centre. With bounds (0, 0, 100, 50), anchor (0.5,
  // 0.5) and centre (60, 45), point (50, 25) goes to (60, 45); a bounds origin of (0, 30) makes a
  // = (50, 55), so the content moves up 30.
  const QPointF a(bounds.x() + anchor.x() * bounds.width(), bounds.y() + anchor.y() * bounds.height());
  return QTransform::fromTranslate(-a.x(), -a.y()) * t * QTransform::fromTranslate(center.x(), center.y());
}
}  // namespace

// Built from model values only, with no animation applied.
QTransform View::transformToSuperview() const { return layerToSuperview(center_, bounds(), anchor_, transform_); }

QTransform View::presentedTransformToSuperview() const {
  return layerToSuperview(presentedCenter(), presentedBounds(), anchor_, presentedTransform());
}

QTransform View::transformToRoot() const {
  QTransform m;
  const View* v = this;
  while (auto s = v->superview_.lock()) {
    // m already maps into v's coordinates; v's own step is applied after it.
    m = m * v->transformToSuperview();
    v = s.get();
  }
  // The top view's own placement (a window's view sits at (0, 0)).
  return m * v->transformToSuperview();
}

QTransform View::presentedTransformToRoot() const {
  QTransform m;
  const View* v = this;
  while (auto s = v->superview_.lock()) {
    m = m * v->presentedTransformToSuperview();
    v = s.get();
  }
  return m * v->presentedTransformToSuperview();
}

QRectF View::presentedRectInRoot() const { return presentedTransformToRoot().mapRect(presentedBounds()); }

QPointF View::convertPointToView(const QPointF& point, const View* view) const {
  const QPointF inRoot = transformToRoot().map(point);
  if (!view) return inRoot;
  // QTransform::inverted() gives the identity for a matrix with no inverse.
  return view->transformToRoot().inverted().map(inRoot);
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const {
  const QPointF inRoot = view ? view->transformToRoot().map(point) : point;
  return transformToRoot().inverted().map(inRoot);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const {
  QTransform m = transformToRoot();
  if (view) m = m * view->transformToRoot().inverted();
  return m.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const {
  QTransform m = view ? view->transformToRoot() : QTransform();
  m = m * transformToRoot().inverted();
  return m.mapRect(rect);
}

// ---- Hit-testing ----

bool View::pointInside(const QPointF& p) const {
  const QRectF b = bounds();
  // Half-open: a point on the right or bottom edge is outside, so two adjacent views never both
  // take it.
  return p.x() >= b.left() && p.x() < b.right() && p.y() >= b.top() && p.y() < b.bottom();
}

std::shared_ptr<View> View::hitTest(const QPointF& point) {
  // Uses model values: during an animation, the target geometry and alpha decide.
  if (hidden_ || !userInteraction_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point)) return nullptr;
  // Last subview first, so the one painted on top gets the touch.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& child = *it;
    bool invertible = true;
    const QTransform inv = child->transformToSuperview().inverted(&invertible);
    // A child scaled to zero has no inverse and takes no touch.
    if (!invertible) continue;
    if (auto hit = child->hitTest(inv.map(point))) return hit;
  }
  // No subview took the point, so this view does.
  return shared_from_this();
}

Responder* View::nextResponder() const {
  // A controller set on this view comes before the superview.
  if (auto c = controller_.lock()) return c.get();
  return superview_.lock().get();
}

bool View::isVisibleInTree() const {
  const View* v = this;
  while (v) {
    // Model values: a view animating to hidden already counts as invisible.
    if (v->hidden_ || v->alpha_ < 0.01) return false;
    auto s = v->superview_.lock();
    v = s.get();
  }
  return true;
}

// ---- Gesture recognizers ----

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view and leaves its old one first; when that old view is this one,
  // the recognizer moves to the end.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
  recognizers_.push_back(recognizer);
  recognizer->attach(shared_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  // A recognizer that is not attached here is left alone.
  if (it == recognizers_.end()) return;
  (*it)->detach();
  recognizers_.erase(it);
}

// ---- Explicit animations ----

void View::addAnimation(const QString& key, const KeyAnimation& animation) {
  // Named animations are kept by the Animator against this view.
  animator().addKeyAnimation(this, key, animation);
}
void View::removeAnimation(const QString& key) { animator().removeKeyAnimation(this, key); }
void View::removeAllAnimations() { animator().removeAll(this); }
QStringList View::animationKeys() const { return animator().keys(this); }
bool View::hasAnimations() const { return animator().hasAnimations(this); }

}  // namespace ui
