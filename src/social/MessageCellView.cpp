/*
 * Builds a message row once, sized from the frame's height: an icon with a hidden red dot, a name
 * and a time on the upper half, and the content on the lower half. showMessage fills these from a
 * message value, mapping "mtype" to name and icon, formatting "mtime", and putting "msg" on one
 * line. Create it through initWithFrame. The constructor alone builds no subviews, so every
 * accessor returns null until build runs.
 */
#include "social/MessageCellView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "social/SocialViews.h"

using ui::d;

std::shared_ptr<MessageCellView> MessageCellView::initWithFrame(const QRectF& frame) {
  auto view = std::make_shared<MessageCellView>(frame);
  view->build();
  return view;
}

void MessageCellView::build() {
  const qreal h = diy_height();
  // Vertically centred: (h − d(70)) / 2.
  logo_ = ui::ImageView::create(QRectF(d(32), (h - d(70)) / 2, d(70), d(70)));
  addSubview(logo_);

  // A d(23) circle whose centre sits d(10) left of the icon's right edge and d(1.5) below its top.
  // Alpha 0 keeps it invisible until the user raises it.
  redImage_ = ui::View::create(QRectF(logo_->right() - d(11.5) - d(10), logo_->top() - d(10), d(23), d(23)));
  redImage_->setBackgroundColor(Qt::red);
  redImage_->setCornerRadius(d(23) / 2);
  redImage_->setClipsToBounds(true);
  redImage_->setAlpha(0);
  addSubview(redImage_);

  auto outlined = [](const QRectF& frame, qreal size, int alignment) {
    auto label = KMlabel::initWithFrame(frame, Qt::white, size, false, false, false, alignment, QString());
    label->setColor(ui::palette::brown());
    label->setFontFloat(2);
    return label;
  };
  nameLab_ = outlined(QRectF(logo_->right() + 12, 5, d(230), h / 2), d(36), 0);
  addSubview(nameLab_);
  // The time label starts where the name label ends; content starts below, at h / 2 − 5, under the
  // name's left edge.
  timeLab_ = outlined(QRectF(nameLab_->right(), 5, d(240), h / 2), d(24), 1);
  addSubview(timeLab_);
  contentLab_ = outlined(QRectF(nameLab_->left(), h / 2 - 5, d(450), h / 2), d(30), 0);
  addSubview(contentLab_);
}

void MessageCellView::showMessage(const platform::Value& message) {
  contentLab_->setText(contentOf(message));
  nameLab_->setText(nameForType(message["mtype"]));
  logo_->setImageNamed(iconForType(message["mtype"]));
  timeLab_->setText(SocialViews::mailTime(SocialViews::textOf(message["mtime"])));
}

QString MessageCellView::nameForType(const platform::Value& mtype) {
  switch (mtype.integerValue()) {
    case 0:
      return QStringLiteral("系统消息");
    case 1:
      return QStringLiteral("排行榜奖励");
    default:
      return QStringLiteral("鲜花消息");
  }
}

QString MessageCellView::iconForType(const platform::Value& mtype) {
  switch (mtype.integerValue()) {
    case 0:
      return QStringLiteral("icon_system");
    case 1:
      return QStringLiteral("icon_rank");
    default:
      return QStringLiteral("icon_hua");
  }
}

QString MessageCellView::contentOf(const platform::Value& message) {
  QString text = SocialViews::textOf(message["msg"]);
  // "<br/>" is not matched by "<br>" because of the slash, so it needs its own replacement.
  text.replace(QLatin1String("<br>"), QLatin1String(" "));
  // A one-line row has no line break to give: "<br/>" is a blank as well.
  text.replace(QLatin1String("<br/>"), QLatin1String(" "));
  return text;
}
