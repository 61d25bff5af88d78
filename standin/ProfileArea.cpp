/*
 * Answers the profile routes for the signed-in student: the zone list with a suggested zone,
 * switching zone, the reminder counts of the tabs and the learning figures. Every handler goes
 * through the shared world `w`. chooseServer stores the zone as the profile field "serverid", and
 * servers reads it back. remind and learning gather counts and totals that the points, social,
 * rewards and study areas compute.
 */
#include "ProfileArea.h"

#include "PointsArea.h"
#include "RewardsArea.h"
#include "SocialArea.h"
#include "StudyArea.h"

#include <algorithm>
#include <limits>

namespace standin {

using namespace util;

void ProfileArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  // Wraps each member handler as a callable that captures this, so the area must outlive the
  // routes it registers.
  auto bind = [this](Reply (ProfileArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/users/servers", A::Student, bind(&ProfileArea::servers));
  routes.add("POST", kApiBase + "/users/servers/*", A::Student, bind(&ProfileArea::chooseServer));
  routes.add("GET", kApiBase + "/users/remind", A::Student, bind(&ProfileArea::remind));
  routes.add("GET", kApiBase + "/users/*/learning", A::Student, bind(&ProfileArea::learning));
}

Reply ProfileArea::servers(const Request& r) {
  // The zone the student is in is the one offered; the content's suggestion
  // for a student whose zone is no longer served.
  qint64 zone = w.profileFields(r.uid).value("serverid").toInteger();
  if (!w.content().hasZone(zone)) zone = w.content().suggestedZone;
  return Reply::ok({{"suggestServer", zone}, {"servers", w.content().zones}, {"choiceService", "0"}});
}

Reply ProfileArea::chooseServer(const Request& r) {
  qint64 id = 0;
  // A missing, non-numeric or unserved id is refused the same way, and the profile is left
  // untouched.
  if (!parseId(r.args.value(0), &id) || !w.content().hasZone(id)) return notFound("没有这个服务器", "unknown zone id");
  w.updateProfile(r.uid, {{"serverid", id}});
  return Reply::ok({}, "换区成功");
}

Reply ProfileArea::remind(const Request& r) {
  return Reply::ok({{"itip", PointsArea::pendingTips(w, r.uid)},
                    {"messages", SocialArea::unreadMessages(w, r.uid)},
                    {"jobRewards", RewardsArea::waitingRewards(w, r.uid)},
                    {"messageBonus", RewardsArea::waitingBonus(w, r.uid)},
                    {"gradeInfo", 0}});
}

Reply ProfileArea::learning(const Request& r) {
  // The path id is compared as text with the uid, so "042" is refused for student 42.
  if (r.args.value(0) != QString::number(r.uid)) return notFound("没有这个用户", "only the signed-in student's figures are served");
  const World::Figures a = w.figures(r.uid);
  // The last seven days: ten sessions a week count as fully active.
  const StudyArea::Totals week = StudyArea::totals(w, r.uid, w.now().addDays(-7).toMSecsSinceEpoch(),
                                                   std::numeric_limits<qint64>::max());
  // Example: 4 sessions in the week give 0.4; 12 give 1.2, which the cap brings to 1.0.
  const double activity = std::min(1.0, week.sessions / 10.0);
  // A week with no questions asked yields 0 rather than a division by zero.
  const double accuracy = week.asked > 0 ? static_cast<double>(week.correct) / week.asked : 0.0;
  const int level = World::levelForExp(a.exp);
  return Reply::ok({{"level", level},
                    {"exp", a.exp},
                    {"expUp", World::expForLevel(level + 1)},  // the points the next level needs
                    {"usercp", a.usercp},
                    {"hp", a.hp},  // may be above the maximum: rewards pay it whole
                    {"hpMax", a.hpMax},
                    {"activityRate", activity},
                    {"accuracyRate", accuracy}});
}

}  // namespace standin
