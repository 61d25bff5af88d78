#pragma once
// The current student's round avatar with a level caption under it (the
// study tab's header and the me tab). The VIP badge exists but stays
// transparent. The two colour arguments of the creator are accepted and not
// used: the caption is always white outlined in 137, 64, 0.
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/ComButtom.h"

#include <memory>

class HeadView : public ui::View {
 public:
  explicit HeadView(const QRectF& frame = QRectF()) : ui::View(frame) {}
  static std::shared_ptr<HeadView> initWithFrame(const QRectF& frame, qreal font, const QColor& textColor,
                                                 const QColor& mbColor, const QString& text);
  QString className() const override { return QStringLiteral("HeadView"); }

  std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_; }
  void setHeadImageView(const std::shared_ptr<ui::ImageView>& v) { headImageView_ = v; }
  std::shared_ptr<ui::ImageView> vipImageView() const { return vipImageView_; }
  void setVipImageView(const std::shared_ptr<ui::ImageView>& v) { vipImageView_ = v; }
  std::shared_ptr<ComButtom> belowButton() const { return belowButton_; }
  void setBelowButton(const std::shared_ptr<ComButtom>& b) { belowButton_ = b; }

  // The avatar of the session record: the remote picture when there is one,
  // otherwise the picture of the student's gender.
  static void loadAvatar(ui::ImageView& imageView);

 private:
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::ImageView> vipImageView_;
  std::shared_ptr<ComButtom> belowButton_;
};
