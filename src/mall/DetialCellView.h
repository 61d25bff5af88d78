#pragma once
// A cell of the exchange tab's grid: either a top-up offer (its icon, name
// and price) or a mall product (its picture, name, price and a corner badge
// for new, hot or promoted products). Every part is made with the cell and
// laid out from the cell's size; filling a cell sets every part, so a reused
// cell shows only its own entry.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/KMLabelb67f2d.h"

#include <memory>

class DetialCellView : public ui::CollectionViewCell {
 public:
  DetialCellView();
  QString className() const override { return QStringLiteral("DetialCellView"); }

  // A top-up offer: its icon shown, the picture and the badge hidden.
  void fillOffer(const QString& icon, const QString& name, const QString& price);
  // A goods record ("icon", "name", "points" and the badge flag "tag").
  void fillGoods(const platform::Value& goods);
  // The badge of a flag: "exchange_xinpin" for "1", "exchange_remai" for
  // "2", "exchange_cuxiao" for "3"; none for "0" and anything else.
  static QString badgeFor(const platform::Value& flag);

  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> bgImage() const { return bgImage_; }
  std::shared_ptr<ui::ImageView> rightImage() const { return rightImage_; }
  std::shared_ptr<ui::ImageView> smImage() const { return smImage_; }
  std::shared_ptr<ui::ImageView> picImage() const { return picImage_; }
  std::shared_ptr<ui::Label> contenLab() const { return contenLab_; }
  std::shared_ptr<ui::Button> showJinBiBt() const { return showJinBiBt_; }
  std::shared_ptr<KMLabelb67f2d> jinbiLabel() const { return jinbiLabel_; }

 private:
  std::shared_ptr<ui::ImageView> bgImage_;
  std::shared_ptr<ui::ImageView> rightImage_;
  std::shared_ptr<ui::ImageView> smImage_;
  std::shared_ptr<ui::ImageView> picImage_;
  std::shared_ptr<ui::Label> contenLab_;
  std::shared_ptr<ui::Button> showJinBiBt_;
  std::shared_ptr<KMLabelb67f2d> jinbiLabel_;
};
