#pragma once
// The tipping page ("求打赏"): this week's state ("itype" of the
// "/itips/entries" answer the discovery tab hands over): a face, the
// service's message, and the buttons the state allows: ask the father or
// the mother (each opens the preview of the request, "/itips/info"), go and
// practise, or show off (a WeChat message of the answer's "shareInfo");
// "说明" opens the rules.
#include "mall/ShareRecord.h"
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/ComButtom.h"

#include <vector>

class DaShangViewController : public BaseBgViewViewController, public ui::WebViewDelegate {
 public:
  // Button tags: ask the mother (left of two), the father (right of two),
  // the father alone, the mother alone.
  enum Tags { kMotherLeft = 100, kFatherRight = 101, kFather = 102, kMother = 103 };

  QString className() const override { return QStringLiteral("DaShangViewController"); }

  void setDict(const platform::Value& dict) { dict_ = dict; }
  const platform::Value& dict() const { return dict_; }

  void viewDidLoad() override;

  void back();
  // The face and the message of states 2 to 7.
  void laobalaomaDashang();
  // Ask a parent: tags 100 and 103 the mother, 101 and 102 the father.
  void laobalaomaDashangAction(int tag);
  // "去做题": back to the discovery tab's root, then the study tab.
  void doLianxiAction();
  // "炫耀一下": the answer's "shareInfo" to a WeChat chat.
  void XuanyaoAction();
  // The rules page.
  void shuoming();
  void share2wx(int scene);

  // The built-in rules, shown when the answer has none.
  static QString builtInRules();
  // The parent of a button tag (1 the father, 2 the mother; 0 for none).
  static int ptypeForTag(int tag);

  std::shared_ptr<ui::ImageView> faceView() const { return face_; }
  std::shared_ptr<ui::WebView> messageView() const { return message_; }
  const std::vector<std::shared_ptr<ComButtom>>& buttons() const { return buttons_; }
  std::shared_ptr<ComButtom> shuomingButton() const { return shuomingButton_; }
  std::shared_ptr<ShareRecord> shareRecord() const { return record_; }

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;

 private:
  void addButtons();
  std::shared_ptr<ComButtom> addButton(const QRectF& frame, const QString& normal, const QString& pressed,
                                       const QString& caption, const QColor& outline);

  platform::Value dict_ = platform::Value::Map{};
  long long itype_ = 0;
  std::shared_ptr<ui::ImageView> face_;
  std::shared_ptr<ui::WebView> message_;
  std::shared_ptr<ComButtom> shuomingButton_;
  std::vector<std::shared_ptr<ComButtom>> buttons_;
  std::shared_ptr<ShareRecord> record_;
  bool sized_ = false;
  bool asking_ = false;
  bool sharing_ = false;
};
