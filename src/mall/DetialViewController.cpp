/*
 * Shows one product's detail page. viewDidLoad builds the header and the inert HTML introduction
 * and creates a hidden buy button. It then decides the button at once from a parsable balance, or
 * asks the server for the balance first. Two independent events must both happen before the button
 * appears: the page finishing or failing to load (pageShown_), and decideBuyButton fixing
 * buyState_. They can arrive in either order, and showPage is called after each of them. click
 * pushes the order confirmation with the copied name, price and id.
 */
#include "mall/DetialViewController.h"

#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"

using platform::Value;
using ui::d;

namespace {

// A whole number of coins from a text or number; absent for anything else.
std::optional<long long> wholeNumber(const Value& v) {
  // Text is trimmed before parsing: " 120 " gives 120, while "12.5" or "abc" gives no value.
  if (v.isNumber()) return v.integerValue();
  if (v.isText()) {
    bool ok = false;
    const long long n = v.text().trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

}  // namespace

// For totalnum 10 and usednum 12 the difference is −2, which is shown as 0.
long long DetialViewController::remaining(const Value& dict) {
  const long long left = dict["totalnum"].integerValue() - dict["usednum"].integerValue();
  return left < 0 ? 0 : left;
}

void DetialViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<DetialViewController> weakSelf = weakSelfAs<DetialViewController>();
  titleLab()->setText(QStringLiteral("商品详情"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // These are copied once from dict_ so the order confirmation gets the same values; "points" =
  // "500" gives "500金币".
  productName_ = dict_["name"].textOr(QString());
  productid_ = dict_["id"];
  buyPrice_ = QStringLiteral("%1金币").arg(dict_["points"].textOr(QString()));

  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  bgButton_ = MallViews::panelButton(QRectF(d(23), d(180), w - d(46), h - 10 - d(180)));
  view()->addSubview(bgButton_);

  // The web view fills the panel with margins of 12 and leaves 80 at the bottom. It stays hidden
  // until the page finishes or fails.
  webView_ = ui::WebView::create(QRectF(12, 16, bgButton_->diy_width() - 24, bgButton_->diy_height() - 80));
  // The controller is the delegate, so navigation requests and load results come back to the
  // methods below.
  webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedSelfAs<DetialViewController>()));
  webView_->setBounces(false);
  webView_->setBackgroundColor(Qt::transparent);
  webView_->setOpaque(false);
  webView_->setHidden(true);
  bgButton_->addSubview(webView_);
  // The header must be built before the load, because it takes its width from webView_ and is
  // attached as the web view's content header.
  buildHeader();
  // The service's introduction is shown under the policy of the other pages
  // of the services' HTML: none of its scripts run, nothing loads but pictures.
  webView_->loadHTMLString(RewardRequest::inertPage(QString(), dict_["intro"].textOr(QString())));

  buyButton_ = ui::Button::create(QRectF((w - d(532)) / 2, view()->diy_height() - d(140), d(532), d(82)));
  buyButton_->setHidden(true);
  buyButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->click();
  });
  view()->addSubview(buyButton_);

  // A balance handed in that does not parse as a whole number (for example "abc") is treated as
  // unknown and fetched again.
  if (jinbiNo_ && wholeNumber(Value(*jinbiNo_)))
    decideBuyButton(wholeNumber(Value(*jinbiNo_)));
  else
    fetchBalance();
}

void DetialViewController::buildHeader() {
  const qreal w = webView_->diy_width();
  header_ = ui::View::create(QRectF(0, 0, w, 200));
  header_->setBackgroundColor(Qt::transparent);

  auto banner = ui::ImageView::create(QRectF(0, 0, w, 120));
  banner->setImageUrl(dict_["banner"].isText() ? dict_["banner"].text() : QString());
  header_->addSubview(banner);

  auto name = ui::Label::create(QRectF(0, banner->bottom(), w, 30));
  name->setFont(ui::Font::house(d(32)));
  name->setTextColor(QColor(137, 64, 0));
  name->setText(productName_);
  header_->addSubview(name);

  auto price = KMLabelb67f2d::create(QRectF(0, banner->bottom(), w - 3, 30));
  price->setTextAlignment(ui::TextAlignment::Right);
  price->setFont(ui::Font::house(d(36)));
  price->setTextColor(QColor(251, 203, 38));
  price->setText(buyPrice_);
  header_->addSubview(price);

  auto used = ui::Label::create(QRectF(0, name->bottom(), 150, 20));
  used->setFont(ui::Font::house(d(28)));
  used->setTextColor(QColor(182, 127, 45));
  used->setText(QStringLiteral("已兑换:%1").arg(dict_["usednum"].textOr(QStringLiteral("0"))));
  header_->addSubview(used);

  auto left = ui::Label::create(QRectF(90, name->bottom(), 100, 20));
  left->setFont(ui::Font::house(d(28)));
  left->setTextColor(QColor(182, 127, 45));
  left->setText(QStringLiteral("剩余:%1").arg(remaining(dict_)));
  header_->addSubview(left);

  auto line = ui::ImageView::create(QRectF((w - d(650)) / 2, left->bottom() + d(40), d(650), d(8)));
  line->setImageNamed(QStringLiteral("xian123"));
  header_->addSubview(line);

  webView_->setContentHeader(header_);
}

