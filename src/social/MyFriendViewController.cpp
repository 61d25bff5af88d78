/*
 * Lists the instant-messaging client's friends, or its blacklist when `isBlacklistMode()` holds,
 * in sections by the first letter of a pinyin sort key. A section index shows a large letter over
 * the navigation view for one second and then fades it. In friend mode a header row leads to
 * adding friends; it carries a red dot while an unhandled request from a non-friend waits. The
 * rows are rebuilt from `IMClient` on every appearance, and tapping one pushes
 * `DetialInfoViewController` with that account. The large letter and its timer live only while the
 * screen shows, and both are also cleaned up on destruction.
 */
#include "social/MyFriendViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ChineseString.h"
#include "shell/Alert.h"
#include "shell/KMTableView.h"
#include "shell/KMlabel.h"
#include "social/AddFriendsViewController.h"
#include "social/DetialInfoViewController.h"
#include "social/SocialViews.h"

#include <algorithm>

using ui::d;

namespace {

// This gold colours the large letter, the section index, the section letters and the names.
const QColor kMyFriendGold(182, 127, 45);

}  // namespace

MyFriendViewController::~MyFriendViewController() {
  // The large letter may still sit on the navigation controller's view, which outlives this page,
  // so it is taken off here.
  if (timer_) timer_->invalidate();
  if (sectionTitleView_) sectionTitleView_->removeFromSuperview();
}

// ---- Rows ----

QList<QList<MyFriendViewController::Row>> MyFriendViewController::sections(const QList<services::IMUser>& people,
                                                                           QStringList* letters) {
  // One `Row` is made per person, the rows are stable-sorted by key, and consecutive rows that
  // share a section letter are grouped. `letters` gets one entry per group in the same order, and
  // `numberOfSections` and the index rely on that.
  std::vector<Row> rows;
  for (const services::IMUser& person : people) {
    // The text the list sorts by: the name followed by the account, so that
    // equal names stand in the order of their accounts.
    const QString shownName = person.nickname.isNull() ? QStringLiteral("没有名字") : person.nickname;
    const ChineseString keyed = ChineseString::ReturnSortChineseArrar({shownName + person.account}).front();
    Row row;
    row.account = person.account;
    row.key = keyed.pinYin;
    row.avatarUrl = person.avatarUrl;
    row.gender = person.gender;
    const QString cleanedAccount = ChineseString::RemoveSpecialCharacter(person.account);
    // The shown name is recovered by cutting the cleaned account off the end of the keyed string.
    // If that string is "小明u1" and the account is "u1", the name is "小明". If it does not end so,
    // the trimmed name with special characters removed is used.
    row.name = keyed.string.endsWith(cleanedAccount)
                   ? keyed.string.left(keyed.string.size() - cleanedAccount.size())
                   : ChineseString::RemoveSpecialCharacter(shownName.trimmed());
    rows.push_back(row);
  }
  // The stable sort keeps people with equal keys in their input order; keys compare
  // case-sensitively.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
  });
  QList<QList<Row>> grouped;
  QStringList shown;
  for (const Row& row : rows) {
    const QString letter = ChineseString::sectionLetter(row.key);
    // A new section starts each time the letter differs from the previous row's.
    if (shown.isEmpty() || shown.last() != letter) {
      shown << letter;
      grouped.append(QList<Row>());
    }
    grouped.last().append(row);
  }
  if (letters) *letters = shown;
  return grouped;
}

// Returns true at the first friend-operation notification that is not an Accept, is still
// unhandled (status 0), and comes from someone not yet a friend. An empty list gives false.
bool MyFriendViewController::requestWaits(const QList<services::IMSystemNotification>& notifications,
                                          const QStringList& friends) {
  for (const auto& n : notifications) {
    if (n.type != services::IMNotificationType::FriendOperation) continue;
    if (n.operation == services::IMFriendOperation::Accept) continue;
    if (n.handledStatus != 0 || friends.contains(n.source)) continue;
    return true;
  }
  return false;
}

// ---- Building ----

