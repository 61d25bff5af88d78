/*
 * Shows the student's task groups as a table and sends the requests behind it. Each appearance
 * loads the list; takeList keeps only groups that hold tasks, stores task 1's amount, reloads the
 * table, and half a second later dingwei may scroll to a later group that alone has something to
 * claim. Section 2g is group g's header row and section 2g+1 holds its task rows, so taskAt,
 * numberOfRows and cellForRow all halve the section. A granted claim marks its row claimed in
 * jobgroups_ at once, then reloads the list. While a request runs, claiming_ and openingGoldMine_
 * stop the same request from being sent again.
 */
#include "rewards/TaskRewardViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "profile/UserViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardNeighbours.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMTabBarController.h"
#include "study/HistoryViewController.h"

using platform::Value;
using ui::d;

namespace {

// Text colours of a task row: the first is for the task's name; the second is for both the reward
// amount and the status label.
const QColor kNameColor(182, 127, 45);
const QColor kAmountColor(159, 107, 47);

// A task whose reward waits to be claimed.
bool claimable(const Value& task) { return task["status"].integerValue() == 1; }

// True if any task in the group has status 1; dingwei uses this to decide whether a later group is
// worth scrolling to.
bool groupHasClaimable(const Value& group) {
  for (const Value& task : group["jobs"].list())
    if (claimable(task)) return true;
  return false;
}

}  // namespace

// Maps a task's "btype" to an image name: 1, 2, 21 and 23 each have their own icon, and every
// other value gets the default one.
QString TaskRewardViewController::rewardIconName(const Value& btype) {
  switch (btype.integerValue()) {
    case 1: return QStringLiteral("shuoming_jingyanshu");
    case 2: return QStringLiteral("shuoming_tililogo");
    case 21: return QStringLiteral("dadui");
    case 23: return QStringLiteral("shijian");
    default: return QStringLiteral("shuoming_jinbilogo");
  }
}

// ---------------------------------------------------------------- the page

void TaskRewardViewController::viewDidLoad() {
  // Set before initView, because the table's row height and every row part's frame are built from
  // it.
  rowHeight_ = d(100);
  view()->setBackgroundColor(ui::clearColor());
  initView();
}

void TaskRewardViewController::initView() {
  table_ = Alert::DIYSimpleTableView();
  // The table is placed by frame, not by constraints, so its frame must be set again whenever the
  // bounds change, as viewWillAppear does.
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  table_->setFrame(view()->bounds());
  table_->setRowHeight(rowHeight_);
  // The same shared pointer is cast to each interface, so the table gets this controller as both
  // its data source and its delegate.
  auto self = sharedSelfAs<TaskRewardViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table_);
}

void TaskRewardViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The rewards tab sizes this page before showing it.
  if (table_) {
    table_->setFrame(view()->bounds());
    // Returns to the very top, including the top inset, without animation, so each visit starts at
    // the first group.
    table_->setContentOffset(QPointF(0, -table_->contentInset().top), false);
  }
  // The list is fetched on every appearance, not only the first.
  getJsonData();
}

// Even sections are headers and hold no task; odd section 2g+1 maps to group g. For example,
// section 3 row 1 is the second task of group 1. Callers test the result with isMap.
const Value& TaskRewardViewController::taskAt(int section, int row) const {
  // A function-local static, so the returned reference stays valid after the call returns.
  static const Value none;
  if (section % 2 == 0 || row < 0) return none;
  const Value& group = jobgroups_.at(section / 2);
  return row < group["jobs"].size() ? group["jobs"].at(row) : none;
}

// ---------------------------------------------------------------- the list

void TaskRewardViewController::getJsonData() {
  const QString url = RewardRequest::api(QStringLiteral("/users/jobs/v2"));
  platform::log(QStringLiteral("URL : %1").arg(url));
  // The page the tab controller makes only for a claim lives as long as its
  // requests; the shown one lives with the rewards tab.
  auto self = sharedSelfAs<TaskRewardViewController>();
  // Success hands the parsed reply to takeList, which holds self strongly for the duration of the
  // request.
  ServerClient::manager()->get(
      url, [self](const net::HttpResponse& response) { self->takeList(RewardRequest::parse(response)); },
      [](const net::HttpError& error, const net::HttpResponse& response) {
        // The last list stays; the tab's own requests deal with the session.
        RewardRequest::logFailure(error, response);
      });
}

