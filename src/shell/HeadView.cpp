/*
 * Builds the student header: a round avatar inset 16 points on each side, a caption button whose
 * place depends on the length of its text, and a VIP image at the avatar's upper left. All three
 * are stored in the view's fields so callers can reach them later. The avatar picture comes from
 * loadAvatar, which reads the shared session record.
 */
#include "shell/HeadView.h"

#include "platform/ui/Screen.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

using ui::d;

std::shared_ptr<HeadView> HeadView::initWithFrame(const QRectF& frame, qreal font, const QColor&, const QColor&,
                                                  const QString& text) {
  auto view = std::make_shared<HeadView>(frame);

  // The avatar is a square of the frame width less both insets, and its corner radius is half of
  // that side, so the clipped image is a full circle.
  const qreal s = frame.width() - d(32);
  auto head = ui::ImageView::create(QRectF(d(16), d(16), s, s));
  head->setCornerRadius(s / 2);
  head->setClipsToBounds(true);
  head->setBorderWidth(2);
  head->setBorderColor(QColor(182, 127, 45));
  loadAvatar(*head);
  view->addSubview(head);
  view->headImageView_ = head;

  const QRectF a = head->frame();
  // A short grade name is a badge on the avatar's lower right; a long one sits centred under it.
  const QRectF captionFrame = text.size() < 4 ? QRectF(a.right() - d(50), a.bottom() - d(24), d(64), d(30))
                                              : QRectF((frame.width() - d(120)) / 2, a.bottom() - d(24), d(120), d(30));
  auto below = ComButtom::initWithFrame(captionFrame, QStringLiteral("lv_bg"), QStringLiteral("lv_bg"), QString(),
                                        QString(), text, font, false, false, Qt::white, QColor(137, 64, 0));
  if (below->kmlabel()) below->kmlabel()->setFontFloat(1);
  view->addSubview(below);
  view->belowButton_ = below;

  auto vip = ui::ImageView::create(QRectF(a.x() - d(10), a.y(), d(56), d(28)));
  vip->setImageNamed(QStringLiteral("head_vip"));
  vip->setAlpha(0);
  view->addSubview(vip);
  view->vipImageView_ = vip;
  return view;
}

void HeadView::loadAvatar(ui::ImageView& imageView) {
  const UserInfo& user = UserInfo::shareUserInfo();
  // A missing avatar value falls back to an empty text, which sends the view to the gender picture
  // below.
  const QString avatar = user.avatar().textOr(QString());
  if (!avatar.isEmpty()) {
    // The stored avatar is a path that is appended to the image server address.
    imageView.setImageUrl(ToolUtils::imageServerAddress() + avatar);
    return;
  }
  // Gender 0 gets the male picture and 1 the female one; any other value gets the default picture.
  switch (user.gender().integerValue()) {
    case 0: imageView.setImageNamed(QStringLiteral("male_icon")); break;
    case 1: imageView.setImageNamed(QStringLiteral("female_icon")); break;
    default: imageView.setImageNamed(QStringLiteral("dandan_icon")); break;
  }
}
