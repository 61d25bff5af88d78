/*
 * Runs the notices page. viewDidLoad builds the back and friends buttons, then the table (this
 * page is its data source and delegate), then the mailbox head row from kmArray_, then the footer.
 * viewWillAppear subscribes again, reloads the conversations and refreshes the mailbox badge. Rows
 * come from shown_, which reload fills from the client's recent sessions without the own account,
 * newest first; a session listener calls reload on every change. The head row reads kmArray_ only
 * once, so setKmArray has to come before the view loads. Every push is guarded by isTop.
 */
#include "social/NoticeViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/UserInfo.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"
#include "shell/ComButtom.h"
#include "shell/KMTableView.h"
#include "social/ChatViewController.h"
#include "social/MessageCellView.h"
#include "social/MessagesViewController.h"
#include "social/MyFriendViewController.h"
#include "social/SocialViews.h"

#include <algorithm>

using platform::Value;
using ui::d;

// Unsubscribes this page from the client's recent-session changes when it goes away.
NoticeViewController::~NoticeViewController() { services::IMClient::shared().removeRecentSessionListener(this); }

void NoticeViewController::viewDidLoad() {
  setTitleString(QStringLiteral("信息"));
  BaseBgViewViewController::viewDidLoad();
  // Subscribing before the table exists is harmless: reload checks table_, so an early change only
  // refills shown_.
  listen();
  row_height_ = d(147);
  // Button callbacks hold the page weakly, so the buttons it owns do not keep it alive; a tap
  // after it is gone does nothing.
  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  // The friends button sits on the page's own view at a fixed scaled place, not inside the panel
  // with the table.
  friendsBt_ = ComButtom::initWithFrame(QRectF(d(638), d(80), d(72), d(75)), QStringLiteral("haoyou"),
                                        QStringLiteral("haoyou_c"), QString(), QString(), QString(), 0, false, false,
                                        Qt::white, QColor());
  friendsBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->clickToHaoYouList();
  });
  view()->addSubview(friendsBt_);

  auto panel = bgButton();
  // The table is inset d(32) from each side of the background panel, hence the width minus d(64).
  table_ = KMTableView::initWithFrame(QRectF(d(32), d(60), panel->diy_width() - d(64), d(990)));
  table_->setRowHeight(row_height_);
  // The page is cast to each protocol base so the table can hold it as both data source and
  // delegate.
  auto self = sharedSelfAs<NoticeViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel->addSubview(table_);

  // The head row and footer need table_ to exist: they read its width and are installed on it.
  addTableHeadview();
  initFootview();
}

void NoticeViewController::viewWillAppear(bool animated) {
  BaseBgViewViewController::viewWillAppear(animated);
  listen();
  reload();
  // The head row is built once; its badge follows the mailbox on every return.
  getRedPointJsonData();
}

void NoticeViewController::listen() {
  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  // Every kind of change reloads the whole list; only an added session also logs the client's
  // total unread count.
  services::IMClient::shared().addRecentSessionListener(
      lifetime(), [weakSelf](services::IMSessionChange change, const services::IMRecentSession&, int totalUnread) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (change == services::IMSessionChange::Added)
          platform::log(QStringLiteral("未读消息总数:%1").arg(totalUnread));
        self->reload();
      });
}

// True only when this page is the navigation stack's top, so a tap while another page covers it
// pushes nothing.
bool NoticeViewController::isTop() const {
  auto nav = navigationController();
  return nav && nav->topViewController().get() == this;
}

// ---- Head row ----

void NoticeViewController::addTableHeadview() {
  // viewDidLoad calls this; later calls return, so the head row is built from kmArray_ once.
  if (headView_) return;
  const qreal tw = table_->diy_width();
  // One row's height plus 10 of space below it.
  headView_ = ui::View::create(QRectF(0, 0, tw, row_height_ + 10));

  auto bg = ui::ImageView::create(QRectF(0, 0, tw, row_height_));
  bg->setImage(SocialViews::stretched(QStringLiteral("bg_2"), 25, 10, 25, 10));
  headView_->addSubview(bg);

  headCell_ = MessageCellView::initWithFrame(QRectF(0, 0, tw, row_height_));
  // The message view takes no touches, so they reach the full-row button laid over it afterwards.
  headCell_->setUserInteractionEnabled(false);
  headView_->addSubview(headCell_);

  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  auto button = SocialViews::rowButton(QRectF(0, 0, tw, row_height_), [weakSelf] {
    if (auto self = weakSelf.lock()) self->clickToMessage();
  });
  headView_->addSubview(button);

  // Only the first mailbox message is shown; a non-list, an empty list or a first item that is not
  // a map gives the placeholder texts.
  const Value& first = kmArray_.isList() && kmArray_.size() > 0 ? kmArray_.at(0) : Value();
  if (first.isMap()) {
    headCell_->showMessage(first);
    // The message view's own red dot is hidden; the count badge takes its place, created hidden
    // until getRedPointJsonData sets a count.
    headCell_->redImage()->setAlpha(0);
    meilNoBt_ = SocialViews::badge(QRectF(d(80), d(30), 13, 13), 7);
    headView_->addSubview(meilNoBt_);
  } else {
    // No badge is made on this path, so getRedPointJsonData sends no request.
    headCell_->logo()->setImageNamed(QStringLiteral("icon_system"));
    headCell_->nameLab()->setText(QStringLiteral("暂无系统消息"));
    headCell_->contentLab()->setText(QStringLiteral("欢迎来到知岛课堂~"));
  }
  table_->setTableHeaderView(headView_);
}

