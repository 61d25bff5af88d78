#include "profile/UserViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

using ui::d;

void UserViewController::viewDidLoad() {
  setTitleString(QStringLiteral("个人中心"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  const qreal w = ui::screenWidth();
  qreal y = navigationBarView()->bottom() + d(60);
  auto line = [&](std::shared_ptr<ui::Label>& label) {
    label = ui::Label::create(QRectF(d(60), y, w - d(120), d(70)));
    label->setFont(ui::Font::house(d(32)));
    label->setTextColor(ui::white());
    view()->addSubview(label);
    y += d(90);
  };
  line(nameLabel_);
  line(gradeLabel_);
  line(numberLabel_);
  fill();
}

void UserViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  fill();
}

void UserViewController::fill() {
  if (!nameLabel_) return;
  UserInfo& user = UserInfo::shareUserInfo();
  QString name = user.realname().textOr(QString());
  if (name.isEmpty()) name = user.username().textOr(QString());
  nameLabel_->setText(QStringLiteral("昵称：%1").arg(name.isEmpty() ? QStringLiteral("未设置") : name));
  gradeLabel_->setText(QStringLiteral("年级：%1").arg(Alert::getGrade()));
  numberLabel_->setText(QStringLiteral("知岛号:%1").arg(Alert::getKemoraNo()));
}
