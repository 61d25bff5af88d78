/*
 * Confirms a mall exchange order. It loads the saved delivery address and shows it in a tappable
 * box above the product name, the price and a comment box, then posts the order with that address
 * and the comment. The address answer fills four fields and redraws the box through firstBgView,
 * which viewDidAppear also calls each time the screen shows. Submitting checks that the name and
 * all four address parts are filled, and opens the address form if one is missing; ordering_
 * blocks a second send while one is in flight. A refusal or failure shows in a notice dialog, and
 * success pushes the result screen. Every dialog shares one overlay and one panel, and closeDialog
 * clears them before the next one opens.
 */
#include "mall/QuerenOrderViewController.h"

#include "mall/AddArdessViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "platform/core/Characters.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "shell/Alert.h"
#include "shell/RequestFailure.h"

using platform::Value;
using ui::d;

namespace {

// A part counts as filled only if it holds something other than whitespace, so a name of "  " is
// refused like an empty one.
bool filled(const QString& part) { return !part.trimmed().isEmpty(); }

// A part of the saved address: a text, or a number (a mobile number sent as
// one); absent for anything else.
std::optional<QString> savedPart(const Value& answer, const char* key) {
  // A text or a number both come back through text(), so a mobile number sent as a number still
  // shows. Any other kind gives nullopt, and the caller then keeps the field's earlier value.
  const Value& v = answer[key];
  if (v.isText() || v.isNumber()) return v.text();
  return std::nullopt;
}

}  // namespace

void QuerenOrderViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();
  // The request starts before any view exists. If its answer arrives before bgButton_ is built,
  // firstBgView returns early, and viewDidAppear draws the box later.
  getJsonData();
  titleLab()->setText(QStringLiteral("确认订单"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  const qreal w = ui::screenWidth();
  bgButton_ = MallViews::panelButton(QRectF((w - d(704)) / 2, d(180), d(704), d(1100)));
  // A tap on the panel outside the comment box dismisses the comment keyboard.
  bgButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock(); self && self->commentView_) self->commentView_->resignFirstResponder();
  });
  view()->addSubview(bgButton_);

  const struct {
    qreal y;
    QString text;
  } lines[] = {{440, QStringLiteral("商品名称:%1").arg(productName_)},
               {508, QStringLiteral("数量:1")},
               {640, QStringLiteral("给客服留言（45字以内）")}};
  for (const auto& line : lines) {
    auto label = Alert::alertLeftLabelWithY(*this, d(line.y), line.text, int(d(32)));
    label->setFont(ui::Font::house(d(32)));
    label->setTextColor(QColor(182, 127, 45));
  }

  auto price = KMLabelb67f2d::create(QRectF(d(50), d(512), d(650), d(60)));
  price->setTextAlignment(ui::TextAlignment::Right);
  price->setFont(ui::Font::house(d(32)));
  price->setTextColor(QColor(251, 203, 38));
  price->setText(buyPrice_);
  view()->addSubview(price);

  auto line = ui::ImageView::create(QRectF((w - d(650)) / 2, d(630), d(650), d(8)));
  line->setImageNamed(QStringLiteral("xian123"));
  view()->addSubview(line);

  const QRectF commentFrame((w - d(640)) / 2, d(750), d(640), d(204));
  auto commentBg = ui::Button::create(commentFrame);
  commentBg->setBackgroundImage(MallViews::stretched(QStringLiteral("adressBg"), 25, 120, 25, 30),
                                ui::ControlState::Normal);
  commentBg->setUserInteractionEnabled(false);
  view()->addSubview(commentBg);

  commentView_ = ui::TextView::create(commentFrame);
  commentView_->setTag(kCommentTag);
  commentView_->setBackgroundColor(Qt::transparent);
  commentView_->setTintColor(QColor(182, 127, 45));
  commentView_->setTextColor(QColor(182, 127, 45));
  commentView_->setFont(ui::Font::system(d(32)));
  // The controller is its own text view delegate. The textView* methods below therefore drive the
  // slide, the length limit and the placeholder.
  commentView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedSelfAs<QuerenOrderViewController>()));
  view()->addSubview(commentView_);

  placeholder_ = ui::Label::create();
  placeholder_->setNumberOfLines(0);
  placeholder_->setBackgroundColor(Qt::transparent);
  placeholder_->setTextColor(QColor(214, 186, 112));
  placeholder_->setFont(ui::Font::system(d(32)));
  placeholder_->setText(QStringLiteral("如所选商品有多种颜色，请注明你所选的颜色，否则姐姐将会随机发货哦~"));
  // The placeholder is 20 narrower than the box, which leaves 10 on each side. Its height comes
  // from sizeThatFits with a 9999 limit, so the wrapped text decides how tall it is.
  const qreal pw = commentFrame.width() - d(20);
  placeholder_->setFrame(QRectF(d(10), d(20), pw, placeholder_->sizeThatFits(QSizeF(pw, 9999)).height()));
  placeholder_->setUserInteractionEnabled(false);
  commentView_->addSubview(placeholder_);

  submitButton_ = MallViews::submitButton(1150, QStringLiteral("提交订单"), [weakSelf] {
    if (auto self = weakSelf.lock()) self->baocunOut();
  });
  view()->addSubview(submitButton_);
}

