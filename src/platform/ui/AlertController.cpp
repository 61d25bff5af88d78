/*
 * Builds an alert or an action sheet as a dimmed overlay view added to a window, with one button
 * per title in index order. The constructor fixes the titles and the cancel, destructive and
 * first-other indexes. Showing builds the views for the window's current size and adds the
 * controller to a static list that keeps it alive. A tap calls chooseButtonAtIndex through a weak
 * reference; that closes the panel, drops it from the list and then runs the handler with the
 * index.
 */
#include "platform/ui/AlertController.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kOkTitle = "确定";
constexpr qreal kAlertWidth = 270;
constexpr qreal kRowHeight = 50;
constexpr qreal kMargin = 8;

std::vector<std::shared_ptr<AlertController>>& shown() {
  // Allocated and never freed, so the list itself is never destroyed at exit; its shared pointers
  // keep every shown controller alive.
  static auto* list = new std::vector<std::shared_ptr<AlertController>>();
  return *list;
}

QColor panelColor() { return rgb(41, 92, 93); }
// A light red: the destructive title must read on the teal panel (3.3:1).
QColor destructiveColor() { return rgb(255, 138, 122); }
QColor separatorColor() { return white(0.25); }

std::shared_ptr<View> separator(const QRectF& frame) {
  auto line = View::create(frame);
  line->setBackgroundColor(separatorColor());
  line->setUserInteractionEnabled(false);
  return line;
}

}  // namespace

AlertController::AlertController(Style style, const QString& title, const QString& message,
                                 const QString& cancelTitle, const QString& destructiveTitle,
                                 const QStringList& otherTitles, Handler handler)
    : style_(style), title_(title), message_(message), handler_(std::move(handler)) {
  const auto addCancel = [&] {
    if (cancelTitle.isEmpty()) return;
    // An index is the entry's position at the moment it is added, so the order of these calls sets
    // every index.
    cancelIndex_ = int(titles_.size());
    titles_ << cancelTitle;
  };
  // The alert's cancel button comes first, as the phone platform numbers it;
  // the action sheet's comes last.
  if (style == Style::Alert) addCancel();
  if (!destructiveTitle.isEmpty()) {
    destructiveIndex_ = int(titles_.size());
    titles_ << destructiveTitle;
  }
  for (const auto& t : otherTitles) {
    // Empty other titles are skipped and take no index.
    if (t.isEmpty()) continue;
    if (firstOtherIndex_ < 0) firstOtherIndex_ = int(titles_.size());
    titles_ << t;
  }
  // A sheet with a cancel, a destructive and one other title ends up as destructive 0, other 1,
  // cancel 2.
  if (style != Style::Alert) addCancel();
}

AlertController::~AlertController() = default;

std::shared_ptr<AlertController> AlertController::alert(const QString& message, Handler handler, const QString& title) {
  // The fixed OK title goes in as the cancel title, so the single button is index 0 and is the
  // cancel button.
  return std::make_shared<AlertController>(Style::Alert, title, message, QString::fromUtf8(kOkTitle), QString(),
                                           QStringList(), std::move(handler));
}

std::shared_ptr<AlertController> AlertController::actionSheet(const QString& title, const QString& cancelTitle,
                                                              const QString& destructiveTitle,
                                                              const QStringList& otherTitles, Handler handler) {
  return std::make_shared<AlertController>(Style::ActionSheet, title, QString(), cancelTitle, destructiveTitle,
                                           otherTitles, std::move(handler));
}

void AlertController::show() {
  if (auto* w = Window::keyWindow()) {
    showInWindow(*w);
    return;
  }
  // With no key window this only logs; the panel stays unshown and the list does not take it.
  platform::log(QStringLiteral("alert: no window to show it in"));
}

void AlertController::showInView(const std::shared_ptr<View>& view) {
  // A null view, or one outside any window, falls back to the key window.
  Window* w = view ? view->window() : nullptr;
  if (!w) w = Window::keyWindow();
  if (!w) {
    platform::log(QStringLiteral("alert: no window to show it in"));
    return;
  }
  showInWindow(*w);
}