// On success the parsed balance is stored back into jinbiNo_ in normalized form. A missing or
// unparsable "points" still decides the button, with no balance. A forbidden answer only prompts a
// new login, so buyState_ stays Undecided and the button stays hidden.
void DetialViewController::fetchBalance() {
  std::weak_ptr<DetialViewController> weakSelf = weakSelfAs<DetialViewController>();
  ServerClient::manager()->get(
      MallRequest::web(QStringLiteral("/points/point")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const auto balance = wholeNumber(MallRequest::parse(response)["points"]);
        if (balance) self->jinbiNo_ = QString::number(*balance);
        self->decideBuyButton(balance);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        MallRequest::logFailure(QStringLiteral("/points/point"), error, response);
        if (MallRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        // The balance could not be had: the order itself is checked by the
        // service, which refuses it with its own message when coins lack.
        self->decideBuyButton(std::nullopt);
      },
      lifetime());
}

// Only the first call has an effect; later calls return at once. The balance is checked before the
// stock. With points 500: a balance of 500 gives NotEnoughCoins. No balance with total 10 and used
// 10 gives SoldOut. A balance of 600 with total 10 and used 3 gives Buy. A product that is both
// unaffordable and sold out shows the not-enough-coins image.
void DetialViewController::decideBuyButton(std::optional<long long> balance) {
  if (buyState_ != BuyState::Undecided) return;
  const long long price = dict_["points"].integerValue();
  // A balance equal to the price is not enough.
  if (balance && !(*balance > price))
    buyState_ = BuyState::NotEnoughCoins;
  else if (!(dict_["totalnum"].integerValue() > dict_["usednum"].integerValue()))
    buyState_ = BuyState::SoldOut;
  else
    buyState_ = BuyState::Buy;

  // Undecided cannot reach this point, so the default case is only Buy, the one state that leaves
  // the button tappable.
  switch (buyState_) {
    case BuyState::NotEnoughCoins:
      buyButton_->setBackgroundImageNamed(QStringLiteral("buy_no_jinbi"), ui::ControlState::Normal);
      buyButton_->setUserInteractionEnabled(false);
      break;
    case BuyState::SoldOut:
      buyButton_->setBackgroundImageNamed(QStringLiteral("buy_no_prod"), ui::ControlState::Normal);
      buyButton_->setUserInteractionEnabled(false);
      break;
    default:
      buyButton_->setBackgroundImageNamed(QStringLiteral("buy_yes"), ui::ControlState::Normal);
      buyButton_->setBackgroundImageNamed(QStringLiteral("buy_yes_clicked"), ui::ControlState::Highlighted);
      buyButton_->setUserInteractionEnabled(true);
      break;
  }
  showPage();
}

void DetialViewController::showPage() {
  // The button shows once both the page has loaded (or failed) and its
  // state is decided.
  if (!pageShown_ || buyState_ == BuyState::Undecided) return;
  buyButton_->setHidden(false);
}

// Every navigation request is refused and logged; the URL is ignored.
bool DetialViewController::webViewShouldStartLoad(ui::WebView&, const QUrl& url, ui::WebNavigationType) {
  // The introduction is the service's HTML: it cannot take the page elsewhere.
  platform::log(QStringLiteral("商品详情: navigation refused"));
  (void)url;
  return false;
}

// Script adjusts the text size and colour of the body, and only then is the page shown and marked
// as loaded.
void DetialViewController::webViewDidFinishLoad(ui::WebView& webView) {
  webView.evaluateJavaScript(
      QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '80%'"));
  webView.evaluateJavaScript(
      QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#b67f2d'"));
  webView.setHidden(false);
  pageShown_ = true;
  showPage();
}

void DetialViewController::webViewDidFailLoad(ui::WebView& webView, const QString& error) {
  // Without its introduction the product can still be bought: the header
  // and the buy button show.
  platform::log(QStringLiteral("商品详情: the introduction did not load: %1").arg(error));
  webView.setHidden(false);
  pageShown_ = true;
  showPage();
}

// The state check repeats the button's disabled state. The top-controller check keeps a second tap
// from pushing a second confirmation page while the first push is under way.
void DetialViewController::click() {
  if (buyState_ != BuyState::Buy) return;
  auto nav = navigationController();
  if (!nav || nav->topViewController().get() != this) return;
  auto next = std::make_shared<QuerenOrderViewController>();
  next->setProductName(productName_);
  next->setBuyPrice(buyPrice_);
  next->setProductid(productid_);
  nav->pushViewController(next, true);
}

void DetialViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
