#include "rewards/RankViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"

void RankViewController::viewDidLoad() {
  setTitleString(QStringLiteral("排行榜"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });
  rightButton()->setTitle(QStringLiteral("规则"), ui::ControlState::Normal);
  rightButton()->setHidden(false);

  const qreal w = ui::screenWidth();
  stateLabel_ = ui::Label::create(QRectF(20, ui::screenHeight() / 2 - 40, w - 40, 80));
  stateLabel_->setText(QStringLiteral("正在加载中..."));
  stateLabel_->setFont(ui::Font::house(ui::d(32)));
  stateLabel_->setTextColor(ui::palette::gold());
  stateLabel_->setTextAlignment(ui::TextAlignment::Center);
  stateLabel_->setNumberOfLines(0);
  view()->addSubview(stateLabel_);

  getJsonData();
}

void RankViewController::getJsonData() {
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  ServerClient::manager()->get(
      platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1/users/ranks/board"),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->board_ = Alert::getDict(response.bodyText());
        self->showBoard();
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        if (error.text.contains(QLatin1String("forbidden"))) {
          Alert::reLogin(*self);
          return;
        }
        self->stateLabel_->setText(QStringLiteral("排行榜加载失败，请稍后再试"));
      },
      lifetime());
}

void RankViewController::showBoard() {
  // The board's lists come with their own page; say plainly what arrived.
  stateLabel_->setText(QStringLiteral("排行榜即将开放"));
}