void AlertController::showInWindow(Window& window) {
  // A second show while visible is ignored, so the overlay is never added twice.
  if (visible_) return;
  auto area = window.view()->size();
  // The panel is rebuilt on each show, for the window's size at that time.
  build(area);
  window.addOverlay(overlay_);
  visible_ = true;
  // shared_from_this requires the controller to be owned by a shared_ptr, as alert() and
  // actionSheet() create it.
  shown().push_back(shared_from_this());
}

std::shared_ptr<Button> AlertController::buttonAtIndex(int index) const {
  // Out-of-range indexes give null. buttons_ is kept in index order, so an entry's index maps
  // straight to its button.
  if (index < 0 || index >= int(buttons_.size())) return nullptr;
  return buttons_[size_t(index)];
}

void AlertController::close() {
  // Closing twice is harmless: the second call returns here.
  if (!visible_) return;
  visible_ = false;
  if (overlay_) overlay_->removeFromSuperview();
  auto self = shared_from_this();  // the list may hold the last reference
  auto& list = shown();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void AlertController::chooseButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  // Kept alive across close(), which may drop the last list reference, so the handler can still be
  // called on this object.
  auto self = shared_from_this();
  close();
  // The handler runs after the panel is gone, so it may show another panel straight away.
  if (handler_) handler_(index);
}

std::vector<std::shared_ptr<AlertController>> AlertController::visibleAlerts() { return shown(); }

std::shared_ptr<AlertController> AlertController::topAlert() {
  auto& list = shown();
  return list.empty() ? nullptr : list.back();
}

void AlertController::closeAll() {
  // Iterates a copy, because each close() removes its own entry from the list.
  auto list = shown();
  for (auto& a : list) a->close();
}

void AlertController::build(const QSizeF& area) {
  // The overlay covers the whole area from the origin and is added over everything else in the
  // window.
  overlay_ = View::create(QRectF(QPointF(0, 0), area));
  // The dimmed backdrop swallows taps: only the panel's buttons answer.
  overlay_->setBackgroundColor(black(0.4));
  // Cleared so that a rebuild for a later show does not keep the previous show's buttons.
  buttons_.clear();
  if (style_ == Style::Alert)
    buildAlert(area);
  else
    buildSheet(area);
}

void AlertController::buildAlert(const QSizeF& area) {
  // The width is 270 unless the area is narrower: a 250-point-wide area gives 234, leaving 8 on
  // each side. The text keeps 16 of padding on either side.
  const qreal width = std::min(kAlertWidth, area.width() - 2 * kMargin);
  const qreal textWidth = width - 32;
  qreal y = 20;
  auto panel = View::create();
  panel->setBackgroundColor(panelColor());
  panel->setCornerRadius(10);
  panel->setClipsToBounds(true);
  // The title and the message stack as centred, wrapping white labels.
  auto addText = [&](const QString& text, const QFont& font, qreal gapAfter) {
    auto label = Label::create();
    label->setFont(font);
    label->setTextColor(white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setText(text);
    // Measures the wrapped text's height at the fixed width; the 1e6 height leaves it unbounded.
    const QSizeF s = label->sizeThatFits(QSizeF(textWidth, 1e6));
    label->setFrame(QRectF(16, y, textWidth, s.height()));
    panel->addSubview(label);
    y += s.height() + gapAfter;
  };
  if (!title_.isEmpty()) addText(title_, Font::boldSystem(17), 6);
  if (!message_.isEmpty()) addText(message_, Font::system(15), 0);
  // There are 20 points of padding above and below the text, then a half-point separator before
  // the button row.
  y += 20;
  panel->addSubview(separator(QRectF(0, y, width, 0.5)));
  // One row of buttons side by side (the alert here has one).
  const int n = std::max(1, numberOfButtons());
  const qreal w = width / n;
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = Button::create(QRectF(i * w, y + 0.5, w, 44));
    b->setTitle(titles_[i]);
    b->setTitleColor(i == destructiveIndex_ ? destructiveColor() : white());
    b->setTitleColor(white(0.5), ControlState::Highlighted);
    b->setTitleFont(i == cancelIndex_ ? Font::boldSystem(17) : Font::system(17));
    std::weak_ptr<AlertController> weakSelf = weak_from_this();
    // The capture is weak because the controller owns the overlay that holds the button and its
    // closure; a strong capture would keep the controller alive forever.
    b->onTouchUpInside([weakSelf, i] {
      if (auto self = weakSelf.lock()) self->chooseButtonAtIndex(i);
    });
    panel->addSubview(b);
    // A vertical half-point line separates neighbouring buttons.
    if (i > 0) panel->addSubview(separator(QRectF(i * w, y, 0.5, 44.5)));
    buttons_.push_back(b);
  }
  y += 44.5;
  // The final y is the panel's height, and the panel is centred both ways in the area.
  panel->setFrame(QRectF((area.width() - width) / 2, (area.height() - y) / 2, width, y));
  overlay_->addSubview(panel);
}

