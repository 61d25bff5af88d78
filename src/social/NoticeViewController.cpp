#include "social/NoticeViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <QDateTime>

using ui::d;

void NoticeViewController::viewDidLoad() {
  setTitleString(QStringLiteral("信息"));
  BaseBgViewViewController::viewDidLoad();
  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });
  addTableHeadview();
}

void NoticeViewController::addTableHeadview() {
  if (headView_) return;
  auto panel = bgButton();
  const qreal rowHeight = d(147);
  headView_ = ui::View::create(QRectF(d(32), d(60), panel->diy_width() - d(64), rowHeight + 10));
  panel->addSubview(headView_);

  auto bg = ui::ImageView::create(QRectF(0, 0, headView_->diy_width(), rowHeight));
  bg->setImage(BaseBgViewViewController::panelImage());
  headView_->addSubview(bg);

  const platform::Value& first = kmArray_.isList() && kmArray_.size() > 0 ? kmArray_.at(0) : platform::Value();
  const bool empty = !first.isMap();
  auto icon = ui::ImageView::create(QRectF(d(24), (rowHeight - d(80)) / 2, d(80), d(80)));
  icon->setImageNamed(QStringLiteral("icon_system"));
  headView_->addSubview(icon);

  auto style = [](const QRectF& frame, const QString& text, qreal size) {
    auto label = KMlabel::initWithFrame(frame, ui::white(), size, true, false, false, 0, text);
    label->setColor(ui::palette::brown());
    label->setFontFloat(2);
    return label;
  };
  const qreal textX = icon->right() + d(20);
  const qreal textW = headView_->diy_width() - textX - d(20);
  const QString name = empty ? QStringLiteral("暂无系统消息") : titleForType(first["mtype"]);
  headView_->addSubview(style(QRectF(textX, d(14), textW * 0.6, rowHeight * 0.4), name, d(34)));
  if (!empty)
    headView_->addSubview(style(QRectF(textX + textW * 0.55, d(14), textW * 0.45, rowHeight * 0.4),
                                shownTime(first["mtime"].textOr(QString())), d(24)));
  QString content = empty ? QStringLiteral("欢迎来到知岛课堂~") : first["msg"].textOr(QString());
  content.replace(QLatin1String("<br>"), QLatin1String(" "));
  auto body = style(QRectF(textX, rowHeight * 0.45, textW, rowHeight * 0.45), content, d(28));
  headView_->addSubview(body);
}

QString NoticeViewController::titleForType(const platform::Value& mtype) {
  switch (mtype.integerValue()) {
    case 0:
      return QStringLiteral("系统消息");
    case 1:
      return QStringLiteral("排行榜奖励");
    default:
      return QStringLiteral("鲜花消息");
  }
}

QString NoticeViewController::shownTime(const QString& mtime) {
  const QDateTime t = QDateTime::fromString(mtime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!t.isValid()) return mtime;
  return t.toString(QStringLiteral("MM月dd日 HH:mm"));
}