void TaskRewardViewController::takeList(const Value& reply) {
  platform::log(QStringLiteral("获取任务(jobs)列表:%1").arg(QString::fromUtf8(reply.toJson())));
  // A reply without groups says nothing new: the last list stays. Groups
  // that are all empty are a list of their own, with nothing left to claim.
  bool anyGroup = false;
  Value groups = Value::List{};
  for (const Value& group : reply["jobgroups"].list()) {
    // Entries that are not objects are skipped and do not count as groups, so a reply holding only
    // such entries leaves the list unchanged.
    if (!group.isMap()) continue;
    anyGroup = true;
    // Only groups that hold tasks are shown; a group is a header row and its rows.
    if (group["jobs"].isList() && group["jobs"].size() > 0) groups.append(group);
  }
  if (!anyGroup) return;
  jobgroups_ = groups;
  // Stored before the table check, so an instance whose view never loaded, and so has no table,
  // still updates the stored amount.
  storeRewardPoints();
  if (!table_) return;
  table_->reloadData();
  std::weak_ptr<TaskRewardViewController> weakSelf = weakSelfAs<TaskRewardViewController>();
  // The scroll waits half a second after reloadData and keeps only a weak pointer, so a page that
  // is gone by then is not scrolled.
  platform::Scheduler::main().after(
      0.5,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->dingwei();
      },
      lifetime());
}

// The first-run reward panel shows what task 1 pays; a list without task 1
// leaves the stored amount as it was.
void TaskRewardViewController::storeRewardPoints() {
  // Stops at the first task whose id text is "1", whether or not it has an amount.
  for (const Value& group : jobgroups_.list()) {
    for (const Value& task : group["jobs"].list()) {
      if (task["id"].text() != QLatin1String("1")) continue;
      const QString amount = task["bnum"].text();
      // The test is isNull, not isEmpty, so an empty amount text is still stored.
      if (amount.isNull()) return;
      auto& store = platform::UserDefaults::standard();
      store.setObject(amount, QStringLiteral("rewardPoints"));
      store.synchronize();
      return;
    }
  }
}

void TaskRewardViewController::dingwei() {
  if (!table_) return;
  int target = -1;
  const auto n = jobgroups_.size();
  // Only lists of two or three groups are checked. With two groups, the target is section 3 (the
  // second group's tasks) when only that group has a claimable task. With three groups, the target
  // is section 5 when neither of the first two has one and the third does.
  if (n == 2) {
    if (!groupHasClaimable(jobgroups_.at(0)) && groupHasClaimable(jobgroups_.at(1))) target = 3;
  } else if (n == 3) {
    if (!groupHasClaimable(jobgroups_.at(0)) && !groupHasClaimable(jobgroups_.at(1)) &&
        groupHasClaimable(jobgroups_.at(2)))
      target = 5;
  }
  // Also skips the scroll when the table's section count has not caught up with the list.
  if (target < 0 || target >= table_->numberOfSections()) return;
  // Weak pointer, so the animation block does not keep the table alive.
  std::weak_ptr<ui::TableView> table = table_;
  ui::animate(0.5, [table, target] {
    if (auto t = table.lock()) t->scrollToRow(ui::IndexPath{target, 0}, ui::TableView::ScrollPosition::Middle, true);
  });
}

// ---------------------------------------------------------------- claims

void TaskRewardViewController::reloadTable(ClaimHandler done) { huoquJsonDataWithJobid(QStringLiteral("1"), std::move(done)); }

