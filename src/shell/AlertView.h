#pragma once
// The application's modal dialog: a dimmed backdrop, a framed panel sized to
// its HTML text, an optional outlined title and one or two image buttons.
// Taps go to the delegate; the dialog never closes itself: its owner adds it
// to a root view and removes it (usually from both delegate methods).
//
//   auto alert = AlertView::initWithFrame(ui::mainScreenBounds(), text, "center", "#a86d28", 13);
//   alert->setTitleArray({"取消", "确定"});
//   alert->setTitleString("提示");
//   alert->setDelegate(weakSelf);
//   view()->addSubview(alert);
//
// The panel, title and buttons are built when the page has loaded and its
// size has come back from the page's scripts (both asynchronous). A page that
// fails to load, or whose size cannot be read, gets a panel of a fallback
// size with its buttons all the same, so the student is never left behind a
// backdrop without a way out.
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "shell/ComButtom.h"
#include "shell/KMlabel.h"

#include <QStringList>
#include <memory>

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickLeft() {}
  virtual void clickRight() {}
};

class AlertView : public ui::View, public ui::WebViewDelegate {
 public:
  explicit AlertView(const QRectF& frame = QRectF()) : ui::View(frame) {}
  // align: CSS text-align ("left", "center"); color: CSS colour ("#a86d28");
  // size: font size in CSS pixels.
  static std::shared_ptr<AlertView> initWithFrame(const QRectF& frame, const QString& text, const QString& align,
                                                  const QString& color, int size);
  QString className() const override { return QStringLiteral("AlertView"); }

  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ComButtom> leftButton() const { return leftButton_; }
  std::shared_ptr<ComButtom> rightButton() const { return rightButton_; }
  QStringList titleArray() const { return titleArray_; }
  void setTitleArray(const QStringList& titles) { titleArray_ = titles; }
  QString titleString() const { return titleString_; }
  void setTitleString(const QString& title) { titleString_ = title; }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The text's web view, the panel and the title (null until laid out).
  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::ImageView> panelView() const { return panel_; }
  std::shared_ptr<KMlabel> titleLabel() const { return titleLabel_; }
  bool isLaidOut() const { return laidOut_; }

  void clickLeftBt();
  void clickRightBt();

  // The page as the web view loads it.
  static QString pageHtml(const QString& text, const QString& align, const QString& color, int size);

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;

 private:
  void layoutForContentSize(qreal cw, qreal ch, bool showText);
  QSizeF fallbackContentSize() const;

  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ComButtom> leftButton_;
  std::shared_ptr<ComButtom> rightButton_;
  QStringList titleArray_;
  QString titleString_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::ImageView> panel_;
  std::shared_ptr<KMlabel> titleLabel_;
  bool laidOut_ = false;
  bool measuring_ = false;
};
