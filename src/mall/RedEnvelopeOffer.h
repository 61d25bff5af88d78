#pragma once
// The red-envelope offer: over a dimmed overlay, a sheet at the bottom edge
// with the envelope picture, "恭喜获得%@个红包", the envelope's summary and
// "抢红包". A tap on the sheet takes the envelope, a tap on the overlay turns
// the offer down; what either means is the hosting page's (the exchange-
// success page takes it at once, the records page for one record).
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class RedEnvelopeOffer : public std::enable_shared_from_this<RedEnvelopeOffer> {
 public:
  static constexpr qreal kSheetHeight = 358;  // design units
  static constexpr double kSlideSeconds = 0.5;

  // Shows the offer of `redEnvelopes` ("totalNum", "summary") over `root`.
  // slideUp: the sheet comes up from below the edge in 0.5 s; otherwise it
  // is in place at once.
  static std::shared_ptr<RedEnvelopeOffer> show(const std::shared_ptr<ui::View>& root,
                                                const platform::Value& redEnvelopes, bool slideUp,
                                                std::function<void()> onTake, std::function<void()> onOverlay);

  // Removes the overlay and the sheet at once (the envelope was taken).
  void remove();
  // Slides the sheet down (0.5 s), then removes the overlay and the sheet.
  void close(std::function<void()> done = {});
  bool isShown() const { return shown_; }

  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::View> inviteView() const { return inviteView_; }
  std::shared_ptr<ui::View> lineView() const { return lineView_; }
  std::shared_ptr<ui::ImageView> hongbaoImage() const { return hongbaoImage_; }
  std::shared_ptr<ui::Label> label1() const { return label1_; }
  std::shared_ptr<ui::Label> label2() const { return label2_; }
  std::shared_ptr<ui::Label> label3() const { return label3_; }

 private:
  RedEnvelopeOffer() = default;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::View> inviteView_;
  std::shared_ptr<ui::View> lineView_;
  std::shared_ptr<ui::ImageView> hongbaoImage_;
  std::shared_ptr<ui::Label> label1_, label2_, label3_;
  std::function<void()> onTake_;
  std::function<void()> onOverlay_;
  bool shown_ = false;
};