// The box is rebuilt on every appearance, so it always shows the current address fields.
void QuerenOrderViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  firstBgView();
}

void QuerenOrderViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (commentView_) commentView_->resignFirstResponder();
}

// ---- Address ----

void QuerenOrderViewController::getJsonData() {
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();
  ServerClient::manager()->get(
      MallRequest::web(QStringLiteral("/points/mall/deliveraddress")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value answer = MallRequest::parse(response);
        if (auto v = savedPart(answer, "name")) self->addressPeple_ = *v;
        if (auto v = savedPart(answer, "mobile")) self->addressMobile_ = *v;
        if (auto v = savedPart(answer, "address")) self->addressZone_ = *v;
        if (auto v = savedPart(answer, "fulladdress")) self->addressDetial_ = *v;
        // This redraws only once the view has loaded; before that, viewDidAppear takes care of it.
        if (self->isViewLoaded()) self->firstBgView();
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The address fields stay as they were, so the box keeps showing the no-address hint or
        // the last values.
        RequestFailure::logThenReLogin(*self, QStringLiteral("/points/mall/deliveraddress"), error, response);
      },
      lifetime());
}

QString QuerenOrderViewController::shownName() const { return addressPeple_; }
// A null mobile becomes an empty string, so the label never receives a null text.
QString QuerenOrderViewController::shownMobile() const { return addressMobile_.isNull() ? QString("") : addressMobile_; }
QString QuerenOrderViewController::shownAddress() const {
  // The zone comes first and the detail is appended with no separator. Without a zone the hint
  // shows, even if a detail is set.
  if (filled(addressZone_)) return addressZone_ + addressDetial_;
  return QStringLiteral("你还没有收货地址\n推荐收货地址设为你的学校");
}

bool QuerenOrderViewController::addressComplete() const {
  return filled(addressPeple_) && filled(addressMobile_) && filled(addressZone_) && filled(addressDetial_);
}

// firstBgView removes the old box before building a new one, so repeated calls never stack boxes
// on the panel.
void QuerenOrderViewController::firstBgView() {
  if (!bgButton_) return;
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();
  if (addressBox_) addressBox_->removeFromSuperview();
  // The box is 60 narrower than the panel, which leaves 30 on each side. With d(x)=x the panel is
  // 704 wide and the box 644.
  const qreal bw = bgButton_->diy_width() - d(60);
  addressBox_ = ui::Button::create(QRectF(d(30), d(60), bw, d(210)));
  addressBox_->setBackgroundImage(MallViews::stretched(QStringLiteral("background"), 0, 10, 0, 30),
                                  ui::ControlState::Normal);
  addressBox_->setBackgroundImage(MallViews::stretched(QStringLiteral("background_click"), 0, 10, 0, 30),
                                  ui::ControlState::Highlighted);
  addressBox_->setTag(kAddressBoxTag);
  addressBox_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->click();
  });
  bgButton_->addSubview(addressBox_);

  const QColor brown(182, 127, 45);
  // The labels are 50 narrower than the box, and this margin is not scaled through d().
  const qreal lw = bw - 50;
  const qreal half = d(210) / 2;
  auto name = ui::Label::create(QRectF(d(30), 0, lw, half));
  name->setNumberOfLines(0);
  name->setFont(ui::Font::system(d(32)));
  name->setTextColor(brown);
  name->setText(shownName());
  addressBox_->addSubview(name);

  // This label reuses the name's frame and is right-aligned, so the name sits at the left and the
  // number at the right of the same top half.
  auto mobile = ui::Label::create(name->frame());
  mobile->setTextAlignment(ui::TextAlignment::Right);
  mobile->setFont(ui::Font::system(12));
  mobile->setTextColor(brown);
  mobile->setText(shownMobile());
  addressBox_->addSubview(mobile);

  // The address fills the lower half. It starts 5 above the midpoint, so the two rows overlap
  // slightly.
  auto address = ui::Label::create(QRectF(d(30), half - 5, lw, half));
  address->setNumberOfLines(0);
  address->setFont(ui::Font::system(d(32)));
  address->setTextColor(brown);
  address->setText(shownAddress());
  addressBox_->addSubview(address);
}

