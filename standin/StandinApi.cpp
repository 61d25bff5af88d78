#include "StandinApi.h"

#include "AccountsArea.h"
#include "Areas.h"
#include "World.h"

#include <QSqlError>

namespace standin {

namespace {

// Days of the demo student's history before the day its state is made.
constexpr int kDemoDays = 13;

QStringList segmentsOf(const QString& path) { return path.split('/', Qt::SkipEmptyParts); }

// Where two patterns match one path, the one with a literal segment earlier
// is the more specific.
bool moreSpecific(const QStringList& a, const QStringList& b) {
  for (int i = 0; i < a.size() && i < b.size(); ++i) {
    const bool la = a[i] != "*", lb = b[i] != "*";
    if (la != lb) return la;
  }
  return false;
}

}  // namespace

class StandinApi::Table : public Routes {
 public:
  explicit Table(StandinApi& api) : api_(api) {}
  void add(const QString& method, const QString& pattern, Access access, Handler handler) override {
    const QStringList parts = segmentsOf(pattern);
    for (const Route& r : api_.routes_) {
      if (r.method == method && r.pattern == parts && api_.setupError_.isEmpty()) {
        api_.setupError_ = QString("two areas serve %1 %2").arg(method, pattern);
      }
    }
    api_.routes_.append(Route{method, parts, access, std::move(handler)});
  }

 private:
  StandinApi& api_;
};

StandinApi::StandinApi(Content content, QByteArray signingKey, std::function<qint64()> nowMs, const QString& databasePath) {
  try {
    world_ = std::make_unique<World>(std::move(content), std::move(signingKey), std::move(nowMs), databasePath);
  } catch (const SqlError& e) {
    setupError_ = QString::fromStdString(e.what());
    return;
  }
  areas_ = makeAreas(*world_);
  QList<Area*> list;
  for (const auto& a : areas_) {
    list << a.get();
    if (!accounts_) accounts_ = dynamic_cast<AccountsArea*>(a.get());
  }
  world_->setAreas(list);
  Table table(*this);
  for (Area* a : list) a->addRoutes(table);
  // The tables, what an older state lacks and, for an empty state, the
  // sample content: all or nothing.
  World& w = *world_;
  try {
    w.db().transaction();
    for (Area* a : list) {
      for (const QString& statement : a->tables()) w.exec(statement);
    }
    for (Area* a : list) a->upgrade();
    if (!w.value("SELECT value FROM world_meta WHERE key = 'seeded'").isValid()) {
      seed();
      w.exec("INSERT INTO world_meta (key, value) VALUES ('seeded', ?)", {util::timeText(w.now())});
      seededNow_ = true;
    }
    if (!w.db().commit()) throw SqlError(("commit: " + w.db().lastError().text()).toStdString());
  } catch (const SqlError& e) {
    w.db().rollback();
    if (setupError_.isEmpty()) setupError_ = "cannot set up the state: " + QString::fromStdString(e.what());
  }
  demoUid_ = w.studentByUsername(w.content().demo.mobile);
}

StandinApi::~StandinApi() = default;

const Content& StandinApi::content() const { return world_->content(); }

void StandinApi::setLog(std::function<void(const QString&)> log) {
  if (world_) world_->setLog(std::move(log));
}

void StandinApi::setRevealsSmsCodes(bool on) {
  if (world_) world_->setRevealsSmsCodes(on);
}

QString StandinApi::pendingSmsCode(const QString& mobile, const QString& c) const {
  if (!accounts_) return {};
  try {
    return accounts_->pendingSmsCode(mobile, c);
  } catch (const SqlError&) {
    return {};
  }
}

QList<QPair<QString, QString>> StandinApi::routeTable() const {
  QList<QPair<QString, QString>> out;
  for (const Route& r : routes_) out.append({r.method, "/" + r.pattern.join('/')});
  return out;
}

// The demo student every new state starts with, then each area's share.
// The demo registered kDemoDays days before the state is made, in the
// afternoon, with nothing (as every new student); each area plays its part
// of the demo's history since then at the moments it happened, through the
// rules its routes keep, and the areas' steps are played in time order.
// What the history leaves is then made the demo's sample figures: the
// newcomer gift is what the sample balance needs beyond the coins the
// history moved (the points area's last step), and the stamina is the
// sample's, above its maximum on purpose.
void StandinApi::seed() {
  World& w = *world_;
  const DemoStudent& d = w.content().demo;
  const QDateTime registered(w.now().date().addDays(-kDemoDays), QTime(16, 2));
  w.playAt(registered, [&] { w.createStudent(d.mobile, util::md5Hex(d.password), d.profile); });
  w.playHistory();
  for (const auto& area : areas_) area->seed();
  w.playHistory();
  const qint64 uid = w.studentByUsername(d.mobile);
  World::Figures f = w.figures(uid);
  f.hp = d.hp;
  w.setFigures(uid, f);
}

Reply StandinApi::handle(Request r) {
  while (r.path.size() > 1 && r.path.endsWith('/')) r.path.chop(1);
  const QStringList parts = segmentsOf(r.path);
  const Route* best = nullptr;
  bool pathKnown = false;
  for (const Route& route : routes_) {
    if (route.pattern.size() != parts.size()) continue;
    bool match = true;
    for (int i = 0; i < parts.size() && match; ++i) match = route.pattern[i] == "*" || route.pattern[i] == parts[i];
    if (!match) continue;
    pathKnown = true;
    if (r.method != route.method) continue;
    if (!best || moreSpecific(route.pattern, best->pattern)) best = &route;
  }
  if (!best) {
    if (pathKnown) return util::notFound("没有这个接口", r.method + " is not served on " + r.path);
    return util::notFound("没有这个接口", "no resource at " + r.path);
  }
  if (!setupError_.isEmpty()) return Reply::error(500, 500, "服务暂时不可用，请稍后再试", setupError_);
  for (int i = 0; i < parts.size(); ++i) {
    if (best->pattern[i] == "*") r.args << parts[i];
  }
  // One transaction per request: committed whatever the status (a refusal may
  // count, as a wrong SMS code does), rolled back when a statement fails.
  World& w = *world_;
  if (!w.db().transaction()) {
    return Reply::error(500, 500, "服务暂时不可用，请稍后再试", "cannot begin: " + w.db().lastError().text());
  }
  try {
    Reply reply = route(*best, r);
    if (!w.db().commit()) throw SqlError(("commit: " + w.db().lastError().text()).toStdString());
    return reply;
  } catch (const SqlError& e) {
    w.db().rollback();
    const QString why = QString::fromStdString(e.what());
    w.log(QString("%1 %2 failed and was undone: %3").arg(r.method, r.path, why));
    return Reply::error(500, 500, "服务暂时不可用，请稍后再试", why);
  }
}

Reply StandinApi::route(const Route& route, Request& r) {
  if (route.access == Routes::Access::Student) {
    const QByteArray auth = r.header("authorization");
    const QString token = auth.startsWith("Token ") ? QString::fromUtf8(auth.mid(6)).trimmed() : QString();
    const qint64 uid = world_->tokenOwner(token);
    if (!uid) {
      return Reply::error(403, 403, "登录已失效，请重新登录",
                          token.isEmpty() ? "no session token" : "unknown or ended session token");
    }
    if (!world_->hasStudent(uid)) return Reply::error(403, 403, "登录已失效，请重新登录", "account is gone");
    r.token = token;
    r.uid = uid;
  }
  return route.handler(r);
}

}  // namespace standin