void TaskRewardViewController::huoquJsonDataWithJobid(const QString& jobid, ClaimHandler done) {
  // The id is added to claiming_ here; both handlers remove it before doing anything else, so a
  // later tap can send the claim again.
  if (jobid.isEmpty() || claiming_.contains(jobid)) return;  // a second tap while it runs
  claiming_.insert(jobid);
  // The id is encoded before it goes into the path.
  const QString url = RewardRequest::api(QStringLiteral("/users/jobs/%1/rewards").arg(RewardRequest::encoded(jobid)));
  platform::log(QStringLiteral("url : %1").arg(url));
  // A page that is never shown lives as long as its request: the handlers hold it.
  auto self = sharedSelfAs<TaskRewardViewController>();
  ServerClient::manager()->get(
      url,
      [self, jobid, done](const net::HttpResponse& response) {
        self->claiming_.remove(jobid);
        ClaimResult result;
        result.reply = RewardRequest::parse(response);
        platform::log(QStringLiteral("获取排行奖励信息:%1").arg(QString::fromUtf8(result.reply.toJson())));
        // The services answer some claims without "code": that is a success.
        if (ServiceReply::succeeded(result.reply, ServiceReply::MissingCode::Succeeds)) {
          result.outcome = ClaimOutcome::Claimed;
          // The row shows its claimed look at once, whatever the reload brings.
          for (qsizetype g = 0; g < self->jobgroups_.size(); ++g) {
            Value group = self->jobgroups_.at(g);
            Value jobs = group["jobs"];
            bool changed = false;
            for (qsizetype i = 0; i < jobs.size(); ++i) {
              if (jobs.at(i)["id"].text() != jobid) continue;
              Value task = jobs.at(i);
              task.set(QStringLiteral("status"), 2);
              Value::List list = jobs.list();
              list[size_t(i)] = task;
              jobs = Value(list);
              changed = true;
            }
            if (!changed) continue;
            group.set(QStringLiteral("jobs"), jobs);
            Value::List all = self->jobgroups_.list();
            all[size_t(g)] = group;
            self->jobgroups_ = Value(all);
          }
          // The table is reloaded with the local change first; then the notification is posted and
          // the list is fetched, and the fetched list replaces the local edit when it arrives.
          if (self->table_) self->table_->reloadData();
          platform::NotificationCenter::shared().post(QStringLiteral("RefreashRedNumber"));
          self->getJsonData();
        } else {
          // A map reply that did not succeed is a refusal and carries its "msg"; anything else,
          // such as a reply that did not parse to a map, is Failed.
          result.outcome = result.reply.isMap() ? ClaimOutcome::Refused : ClaimOutcome::Failed;
          if (result.reply.isMap()) result.message = result.reply["msg"].textOr(QString());
        }
        // done runs after the list request has been sent, not after it returns.
        if (done) done(result);
      },
      [self, jobid, done](const net::HttpError& error, const net::HttpResponse& response) {
        self->claiming_.remove(jobid);
        RewardRequest::logFailure(error, response);
        ClaimResult result;
        result.reply = RewardRequest::parse(response);
        // A forbidden error runs the re-login and gives SignedOut. Otherwise an error reply with a
        // non-empty "msg" is Refused, and anything else keeps the default Failed.
        if (RewardRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          result.outcome = ClaimOutcome::SignedOut;
        } else if (result.reply.isMap() && !result.reply["msg"].textOr(QString()).isEmpty()) {
          result.outcome = ClaimOutcome::Refused;
          result.message = result.reply["msg"].text();
        }
        if (done) done(result);
      });
}

// ---------------------------------------------------------------- the rows' actions

void TaskRewardViewController::openScreen(const std::shared_ptr<ui::ViewController>& screen) {
  auto nav = navigationController();
  // A missing navigation controller or a null screen pushes nothing.
  if (!nav || !screen) return;
  // A second tap while the first screen slides in opens nothing more.
  auto top = nav->topViewController();
  auto parent = parentViewController();
  // Pushes only when the top of the stack is this page or its parent view controller; any other
  // screen already on top blocks the push.
  if (top && top.get() != this && top != parent) return;
  nav->pushViewController(screen, true);
}