void MyFriendViewController::viewDidLoad() {
  setTitleString(isBlacklistMode() ? QStringLiteral("黑名单") : QStringLiteral("好友列表"));
  BaseBgViewViewController::viewDidLoad();
  row_height_ = d(100);
  section_height_ = d(60);
  std::weak_ptr<MyFriendViewController> weakSelf = weakSelfAs<MyFriendViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // The large letter is a 100 by 100 label centred on the screen, hidden until the section index
  // is used.
  sectionTitleView_ = ui::Label::create(
      QRectF((ui::screenWidth() - 100) / 2, (ui::screenHeight() - 100) / 2, 100, 100));
  sectionTitleView_->setTextAlignment(ui::TextAlignment::Center);
  sectionTitleView_->setFont(ui::Font::house(60));
  sectionTitleView_->setTextColor(kMyFriendGold);
  sectionTitleView_->setBackgroundColor(Qt::white);
  sectionTitleView_->setCornerRadius(6);
  sectionTitleView_->setClipsToBounds(true);
  sectionTitleView_->setHidden(true);

  auto panel = bgButton();
  table_ = KMTableView::initWithFrame(QRectF(d(32), d(60), panel->diy_width() - d(64), d(990)));
  table_->setRowHeight(row_height_);
  table_->setSectionHeaderHeight(section_height_);
  table_->setSectionIndexBackgroundColor(Qt::transparent);
  table_->setSectionIndexTrackingBackgroundColor(Qt::transparent);
  table_->setSectionIndexColor(kMyFriendGold);
  auto self = sharedSelfAs<MyFriendViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel->addSubview(table_);

  // The header row, and with it `redBt_`, exists only in friend mode, so `updateRedDot` is called
  // only in that mode.
  if (!isBlacklistMode()) addTableHeadview();

  noFriendsLable_ = ui::Label::create(QRectF(0, panel->diy_height() / 2, panel->diy_width(), 30));
  noFriendsLable_->setTextAlignment(ui::TextAlignment::Center);
  noFriendsLable_->setTextColor(ui::rgb(134, 134, 134));
  noFriendsLable_->setFont(ui::Font::system(d(28)));
  noFriendsLable_->setText(QStringLiteral("你还没有好友~"));
  noFriendsLable_->setHidden(true);
  panel->addSubview(noFriendsLable_);
}

void MyFriendViewController::addTableHeadview() {
  const qreal tw = table_->diy_width();
  headRow_ = ui::View::create(QRectF(0, 0, tw, row_height_));
  std::weak_ptr<MyFriendViewController> weakSelf = weakSelfAs<MyFriendViewController>();
  headRow_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->addNewFriends();
  }));

  auto bg = ui::ImageView::create(QRectF(0, 0, d(631), row_height_));
  // The row card keeps its rounded corners at any size.
  bg->setImage(SocialViews::stretched(QStringLiteral("bg_3"), 25, 10, 25, 10));
  headRow_->addSubview(bg);

  auto icon = ui::ImageView::create(QRectF(d(32), (row_height_ - d(68)) / 2, d(68), d(68)));
  icon->setImageNamed(QStringLiteral("jiahao"));
  headRow_->addSubview(icon);

  // A 10 by 10 button with corner radius 5 draws a round dot. It takes no touches, so a tap on it
  // still reaches the header row.
  redBt_ = Alert::DIYButtonWithFrame(QRectF(d(75), d(10), 10, 10), QString(), 9);
  redBt_->setBackgroundColor(Qt::red);
  redBt_->setCornerRadius(5);
  redBt_->setClipsToBounds(true);
  redBt_->setUserInteractionEnabled(false);
  redBt_->setHidden(true);
  headRow_->addSubview(redBt_);

  auto caption = KMlabel::initWithFrame(QRectF(icon->right() + d(26), 0, d(300), row_height_), Qt::white, d(28),
                                        false, false, false, 0, QStringLiteral("新朋友"));
  caption->setColor(kMyFriendGold);
  caption->setFontFloat(2);
  headRow_->addSubview(caption);

  table_->setTableHeaderView(headRow_);
}

