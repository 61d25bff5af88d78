/*
 * Builds a HUD's spinner and two labels, invisible at alpha 0; create puts them in the HUD and the
 * HUD in the covered view. show and hide fade the alpha. Each show or hide bumps hideGeneration_,
 * and a fade completion or delayed hide acts only if the counter is unchanged, so only the latest
 * request finishes. layoutSubviews stacks spinner, label and details in a panel centred on the
 * bounds, and draw fills that panel as a rounded dark rectangle.
 */
#include "platform/ui/HUD.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"

#include <QPainterPath>
#include <algorithm>

namespace ui {

namespace {
constexpr qreal kPadding = 4;  // between the spinner and the labels
constexpr qreal kCornerRadius = 10;
}  // namespace

HUD::HUD(const QRectF& frame) : View(frame) {
  label_ = Label::create();
  label_->setFont(Font::boldSystem(16));
  label_->setTextColor(Qt::white);
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(1);
  details_ = Label::create();
  details_->setFont(Font::boldSystem(12));
  details_->setTextColor(Qt::white);
  details_->setTextAlignment(TextAlignment::Center);
  // Zero lines: the details wrap over as many lines as they need; the main label keeps to one.
  details_->setNumberOfLines(0);
  details_->setLineBreakMode(LineBreakMode::WordWrap);
  indicator_ = ActivityIndicatorView::create(ActivityIndicatorView::Style::WhiteLarge);
  setAlpha(0);
}

std::shared_ptr<HUD> HUD::create(const std::shared_ptr<View>& view) {
  // With a null view the HUD gets an empty frame and is attached nowhere.
  auto hud = std::make_shared<HUD>(view ? view->bounds() : QRectF());
  hud->addSubview(hud->indicator_);
  hud->addSubview(hud->label_);
  hud->addSubview(hud->details_);
  hud->setMode(Mode::Indeterminate);
  if (view) view->addSubview(hud);
  return hud;
}

std::shared_ptr<HUD> HUD::showOn(const std::shared_ptr<View>& view, bool animated) {
  auto hud = create(view);
  hud->show(animated);
  return hud;
}

std::shared_ptr<HUD> HUD::hudForView(const std::shared_ptr<View>& view) {
  if (!view) return nullptr;
  const auto& subs = view->subviews();
  // Walks from the last subview, the one drawn on top, so the most recently added HUD is found.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto h = std::dynamic_pointer_cast<HUD>(*it)) return h;
  return nullptr;
}

void HUD::setMode(Mode mode) {
  mode_ = mode;
  // A text hint lets taps through to the screen; the loading indicator blocks them.
  setUserInteractionEnabled(mode == Mode::Indeterminate);
  // A HUD that is not showing waits for show to start the spinner.
  if (mode == Mode::Indeterminate && showing_) indicator_->startAnimating();
  if (mode == Mode::Text) indicator_->stopAnimating();
  setNeedsLayout();
  setNeedsDisplay();
}

void HUD::setLabelText(const QString& text) {
  label_->setText(text);
  setNeedsLayout();
}
void HUD::setLabelFont(const QFont& font) {
  label_->setFont(font);
  setNeedsLayout();
}
void HUD::setDetailsLabelText(const QString& text) {
  details_->setText(text);
  setNeedsLayout();
}
void HUD::setDetailsLabelFont(const QFont& font) {
  details_->setFont(font);
  setNeedsLayout();
}
void HUD::setMargin(qreal margin) {
  margin_ = margin;
  setNeedsLayout();
}
void HUD::setPanelOpacity(qreal opacity) {
  opacity_ = opacity;
  setNeedsDisplay();
}

void HUD::show(bool animated) {
  ++hideGeneration_;  // a pending delayed hide no longer applies
  showing_ = true;
  setHidden(false);
  if (mode_ == Mode::Indeterminate) indicator_->startAnimating();
  setNeedsLayout();
  // Lays out before the fade so the panel is in place on the first visible frame.
  layoutIfNeeded();
  if (animated) {
    animate(kFadeDuration, 0, AnimationOption::CurveEaseInOut, [this] { setAlpha(1); });
  } else {
    performWithoutAnimation([this] { setAlpha(1); });
  }
}

void HUD::hide(bool animated) {
  ++hideGeneration_;
  showing_ = false;
  // Held weakly, so a pending fade completion does not keep a removed HUD alive.
  std::weak_ptr<View> weak = weak_from_this();
  const int gen = hideGeneration_;
  if (animated) {
    animate(kFadeDuration, 0, AnimationOption::CurveEaseInOut, [this] { setAlpha(0); },
            [weak, gen](bool) {
              auto h = std::static_pointer_cast<HUD>(weak.lock());
              // For example, hide(true) records generation 1; a show before the fade ends makes it
              // 2, and this completion then neither stops the spinner nor removes the HUD.
              if (h && h->hideGeneration_ == gen) h->done();
            });
  } else {
    performWithoutAnimation([this] { setAlpha(0); });
    done();
  }
}

void HUD::hide(bool animated, double afterDelay) {
  // A later hide or show supersedes this delay; showing_ stays true until the delay passes and the
  // inner hide runs.
  const int gen = ++hideGeneration_;
  std::weak_ptr<View> weak = weak_from_this();
  platform::Scheduler::main().after(
      afterDelay,
      [weak, gen, animated] {
        auto h = std::static_pointer_cast<HUD>(weak.lock());
        if (h && h->hideGeneration_ == gen) h->hide(animated);
      },
      weak);
}

void HUD::done() {
  indicator_->stopAnimating();
  if (removeOnHide_) removeFromSuperview();
}

QRectF HUD::panelRect() const { return panel_; }

void HUD::layoutSubviews() {
  const QRectF b = bounds();
  // Four margins leave one margin inside the panel and one to the view's edge on each side: 320
  // wide with margin 20 gives 240.
  const qreal maxWidth = std::max<qreal>(0, b.width() - 4 * margin_);
  const bool spinner = mode_ == Mode::Indeterminate;
  const QSizeF is = spinner ? indicator_->size() : QSizeF(0, 0);
  // The texts are measured within the view the HUD covers: a message longer
  // than fits is cut (with an ellipsis), not laid out whole.
  const qreal maxHeight = std::max<qreal>(1, b.height() - 4 * margin_);
  // Empty texts measure zero, so they take neither space nor padding.
  QSizeF ls = label_->text().isEmpty() ? QSizeF(0, 0) : label_->sizeThatFits(QSizeF(maxWidth, maxHeight));
  QSizeF ds = details_->text().isEmpty() ? QSizeF(0, 0) : details_->sizeThatFits(QSizeF(maxWidth, maxHeight));
  // Capped at maxWidth whatever the label reports.
  ls.setWidth(std::min(ls.width(), maxWidth));
  ds.setWidth(std::min(ds.width(), maxWidth));
  const qreal contentW = std::max({is.width(), ls.width(), ds.width()});
  qreal contentH = is.height();
  // Padding goes only between items that are present: a 37-point spinner and a 20-point label give
  // 37 + 4 + 20 = 61, so the panel is 101 tall with margin 20.
  if (ls.height() > 0) contentH += (contentH > 0 ? kPadding : 0) + ls.height();
  if (ds.height() > 0) contentH += (contentH > 0 ? kPadding : 0) + ds.height();
  const QSizeF panel(contentW + 2 * margin_, contentH + 2 * margin_);
  panel_ = QRectF(b.center() - QPointF(panel.width() / 2, panel.height() / 2), panel);
  qreal y = panel_.top() + margin_;
  const qreal cx = panel_.center().x();
  indicator_->setFrame(QRectF(cx - is.width() / 2, y, is.width(), is.height()));
  // Also hidden while not animating, as before the first show.
  indicator_->setHidden(!spinner || !indicator_->isAnimating());
  if (is.height() > 0) y += is.height() + kPadding;
  label_->setFrame(QRectF(cx - ls.width() / 2, y, ls.width(), ls.height()));
  label_->setHidden(ls.height() <= 0);
  if (ls.height() > 0) y += ls.height() + kPadding;
  details_->setFrame(QRectF(cx - ds.width() / 2, y, ds.width(), ds.height()));
  details_->setHidden(ds.height() <= 0);
}

void HUD::draw(QPainter& painter, const QRectF&) {
  // Before the first layout the panel is empty and nothing is drawn.
  if (panel_.isEmpty()) return;
  QPainterPath path;
  path.addRoundedRect(panel_, kCornerRadius, kCornerRadius);
  painter.setRenderHint(QPainter::Antialiasing);
  // An opacity of 0.8 becomes alpha 204.
  painter.fillPath(path, QColor(0, 0, 0, int(opacity_ * 255)));
}

}  // namespace ui
