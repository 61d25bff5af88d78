/*
 * Builds and dismisses the red-envelope offer. show() lays a dark overlay over the root view and a
 * bottom sheet holding the envelope picture, a divider and three centred lines, and can slide the
 * sheet up. Taps reach the hosting page through onTake_ and onOverlay_, and both are ignored once
 * shown_ is false. remove() takes both views away at once, while close() slides the sheet down
 * first and removes the views when the animation completes.
 */
#include "mall/RedEnvelopeOffer.h"

#include "mall/SharePanel.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

using platform::Value;
using ui::d;

namespace {

// Spans the full screen width with centred text, so only the vertical position, height, font size
// and colour vary; all sizes are design units converted through d().
std::shared_ptr<ui::Label> centredLabel(qreal y, qreal height, qreal font, const QColor& colour,
                                        const QString& text) {
  auto label = ui::Label::create(QRectF(0, d(y), ui::screenWidth(), d(height)));
  label->setFont(ui::Font::system(d(font)));
  label->setTextColor(colour);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(text);
  return label;
}

}  // namespace

std::shared_ptr<RedEnvelopeOffer> RedEnvelopeOffer::show(const std::shared_ptr<ui::View>& root,
                                                         const Value& redEnvelopes, bool slideUp,
                                                         std::function<void()> onTake,
                                                         std::function<void()> onOverlay) {
  // Built with new because the constructor is private; the object lives in a shared_ptr so close()
  // can later take shared_from_this().
  std::shared_ptr<RedEnvelopeOffer> offer(new RedEnvelopeOffer());
  offer->onTake_ = std::move(onTake);
  offer->onOverlay_ = std::move(onOverlay);
  offer->shown_ = true;
  std::weak_ptr<RedEnvelopeOffer> weakOffer = offer;

  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  offer->blackView_ = ui::View::create(QRectF(0, 0, w, h));
  offer->blackView_->setBackgroundColor(ui::black(0.8));
  // Captured weakly, so the overlay's recognizer does not keep the offer alive; with no onOverlay_
  // the overlay tap falls back to close().
  offer->blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakOffer] {
    auto self = weakOffer.lock();
    if (!self || !self->shown_) return;
    if (self->onOverlay_)
      self->onOverlay_();
    else
      self->close();
  }));
  root->addSubview(offer->blackView_);

  const QRectF rest(0, h - d(kSheetHeight), w, d(kSheetHeight));
  // For slideUp the sheet starts two sheet heights below its resting frame, with its top at h +
  // d(358), fully off screen, and animates up to h - d(358).
  offer->inviteView_ = ui::View::create(slideUp ? rest.translated(0, 2 * d(kSheetHeight)) : rest);
  offer->inviteView_->setBackgroundColor(SharePanel::sheetColor());
  offer->inviteView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakOffer] {
    auto self = weakOffer.lock();
    if (self && self->shown_ && self->onTake_) self->onTake_();
  }));
  root->addSubview(offer->inviteView_);

  // The divider at 276 sits between the summary line, which ends at 238 + 26 = 264, and the 抢红包
  // line, which starts at 298.
  offer->lineView_ = ui::View::create(QRectF(0, d(276), w, 1));
  offer->lineView_->setBackgroundColor(QColor(203, 177, 114));
  offer->inviteView_->addSubview(offer->lineView_);

  offer->hongbaoImage_ = ui::ImageView::create(QRectF((w - d(195)) / 2, d(32), d(195), d(128)));
  offer->hongbaoImage_->setImageNamed(QStringLiteral("hongbao"));
  offer->inviteView_->addSubview(offer->hongbaoImage_);

  // The count is shown as the service gives it.
  const QString total = redEnvelopes["totalNum"].textOr(QString());
  offer->label1_ = centredLabel(184, 30, 28, Qt::black, QStringLiteral("恭喜获得%1个红包").arg(total));
  offer->label2_ = centredLabel(238, 26, 24, Qt::black, redEnvelopes["summary"].textOr(QString()));
  offer->label3_ = centredLabel(298, 30, 28, Qt::red, QStringLiteral("抢红包"));
  for (const auto& label : {offer->label1_, offer->label2_, offer->label3_}) offer->inviteView_->addSubview(label);

  if (slideUp) {
    auto sheet = offer->inviteView_;
    ui::animate(kSlideSeconds, [sheet, rest] { sheet->setFrame(rest); });
  }
  return offer;
}

void RedEnvelopeOffer::remove() {
  shown_ = false;
  if (blackView_) blackView_->removeFromSuperview();
  if (inviteView_) inviteView_->removeFromSuperview();
}

// On an offer already closed or removed, done still runs at once, so callers can chain work
// without checking isShown() first.
void RedEnvelopeOffer::close(std::function<void()> done) {
  if (!shown_) {
    if (done) done();
    return;
  }
  // Cleared before the slide starts, so taps on the sheet or the overlay during the half second do
  // nothing.
  shown_ = false;
  auto sheet = inviteView_;
  auto black = blackView_;
  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  auto self = shared_from_this();
  ui::animate(
      kSlideSeconds, [sheet, w, h] { sheet->setFrame(QRectF(0, h + d(kSheetHeight), w, d(kSheetHeight))); },
      [self, sheet, black, done = std::move(done)](bool) {
        sheet->removeFromSuperview();
        black->removeFromSuperview();
        if (done) done();
      });
}
