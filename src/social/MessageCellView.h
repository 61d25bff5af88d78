#pragma once
// One mailbox message as a row: the kind's icon with an unread dot, the
// kind's name, the time and the content line. The mailbox draws its rows with
// it and the notices page its head row. Laid out once, for the frame it is
// made with; the user fills the parts (or calls showMessage).
#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/KMlabel.h"

#include <memory>

class MessageCellView : public ui::View {
 public:
  explicit MessageCellView(const QRectF& frame = QRectF()) : ui::View(frame) {}
  static std::shared_ptr<MessageCellView> initWithFrame(const QRectF& frame);
  QString className() const override { return QStringLiteral("MessageCellView"); }

  std::shared_ptr<ui::ImageView> logo() const { return logo_; }
  std::shared_ptr<ui::View> redImage() const { return redImage_; }
  std::shared_ptr<KMlabel> nameLab() const { return nameLab_; }
  std::shared_ptr<KMlabel> timeLab() const { return timeLab_; }
  std::shared_ptr<KMlabel> contentLab() const { return contentLab_; }

  // Name, icon, time and content of a message (the dot is left alone).
  void showMessage(const platform::Value& message);

  // By "mtype": "系统消息" / "icon_system" for 0, "排行榜奖励" / "icon_rank"
  // for 1, "鲜花消息" / "icon_hua" for anything else.
  static QString nameForType(const platform::Value& mtype);
  static QString iconForType(const platform::Value& mtype);
  // "msg" on one line: each "<br>" (and "<br/>") becomes a blank.
  static QString contentOf(const platform::Value& message);

 private:
  void build();

  std::shared_ptr<ui::ImageView> logo_;
  std::shared_ptr<ui::View> redImage_;
  std::shared_ptr<KMlabel> nameLab_;
  std::shared_ptr<KMlabel> timeLab_;
  std::shared_ptr<KMlabel> contentLab_;
};