void MyFriendViewController::viewWillAppear(bool animated) {
  BaseBgViewViewController::viewWillAppear(animated);
  // The large letter lies over the whole stack while this screen shows, and
  // goes with it.
  if (auto nav = navigationController(); nav && !sectionTitleView_->superview())
    nav->view()->addSubview(sectionTitleView_);
  if (!isBlacklistMode()) updateRedDot();
  // The list is rebuilt on each appearance, so changes made on pushed pages show on return.
  reloadList();
}

void MyFriendViewController::viewDidDisappear(bool animated) {
  BaseBgViewViewController::viewDidDisappear(animated);
  // The fade timer is stopped and the letter removed while the screen is away; `viewWillAppear`
  // adds the letter back.
  if (timer_) timer_->invalidate();
  timer_.reset();
  sectionTitleView_->setHidden(true);
  sectionTitleView_->removeFromSuperview();
}

void MyFriendViewController::updateRedDot() {
  auto& im = services::IMClient::shared();
  const int unread = im.unreadSystemNotificationCount();
  platform::log(QStringLiteral("未读好友邀请数量:%1").arg(unread));
  // With no unread notifications the dot hides without a scan; otherwise it asks
  // `systemNotifications` with 20 and checks those.
  if (unread < 1) {
    redBt_->setHidden(true);
    return;
  }
  redBt_->setHidden(!requestWaits(im.systemNotifications(20), im.friends()));
}

void MyFriendViewController::reloadList() {
  auto& im = services::IMClient::shared();
  // The scroll position goes back to the top before the sections are rebuilt.
  table_->setContentOffset(QPointF(0, 0), false);
  resultArray_.clear();
  const QStringList accounts = isBlacklistMode() ? im.blacklist() : im.friends();
  for (const QString& account : accounts) {
    services::IMUser person = im.user(account);
    // An account the client does not know becomes a placeholder with a null nickname, so
    // `sections` lists it under "没有名字".
    if (!person.isValid()) {
      // Not known to the client yet: listed by its account, without a name.
      person = services::IMUser();
      person.account = account;
      person.nickname = QString();
    }
    resultArray_.append(person);
  }
  letterSortArray_ = sections(resultArray_, &indexArray_);
  // The no-friends text shows only in friend mode with no rows; an empty blacklist shows nothing.
  noFriendsLable_->setHidden(isBlacklistMode() || !resultArray_.isEmpty());
  table_->reloadData();
}

// ---- Section index and the large letter ----

void MyFriendViewController::showSectionTitle(const QString& letter) {
  sectionTitleView_->setText(letter);
  sectionTitleView_->setHidden(false);
  sectionTitleView_->setAlpha(1);
  // Each index tap restarts the one-second timer, so the letter stays up while taps continue.
  if (timer_) timer_->invalidate();
  timer_.reset();
  std::weak_ptr<MyFriendViewController> weakSelf = weakSelfAs<MyFriendViewController>();
  // This is a one-shot timer of 1.0 second, run in the common run-loop mode and tied to this
  // controller's lifetime.
  timer_ = platform::Scheduler::main().scheduleTimer(
      1.0, false,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->timerHandler();
      },
      platform::RunLoopMode::Common, lifetime());
}

void MyFriendViewController::timerHandler() {
  std::weak_ptr<ui::Label> weakLetter = sectionTitleView_;
  platform::Scheduler::main().post(
      [weakLetter] {
        auto letter = weakLetter.lock();
        if (!letter) return;
        // The fade takes 0.3 seconds, and the label is hidden only if the fade finished. An
        // interrupted fade leaves it to the next `showSectionTitle`, which restores alpha 1.
        ui::animate(
            0.3, [letter] { letter->setAlpha(0); },
            [weakLetter](bool finished) {
              auto letter = weakLetter.lock();
              if (letter && finished) letter->setHidden(true);
            });
      },
      lifetime());
}

// ---- Table ----