void AlertController::buildSheet(const QSizeF& area) {
  const qreal width = area.width() - 2 * kMargin;
  std::weak_ptr<AlertController> weakSelf = weak_from_this();
  auto makeButton = [&](int i, const QRectF& frame) {
    auto b = Button::create(frame);
    b->setTitle(titles_[i]);
    b->setTitleColor(i == destructiveIndex_ ? destructiveColor() : white());
    b->setTitleColor(white(0.5), ControlState::Highlighted);
    b->setTitleFont(i == cancelIndex_ ? Font::boldSystem(18) : Font::system(18));
    b->onTouchUpInside([weakSelf, i] {
      if (auto self = weakSelf.lock()) self->chooseButtonAtIndex(i);
    });
    return b;
  };
  // Filled with nulls first, because the cancel button is built apart from the others yet must sit
  // at its own index.
  buttons_.assign(size_t(numberOfButtons()), nullptr);

  // The main group: an optional title, then every entry but the cancel one.
  auto group = View::create();
  group->setBackgroundColor(panelColor());
  group->setCornerRadius(10);
  group->setClipsToBounds(true);
  qreal y = 0;
  if (!title_.isEmpty()) {
    auto t = Label::create();
    t->setFont(Font::system(13));
    t->setTextColor(white(0.8));
    t->setTextAlignment(TextAlignment::Center);
    t->setNumberOfLines(0);
    t->setText(title_);
    QSizeF s = t->sizeThatFits(QSizeF(width - 32, 1e6));
    t->setFrame(QRectF(16, 14, width - 32, s.height()));
    group->addSubview(t);
    // Leaves 14 points above the title and 14 below it.
    y = s.height() + 28;
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i == cancelIndex_) continue;
    // A separator goes above every row except a row at the very top of a title-less group. Two
    // rows without a title sit at 0 and 50.5, making the group 100.5 tall.
    if (y > 0) group->addSubview(separator(QRectF(0, y, width, 0.5)));
    auto b = makeButton(i, QRectF(0, y + (y > 0 ? 0.5 : 0), width, kRowHeight));
    group->addSubview(b);
    buttons_[size_t(i)] = b;
    y += kRowHeight + (y > 0 ? 0.5 : 0);
  }
  // On a 568-tall area the cancel panel spans 510 to 560, and the group's bottom moves up to 502.
  qreal bottom = area.height() - kMargin;
  if (cancelIndex_ >= 0) {
    auto cancel = View::create(QRectF(kMargin, bottom - kRowHeight, width, kRowHeight));
    cancel->setBackgroundColor(panelColor());
    cancel->setCornerRadius(10);
    cancel->setClipsToBounds(true);
    auto b = makeButton(cancelIndex_, QRectF(0, 0, width, kRowHeight));
    cancel->addSubview(b);
    buttons_[size_t(cancelIndex_)] = b;
    overlay_->addSubview(cancel);
    bottom -= kRowHeight + kMargin;
  }
  // With no title and no non-cancel entries, y stays 0 and the empty group is not added.
  if (y > 0) {
    group->setFrame(QRectF(kMargin, bottom - y, width, y));
    overlay_->addSubview(group);
  }
}

}  // namespace ui
