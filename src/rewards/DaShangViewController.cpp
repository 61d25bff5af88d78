/*
 * Shows a reward ("打赏") page on a background panel; its itype, read from dict_ at load, picks the
 * face, the service's message and the buttons. For itype 2 to 7 the message is loaded as an inert
 * HTML page; when it finishes loading, its measured size sets a stretched background and the
 * message frame, and only then are the buttons added. Asking a parent fetches "/itips/info" with
 * that parent's ptype and pushes a preview with the reply; "去做题" goes to the study tab, "炫耀一下"
 * fills the share record and shares to a WeChat chat, and "说明" pushes the rules page. The asking_
 * and sharing_ flags stop a second tap while a request runs, and sized_ makes the sizing run once.
 */
#include "rewards/DaShangViewController.h"

#include "platform/core/Log.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/DashangYulanViewController.h"
#include "rewards/FindViewController.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "shell/ExplainViewController.h"
#include "shell/KMTabBarController.h"

using platform::Value;
using ui::d;

namespace {
// These are caption outline colours: brown for father and single buttons, green for mother
// buttons.
const QColor kBrown(137, 64, 0);
const QColor kGreen(33, 88, 0);
}  // namespace

// The fixed rules are always shown on the explanation page; the service's own rules are added only
// when it sends them.
QString DaShangViewController::builtInRules() {
  return QStringLiteral("1.每星期做题达到50题以上即可向老爸/老妈求打赏。 \n\n") +
         QStringLiteral("2.每星期老爸/老妈可以分别打赏一次。 \n\n") +
         QStringLiteral("3.活跃度或准确率不达标（显示为灰色）时，求打赏功能被锁定，无法打赏。 \n\n") +
         QStringLiteral("4.打赏的红包将以1人民币=100金币的兑换比例直接发送到小主的账号中，即老爸/老妈支付1.88元打赏，"
                        "小主就可以收到188金币。");
}

// Both mother buttons, the paired left one and the single one, map to ptype 2, and both father
// buttons map to 1; any other tag gives 0, which laobalaomaDashangAction rejects.
int DaShangViewController::ptypeForTag(int tag) {
  switch (tag) {
    case kMotherLeft:
    case kMother: return 2;
    case kFatherRight:
    case kFather: return 1;
    default: return 0;
  }
}

void DaShangViewController::viewDidLoad() {
  BaseBgViewViewController::viewDidLoad();
  itype_ = dict_["itype"].integerValue();
  // One share record is created per load and reused by every show-off tap.
  record_ = ShareRecord::create();
  std::weak_ptr<DaShangViewController> weakSelf = weakSelfAs<DaShangViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  shuomingButton_ = ComButtom::initWithFrame(QRectF(d(620), d(80), d(101), d(52)), QString(), QString(),
                                             QStringLiteral("common_small_bg_bt"), QStringLiteral("common_small_bg_bt_c"),
                                             QStringLiteral("说明"), d(30), true, false, ui::white(), kBrown);
  shuomingButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->shuoming();
  });
  view()->addSubview(shuomingButton_);
  // Outside itype 2 to 7, the page shows only the panel, the back button and "说明".
  if (itype_ >= 2 && itype_ <= 7) laobalaomaDashang();
}

void DaShangViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DaShangViewController::laobalaomaDashang() {
  auto panel = bgButton();
  const qreal pw = panel->diy_width();
  // The face is centred horizontally: x = (pw − d(310)) / 2 leaves equal margins on each side of
  // the panel.
  face_ = ui::ImageView::create(QRectF((pw - d(310)) / 2, d(126), d(310), d(310)));
  // itype 2 and 3, the cases whose button leads to practice, show p_ku; itype 4 to 7 show p_xiao.
  face_->setImageNamed(itype_ == 2 || itype_ == 3 ? QStringLiteral("p_ku") : QStringLiteral("p_xiao"));
  panel->addSubview(face_);

  // The d(50) height is provisional; webViewDidFinishLoad replaces it with the page's measured
  // size.
  message_ = ui::WebView::create(QRectF(d(32), face_->bottom() + d(80), pw - d(64), d(50)));
  message_->setBackgroundColor(ui::clearColor());
  message_->setOpaque(false);
  message_->setBounces(false);
  message_->setHidden(true);
  // The aliasing constructor shares ownership with shared_from_this() while pointing at this
  // page's WebViewDelegate base.
  message_->setDelegate(std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)));
  // A missing or non-text "msg" gives an empty message that is still loaded, so the sizing step
  // that adds the buttons still has a page to measure.
  const QString msg = dict_["msg"].isText() ? dict_["msg"].text() : QString();
  // The service's message is shown, none of its scripts run.
  message_->loadHTMLString(
      RewardRequest::inertPage(QStringLiteral("text-align:left;color:#a86d28;font-size:13px;"), msg + QStringLiteral("<br/>")));
  panel->addSubview(message_);
}