void QuerenOrderViewController::click() {
  auto nav = navigationController();
  // The form is pushed only while this screen is on top, so a second tap during a push does not
  // push it twice.
  if (!nav || nav->topViewController().get() != this) return;
  auto form = std::make_shared<AddArdessViewController>();
  // Null fields are not handed over, and the form keeps its own values for them.
  if (!addressPeple_.isNull()) form->setAddressPeple(addressPeple_);
  if (!addressMobile_.isNull()) form->setAddressMobile(addressMobile_);
  if (!addressZone_.isNull()) form->setAddressZone(addressZone_);
  if (!addressDetial_.isNull()) form->setAddressDetial(addressDetial_);
  nav->pushViewController(form, true);
}

// ---- Comment ----

void QuerenOrderViewController::slideBy(qreal dy) {
  auto root = view();
  // This moves the whole root view by dy over 0.5 seconds; a negative dy moves it up.
  ui::animate(0.5, [root, dy] { root->setFrame(root->frame().translated(0, dy)); });
}

void QuerenOrderViewController::textViewDidBeginEditing(ui::TextView&) {
  // sliding_up_ pairs the moves: the view goes up once per editing session and comes back only if
  // it went up. Repeated begin or end calls therefore cannot drift it.
  if (sliding_up_) return;
  sliding_up_ = true;
  slideBy(-d(180));
}

void QuerenOrderViewController::textViewDidEndEditing(ui::TextView&) {
  if (!sliding_up_) return;
  sliding_up_ = false;
  slideBy(d(180));
}

void QuerenOrderViewController::textViewDidChange(ui::TextView& textView) {
  // While an input method still has marked text, the cut waits until the text is committed.
  // Characters are counted with platform::Characters, and text over kCommentLimit is cut back to
  // that many.
  if (!textView.hasMarkedText() && platform::Characters::count(textView.text()) > kCommentLimit) {
    textView.setText(platform::Characters::left(textView.text(), kCommentLimit));
    Alert::showHintMessageView(*this, "已超过45字");
  }
  // The placeholder is emptied rather than hidden, and it comes back when the comment is cleared.
  placeholder_->setText(textView.text().isEmpty()
                            ? QStringLiteral("如所选商品有多种颜色，请注明你所选的颜色，否则姐姐将会随机发货哦~")
                            : QString());
}

// ---- Order ----

void QuerenOrderViewController::baocunOut() {
  if (ordering_) return;  // the order already on its way is the one
  // The comment is read before the checks, but it is sent only if the address passes them.
  const QString comments = commentView_ ? commentView_->text() : QString();
  if (!filled(addressPeple_)) {
    Alert::showHintMessageView(*this, "收件人不能为空！");
    return;
  }
  if (!addressComplete()) {
    // A saved address may lack a part: the form asks for it before any order goes out.
    Alert::showHintMessageView(*this, "请完善收货地址");
    click();
    return;
  }
  sendOrder(comments);
}

void QuerenOrderViewController::sendOrder(const QString& comments) {
  // The flag is set and the button disabled before the post. orderAnswered and orderFailed both
  // undo this, so either outcome lets the user submit again.
  ordering_ = true;
  submitButton_->setEnabled(false);
  // A null comment is sent as "". The address parts are trimmed here, while the box shows them
  // untrimmed.
  const Value body{{"productid", productid_},
                   {"comments", comments.isNull() ? QString("") : comments},
                   {"deliveraddress", Value{{"name", addressPeple_.trimmed()},
                                            {"mobile", addressMobile_.trimmed()},
                                            {"address", addressZone_.trimmed()},
                                            {"fulladdress", addressDetial_.trimmed()}}}};
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();
  ServerClient::manager()->post(
      MallRequest::web(QStringLiteral("/points/mall/")), body,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->orderAnswered(MallRequest::parse(response));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->orderFailed(error, response);
      },
      lifetime());
}

void QuerenOrderViewController::orderAnswered(const Value& answer) {
  ordering_ = false;
  submitButton_->setEnabled(true);
  if (!ServiceReply::succeeded(answer)) {
    // Accepted by HTTP but refused by the service: no exchange was made.
    platform::log(QStringLiteral("/points/mall/: the order was refused"));
    showNotice(MallRequest::messageOr(answer["msg"], MallRequest::fallbackFailureMessage()));
    return;
  }
  auto nav = navigationController();
  if (!nav) return;
  auto success = std::make_shared<ExchangeSuccessViewController>();
  // The whole answer goes to the success screen, which is pushed without animation.
  success->setDict(answer);
  nav->pushViewController(success, false);
}

void QuerenOrderViewController::orderFailed(const net::HttpError& error, const net::HttpResponse& response) {
  ordering_ = false;
  submitButton_->setEnabled(true);
  MallRequest::logFailure(QStringLiteral("/points/mall/"), error, response);
  // A forbidden error leads to a new login instead of a notice.
  if (MallRequest::isForbidden(error)) {
    Alert::reLogin(*this);
    return;
  }
  // The notice shows the "msg" from the error body if there is one, otherwise the fallback
  // message.
  showNotice(MallRequest::messageOr(MallRequest::parse(response)["msg"], MallRequest::fallbackFailureMessage()));
}

