#pragma once
// The tasks page of the rewards tab. For now it carries the claim of a task
// and the reload of its list; the tasks page itself (the grouped list with a
// claim or go button per task) is built on this class.
//
// The tab controller makes a fresh instance, never shown, to claim the first
// task during the first-run guide:
//
//   auto claim = std::make_shared<TaskRewardViewController>();
//   claim->reloadTable([](const TaskRewardViewController::ClaimResult& r) { ... });
//
// The instance keeps itself alive until its requests are done.
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <functional>

class TaskRewardViewController : public ui::ViewController {
 public:
  enum class ClaimOutcome {
    Claimed,    // "code" 0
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

  QString className() const override { return QStringLiteral("TaskRewardViewController"); }

  // Claims the task with id "1". The handler, when given, learns how it went.
  void reloadTable(ClaimHandler done = {});
  // GET "<api>/users/jobs/<jobid>/rewards". On "code" 0 posts
  // "RefreashRedNumber" and reloads the task list; a "forbidden" failure runs
  // the re-login.
  void huoquJsonDataWithJobid(const QString& jobid, ClaimHandler done = {});
  // GET "<api>/users/jobs/v2": the task groups, kept in jobgroups().
  void getJsonData();

  const platform::Value& jobgroups() const { return jobgroups_; }

 private:
  platform::Value jobgroups_;
};