int MyFriendViewController::numberOfSections(ui::TableView&) { return int(indexArray_.size()); }

int MyFriendViewController::numberOfRows(ui::TableView&, int section) {
  // Out-of-range sections report no rows rather than failing.
  return section >= 0 && section < letterSortArray_.size() ? int(letterSortArray_.at(section).size()) : 0;
}

QStringList MyFriendViewController::sectionIndexTitles(ui::TableView&) { return indexArray_; }

int MyFriendViewController::sectionForSectionIndexTitle(ui::TableView&, const QString& title, int index) {
  showSectionTitle(title);
  // Index titles and sections line up one to one, so the tapped index is also the section to
  // scroll to.
  return index;
}

std::optional<qreal> MyFriendViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return row_height_;
}

std::optional<qreal> MyFriendViewController::heightForHeader(ui::TableView&, int) { return section_height_; }

std::shared_ptr<ui::View> MyFriendViewController::viewForHeader(ui::TableView& tableView, int section) {
  auto header = ui::View::create(QRectF(0, 0, tableView.diy_width(), section_height_));
  auto bg = ui::ImageView::create(QRectF(0, 0, tableView.diy_width(), section_height_));
  bg->setImage(SocialViews::stretched(QStringLiteral("bg_4"), 25, 10, 25, 10));
  header->addSubview(bg);
  auto letter = ui::Label::create(QRectF(d(32), 0, d(50), section_height_));
  letter->setFont(ui::Font::house(d(30)));
  letter->setTextColor(kMyFriendGold);
  // `value` gives an empty string for a section with no letter.
  letter->setText(indexArray_.value(section));
  header->addSubview(letter);
  return header;
}

std::shared_ptr<ui::TableViewCell> MyFriendViewController::cellForRow(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  if (!cell) {
    cell = SocialViews::cardCell(identifier, QRectF(0, 0, tableView.diy_width(), row_height_),
                                 SocialViews::stretched(QStringLiteral("bg_3"), 25, 10, 25, 10));
    auto content = cell->contentView();
    auto avatar = SocialViews::roundAvatar(QRectF(d(32), (row_height_ - d(68)) / 2, d(68), d(68)));
    avatar->setTag(kAvatar);
    content->addSubview(avatar);
    auto name = KMlabel::initWithFrame(QRectF(avatar->right() + 8, 0, 190, row_height_), Qt::white, d(28), false,
                                       false, false, 0, QString());
    name->setColor(kMyFriendGold);
    name->setFontFloat(2);
    name->setTag(kName);
    content->addSubview(name);
  }
  // `at` is used on the section and row, which the table takes from the counts above.
  const Row& row = letterSortArray_.at(indexPath.section).at(indexPath.row);
  auto content = cell->contentView();
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kName))->setText(row.name);
  SocialViews::showAvatar(*std::static_pointer_cast<ui::ImageView>(content->viewWithTag(kAvatar)), row.avatarUrl,
                          row.gender);
  return cell;
}

void MyFriendViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // The sections may have been rebuilt since the tap, so the path is checked before it is used.
  if (indexPath.section >= letterSortArray_.size() || indexPath.row >= letterSortArray_.at(indexPath.section).size())
    return;
  if (!isTop()) return;
  auto detail = std::make_shared<DetialInfoViewController>();
  detail->setIddd(letterSortArray_.at(indexPath.section).at(indexPath.row).account);
  // The detail page gets the row's account and a fixed master id of "0".
  detail->setMasterid(QStringLiteral("0"));
  navigationController()->pushViewController(detail, true);
}

// ---- Actions ----

bool MyFriendViewController::isTop() const {
  auto nav = navigationController();
  return nav && nav->topViewController().get() == this;
}

void MyFriendViewController::addNewFriends() {
  if (!isTop()) return;
  // All system notifications are marked read before the push, so the red dot is hidden on return.
  services::IMClient::shared().markAllSystemNotificationsRead();
  navigationController()->pushViewController(std::make_shared<AddFriendsViewController>(), true);
}

void MyFriendViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