void TaskRewardViewController::clickCellButton(int section, int row) {
  platform::log(QStringLiteral("section :  %1").arg(section));
  platform::log(QStringLiteral("row : %1").arg(row));
  // A header row, an out-of-range row and a task whose status is neither 0 nor 1 all end without
  // any action.
  const Value& task = taskAt(section, row);
  if (!task.isMap()) return;
  const long long status = task["status"].integerValue();
  if (status == 1) {
    // No handler is passed: the outcome shows only through the row's status and the reloaded list.
    huoquJsonDataWithJobid(task["id"].textOr(QString()));
    return;
  }
  if (status != 0) return;
  // tabs may be null, in which case the tab-switching cases do nothing.
  auto tabs = KMTabBarController::current();
  switch (task["atype"].integerValue()) {
    case 1:
      platform::log(QStringLiteral("去个人资料页"));
      openScreen(std::make_shared<UserViewController>());
      break;
    case 2:
      platform::log(QStringLiteral("去首页"));
      if (tabs) {
        tabs->setSelectedIndex(KMTabBarController::Study);
        tabs->changeViewController(tabs->barButton(KMTabBarController::Study));
      }
      break;
    // atype 3 and 7 only log, and any atype not listed does nothing.
    case 3: platform::log(QStringLiteral("去任务页")); break;
    case 4:
      platform::log(QStringLiteral("去排行榜"));
      openScreen(std::make_shared<RankViewController>());
      break;
    case 5:
      platform::log(QStringLiteral("去签到页"));
      openScreen(std::make_shared<QianDaoViewController>());
      break;
    case 6:
      platform::log(QStringLiteral("去商场"));
      if (tabs) {
        tabs->setSelectedIndex(KMTabBarController::Exchange);
        tabs->changeViewController(tabs->barButton(KMTabBarController::Exchange));
      }
      break;
    case 7: platform::log(QStringLiteral("去道具包")); break;
    case 8:
      platform::log(QStringLiteral("去做题历史"));
      openScreen(std::make_shared<HistoryViewController>());
      break;
    case 9:
      platform::log(QStringLiteral("去邀请页"));
      // The gold-mine screen needs the invitations first, so this case only starts that request.
      getFriendJsonData();
      break;
    default: break;
  }
}

void TaskRewardViewController::getFriendJsonData() {
  // The flag blocks a second request until one of the handlers clears it.
  if (openingGoldMine_) return;
  openingGoldMine_ = true;
  const QString url = RewardRequest::web(QStringLiteral("/points/"));
  platform::log(QStringLiteral("URL:%1").arg(url));
  // Weak pointer, so a page that is closed before the reply arrives opens nothing.
  std::weak_ptr<TaskRewardViewController> weakSelf = weakSelfAs<TaskRewardViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->openingGoldMine_ = false;
        const Value reply = RewardRequest::object(response);
        // If goldMine gives a null screen, openScreen returns without pushing.
        self->openScreen(RewardNeighbours::goldMine(reply["invitations"]));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->openingGoldMine_ = false;
        // Clearing the flag first lets a later tap try again after a failure.
        RewardRequest::failed(*self, error, response);
      },
      lifetime());
}

// ---------------------------------------------------------------- the table

int TaskRewardViewController::numberOfSections(ui::TableView&) { return int(jobgroups_.size() * 2); }

// Even sections are one-row group headers; an odd section holds one row per task of group
// section/2. For example, two groups give four sections: 0 header, 1 tasks, 2 header, 3 tasks.
int TaskRewardViewController::numberOfRows(ui::TableView&, int section) {
  if (section % 2 == 0) return 1;
  return int(jobgroups_.at(section / 2)["jobs"].size());
}

// Every row, header or task, has the height set in viewDidLoad.
std::optional<qreal> TaskRewardViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return rowHeight_; }

void TaskRewardViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Rows act only through their button; a tap on the row itself just clears the selection.
  tableView.deselectRow(indexPath, false);
}

std::shared_ptr<ui::TableViewCell> TaskRewardViewController::cellForRow(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
  // Every row is built anew: a row shows only its own task.
  auto cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QString::fromLatin1(kCellId));
  cell->setBackgroundColor(ui::clearColor());
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  // Packs the position into the tag as section*10+row; for example, section 3 row 2 gives tag 32.
  cell->setTag(indexPath.section * 10 + indexPath.row);
  const qreal w = tableView.diy_width();
  auto content = cell->contentView();
  const bool header = indexPath.section % 2 == 0;

  auto background = ui::ImageView::create(QRectF(0, 0, w, rowHeight_));
  // Headers use bg_2 and task rows use bg_3, stretched with 10-point caps at the left and right so
  // the ends keep their shape.
  background->setImage(ui::Image::named(header ? QStringLiteral("bg_2") : QStringLiteral("bg_3"))
                           .resizableImage(ui::EdgeInsets(0, 10, 0, 10)));
  background->setTag(kBackground);
  content->addSubview(background);

  if (header) {
    auto name = KMLabelb67f2d::create(QRectF(d(19), 0, d(360), rowHeight_));
    name->setFont(ui::Font::system(d(30)));
    name->setTextColor(ui::white());
    // The header shows the group's "name", and is left empty when the name is missing.
    name->setText(jobgroups_.at(indexPath.section / 2)["name"].textOr(QString()));
    content->addSubview(name);
    return cell;
  }
  fillTaskRow(*cell, taskAt(indexPath.section, indexPath.row), indexPath.section, indexPath.row);
  return cell;
}

