#pragma once
// Rewards: the tasks and their rewards, the rank board and its daily
// rewards, and the coins and switches of the web service's activity record.
#include "Area.h"
#include "World.h"

namespace standin {

class RewardsArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;
  void seed() override;

  // The student's place on the rank board (1 is the top).
  static int rankOf(World& w, qint64 uid);
  // Task rewards done and not yet claimed (the tab's badge).
  static int waitingRewards(World& w, qint64 uid);
  // Rank rewards that may still be claimed.
  static int waitingBonus(World& w, qint64 uid);
  // The coins a place on the board pays a day.
  static int bonusFor(int rank);

 private:
  Reply jobs(const Request& r);
  Reply claimJob(const Request& r);
  Reply rankBoard(const Request& r);
  Reply active(const Request& r);
  Reply rankBonus(const Request& r);
  Reply claimBonus(const Request& r);

  static QString bonusMessage(const QDate& day, int rank);
  static bool jobDone(World& w, qint64 uid, const JobDef& j);

  static int jobProgress(World& w, qint64 uid, const JobDef& j);
  static QString claimKey(const World& w, const JobDef& j);
  static bool claimed(World& w, qint64 uid, const JobDef& j);
};

}  // namespace standin