void NoticeViewController::getRedPointJsonData() {
  if (!meilNoBt_) return;  // no mail, no badge, no request
  const QString url = ServiceRequest::remindUrl();
  platform::log(QStringLiteral("URL:%1").arg(url));
  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A null itip text stores an empty Value, so a missing or non-text "itip" clears the
        // stored one.
        const Value reply = Alert::getDict(response.bodyText());
        const QString itip = SocialViews::textOf(reply["itip"]);
        UserInfo::shareUserInfo().setItip(itip.isNull() ? Value() : Value(itip));
        // A count is a number or the text of one; anything else counts none.
        const Value& count = reply["messages"];
        bool isCount = count.isNumber();
        long long unread = isCount ? count.integerValue() : 0;
        // E.g. 5 gives 5, " 12 " gives 12 after trimming, "abc" fails to parse and gives 0, a map
        // is neither number nor text and gives 0.
        if (count.isText()) unread = count.text().trimmed().toLongLong(&isCount);
        if (!isCount) unread = 0;
        if (unread > 0) {
          // Not capped by badgeText: 150 shows "150", and setBadgeTitle widens the badge to fit,
          // at least 13 wide.
          SocialViews::setBadgeTitle(*self->meilNoBt_, QString::number(unread), 13);
          self->meilNoBt_->setHidden(false);
        } else {
          self->meilNoBt_->setHidden(true);
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        // meilNoBt_ exists here: the request is only sent when it was created.
        if (!self) return;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        // A count that could not be read is not shown.
        self->meilNoBt_->setHidden(true);
      },
      lifetime());
}

// ---- Footer ----

void NoticeViewController::initFootview() {
  std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
  alertLab_ = SocialViews::loadMoreFooter(table_->diy_width(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->loadMore();
  });
  table_->setTableFooterView(alertLab_);
}

void NoticeViewController::loadMore() {
  // Every recent conversation is listed at once: there is nothing more.
  alertLab_->setText(QStringLiteral("已经到底了~"));
  // Taps on the footer then do nothing more.
  alertLab_->setUserInteractionEnabled(false);
}

// ---- Navigation ----

void NoticeViewController::clickToMessage() {
  if (!isTop()) return;
  navigationController()->pushViewController(std::make_shared<MessagesViewController>(), true);
}

void NoticeViewController::clickToHaoYouList() {
  if (!isTop()) return;
  navigationController()->pushViewController(std::make_shared<MyFriendViewController>(), true);
}

void NoticeViewController::clickAction(int row) {
  // The row comes from a cell's tag at tap time; shown_ may have been reloaded since, hence the
  // bounds check.
  if (row < 0 || row >= shown_.size() || !isTop()) return;
  // The peer is copied out first, so it stays valid even if marking read leads to a reload that
  // replaces shown_.
  const QString peer = shown_.at(row).peer;
  services::IMClient::shared().markAllMessagesRead(peer);
  auto chat = std::make_shared<ChatViewController>();
  chat->setFaccid(peer);
  navigationController()->pushViewController(chat, true);
}

// ---- Conversations ----

QList<services::IMRecentSession> NoticeViewController::sort(QList<services::IMRecentSession> sessions) {
  // Descending by last message time; a stable sort keeps the client's order among equal times,
  // e.g. times 10, 30a, 30b, 20 give 30a, 30b, 20, 10.
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const services::IMRecentSession& a, const services::IMRecentSession& b) {
                     return a.lastMessage.timestamp > b.lastMessage.timestamp;
                   });
  return sessions;
}

