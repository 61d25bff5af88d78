/*
 * Builds the explanation page inside the inherited panel. After the base setup it sets the sizes
 * and takes one of two paths. With urlString set, it loads that text as HTML into a hidden web
 * view; when loading finishes, it resizes the view to the page's measured size and shows it.
 * Otherwise it stacks up to three title and text sections in a scroll view, each placed below the
 * bottom of the one before.
 */
#include "shell/ExplainViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>

using ui::d;

QString ExplainViewController::pageHtml(const QString& text) { return pageHtml(text, QString()); }

QString ExplainViewController::pageHtml(const QString& text, const QString& head) {
  // The head element is added only for non-empty head text; the body text is centred and drawn in
  // one fixed colour.
  return QStringLiteral("<html>") + (head.isEmpty() ? QString() : QStringLiteral("<head>") + head + QStringLiteral("</head>")) +
         QStringLiteral("<body style=\"text-align:center;color:#a86d28;\">") + text + QStringLiteral("</body></html>");
}

void ExplainViewController::viewDidLoad() {
  BaseBgViewViewController::viewDidLoad();
  leftButton()->setHidden(false);
  std::weak_ptr<ExplainViewController> weak = weakSelfAs<ExplainViewController>();
  // The action holds the page weakly, so the button does not keep the page alive; if the page is
  // already gone, the action does nothing.
  leftButton()->onTouchUpInside([weak] {
    if (auto self = weak.lock()) self->back();
  });
  // These must be set before the content is built, because handleTitle and handleContent read
  // them.
  titleHeight_ = d(50);
  titleFont_ = d(46);
  textFont_ = d(30);
  if (!urlString_.isNull()) {
    initWebView();
  } else {
    initScrollView();
    initContentView();
  }
}

void ExplainViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ExplainViewController::initWebView() {
  const QRectF panel = bgButton()->frame();
  webView_ = ui::WebView::create(QRectF(0, d(40), panel.width(), panel.height() - d(80)));
  webView_->setBackgroundColor(Qt::transparent);
  webView_->setOpaque(false);
  webView_->setBounces(false);
  // Stays hidden until webViewDidFinishLoad has measured the page, so it never shows at its first
  // size.
  webView_->setHidden(true);
  // This delegate pointer shares ownership with the page itself while pointing at its delegate
  // part.
  webView_->setDelegate(
      std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)));
  webView_->loadHTMLString(pageHtml(urlString_, pageHead_));
  bgButton()->addSubview(webView_);
}

void ExplainViewController::webViewDidFinishLoad(ui::WebView& webView) {
  // Sizing happens only once, and only for this page's own web view; later loads of the same view
  // change nothing.
  if (sized_ || &webView != webView_.get()) return;
  sized_ = true;
  // The page is shown at its whole content size, once both sizes are back.
  std::weak_ptr<ExplainViewController> weak = weakSelfAs<ExplainViewController>();
  webView_->evaluateJavaScript(QStringLiteral("document.body.scrollWidth"), [weak](const platform::Value& w) {
    auto self = weak.lock();
    if (!self) return;
    const qreal cw = w.doubleValue();
    // The height is asked for only after the width arrives, and each callback checks that the page
    // still exists.
    self->webView_->evaluateJavaScript(QStringLiteral("document.body.scrollHeight"),
                                       [weak, cw](const platform::Value& h) {
                                         auto self = weak.lock();
                                         if (!self) return;
                                         const qreal ch = h.doubleValue();
                                         platform::log(QString::asprintf("[----------]   width:%.2f   height:%.2f",
                                                                         double(cw), double(ch)));
                                         auto web = self->webView_;
                                         const QRectF f = web->frame();
                                         // A size the page could not tell keeps the frame it had.
                                         web->setFrame(QRectF(f.x(), f.y(), cw > 0 ? cw : f.width(),
                                                              ch > 0 ? ch : f.height()));
                                         self->bgButton()->addSubview(web);
                                         web->setHidden(false);
                                       });
  });
}

void ExplainViewController::initScrollView() {
  const QRectF panel = bgButton()->frame();
  scrollView_ = ui::ScrollView::create(QRectF(0, d(40), panel.width(), panel.height() - d(80)));
  scrollView_->setBounces(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  bgButton()->addSubview(scrollView_);
}

void ExplainViewController::initContentView() {
  // Each placed row's bottom becomes the next row's top. The chain stops at the first missing
  // text, though a missing first title still lets the first text show at the starting offset.
  qreal y = d(20);
  if (!title1_.isNull()) y = handleTitle(title1_, y, logoName1_)->bottom();
  if (content1_.isNull()) return;
  y = handleContent(content1_, y)->bottom();
  if (title2_.isNull()) return;
  y = handleTitle(title2_, y, logoName2_)->bottom();
  if (content2_.isNull()) return;
  y = handleContent(content2_, y)->bottom();
  if (title3_.isNull()) return;
  y = handleTitle(title3_, y, logoName3_)->bottom();
  if (content3_.isNull()) return;
  handleContent(content3_, y);
}

std::shared_ptr<KMlabel> ExplainViewController::handleTitle(const QString& title, qreal y, const QString& logo) {
  const qreal scrollWidth = scrollView_->frame().width();
  QRectF frame(d(40), y, scrollWidth - d(80), titleHeight_);
  if (!logo.isNull()) {
    // The logo is centred on the title row: its top sits above y by half the difference between
    // the two heights.
    auto logoView = ui::ImageView::create(QRectF(d(32), y - (d(96) - titleHeight_) / 2, d(105), d(96)));
    logoView->setImageNamed(logo);
    scrollView_->addSubview(logoView);
    // With a logo, the title starts further right and loses the same width on both sides, so it
    // stays centred in the scroll view.
    frame = QRectF(d(120), y, scrollWidth - d(240), titleHeight_);
  }
  auto label = KMlabel::initWithFrame(frame, QColor(254, 53, 52), titleFont_, true, false, false, 0, title);
  label->setColor(Qt::white);
  label->setFontFloat(2);
  scrollView_->addSubview(label);
  return label;
}

std::shared_ptr<ui::Label> ExplainViewController::handleContent(const QString& content, qreal y) {
  const qreal scrollWidth = scrollView_->frame().width();
  const qreal width = scrollWidth - d(80);
  // Starts at zero height; the real height comes from sizeThatFits below.
  auto label = ui::Label::create(QRectF(d(40), y, width, 0));
  label->setNumberOfLines(0);
  label->setTextColor(QColor(137, 64, 0));
  label->setFont(ui::Font::system(textFont_));
  ui::AttributedString text(content);
  ui::TextAttributes spacing;
  spacing.lineSpacing = 6;
  text.addAttributes(spacing);
  label->setAttributedText(text);
  // Measured against the block width with a height of 9999, then the width is capped so that a
  // long line never passes the margins.
  const QSizeF fit = label->sizeThatFits(QSizeF(width, 9999));
  label->setFrame(QRectF(d(40), y, std::min(fit.width(), width), fit.height()));
  scrollView_->addSubview(label);
  // Each text block extends the scroll content to its own bottom, so the last block decides how
  // far the view scrolls.
  scrollView_->setContentSize(QSizeF(scrollWidth, label->bottom()));
  return label;
}
