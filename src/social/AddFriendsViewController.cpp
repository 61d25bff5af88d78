/*
 * Lists pending friend requests and lets the user accept them. viewWillAppear rebuilds
 * notifications_ from the client's recent system notifications, and the table draws one reusable
 * card per entry. isAdded decides, row by row, whether the accept button or the added mark shows.
 * A tap on accept reaches clickAction with the row read from the cell's tag; accepting_ allows one
 * acceptance per notification at a time. A successful answer marks the notification handled, sends
 * greeting() and updates any row showing it.
 */
#include "social/AddFriendsViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "shell/Alert.h"
#include "shell/ComButtom.h"
#include "shell/KMTableView.h"
#include "shell/KMlabel.h"
#include "social/SocialViews.h"

using ui::d;

namespace {

// Text colour of the name and message labels on every card.
const QColor kGold(182, 127, 45);

}  // namespace

void AddFriendsViewController::viewDidLoad() {
  setTitleString(QStringLiteral("新朋友"));
  BaseBgViewViewController::viewDidLoad();
  // The row height also drives the vertical centring of the avatar, button and mark built in
  // cellForRow, so changing it moves them together.
  row_height_ = d(144);
  std::weak_ptr<AddFriendsViewController> weakSelf = weakSelfAs<AddFriendsViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  auto panel = bgButton();
  // The table sits d(32) in from each side of the panel, hence the d(64) taken off its width.
  table_ = KMTableView::initWithFrame(QRectF(d(32), d(60), panel->diy_width() - d(64), d(990)));
  table_->setRowHeight(row_height_);
  auto self = sharedSelfAs<AddFriendsViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel->addSubview(table_);
}

void AddFriendsViewController::viewWillAppear(bool animated) {
  BaseBgViewViewController::viewWillAppear(animated);
  auto& im = services::IMClient::shared();
  // The list is rebuilt on every appearance from only the 20 latest notifications, leaving out
  // those whose operation is Accept.
  notifications_.clear();
  for (const auto& n : im.systemNotifications(20)) {
    platform::log(QStringLiteral("附件信息:%1").arg(int(n.operation)));
    if (n.operation != services::IMFriendOperation::Accept) notifications_.append(n);
  }
  // The client fetches the senders' records; a row shows what it holds when drawn.
  for (const auto& n : notifications_) {
    im.fetchUsers({n.source}, [](const QString&, const QList<services::IMUser>& users) {
      if (!users.isEmpty()) platform::log(QStringLiteral("更新用户信息"));
    });
  }
  table_->reloadData();
}

void AddFriendsViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool AddFriendsViewController::isAdded(int row) const {
  // An out-of-range row counts as not added.
  if (row < 0 || row >= notifications_.size()) return false;
  const auto& n = notifications_.at(row);
  // Any non-zero handled status counts, as does a sender who is already a friend.
  return n.handledStatus != 0 || services::IMClient::shared().isMyFriend(n.source);
}

int AddFriendsViewController::numberOfRows(ui::TableView&, int) { return int(notifications_.size()); }

std::optional<qreal> AddFriendsViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return row_height_;
}

void AddFriendsViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

