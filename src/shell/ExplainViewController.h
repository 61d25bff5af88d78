#pragma once
// The generic page of rules and explanations: inside the framed panel either
// up to three sections (an outlined title, optionally with a logo, then a
// block of text) in a scroll view, or, when urlString is set (even to empty
// text), that HTML text in a web view. A section shows only when the text
// of the section before it shows. The creator sets the properties, and the
// inherited title image, before the push; later changes have no effect.
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/KMlabel.h"

class ExplainViewController : public BaseBgViewViewController, public ui::WebViewDelegate {
 public:
  void viewDidLoad() override;

  // Pops the page (the back button's action).
  void back();
  void initWebView();
  void initScrollView();
  void initContentView();
  // A title row at y; returns its title label.
  std::shared_ptr<KMlabel> handleTitle(const QString& title, qreal y, const QString& logo);
  // A text block at y; returns its label.
  std::shared_ptr<ui::Label> handleContent(const QString& content, qreal y);

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;

#define KM_EXPLAIN_PROPERTY(getter, setter) \
  QString getter() const { return getter##_; } \
  void setter(const QString& value) { getter##_ = value; }
  KM_EXPLAIN_PROPERTY(logoName1, setLogoName1)
  KM_EXPLAIN_PROPERTY(logoName2, setLogoName2)
  KM_EXPLAIN_PROPERTY(logoName3, setLogoName3)
  KM_EXPLAIN_PROPERTY(title1, setTitle1)
  KM_EXPLAIN_PROPERTY(title2, setTitle2)
  KM_EXPLAIN_PROPERTY(title3, setTitle3)
  KM_EXPLAIN_PROPERTY(content1, setContent1)
  KM_EXPLAIN_PROPERTY(content2, setContent2)
  KM_EXPLAIN_PROPERTY(content3, setContent3)
  KM_EXPLAIN_PROPERTY(urlString, setUrlString)
  // What the page of urlString holds in its head (a policy for HTML that
  // came from the services); empty: no head.
  KM_EXPLAIN_PROPERTY(pageHead, setPageHead)
#undef KM_EXPLAIN_PROPERTY

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  qreal titleHeight() const { return titleHeight_; }
  qreal titleFont() const { return titleFont_; }
  qreal textFont() const { return textFont_; }

  static QString pageHtml(const QString& text);
  static QString pageHtml(const QString& text, const QString& head);

 private:
  QString logoName1_, logoName2_, logoName3_;
  QString title1_, title2_, title3_;
  QString content1_, content2_, content3_;
  QString urlString_;
  QString pageHead_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::WebView> webView_;
  qreal titleHeight_ = 0;
  qreal titleFont_ = 0;
  qreal textFont_ = 0;
  bool sized_ = false;
};
