/*
 * Shows one past exchange: the product's banner, name and price drawn on a panel, followed by the
 * exchange's HTML result text loaded into a hidden web view. When the load finishes, script
 * adjusts the text style. The page's scroll width is then read, then its scroll height, in nested
 * callbacks, and the web view is resized to that content and shown. A failed load shows the web
 * view at its initial size. Every navigation request is refused.
 */
#include "mall/ExchangeDetialViewController.h"

#include "mall/MallViews.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/RewardRequest.h"
#include "shell/KMLabelb67f2d.h"

using platform::Value;
using ui::d;

// Only this exact attribute text is removed; any other spelling of the style stays. A non-text
// "rlt_detail" gives an empty page.
QString ExchangeDetialViewController::resultHtml(const Value& dict) {
  QString html = dict["rlt_detail"].isText() ? dict["rlt_detail"].text() : QString();
  html.remove(QStringLiteral("style=\"color: #666666; background-color: #f2f2f2;\""));
  return html;
}

void ExchangeDetialViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<ExchangeDetialViewController> weakSelf = weakSelfAs<ExchangeDetialViewController>();
  titleLab()->setText(QStringLiteral("兑换详情"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // A reference into the dict_ member, which outlives this method.
  const Value& product = dict_["product"];
  bgButton_ = MallViews::panelButton(QRectF((ui::screenWidth() - d(704)) / 2, d(180), d(704), d(1100)));
  view()->addSubview(bgButton_);

  // The panel width less a d(30) margin on each side, shared by the banner, the price row, the
  // line and the web view.
  const qreal bw = bgButton_->diy_width() - d(60);
  auto banner = ui::ImageView::create(QRectF(d(30), d(30), bw, d(320)));
  banner->setImageUrl(product["banner"].isText() ? product["banner"].text() : QString());
  bgButton_->addSubview(banner);

  // The name and the price share one row: the name is left-aligned in a d(400) frame, the price
  // right-aligned across the full width.
  auto name = ui::Label::create(QRectF(banner->left(), banner->bottom(), d(400), d(100)));
  name->setFont(ui::Font::house(d(28)));
  name->setTextColor(QColor(137, 64, 0));
  name->setText(product["name"].textOr(QString()));
  bgButton_->addSubview(name);

  auto price = KMLabelb67f2d::create(QRectF(banner->left(), banner->bottom(), bw, d(100)));
  price->setTextAlignment(ui::TextAlignment::Right);
  price->setFont(ui::Font::house(d(36)));
  price->setTextColor(QColor(251, 203, 38));
  price->setText(QStringLiteral("%1金币").arg(product["points"].textOr(QString())));
  bgButton_->addSubview(price);

  auto line = ui::ImageView::create(QRectF(banner->left(), banner->bottom() + d(100), bw, d(7)));
  line->setImageNamed(QStringLiteral("xian_icon"));
  bgButton_->addSubview(line);

  // d(100) is a first height that holds until the content is measured after loading.
  webView_ = ui::WebView::create(QRectF(d(12), line->bottom(), bw, d(100)));
  webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedSelfAs<ExchangeDetialViewController>()));
  webView_->setBounces(false);
  webView_->setBackgroundColor(Qt::transparent);
  webView_->setOpaque(false);
  webView_->setScalesPageToFit(false);
  webView_->setHidden(true);
  bgButton_->addSubview(webView_);
  // The service's result text: none of its scripts run, nothing loads but pictures.
  webView_->loadHTMLString(RewardRequest::inertPage(QString(), resultHtml(dict_)));
}

bool ExchangeDetialViewController::webViewShouldStartLoad(ui::WebView&, const QUrl&, ui::WebNavigationType) {
  // The result text is the service's HTML: it cannot take the page elsewhere.
  platform::log(QStringLiteral("兑换详情: navigation refused"));
  return false;
}

void ExchangeDetialViewController::webViewDidFinishLoad(ui::WebView& webView) {
  webView.evaluateJavaScript(
      QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '76%'"));
  webView.evaluateJavaScript(
      QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#b67f2d'"));
  // Weak references let a callback that arrives after the web view is gone do nothing. The
  // measured width is captured into the inner callback, so both sizes are available together.
  std::weak_ptr<ui::WebView> weakWeb = std::static_pointer_cast<ui::WebView>(webView.shared_from_this());
  webView.evaluateJavaScript(QStringLiteral("document.body.scrollWidth"), [weakWeb](const Value& width) {
    auto web = weakWeb.lock();
    if (!web) return;
    web->evaluateJavaScript(QStringLiteral("document.body.scrollHeight"), [weakWeb, width](const Value& height) {
      auto web = weakWeb.lock();
      if (!web) return;
      // A size the page cannot give keeps the frame as it was.
      const qreal w = width.doubleValue();
      const qreal h = height.doubleValue();
      // A width of 600 with a height of 0 leaves the frame unchanged; the view is shown either
      // way.
      if (w > 0 && h > 0) web->setFrame(QRectF(web->left(), web->top(), w, h));
      web->setHidden(false);
    });
  });
}

void ExchangeDetialViewController::webViewDidFailLoad(ui::WebView& webView, const QString& error) {
  platform::log(QStringLiteral("兑换详情: the result did not load: %1").arg(error));
  // The web view is shown anyway, at its initial size.
  webView.setHidden(false);
}

void ExchangeDetialViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
