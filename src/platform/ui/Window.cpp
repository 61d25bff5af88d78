#include "platform/ui/Window.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Screen.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <set>

namespace ui {

namespace {
Window* g_keyWindow = nullptr;
}

Window::Window(QWidget* parent) : QWidget(parent) {
  const QSizeF s = mainScreenSize();
  setFixedSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  view_ = View::create(QRectF(QPointF(0, 0), s));
  view_->setBackgroundColor(Qt::black);
  view_->setHostWindow(this);
  dispatcher_.setRoot(view_);
}

Window::~Window() {
  if (g_keyWindow == this) g_keyWindow = nullptr;
  dispatcher_.cancel();
  view_->setHostWindow(nullptr);
  // Native widgets belong to their views; give them back before Qt deletes our children.
  for (auto& w : natives_)
    if (w) w->setParent(nullptr);
}

QRectF Window::screenBounds() { return mainScreenBounds(); }
QSizeF Window::mainScreenSize() { return ui::mainScreenSize(); }
Window* Window::keyWindow() { return g_keyWindow; }

void Window::makeKey() { g_keyWindow = this; }

void Window::makeKeyAndVisible() {
  makeKey();
  layoutAndSync();
  show();
}

void Window::setRootView(const std::shared_ptr<View>& root) {
  auto old = root_.lock();
  if (old == root) return;
  if (old && old->superview() == view_) old->removeFromSuperview();
  root_ = root;
  if (!root) return;
  if (root->frame().isEmpty()) root->setFrame(view_->bounds());
  view_->insertSubview(root, 0);
  scheduleSync();
}

void Window::addOverlay(const std::shared_ptr<View>& overlay) {
  if (overlay) view_->addSubview(overlay);
}

void Window::invalidate(const QRectF& rect) {
  if (rect.isEmpty()) return;
  pendingRepaint_ = true;
  // One point of margin covers antialiased edges.
  update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Window::invalidateAll() {
  pendingRepaint_ = true;
  update();
}

void Window::scheduleSync() {
  if (syncPosted_) return;
  syncPosted_ = true;
  platform::Scheduler::main().post(
      [this] {
        syncPosted_ = false;
        layoutAndSync();
      },
      alive_);
}

void Window::layoutAndSync() {
  view_->layoutIfNeeded();
  syncNativeWidgets();
}

namespace {
void collectNatives(View* v, QRectF clip, bool visible, QWidget* host, std::set<QWidget*>& seen) {
  visible = visible && !v->isHidden() && v->presentedAlpha() >= 0.01;
  const QRectF r = v->presentedRectInRoot();
  if (QWidget* w = v->nativeWidget()) {
    seen.insert(w);
    if (w->parentWidget() != host) w->setParent(host);
    const QRect g = r.toAlignedRect();
    if (w->geometry() != g) w->setGeometry(g);
    const QRectF shown = clip.intersected(r);
    if (shown.isEmpty()) {
      w->hide();
    } else {
      // The part hidden by clipping ancestors (a scroll view) is masked off.
      if (shown.toAlignedRect() != g) w->setMask(QRegion(shown.translated(-g.topLeft()).toAlignedRect()));
      else w->clearMask();
      w->setVisible(visible);
    }
  }
  if (v->clipsToBounds()) clip = clip.intersected(r);
  for (const auto& s : v->subviews()) collectNatives(s.get(), clip, visible, host, seen);
}
}  // namespace

void Window::syncNativeWidgets() {
  std::set<QWidget*> seen;
  collectNatives(view_.get(), QRectF(rect()), true, this, seen);
  std::vector<QPointer<QWidget>> keep;
  for (auto& w : natives_) {
    if (!w) continue;
    if (!seen.count(w.data())) {
      w->hide();  // its view left the window
      w->setParent(nullptr);
    }
  }
  for (QWidget* w : seen) keep.emplace_back(w);
  natives_ = std::move(keep);
}

void Window::paintEvent(QPaintEvent* event) {
  pendingRepaint_ = false;
  ++paintCount_;
  view_->layoutIfNeeded();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  p.setClipRegion(event->region());
  p.fillRect(event->rect(), Qt::black);
  view_->render(p);
}

QImage Window::grab(qreal scale) {
  layoutAndSync();
  QImage img(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))), QImage::Format_RGB32);
  img.fill(Qt::black);
  img.setDevicePixelRatio(scale);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  view_->render(p);
  return img;
}

void Window::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dispatcher_.press(event->position());
}

void Window::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  dispatcher_.move(event->position());
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dispatcher_.release(event->position());
}

}  // namespace ui