void DaShangViewController::webViewDidFinishLoad(ui::WebView& webView) {
  // Only the first finish of the message view does the sizing; later finishes and other web views
  // are ignored, so the background and buttons are added only once.
  if (sized_ || &webView != message_.get()) return;
  sized_ = true;
  std::weak_ptr<DaShangViewController> weakSelf = weakSelfAs<DaShangViewController>();
  // Width and height are asked for one after the other; the inner callback carries the width as
  // cw.
  message_->evaluateJavaScript(QStringLiteral("document.body.scrollWidth"), [weakSelf](const Value& width) {
    auto self = weakSelf.lock();
    if (!self) return;
    const qreal cw = width.doubleValue();
    self->message_->evaluateJavaScript(QStringLiteral("document.body.scrollHeight"), [weakSelf, cw](const Value& height) {
      auto self = weakSelf.lock();
      if (!self) return;
      auto web = self->message_;
      const QRectF f = web->frame();
      // A size the page could not tell keeps the frame it had.
      const QSizeF size(cw > 0 ? cw : f.width(), height.doubleValue() > 0 ? height.doubleValue() : f.height());
      auto background = ui::ImageView::create(QRectF(f.topLeft(), size));
      // The 25/10 cap insets stretch only the middle of the image, so its edges keep their shape
      // at any size.
      background->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
      // The background goes under the message, and the message is then raised, so the text stays
      // on top.
      self->bgButton()->insertSubviewBelow(background, web);
      web->setFrame(QRectF(f.topLeft(), size));
      self->bgButton()->bringSubviewToFront(web);
      web->setHidden(false);
      // The buttons come last because addButtons places them from the message's final bottom edge.
      self->addButtons();
    });
  });
}

std::shared_ptr<ComButtom> DaShangViewController::addButton(const QRectF& frame, const QString& normal,
                                                            const QString& pressed, const QString& caption,
                                                            const QColor& outline) {
  auto button = ComButtom::initWithFrame(frame, QString(), QString(), normal, pressed, caption, d(32), true, false,
                                         ui::white(), outline);
  bgButton()->addSubview(button);
  // Every button is also kept in buttons_, in addition to being added to the panel.
  buttons_.push_back(button);
  return button;
}

void DaShangViewController::addButtons() {
  const qreal pw = bgButton()->diy_width();
  const qreal y = message_->bottom() + d(120);
  const qreal h = d(107);
  std::weak_ptr<DaShangViewController> weakSelf = weakSelfAs<DaShangViewController>();
  // Builds one tap handler per tag; each handler holds only a weak reference to the page.
  auto ask = [weakSelf](int tag) {
    return [weakSelf, tag] {
      if (auto self = weakSelf.lock()) self->laobalaomaDashangAction(tag);
    };
  };
  const QRectF single((pw - d(379)) / 2, y, d(379), h);
  switch (itype_) {
    case 6: {
      // Two d(275) buttons share three equal gaps: g = (pw − d(550)) / 3, with the left button at
      // g and the right at 2g + d(275).
      const qreal g = (pw - d(550)) / 3;
      auto left = addButton(QRectF(g, y, d(275), h), QStringLiteral("dashang_left"), QStringLiteral("dashang_left_c"),
                            QStringLiteral("请老妈打赏"), kGreen);
      left->setTag(kMotherLeft);
      left->onTouchUpInside(ask(kMotherLeft));
      auto right = addButton(QRectF(2 * g + d(275), y, d(275), h), QStringLiteral("dashang_right"),
                             QStringLiteral("dashang_right_c"), QStringLiteral("请老爸打赏"), kBrown);
      right->setTag(kFatherRight);
      right->onTouchUpInside(ask(kFatherRight));
      break;
    }
    case 4: {
      auto b = addButton(single, QStringLiteral("m_bg_bt"), QStringLiteral("m_bg_bt_c"), QStringLiteral("请老爸打赏"), kBrown);
      b->setTag(kFather);
      b->onTouchUpInside(ask(kFather));
      break;
    }
    case 5: {
      auto b = addButton(single, QStringLiteral("m_bg_bt"), QStringLiteral("m_bg_bt_c"), QStringLiteral("请老妈打赏"), kGreen);
      b->setTag(kMother);
      b->onTouchUpInside(ask(kMother));
      break;
    }
    case 2:
    case 3: {
      auto b = addButton(single, QStringLiteral("m_bg_bt"), QStringLiteral("m_bg_bt_c"), QStringLiteral("去做题"), kBrown);
      b->onTouchUpInside([weakSelf] {
        if (auto self = weakSelf.lock()) self->doLianxiAction();
      });
      break;
    }
    case 7: {
      auto b = addButton(single, QStringLiteral("m_bg_bt"), QStringLiteral("m_bg_bt_c"), QStringLiteral("炫耀一下"), kBrown);
      b->onTouchUpInside([weakSelf] {
        if (auto self = weakSelf.lock()) self->XuanyaoAction();
      });
      break;
    }
    // Other itypes add no buttons.
    default: break;
  }
}

