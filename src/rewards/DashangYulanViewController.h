#pragma once
// The preview of a request for a tip to one parent: the text the parent will
// receive, the send button that hands the request to WeChat (a chat), a
// tooltip and a foot note, all from the "/itips/info" answer handed over
// with the parent ("ptype" 1 the father, 2 the mother). Each send asks for
// the share details ("/itips/shareinfo") and sends once their picture has
// come (or without one when it cannot be had).
#include "mall/ShareRecord.h"
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"
#include "shell/ComButtom.h"

class DashangYulanViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  QString className() const override { return QStringLiteral("DashangYulanViewController"); }

  void setDict(const platform::Value& dict) { dict_ = dict; }
  const platform::Value& dict() const { return dict_; }
  void setPtype(int ptype) { ptype_ = ptype; }
  int ptype() const { return ptype_; }

  void viewDidLoad() override;

  void back();
  // The send button.
  void dashangAction();
  // GET "/itips/shareinfo?ptype=<ptype>", then the WeChat message.
  void getDashangInfo();
  void share2wx(int scene);

  std::shared_ptr<ui::Button> panel() const { return panel_; }
  std::shared_ptr<ui::WebView> messageView() const { return message_; }
  std::shared_ptr<ui::WebView> footnoteView() const { return footnote_; }
  std::shared_ptr<ComButtom> sendButton() const { return sendButton_; }
  std::shared_ptr<ui::Label> tooltipLabel() const { return tooltip_; }
  std::shared_ptr<ShareRecord> shareRecord() const { return record_; }
  // A send is on its way (the details, then their picture).
  bool isSending() const { return sending_; }

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;

 private:
  void sizeToContent(const std::shared_ptr<ui::WebView>& web, bool footnote);

  platform::Value dict_ = platform::Value::Map{};
  int ptype_ = 0;
  std::shared_ptr<ui::Button> panel_;
  std::shared_ptr<ui::Button> titleImage_;
  std::shared_ptr<ui::WebView> message_;
  std::shared_ptr<ui::WebView> footnote_;
  std::shared_ptr<ComButtom> sendButton_;
  std::shared_ptr<ui::Label> tooltip_;
  std::shared_ptr<ShareRecord> record_;
  bool messageSized_ = false;
  bool footnoteSized_ = false;
  bool sending_ = false;
};
