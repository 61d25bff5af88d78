#pragma once
// The tasks page, the first segment of the rewards tab: the student's tasks
// in groups (a header row with the group's name, then one row per task with
// its reward and one action: claim the reward, or go to where the task is
// done, or its progress). It loads "/users/jobs/v2" each time it comes on
// screen; a claim ("/users/jobs/<id>/rewards") that the service grants posts
// "RefreashRedNumber" and loads the list again.
//
// Each time a list arrives, the amount of the task with id 1 (the one the
// first-run guide claims) is stored under "rewardPoints" for the tab
// controller's reward panel.
//
// The tab controller makes a fresh instance, never shown, to claim the first
// task during the first-run guide:
//
//   auto claim = std::make_shared<TaskRewardViewController>();
//   claim->reloadTable([](const TaskRewardViewController::ClaimResult& r) { ... });
//
// The instance keeps itself alive until its requests are done.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QSet>
#include <QString>
#include <functional>

class TaskRewardViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  enum class ClaimOutcome {
    Claimed,    // "code" 0, or no "code" at all
    Refused,    // a reply with another code; message holds its "msg"
    SignedOut,  // the services refused the session; the re-login has run
    Failed      // no usable reply (network, server error page)
  };
  struct ClaimResult {
    ClaimOutcome outcome = ClaimOutcome::Failed;
    QString message;
    platform::Value reply;
  };
  using ClaimHandler = std::function<void(const ClaimResult&)>;

  // Tags of a task row's parts.
  enum Tags { kBackground = 1000, kName = 1001, kAmount = 1002, kAction = 1003, kIcon = 1004, kStatus = 1005 };
  static constexpr const char* kCellId = "aaa";

  QString className() const override { return QStringLiteral("TaskRewardViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Claims the task with id "1". The handler, when given, learns how it went.
  void reloadTable(ClaimHandler done = {});
  // GET "<api>/users/jobs/<jobid>/rewards". On "code" 0 (or a reply without
  // "code") posts "RefreashRedNumber" and reloads the task list; a "forbidden"
  // failure runs the re-login.
  void huoquJsonDataWithJobid(const QString& jobid, ClaimHandler done = {});
  // GET "<api>/users/jobs/v2": the task groups, kept in jobgroups().
  void getJsonData();
  // After a load: scrolls to the second or third group when only it has
  // something to claim.
  void dingwei();
  // The action button of the task at (section, row) of the table.
  void clickCellButton(int section, int row);
  // GET "<web>/points/": the invitations, then the gold mine.
  void getFriendJsonData();

  // The groups that hold tasks, as the table shows them.
  const platform::Value& jobgroups() const { return jobgroups_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  // The task a row shows (absent for a header row or a row out of range).
  const platform::Value& taskAt(int section, int row) const;

  // The reward icon of a "btype".
  static QString rewardIconName(const platform::Value& btype);

  // ui::TableViewDataSource / Delegate
  int numberOfSections(ui::TableView& tableView) override;
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void initView();
  void takeList(const platform::Value& reply);
  void storeRewardPoints();
  void fillTaskRow(ui::TableViewCell& cell, const platform::Value& task, int section, int row);
  void openScreen(const std::shared_ptr<ui::ViewController>& screen);

  platform::Value jobgroups_ = platform::Value::List{};
  std::shared_ptr<ui::TableView> table_;
  qreal rowHeight_ = 0;
  // Task ids whose claim is on its way (a second tap sends nothing).
  QSet<QString> claiming_;
  bool openingGoldMine_ = false;
};
