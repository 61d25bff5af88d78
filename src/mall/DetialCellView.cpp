/*
 * Builds a reusable grid cell that shows either a top-up offer or a mall product. The constructor
 * makes every subview once. layoutSubviews places them from the cell's bounds. fillOffer and
 * fillGoods switch between the two looks by toggling the alpha of the small icon, the URL picture
 * and the badge, and by setting both texts. badgeFor turns a product's flag into the badge image
 * name that fillGoods shows.
 */
#include "mall/DetialCellView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

using platform::Value;
using ui::d;

// The order of the addSubview calls sets the stacking order: the background is at the bottom, and
// the price label is added after the button so it draws on top of it.
DetialCellView::DetialCellView() {
  bgImage_ = ui::ImageView::create();
  bgImage_->setImageNamed(QStringLiteral("bg_goods"));
  contentView()->addSubview(bgImage_);

  smImage_ = ui::ImageView::create();
  contentView()->addSubview(smImage_);
  picImage_ = ui::ImageView::create();
  picImage_->setClipsToBounds(true);
  contentView()->addSubview(picImage_);

  rightImage_ = ui::ImageView::create();
  // The badge starts hidden; only fillGoods with a known flag makes it visible.
  rightImage_->setAlpha(0);
  contentView()->addSubview(rightImage_);

  contenLab_ = ui::Label::create();
  contenLab_->setTextAlignment(ui::TextAlignment::Center);
  contenLab_->setFont(ui::Font::house(d(24)));
  contenLab_->setTextColor(QColor(167, 110, 54));
  contenLab_->setBackgroundColor(Qt::transparent);
  contentView()->addSubview(contenLab_);

  showJinBiBt_ = ui::Button::create();
  showJinBiBt_->setBackgroundImageNamed(QStringLiteral("qiananniu"), ui::ControlState::Normal);
  showJinBiBt_->setBackgroundImageNamed(QStringLiteral("qiananniu_c"), ui::ControlState::Highlighted);
  showJinBiBt_->setAdjustsImageWhenHighlighted(false);
  // The button takes no touches, so it serves only as the backdrop behind the price label that
  // shares its frame.
  showJinBiBt_->setUserInteractionEnabled(false);
  contentView()->addSubview(showJinBiBt_);

  jinbiLabel_ = KMLabelb67f2d::create();
  jinbiLabel_->setTextColor(Qt::white);
  jinbiLabel_->setTextAlignment(ui::TextAlignment::Center);
  jinbiLabel_->setFont(ui::Font::house(d(24)));
  contentView()->addSubview(jinbiLabel_);
}

// Each frame is rebuilt from the current bounds. Both images are centred horizontally, for example
// at x = (w − d(285)) / 2 for the picture. The name sits 12 below the picture, the button sits
// directly under the name, and the price label copies the button's frame.
void DetialCellView::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const qreal w = bounds().width();
  const qreal h = bounds().height();
  bgImage_->setFrame(QRectF(2, 1, w - 4, h - 2));
  rightImage_->setFrame(QRectF(bgImage_->right() - d(102), bgImage_->top() + d(13), d(89), d(92)));
  smImage_->setFrame(QRectF((w - d(156)) / 2, 24, d(156), d(138)));
  picImage_->setFrame(QRectF((w - d(285)) / 2, d(19), d(285), d(179)));
  contenLab_->setFrame(QRectF(5, picImage_->bottom() + 12, w - 10, 30));
  showJinBiBt_->setFrame(QRectF(5, contenLab_->bottom(), w - 10, 30));
  jinbiLabel_->setFrame(showJinBiBt_->frame());
}

QString DetialCellView::badgeFor(const Value& flag) {
  const QString text = flag.text();
  if (text == u"1") return QStringLiteral("exchange_xinpin");
  if (text == u"2") return QStringLiteral("exchange_remai");
  if (text == u"3") return QStringLiteral("exchange_cuxiao");
  return QString();
}

// Resets the picture and the badge, so a cell last used for a product keeps none of that product.
void DetialCellView::fillOffer(const QString& icon, const QString& name, const QString& price) {
  smImage_->setAlpha(1);
  smImage_->setImageNamed(icon);
  picImage_->setAlpha(0);
  picImage_->setImageUrl(QString());
  rightImage_->setAlpha(0);
  contenLab_->setText(name);
  jinbiLabel_->setText(price);
}

void DetialCellView::fillGoods(const Value& goods) {
  smImage_->setAlpha(0);
  picImage_->setAlpha(1);
  // A picture of an earlier product must not stay while this one loads.
  picImage_->setImage(ui::Image());
  // Only a text "icon" becomes a URL; any other value loads an empty URL.
  picImage_->setImageUrl(goods["icon"].isText() ? goods["icon"].text() : QString());
  contenLab_->setText(goods["name"].textOr(QString()));
  // For "points" = "300" the price reads "300金币"; a missing value leaves only the suffix.
  jinbiLabel_->setText(QStringLiteral("%1金币").arg(goods["points"].textOr(QString())));
  // The badge follows the record's "tag"; a record without a known flag
  // shows none (a reused cell must not keep another product's badge).
  const QString badge = badgeFor(goods["tag"]);
  rightImage_->setAlpha(badge.isEmpty() ? 0 : 1);
  if (!badge.isEmpty()) rightImage_->setImageNamed(badge);
}
