#pragma once
// The retained view tree. A view has a frame in points in its superview's
// coordinates, owns its subviews (std::shared_ptr) and is painted by the
// window with QPainter. Geometry follows the phone platform's layer model:
// a view has a centre (the layer's position), a size, a bounds origin (for
// scrolling), an anchor point (0..1 of its size, (0.5, 0.5) by default) and a
// transform applied about the anchor point. frame() is derived from them.
//
// State is data: every property set here can be read back, so tests look at a
// view's frame, alpha, hidden, transform, colours and subviews without pixels.
// Animated changes (ui::animate) set the model value at once, as the phone
// platform does; the presented*() accessors give what is on screen right now.
#include "platform/ui/Geometry.h"
#include "platform/ui/KeyAnimation.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include <QColor>
#include <QPainter>
#include <QStringList>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace ui {

class GestureRecognizer;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(const QRectF& frame = QRectF());
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  static std::shared_ptr<View> create(const QRectF& frame = QRectF());

  // ---- Geometry (model values) ----
  QRectF frame() const;
  void setFrame(const QRectF& frame);
  QRectF bounds() const;  // (bounds origin, size)
  void setBounds(const QRectF& bounds);
  QPointF boundsOrigin() const { return boundsOrigin_; }
  void setBoundsOrigin(const QPointF& origin);
  QSizeF size() const { return size_; }
  QPointF center() const { return center_; }  // the layer's position, in the superview
  void setCenter(const QPointF& center);
  QPointF anchorPoint() const { return anchor_; }
  // Moves the anchor; the centre (position) stays, so the frame shifts.
  void setAnchorPoint(const QPointF& anchor);
  QTransform transform() const { return transform_; }
  void setTransform(const QTransform& transform);

  // Short frame accessors. Each setter keeps the rest of the frame.
  qreal left() const { return frame().x(); }
  void setLeft(qreal x);
  qreal top() const { return frame().y(); }
  void setTop(qreal y);
  qreal right() const { return frame().right(); }
  void setRight(qreal right);    // x = right - width
  qreal bottom() const { return frame().bottom(); }
  void setBottom(qreal bottom);  // y = bottom - height
  qreal diy_x() const { return frame().x(); }
  void setDiy_x(qreal x);
  qreal diy_y() const { return frame().y(); }
  void setDiy_y(qreal y);
  qreal diy_width() const { return frame().width(); }
  void setDiy_width(qreal w);
  qreal diy_height() const { return frame().height(); }
  void setDiy_height(qreal h);

  // ---- Appearance ----
  QColor backgroundColor() const { return backgroundColor_; }  // invalid/transparent: none
  void setBackgroundColor(const QColor& color);
  qreal alpha() const { return alpha_; }
  void setAlpha(qreal alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool enabled);
  bool clipsToBounds() const { return clips_; }
  void setClipsToBounds(bool clips);
  // Layer look: corner radius (clips the content when clipsToBounds), border.
  qreal cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(qreal radius);
  qreal borderWidth() const { return borderWidth_; }
  void setBorderWidth(qreal width);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view or the first descendant (depth first, subviews in order) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);

  // A name for debugging and the screen driver's dumps ("View", "Button", ...).
  virtual QString className() const { return QStringLiteral("View"); }

  // ---- Presented values (what is on screen, animations included) ----
  QRectF presentedFrame() const;
  QPointF presentedCenter() const;
  QRectF presentedBounds() const;
  qreal presentedAlpha() const;
  QTransform presentedTransform() const;
  QColor presentedBackgroundColor() const;

  // ---- The tree ----
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);  // moves it to the top if already here
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  // A view that keeps above its siblings: the ones added, inserted or
  // brought to the front after it go below it (a fading hint stays readable
  // over what its screen adds while it shows). Among such views the later
  // one lies on top.
  bool keepsInFront() const { return keepsInFront_; }
  void setKeepsInFront(bool on) { keepsInFront_ = on; }
  bool isDescendantOfView(const View* view) const;  // true for the view itself
  // Direct subviews of a class (e.g. all buttons of a bar).
  template <class T>
  std::vector<std::shared_ptr<T>> subviewsOfType() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : subviews_)
      if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    return out;
  }
  // All descendants of a class, depth first in subview order.
  template <class T>
  std::vector<std::shared_ptr<T>> descendantsOfType() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : subviews_) {
      if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
      auto more = v->descendantsOfType<T>();
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }
  // The window whose tree holds this view, or null.
  Window* window() const;
  // The top of this view's tree (itself when it has no superview).
  std::shared_ptr<View> rootAncestor();

  // Hooks for subclasses.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}

  // ---- Layout ----
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Resolves constraints and runs layoutSubviews for this view and every
  // descendant that asked for layout.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual QSizeF sizeThatFits(const QSizeF& size) const { return size_; }
  void sizeToFit();
  // Constraints whose item is a view of this subtree; stored on the item.
  void addConstraint(const LayoutConstraint& constraint);
  void addConstraints(const std::vector<LayoutConstraint>& constraints);
  const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
  void removeAllConstraints();
  // The phone platform's flag; kept as data (constraints apply either way).
  void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesMask_ = on; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }

  // ---- Drawing ----
  // Asks the window to repaint this view's area.
  void setNeedsDisplay();
  // A view drawn by another one (a button's title label, not in the tree)
  // passes its repaint requests to that view.
  void setDisplayHost(View* host) { displayHost_ = host; }
  // Paints the view's own content, in its bounds coordinates, after the
  // background and before the subviews. The painter is already transformed,
  // clipped (when clipping) and at the view's opacity.
  virtual void draw(QPainter& painter, const QRectF& rect) {}
  // Where the view's own drawing (background, draw() and border) may put
  // pixels, in its bounds coordinates: the presented bounds, and more for a
  // view that draws beyond them (a text taller than its label, a picture
  // larger than its view). A paint of an area skips a view whose drawing lies
  // wholly outside the area, so a subclass that draws outside its bounds says
  // where.
  virtual QRectF drawingRect() const;
  // A drawing rectangle for a view that may draw anywhere (never skipped).
  static QRectF everywhere() { return QRectF(-1e7, -1e7, 2e7, 2e7); }
  // Paints this view and its subtree (the presented values) onto a painter
  // whose coordinates are this view's superview's. Used by the window and by
  // snapshots. Hidden views and views with alpha below 0.01 paint nothing.
  void render(QPainter& painter);
  // Paints this view and its subtree in its own bounds coordinates (its
  // frame, transform and hidden flag aside; its alpha applies): snapshots.
  void renderInBounds(QPainter& painter);
  // Paints, as render() does, one part of this subtree split at `mark` (a
  // descendant): UpTo paints what comes before the end of mark's own
  // subtree in paint order (mark and its subviews included), After what
  // comes after it (later views, and the borders of mark's ancestors, which
  // lie above their content). The window paints the two parts on either
  // side of a native widget kept over `mark`.
  enum class PaintRange { UpTo, After };
  void renderRange(QPainter& painter, const View& mark, PaintRange range);

  // ---- Coordinates (model values) ----
  // Maps this view's bounds coordinates into its superview's.
  QTransform transformToSuperview() const;
  QTransform presentedTransformToSuperview() const;
  // Maps this view's bounds coordinates to the tree's top (the window).
  QTransform transformToRoot() const;
  QTransform presentedTransformToRoot() const;  // the same with presented values
  QPointF convertPointToView(const QPointF& point, const View* view) const;  // null: the root
  QPointF convertPointFromView(const QPointF& point, const View* view) const;
  QRectF convertRectToView(const QRectF& rect, const View* view) const;
  QRectF convertRectFromView(const QRectF& rect, const View* view) const;
  // The view's bounds in window (root) coordinates, with presented values.
  QRectF presentedRectInRoot() const;
  // The area this view and its subtree paint, in root coordinates.
  QRectF presentedSubtreeRectInRoot() const;

  // ---- Hit-testing and touches ----
  // The deepest view that takes a touch at the point (in this view's bounds
  // coordinates): hidden views, views with alpha below 0.01 and views without
  // user interaction are skipped with their subtrees; subviews are tested
  // last first; a point outside this view's bounds misses its subviews too.
  virtual std::shared_ptr<View> hitTest(const QPointF& point);
  virtual bool pointInside(const QPointF& point) const;
  Responder* nextResponder() const override;
  // A view controller that owns this view as its root view takes the touches
  // this view passes up, before its superview does.
  void setViewController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
  std::shared_ptr<Responder> viewController() const { return controller_.lock(); }

  // ---- Gesture recognizers ----
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // ---- Explicit animations ----
  // Adds a named animation; one of the same name replaces the running one.
  void addAnimation(const QString& key, const KeyAnimation& animation);
  void removeAnimation(const QString& key);
  // Stops every animation of this view (explicit ones and ui::animate ones);
  // their completions run with finished = false.
  void removeAllAnimations();
  QStringList animationKeys() const;
  bool hasAnimations() const;

  // ---- Native widget hook ----
  // A view that shows a native Qt widget (text field, web view) returns it
  // here. The window makes it a child of its own widget and keeps it over the
  // view's frame, clipped by every clipping ancestor, shown only while the
  // view is visible. The view owns the widget.
  virtual QWidget* nativeWidget() const { return nullptr; }
  // True when neither this view nor an ancestor is hidden or transparent.
  bool isVisibleInTree() const;

 protected:
  // Draws the background, corner radius and border (before draw()).
  virtual void drawLayer(QPainter& painter, const QRectF& bounds);
  // Geometry changed: invalidates the old and new areas and asks for layout.
  void geometryWillChange();
  void geometryDidChange(bool sizeChanged);

 private:
  friend class Window;
  friend class Animator;
  void setHostWindow(Window* window);
  void notifyMovedToWindow();
  void applyConstraintsToSubviews();
  void insertAt(const std::shared_ptr<View>& view, std::size_t index);
  std::size_t indexOfSubview(const View* view) const;
  // The lowest place a view that does not keep in front may take.
  std::size_t frontLimit() const;
  void renderNode(QPainter& painter);
  void renderPlaced(QPainter& painter, qreal alpha);
  void renderContent(QPainter& painter);
  void renderWithOpacity(QPainter& painter, qreal alpha);

  QPointF center_;
  QSizeF size_;
  QPointF boundsOrigin_;
  QPointF anchor_{0.5, 0.5};
  QTransform transform_;
  QColor backgroundColor_ = QColor(Qt::transparent);
  qreal alpha_ = 1.0;
  bool hidden_ = false;
  bool userInteraction_ = true;
  bool clips_ = false;
  bool opaque_ = false;
  bool needsLayout_ = true;
  bool inLayout_ = false;
  bool translatesMask_ = true;
  qreal cornerRadius_ = 0;
  qreal borderWidth_ = 0;
  QColor borderColor_ = QColor(Qt::black);
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  int tag_ = 0;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  bool keepsInFront_ = false;
  std::vector<LayoutConstraint> constraints_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::weak_ptr<Responder> controller_;
  Window* hostWindow_ = nullptr;  // set on the top view of a window's tree
  View* displayHost_ = nullptr;
};

}  // namespace ui