// Lays the parts out left to right, each starting at the previous part's right edge (name, reward
// icon, amount, action button), then places the status label over the button.
void TaskRewardViewController::fillTaskRow(ui::TableViewCell& cell, const Value& task, int section, int row) {
  auto content = cell.contentView();
  auto name = ui::Label::create(QRectF(d(19), 0, d(299), rowHeight_));
  name->setNumberOfLines(0);
  name->setFont(ui::Font::system(d(28)));
  name->setTextColor(kNameColor);
  name->setText(task["name"].textOr(QString()));
  name->setTag(kName);
  content->addSubview(name);

  // The icon is centred vertically: its y is rowHeight_ minus its own height, divided by two.
  auto icon = ui::ImageView::create(QRectF(name->right(), (rowHeight_ - d(76)) / 2, d(85), d(76)));
  icon->setImageNamed(rewardIconName(task["btype"]));
  icon->setTag(kIcon);
  content->addSubview(icon);

  auto amount = ui::Label::create(QRectF(icon->right(), icon->top(), 36, icon->diy_height()));
  amount->setFont(ui::Font::system(d(28)));
  amount->setTextColor(kAmountColor);
  // Shows the amount with a plus sign; for example, bnum 20 gives "+20".
  amount->setText(QStringLiteral("+%1").arg(task["bnum"].textOr(QString())));
  // The amount has 36 points: a longer one ("+100") takes a smaller size
  // rather than losing its digits.
  for (qreal size = d(28); size > d(16) && amount->sizeThatFits(QSizeF(1000, amount->diy_height())).width() > 36;
       size -= 1)
    amount->setFont(ui::Font::system(size - 1));
  amount->setTag(kAmount);
  content->addSubview(amount);

  auto button = ui::Button::create(QRectF(amount->right(), amount->top(), d(115), d(65)));
  button->setTag(kAction);
  std::weak_ptr<TaskRewardViewController> weakSelf = weakSelfAs<TaskRewardViewController>();
  // The button knows its own row, however many rows a group holds.
  button->onTouchUpInside([weakSelf, section, row] {
    if (auto self = weakSelf.lock()) self->clickCellButton(section, row);
  });
  content->addSubview(button);

  const QRectF b = button->frame();
  // The status label takes the button's frame shifted 4 left and 3 down and made 6 wider, so its
  // text sits where the button would be.
  auto status = ui::Label::create(QRectF(b.x() - 4, b.y() + 3, b.width() + 6, b.height()));
  status->setTextAlignment(ui::TextAlignment::Center);
  status->setFont(ui::Font::system(d(24)));
  status->setTextColor(kAmountColor);
  status->setTag(kStatus);
  content->addSubview(status);

  // Status 1 shows the claim button, and any status other than 0 or 1 shows the disabled claimed
  // image. For status 0, jtype 0 shows the go-do button; any other jtype hides the button and
  // shows text instead.
  const long long state = task["status"].integerValue();
  if (state == 1) {
    button->setImageNamed(QStringLiteral("lingqubt"), ui::ControlState::Normal);
    return;
  }
  if (state != 0) {
    button->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Normal);
    button->setUserInteractionEnabled(false);
    return;
  }
  const long long jtype = task["jtype"].integerValue();
  if (jtype == 0) {
    button->setImageNamed(QStringLiteral("quwancheng"), ui::ControlState::Normal);
    return;
  }
  // A task that cannot be gone to shows where it stands instead.
  button->setAlpha(0);
  button->setUserInteractionEnabled(false);
  switch (jtype) {
    case 1:
      // A jtype 1 task whose name contains that phrase shows only cur_num; other jtype 1 tasks
      // show cur_num/total_num, for example "3/5".
      if (task["name"].textOr(QString()).contains(QStringLiteral("排名进入前")))
        status->setText(QString::number(task["cur_num"].integerValue()));
      else
        status->setText(QStringLiteral("%1/%2").arg(task["cur_num"].integerValue()).arg(task["total_num"].integerValue()));
      break;
    case 2: status->setText(QStringLiteral("未开始")); break;
    case 3: status->setText(QStringLiteral("未上榜")); break;
    default: status->setText(QStringLiteral("未知")); break;
  }
}
