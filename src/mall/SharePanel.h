#pragma once
// The share panel: a dimmed overlay and a sheet that slides up from the
// bottom edge with eight entries in two rows (QQ friend, QQ zone, WeChat
// friend, Moments; Weibo, SMS, copy link, more). An entry closes the panel,
// then sends the share record through its client; SMS, copy link and more
// only close it. A tap on the overlay closes it too.
//
// The sending entries are live only while the record is filled: a panel
// opened before the answer has come (or while its picture downloads) shows
// them dimmed and untappable, and they come alive when the record is
// complete, so nothing is ever sent half-made or from an earlier answer.
//
//   panel_ = SharePanel::open(view(), record_, className(), [weakSelf] {
//     if (auto self = weakSelf.lock()) self->clearView();   // what closing means for the page
//   });
//   ... clearView(): panel_->close();
#include "mall/ShareRecord.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class SharePanel : public std::enable_shared_from_this<SharePanel> {
 public:
  struct Entry {
    int tag;
    QString caption;
    QString image;
  };
  // The eight entries in their order: tags 200 to 203, then 300 to 303.
  static const std::vector<Entry>& entries();
  // Heights (design units) of this sheet and of the red-envelope sheet,
  // whose closing slide both sheets share.
  static constexpr qreal kSheetHeight = 448;
  static constexpr qreal kClosingHeight = 358;
  static constexpr double kSlideSeconds = 0.5;
  static QColor sheetColor() { return QColor(242, 236, 205); }

  // Opens the panel over `root` (the hosting page's view). `closeHost` is
  // what closing means for the hosting page (the overlay and every entry
  // call it first); it usually ends in close(). `sender` names the page in
  // the log of a Weibo send.
  static std::shared_ptr<SharePanel> open(const std::shared_ptr<ui::View>& root, std::shared_ptr<ShareRecord> record,
                                          const QString& sender, std::function<void()> closeHost);

  // Slides the sheet down (0.5 s) and then removes the overlay and the
  // sheet; `done` runs after the removal. A second call does nothing more.
  void close(std::function<void()> done = {});
  bool isOpen() const { return open_; }

  // The entry of a tag (null for any other tag, or once removed).
  std::shared_ptr<ui::Button> entry(int tag) const;
  // The action of a tapped entry: closes, then sends for 200 to 203 and 300.
  void shareAction(int tag);
  // Whether the sending entries take taps now.
  bool entriesLive() const;

  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::View> inviteView() const { return inviteView_; }

 private:
  SharePanel() = default;
  void addViewToInviteView();
  void refreshEntries();
  void runAction(int tag) const;

  std::shared_ptr<ShareRecord> record_;
  QString sender_;
  std::function<void()> closeHost_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::View> inviteView_;
  std::map<int, std::shared_ptr<ui::Button>> buttons_;
  std::map<int, std::shared_ptr<ui::Label>> captions_;
  bool open_ = false;
};