void NoticeViewController::reload() {
  auto& im = services::IMClient::shared();
  const QString me = im.currentAccount();
  QList<services::IMRecentSession> others;
  for (const auto& session : im.recentSessions())
    if (session.peer != me) others.append(session);
  shown_ = sort(others);
  // table_ is null when the listener fires before viewDidLoad has built it.
  if (table_) table_->reloadData();
}

int NoticeViewController::numberOfRows(ui::TableView&, int) { return int(shown_.size()); }

std::optional<qreal> NoticeViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return row_height_; }

// Selection is only cleared; taps are handled by each cell's row button.
void NoticeViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

std::shared_ptr<ui::TableViewCell> NoticeViewController::cellForRow(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  const qreal tw = tableView.diy_width();
  // Subviews are built only for a new cell and found again by tag on every fill.
  if (!cell) {
    cell = SocialViews::cardCell(identifier, QRectF(0, 0, tw, row_height_),
                                 SocialViews::stretched(QStringLiteral("bg_2"), 25, 10, 25, 10));
    auto content = cell->contentView();

    // Vertically centred: the row height minus the d(68) avatar, halved.
    auto avatar = SocialViews::roundAvatar(QRectF(d(32), (row_height_ - d(68)) / 2, d(68), d(68)));
    avatar->setTag(kAvatar);
    content->addSubview(avatar);

    // The badge overlaps the avatar's top right corner, 9 left of its right edge and 3 above it.
    auto badge = SocialViews::badge(QRectF(avatar->right() - 9, avatar->top() - 3, 14, 14), 7);
    badge->setTag(kBadge);
    content->addSubview(badge);

    auto outlined = [](const QRectF& frame, qreal size) {
      auto label = KMlabel::initWithFrame(frame, Qt::white, size, false, false, false, 0, QString());
      label->setColor(ui::palette::brown());
      label->setFontFloat(2);
      return label;
    };
    auto name = outlined(QRectF(avatar->right() + 12, 0, 210, row_height_ * 0.7), d(36));
    name->setTag(kName);
    content->addSubview(name);
    // The message label starts at 40% of the row height, inside the name label's frame (0 to 70%),
    // e.g. from 0.4 to 0.9 of the row.
    auto last = outlined(QRectF(name->left(), row_height_ * 0.4, d(400), row_height_ * 0.5), d(30));
    last->setTag(kLastMessage);
    content->addSubview(last);
    auto time = outlined(QRectF(d(440), d(37), d(150), d(26)), d(24));
    time->setTag(kTime);
    content->addSubview(time);

    std::weak_ptr<NoticeViewController> weakSelf = weakSelfAs<NoticeViewController>();
    // The tap reports the cell's tag, which each fill sets to its row, so a reused cell reports
    // the row it shows now.
    SocialViews::cellRowButton(cell, QRectF(0, 0, tw, row_height_), kRowButton, [weakSelf](int row) {
      if (auto self = weakSelf.lock()) self->clickAction(row);
    });
  }
  const int row = indexPath.row;
  cell->setTag(row);
  const services::IMRecentSession& session = shown_.at(row);
  const services::IMUser user = services::IMClient::shared().user(session.peer);
  auto content = cell->contentView();
  // A user that is not valid falls back to the girl icon when there is no avatar path.
  SocialViews::showAvatar(*std::static_pointer_cast<ui::ImageView>(content->viewWithTag(kAvatar)), user.avatarUrl,
                          user.isValid() ? user.gender : services::IMGenderGirl);
  auto badge = std::static_pointer_cast<ui::Button>(content->viewWithTag(kBadge));
  // Hidden below 1; the title is still set, showing "99+" from 100 on.
  badge->setHidden(session.unreadCount < 1);
  SocialViews::setBadgeTitle(*badge, SocialViews::badgeText(session.unreadCount), 14);
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kName))
      ->setText(user.nickname.isEmpty() ? QStringLiteral("没有名字") : user.nickname);
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kLastMessage))->setText(session.lastMessage.text);
  auto time = std::static_pointer_cast<KMlabel>(content->viewWithTag(kTime));
  time->setText(SocialViews::chatTime(session.lastMessage.timestamp));
  // The size starts again from d(24) on each fill, since a reused label may have been shrunk for
  // an earlier, longer time.
  SocialViews::fitFont(*time, d(24));
  return cell;
}

// ---- Texts ----

QString NoticeViewController::titleForType(const Value& mtype) { return MessageCellView::nameForType(mtype); }

// Forwards to SocialViews::mailTime.
QString NoticeViewController::shownTime(const QString& mtime) { return SocialViews::mailTime(mtime); }
