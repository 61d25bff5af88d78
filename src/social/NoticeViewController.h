#pragma once
// The notices page ("信息"): a framed-panel page whose head row stands for the
// mailbox (its most recent message). The recent conversations, the friends
// button and the mailbox are built on this class.
//
// The opener sets the title picture size and the mailbox page it fetched,
// then pushes it:
//
//   auto notices = std::make_shared<NoticeViewController>();
//   notices->setTitleImageW(d(364.8));
//   notices->setTitleImageH(d(100));
//   notices->setKmArray(reply);
//   nav->pushViewController(notices, true);
#include "platform/core/Value.h"
#include "platform/ui/View.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/KMlabel.h"

class NoticeViewController : public BaseBgViewViewController {
 public:
  QString className() const override { return QStringLiteral("NoticeViewController"); }

  void viewDidLoad() override;

  // The answer of GET "/users/messages": a list of mailbox messages ("msg",
  // "mtype", "mtime"); only the first is shown. Anything but a list counts
  // as empty.
  const platform::Value& kmArray() const { return kmArray_; }
  void setKmArray(const platform::Value& messages) { kmArray_ = messages; }

  // Builds the mailbox head row (once).
  void addTableHeadview();
  std::shared_ptr<ui::View> headView() const { return headView_; }

  // "系统消息", "排行榜奖励" or "鲜花消息" by "mtype".
  static QString titleForType(const platform::Value& mtype);
  // "yyyy-MM-dd HH:mm:ss" shown as "MM月dd日 HH:mm"; other text as it is.
  static QString shownTime(const QString& mtime);

 private:
  platform::Value kmArray_;
  std::shared_ptr<ui::View> headView_;
};