std::shared_ptr<ui::TableViewCell> AddFriendsViewController::cellForRow(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  // Cells are reused under kCellId. Their subviews are built only when no free cell exists, and
  // are found again later by their tags.
  auto cell = tableView.dequeueReusableCell(identifier);
  if (!cell) {
    cell = SocialViews::cardCell(identifier, QRectF(0, 0, tableView.diy_width(), row_height_),
                                 SocialViews::stretched(QStringLiteral("bg_2"), 25, 10, 25, 10));
    auto content = cell->contentView();

    auto avatar = SocialViews::roundAvatar(QRectF(d(32), (row_height_ - d(68)) / 2, d(68), d(68)));
    avatar->setTag(kAvatar);
    content->addSubview(avatar);

    auto name = KMlabel::initWithFrame(QRectF(avatar->right() + 12, 0, 190, row_height_ * 0.7), Qt::white, d(28),
                                       false, false, false, 0, QString());
    name->setColor(kGold);
    name->setFontFloat(2);
    name->setTag(kName);
    content->addSubview(name);

    auto postscript = KMlabel::initWithFrame(QRectF(name->left(), row_height_ * 0.4, d(400), row_height_ * 0.5),
                                             Qt::white, d(24), false, false, false, 0, QString());
    postscript->setColor(kGold);
    postscript->setFontFloat(2);
    postscript->setTag(kPostscript);
    content->addSubview(postscript);

    std::weak_ptr<AddFriendsViewController> weakSelf = weakSelfAs<AddFriendsViewController>();
    // The cell is captured weakly because it owns the button that owns this closure; a strong
    // capture would keep the cell alive through itself.
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    auto accept = ComButtom::initWithFrame(QRectF(d(500), (row_height_ - d(65)) / 2, d(116), d(65)),
                                           QStringLiteral("jieshou"), QStringLiteral("jieshou_c"), QString(), QString(),
                                           QStringLiteral("接受"), d(30), true, false, Qt::white, ui::palette::brown());
    accept->setTag(kAccept);
    accept->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      // The row is read from the cell's tag at tap time rather than captured. A reused cell shows
      // a different row each time it is configured.
      if (self && c) self->clickAction(c->tag());
    });
    content->addSubview(accept);

    // The mark sits inside the accept button's area, and the two are toggled opposite each other
    // so only one of them shows.
    auto added = ui::ImageView::create(QRectF(accept->left() + d(19), (row_height_ - d(44)) / 2, d(78), d(44)));
    added->setImageNamed(QStringLiteral("yitianjia"));
    added->setTag(kAdded);
    content->addSubview(added);
  }
  const int row = indexPath.row;
  // This tag is what the cell's accept closure reads, so it must be updated on every
  // configuration.
  cell->setTag(row);
  const auto& n = notifications_.at(row);
  auto content = cell->contentView();
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kPostscript))->setText(n.postscript);
  const bool added = isAdded(row);
  content->viewWithTag(kAccept)->setHidden(added);
  content->viewWithTag(kAdded)->setHidden(!added);
  // An unknown sender has an empty nickname, shown as the fallback name; an invalid record falls
  // back to the girl avatar.
  const services::IMUser user = services::IMClient::shared().user(n.source);
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kName))
      ->setText(user.nickname.isEmpty() ? QStringLiteral("没有名字") : user.nickname);
  SocialViews::showAvatar(*std::static_pointer_cast<ui::ImageView>(content->viewWithTag(kAvatar)), user.avatarUrl,
                          user.isValid() ? user.gender : services::IMGenderGirl);
  return cell;
}

void AddFriendsViewController::clickAction(int row) {
  platform::log(QStringLiteral("cell tag :  %1").arg(row));
  if (row < 0 || row >= notifications_.size()) return;
  // A copy, because viewWillAppear can rebuild the list before the client answers; the closure
  // holds its own copy as well.
  const auto n = notifications_.at(row);
  if (n.type != services::IMNotificationType::FriendOperation) return;
  // A second tap while the acceptance runs sends nothing more.
  if (accepting_.contains(n.notificationId) || isAdded(row)) return;
  accepting_.insert(n.notificationId);
  std::weak_ptr<AddFriendsViewController> weakSelf = weakSelfAs<AddFriendsViewController>();
  services::IMClient::shared().acceptFriend(n.source, [weakSelf, n](const QString& error) {
    auto self = weakSelf.lock();
    // The id leaves accepting_ on success and on failure alike, so a failed request can be tapped
    // again.
    if (self) self->accepting_.remove(n.notificationId);
    if (!error.isEmpty()) {
      platform::log(QStringLiteral("accept: %1").arg(error));
      if (self) Alert::showHintMessageView(*self, QStringLiteral("验证失败,请重试"));
      return;
    }
    // The acceptance went through: the request is handled and the new friend
    // greeted even when the student has left the page meanwhile, or the
    // request would be offered again and the friend never hear of it.
    if (self) Alert::showHintMessageView(*self, QStringLiteral("验证成功"));
    auto& im = services::IMClient::shared();
    // Status 1 is what isAdded checks, so the request still shows as added after the list is
    // reloaded.
    im.setNotificationHandled(n.notificationId, 1);
    im.sendText(n.source, greeting(), {});
    if (!self) return;
    // The kept entry is updated too, so rows drawn later get the mark through isAdded.
    for (auto& kept : self->notifications_)
      if (kept.notificationId == n.notificationId) kept.handledStatus = 1;
    // The row, wherever it stands now, swaps its button for the mark.
    for (int r = 0; r < self->notifications_.size(); ++r) {
      if (self->notifications_.at(r).notificationId != n.notificationId) continue;
      // Only a cell the table hands back is changed here; any other row picks up the mark from
      // handledStatus when it is next drawn.
      if (auto cell = self->table_->cellForRow(ui::IndexPath::forRow(r, 0))) {
        cell->contentView()->viewWithTag(kAccept)->setHidden(true);
        cell->contentView()->viewWithTag(kAdded)->setHidden(false);
      }
    }
  });
}