void DaShangViewController::laobalaomaDashangAction(int tag) {
  const int ptype = ptypeForTag(tag);
  if (ptype == 0 || asking_) return;  // a second tap while the first asks
  asking_ = true;
  std::weak_ptr<DaShangViewController> weakSelf = weakSelfAs<DaShangViewController>();
  ServerClient::manager()->get(
      RewardRequest::web(QStringLiteral("/itips/info?ptype=%1").arg(ptype)),
      [weakSelf, ptype](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // asking_ is cleared on both the success and error paths, so a failed request does not
        // lock the buttons.
        self->asking_ = false;
        const Value reply = RewardRequest::parse(response);
        if (!reply.isMap()) {
          Alert::showHintMessageView(*self, QStringLiteral("网络不给力，请稍后再试"));
          return;
        }
        auto nav = self->navigationController();
        // The preview is pushed only while this page is on top, so a reply that arrives after the
        // user has left pushes nothing.
        if (!nav || nav->topViewController() != self) return;
        auto preview = std::make_shared<DashangYulanViewController>();
        preview->setDict(reply);
        preview->setPtype(ptype);
        nav->pushViewController(preview, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->asking_ = false;
        const Value body = RewardRequest::parse(response);
        // Logs the parsed body as JSON, or the error's text when the body parses to nothing.
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
        if (RewardRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

void DaShangViewController::doLianxiAction() {
  auto nav = navigationController();
  if (nav) {
    // Pops without animation to the first FindViewController in the stack; if there is none, the
    // stack stays as it is.
    for (const auto& screen : nav->viewControllers()) {
      if (std::dynamic_pointer_cast<FindViewController>(screen)) {
        nav->popToViewController(screen, false);
        break;
      }
    }
  }
  // The Study tab is then selected whether or not the pop happened.
  if (auto tabs = KMTabBarController::current()) {
    tabs->setSelectedIndex(KMTabBarController::Study);
    tabs->changeViewController(tabs->barButton(KMTabBarController::Study));
  }
}

void DaShangViewController::XuanyaoAction() {
  if (sharing_) return;  // the first show-off is still waiting for its picture
  sharing_ = true;
  // The page has not necessarily met the WeChat client yet.
  if (!services::ShareClient::wechat().isRegistered()) services::ShareClient::wechat().registerApp(ShareRecord::wechatAppId());
  std::weak_ptr<DaShangViewController> weakSelf = weakSelfAs<DaShangViewController>();
  const Value& info = dict_["shareInfo"];
  // A non-map "shareInfo" is replaced by an empty map; the fill callback clears sharing_ before
  // sharing to the WeChat chat scene.
  record_->fill(info.isMap() ? info : Value(Value::Map{}),
                [weakSelf] {
                  auto self = weakSelf.lock();
                  if (!self) return;
                  self->sharing_ = false;
                  self->share2wx(ShareRecord::kWeChatChat);
                },
                lifetime());
  // A "shareInfo" that names no page to share sends nothing.
  if (!record_->isFilling() && !record_->isFilled()) {
    // A fill that is neither running nor done will never call back, so sharing_ is cleared here
    // instead.
    sharing_ = false;
    Alert::showHintMessageView(*this, QStringLiteral("暂时不能炫耀，请稍后再试"));
  }
}

void DaShangViewController::share2wx(int scene) { record_->share2wx(scene); }

void DaShangViewController::shuoming() {
  auto nav = navigationController();
  // The rules page opens only from the top of the stack, so a tap made during a transition does
  // not stack pages.
  if (!nav || nav->topViewController().get() != this) return;
  auto page = std::make_shared<ExplainViewController>();
  page->setTitleImageName(QStringLiteral("dashang_plain"));
  page->setTitleImageW(d(363));
  page->setTitleImageH(d(98));
  page->setContent1(builtInRules());
  // Only a non-empty text "ruleDesc" adds the service's rules and the script policy head.
  const QString rules = dict_["ruleDesc"].isText() ? dict_["ruleDesc"].text() : QString();
  if (!rules.isEmpty()) {
    page->setUrlString(rules);
    // The service's rules are shown, none of their scripts run.
    page->setPageHead(RewardRequest::scriptPolicyMeta());
  }
  nav->pushViewController(page, true);
}
