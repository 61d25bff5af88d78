/*
 * Shows the preview of a tip request from the handed-over answer and sends it to a WeChat chat.
 * viewDidLoad lays out a framed panel with the title picture over its top, the message web view
 * inside the panel, the send button, a tooltip and a foot-note web view. Both web views stay
 * hidden until webViewDidFinishLoad has sizeToContent measure them, put a stretched background
 * under each and show them. A send runs getDashangInfo: sending_ blocks repeats, the share details
 * for ptype_ are fetched into the ShareRecord, and share2wx runs when the record calls back.
 */
#include "rewards/DashangYulanViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"

#include <algorithm>

using platform::Value;
using ui::d;

namespace {
// Values that are neither text nor number, absent keys included, give an empty string, so the
// views show nothing rather than a map or list turned into text.
QString textOf(const Value& v) { return v.isText() || v.isNumber() ? v.text() : QString(); }
}  // namespace

void DashangYulanViewController::viewDidLoad() {
  setTitleString(textOf(dict_["title"]));
  BaseViewController::viewDidLoad();
  ShareRecord::setUpShareClients();
  record_ = ShareRecord::create();
  const qreal w = ui::screenWidth();
  std::weak_ptr<DashangYulanViewController> weakSelf = weakSelfAs<DashangYulanViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  titleLab()->setText(textOf(dict_["title"]));
  // The aliasing constructor gives a pointer to the delegate base that shares ownership with the
  // controller, so both web views get their delegate through the controller's own shared_ptr.
  auto delegate = std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this));

  panel_ = ui::Button::create(QRectF((w - d(704)) / 2, d(200) + 20, d(704), d(260)));
  panel_->setAdjustsImageWhenHighlighted(false);
  panel_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
                             ui::ControlState::Normal);
  view()->addSubview(panel_);

  titleImage_ = ui::Button::create(QRectF((w - d(497)) / 2, d(140) + 20, d(497), d(125)));
  titleImage_->setAdjustsImageWhenHighlighted(false);
  titleImage_->setBackgroundImageNamed(QStringLiteral("qiudashang_title"), ui::ControlState::Normal);
  view()->addSubview(titleImage_);

  // The message starts under the title picture that overlaps the panel's top.
  const qreal messageTop = std::max(d(40), titleImage_->bottom() - panel_->top() + d(10));
  // In the panel's coordinates the title's bottom is d(140)+20+d(125) and the panel's top
  // d(200)+20, so messageTop is d(140)+d(125)-d(200)+d(10) unless that is under d(40); the frame
  // leaves d(20) at each side and d(40) below.
  message_ = ui::WebView::create(
      QRectF(d(20), messageTop, panel_->diy_width() - d(40), panel_->diy_height() - messageTop - d(40)));
  message_->setBackgroundColor(ui::clearColor());
  message_->setOpaque(false);
  message_->setBounces(false);
  // Kept hidden until its content has been measured and its background card placed, so it never
  // shows at its first size.
  message_->setHidden(true);
  message_->setDelegate(delegate);
  // The service's texts are shown, none of their scripts run.
  message_->loadHTMLString(RewardRequest::inertPage(QStringLiteral("text-align:left; font-size: 12px; color:#894000;"),
                                                    textOf(dict_["wxcontent"])));
  panel_->addSubview(message_);

  sendButton_ = ComButtom::initWithFrame(QRectF((w - d(685)) / 2, panel_->bottom() + d(70), d(685), d(127)),
                                         QStringLiteral("kit_1"), QStringLiteral("kit_click_1"), QString(), QString(),
                                         textOf(dict_["buttontext"]), d(30), true, false, ui::white(), QColor(137, 64, 0));
  sendButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->dashangAction();
  });
  view()->addSubview(sendButton_);

  tooltip_ = ui::Label::create(QRectF(0, sendButton_->bottom(), w, d(60)));
  tooltip_->setFont(ui::Font::system(d(32)));
  tooltip_->setTextAlignment(ui::TextAlignment::Center);
  tooltip_->setTextColor(QColor(147, 252, 255));
  tooltip_->setText(textOf(dict_["tooltip"]));
  view()->addSubview(tooltip_);

  footnote_ = ui::WebView::create(QRectF(d(32), d(900), w - d(64), d(20)));
  footnote_->setBackgroundColor(ui::clearColor());
  footnote_->setOpaque(false);
  footnote_->setBounces(false);
  footnote_->setHidden(true);
  footnote_->setDelegate(delegate);
  footnote_->loadHTMLString(RewardRequest::inertPage(QStringLiteral("text-align:left; font-size: 12px; color:#a2cdc9;"),
                                                     textOf(dict_["footnote"])));
  view()->addSubview(footnote_);
}

void DashangYulanViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Each view is sized only on its first finished load; a later load of the same view would
// otherwise put a second background under it.
void DashangYulanViewController::webViewDidFinishLoad(ui::WebView& webView) {
  if (&webView == message_.get() && !messageSized_) {
    messageSized_ = true;
    sizeToContent(message_, false);
  } else if (&webView == footnote_.get() && !footnoteSized_) {
    footnoteSized_ = true;
    sizeToContent(footnote_, true);
  }
}

void DashangYulanViewController::sizeToContent(const std::shared_ptr<ui::WebView>& web, bool footnote) {
  std::weak_ptr<DashangYulanViewController> weakSelf = weakSelfAs<DashangYulanViewController>();
  std::weak_ptr<ui::WebView> weakWeb = web;
  // Width and height are read by two chained script calls, the height asked only once the width
  // has come back; each answer checks again that the views still exist.
  web->evaluateJavaScript(QStringLiteral("document.body.scrollWidth"), [weakSelf, weakWeb, footnote](const Value& width) {
    auto web = weakWeb.lock();
    if (!web) return;
    const qreal cw = width.doubleValue();
    web->evaluateJavaScript(QStringLiteral("document.body.scrollHeight"), [weakSelf, weakWeb, footnote, cw](const Value& height) {
      auto self = weakSelf.lock();
      auto web = weakWeb.lock();
      if (!self || !web) return;
      const QRectF f = web->frame();
      // A size the page could not tell keeps the frame it had.
      const QSizeF size(cw > 0 ? cw : f.width(), height.doubleValue() > 0 ? height.doubleValue() : f.height());
      // The foot note stands on its notice picture; the message on a light
      // card, so that its brown text reads on the panel.
      auto background = ui::ImageView::create(QRectF(f.topLeft(), size));
      background->setImage(ui::Image::named(footnote ? QStringLiteral("notice_bg") : QStringLiteral("bg_3"))
                               .resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
      // The card goes in at the view's old spot just below it, then the view takes the measured
      // size and is raised to the front, so the card never covers the text.
      if (auto parent = web->superview()) parent->insertSubviewBelow(background, web);
      web->setFrame(QRectF(f.topLeft(), size));
      if (auto parent = web->superview()) parent->bringSubviewToFront(web);
      web->setHidden(false);
    });
  });
}

void DashangYulanViewController::dashangAction() { getDashangInfo(); }

void DashangYulanViewController::getDashangInfo() {
  if (sending_) return;  // the first send still waits for its details or picture
  sending_ = true;
  std::weak_ptr<DashangYulanViewController> weakSelf = weakSelfAs<DashangYulanViewController>();
  ServerClient::manager()->get(
      RewardRequest::web(QStringLiteral("/itips/shareinfo?ptype=%1").arg(ptype_)),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = RewardRequest::parse(response);
        platform::log(QStringLiteral("数据:%1").arg(QString::fromUtf8(reply.toJson())));
        // An answer that is not a map clears sending_ at once, so the button can be tapped again.
        if (!reply.isMap()) {
          self->sending_ = false;
          Alert::showHintMessageView(*self, QStringLiteral("网络不给力，请稍后再试"));
          return;
        }
        // The message goes once its picture is here (or known not to come).
        self->record_->fill(
            reply,
            [weakSelf] {
              auto self = weakSelf.lock();
              if (!self) return;
              // sending_ stays set from the tap until this callback, so taps while the picture
              // loads send nothing more.
              self->sending_ = false;
              self->share2wx(ShareRecord::kWeChatChat);
            },
            self->lifetime());
        // An answer that names no page to share sends nothing.
        if (!self->record_->isFilling() && !self->record_->isFilled()) {
          self->sending_ = false;
          Alert::showHintMessageView(*self, QStringLiteral("网络不给力，请稍后再试"));
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag is cleared first; a forbidden answer leads to the login again, any other
        // failure only to the log.
        self->sending_ = false;
        const Value body = RewardRequest::parse(response);
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
        if (RewardRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

// Sends whatever the record holds to the given scene; getDashangInfo calls it only from the fill
// callback, with the chat scene.
void DashangYulanViewController::share2wx(int scene) { record_->share2wx(scene); }