// ---- Dialogs ----

void QuerenOrderViewController::closeDialog() {
  // Each piece is removed only if present, so calling this with no dialog open does nothing.
  if (blackView_) blackView_->removeFromSuperview();
  if (dialogPanel_) dialogPanel_->removeFromSuperview();
  blackView_.reset();
  dialogPanel_.reset();
}

std::function<void()> QuerenOrderViewController::dialogCloser() {
  // The closer holds the controller weakly, so a button that keeps the closer does not keep the
  // controller alive.
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();
  return [weakSelf] {
    if (auto self = weakSelf.lock()) self->closeDialog();
  };
}

std::shared_ptr<ui::Button> QuerenOrderViewController::openDialogPanel() {
  // Any open dialog is closed first, so only one shows at a time. A tap on the overlay also closes
  // it.
  closeDialog();
  blackView_ = MallViews::overlay(dialogCloser());
  view()->addSubview(blackView_);

  const qreal pw = d(600);
  const qreal ph = d(400);
  // The 600 by 400 panel is centred on the screen width and on the view height.
  auto panel = MallViews::panelButton(QRectF((ui::screenWidth() - pw) / 2, (view()->diy_height() - ph) / 2, pw, ph));
  dialogPanel_ = panel;
  view()->addSubview(panel);
  return panel;
}

void QuerenOrderViewController::back() {
  if (commentView_) commentView_->resignFirstResponder();
  // Leaving asks for confirmation first. Cancel (tag 100) only closes the dialog, and confirm (tag
  // 101) closes it and pops the screen.
  auto panel = openDialogPanel();
  const qreal pw = panel->diy_width();
  std::weak_ptr<QuerenOrderViewController> weakSelf = weakSelfAs<QuerenOrderViewController>();

  auto title = KMLabelb67f2d::create(QRectF(0, 14, pw, 30));
  title->setTextColor(Qt::white);
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setFont(ui::Font::system(d(36)));
  panel->addSubview(title);

  auto message = ui::Label::create(QRectF(d(50), d(90), pw - d(100), d(100)));
  message->setTextAlignment(ui::TextAlignment::Center);
  message->setNumberOfLines(0);
  message->setFont(ui::Font::system(d(32)));
  message->setTextColor(QColor(182, 127, 45));
  message->setText(QStringLiteral("小主，你还没有提交订单，确认\n退出？"));
  panel->addSubview(message);

  const qreal bw = d(220);
  // This centres two 220-wide buttons with a 40 gap between them. With d(x)=x that is (600 - 440 -
  // 40) / 2 = 60.
  const qreal x0 = (pw - 2 * bw - d(40)) / 2;
  auto cancel = MallViews::dialogButton(QRectF(x0, message->bottom() + d(60), bw, d(111)), false,
                                        QStringLiteral("取消"));
  cancel->setTag(100);
  cancel->onTouchUpInside(dialogCloser());
  panel->addSubview(cancel);
  auto confirm = MallViews::dialogButton(QRectF(x0 + bw + d(40), cancel->top(), bw, d(111)), true,
                                         QStringLiteral("确认"));
  confirm->setTag(101);
  confirm->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->closeDialog();
    if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
  panel->addSubview(confirm);
}

void QuerenOrderViewController::showNotice(const QString& message) {
  auto panel = openDialogPanel();
  const qreal pw = panel->diy_width();

  // The message goes through MallViews::htmlText into a centred, styled body, and it is shown in a
  // web view inside the panel.
  auto page = ui::WebView::create(QRectF(d(50), d(30), pw - d(100), d(200)));
  page->setBackgroundColor(Qt::transparent);
  page->setOpaque(false);
  page->setBounces(false);
  page->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedSelfAs<QuerenOrderViewController>()));
  page->loadHTMLString(QStringLiteral("<html><body style=\"text-align:center;color:#a86d28;font-size:13px;\">") +
                       MallViews::htmlText(message) + QStringLiteral("</body></html>"));
  panel->addSubview(page);

  // An x of 190 centres the 220-wide button in the 600 panel, since (600 - 220) / 2 = 190.
  auto ok = MallViews::dialogButton(QRectF(d(190), page->bottom() + d(10), d(220), d(111)), true,
                                    QStringLiteral("朕知道了"));
  ok->onTouchUpInside(dialogCloser());
  panel->addSubview(ok);
}

// As the notice page's delegate, the controller refuses every load it is asked about, so a link in
// a message does not open inside the panel.
bool QuerenOrderViewController::webViewShouldStartLoad(ui::WebView&, const QUrl&, ui::WebNavigationType) {
  return false;
}
