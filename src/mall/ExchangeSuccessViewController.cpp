/*
 * Shows the order's success page: a panel holding the greeting and the delivery rules, and a
 * "我知道了" button, both leading back to the goods detail through back(). When the order answer's
 * "redEnvelopes" is a map, an offer is laid over the page; taking it starts getShareData, removes
 * the offer and opens the share panel on the shared record_. clearView closes whichever of the
 * panel and the offer exist, and it is the close path of the offer, the panel and a failed share
 * request.
 */
#include "mall/ExchangeSuccessViewController.h"

#include "mall/DetialViewController.h"
#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"

using platform::Value;
using ui::d;

QString ExchangeSuccessViewController::afterSalesGroup() { return QStringLiteral("386129450"); }

// The sixth rule takes the after-sales group between its two halves, so every caller of these
// rules shows the same group text.
QStringList ExchangeSuccessViewController::deliveryRules() {
  return {QStringLiteral("1.兑换完成后1-4个工作日发货；"),
          QStringLiteral("2.商品发货后，系统会发信件通知你，请关注信箱动态；"),
          QStringLiteral("3.信件中包含物流订单号，你可以上网查询物流状态；"),
          QStringLiteral("4.若收货地址有误或商品缺货，订单将会被取消，系统会发信件和短信通知你；"),
          QStringLiteral("5.收货期间请保持手机通讯畅通，因通讯原因导致无法收货，责任自负，不予退还金币；"),
          QStringLiteral("6.商品错发、损毁、超过7天未收到货等情况，请加知岛售后服务QQ群：") + afterSalesGroup() +
              QStringLiteral("，和知岛客服反馈。")};
}

// The greeting and the heading are set apart by blank lines, then the six rules follow, one per
// line.
QString ExchangeSuccessViewController::pageText() {
  return QStringLiteral("恭喜兑换成功，我们会尽快为你发货！\n\n\n\n收获须知，小主一定要认真看哦~\n\n\n") +
         deliveryRules().join(u'\n');
}

void ExchangeSuccessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<ExchangeSuccessViewController> weakSelf = weakSelfAs<ExchangeSuccessViewController>();
  titleLab()->setText(QStringLiteral("兑换成功"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  initBgView();
  submitBt();
  // The offer is built only when "redEnvelopes" is a map; any other value leaves the page without
  // one.
  if (dict_["redEnvelopes"].isMap()) initHongbao();
  ShareRecord::setUpShareClients();
  permissions_ = ShareRecord::qqPermissions();
}

void ExchangeSuccessViewController::initBgView() {
  // The panel is centred: its x is half of the screen width left over beside d(704).
  bgButton_ = MallViews::panelButton(QRectF((ui::screenWidth() - d(704)) / 2, d(130) + 20, d(704), d(1110)));
  view()->addSubview(bgButton_);
  auto text = ui::Label::create(QRectF(d(32), d(32), bgButton_->diy_width() - d(64), d(900)));
  text->setNumberOfLines(0);
  text->setTextColor(QColor(137, 64, 0));
  text->setFont(ui::Font::system(d(32)));
  text->setText(pageText());
  bgButton_->addSubview(text);
}

void ExchangeSuccessViewController::submitBt() {
  std::weak_ptr<ExchangeSuccessViewController> weakSelf = weakSelfAs<ExchangeSuccessViewController>();
  auto button = ui::Button::create(QRectF((ui::screenWidth() - d(532)) / 2, d(1180), d(532), d(82)));
  button->setBackgroundImageNamed(QStringLiteral("sumbit_bg"), ui::ControlState::Normal);
  button->setBackgroundImageNamed(QStringLiteral("sumbit_bg_click"), ui::ControlState::Highlighted);
  button->addSubview(MallViews::caption(QRectF(10, 0, d(532) - 10, d(82)), QStringLiteral("我知道了"), d(36)));
  button->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->iamok();
  });
  view()->addSubview(button);
}

void ExchangeSuccessViewController::initHongbao() {
  std::weak_ptr<ExchangeSuccessViewController> weakSelf = weakSelfAs<ExchangeSuccessViewController>();
  offer_ = RedEnvelopeOffer::show(
      view(), dict_["redEnvelopes"], false,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->tanchuShareView();
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->clearView();
      });
}

void ExchangeSuccessViewController::tanchuShareView() {
  // The offer is taken once: it leaves the page with the first tap.
  if (!offer_ || !offer_->isShown()) return;
  // The request goes out before the offer is removed and the panel opens, so the panel gets
  // record_ while its answer may still be on the way.
  getShareData();
  offer_->remove();
  invite();
}

void ExchangeSuccessViewController::getShareData() {
  // A share request already running is not sent again; the first callback below clears the flag.
  if (taking_) return;
  taking_ = true;
  std::weak_ptr<ExchangeSuccessViewController> weakSelf = weakSelfAs<ExchangeSuccessViewController>();
  MallRequest::fetchRedEnvelopeShare(
      *this, dict_["id"].textOr(QString()), record_,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->taking_ = false;
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->clearView();
      });
}

void ExchangeSuccessViewController::invite() {
  std::weak_ptr<ExchangeSuccessViewController> weakSelf = weakSelfAs<ExchangeSuccessViewController>();
  panel_ = SharePanel::open(view(), record_, className(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  });
}

void ExchangeSuccessViewController::clearView() {
  if (panel_) panel_->close();
  if (offer_) offer_->close();
}

void ExchangeSuccessViewController::back() {
  auto nav = navigationController();
  if (!nav) return;
  // The first DetialViewController met in the navigation stack is popped back to; with none in the
  // stack the tap does nothing.
  for (const auto& controller : nav->viewControllers()) {
    if (std::dynamic_pointer_cast<DetialViewController>(controller)) {
      nav->popToViewController(controller, true);
      return;
    }
  }
}

void ExchangeSuccessViewController::iamok() { back(); }
