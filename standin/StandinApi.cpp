#include "StandinApi.h"

#include "AccountsArea.h"
#include "Areas.h"
#include "World.h"

namespace standin {

namespace {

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

StandinApi::StandinApi(Content content, QByteArray signingKey, std::function<qint64()> nowMs)
    : world_(std::make_unique<World>(std::move(content), std::move(signingKey), std::move(nowMs))) {
  areas_ = makeAreas(*world_);
  QList<Area*> list;
  for (const auto& a : areas_) {
    list << a.get();
    if (!accounts_) accounts_ = dynamic_cast<AccountsArea*>(a.get());
  }
  world_->setAreas(list);
  for (Area* a : list) {
    for (const QString& statement : a->tables()) world_->exec(statement);
  }
  Table table(*this);
  for (Area* a : list) a->addRoutes(table);
  seed();
}

StandinApi::~StandinApi() = default;

const Content& StandinApi::content() const { return world_->content(); }

void StandinApi::setLog(std::function<void(const QString&)> log) { world_->setLog(std::move(log)); }

QString StandinApi::pendingSmsCode(const QString& mobile, const QString& c) const {
  return accounts_ ? accounts_->pendingSmsCode(mobile, c) : QString();
}

QList<QPair<QString, QString>> StandinApi::routeTable() const {
  QList<QPair<QString, QString>> out;
  for (const Route& r : routes_) out.append({r.method, "/" + r.pattern.join('/')});
  return out;
}

// The demo student every new state starts with, then each area's share.
void StandinApi::seed() {
  World& w = *world_;
  const DemoStudent& d = w.content().demo;
  demoUid_ = w.createStudent(d.mobile, util::md5Hex(d.password), d.profile);
  World::Account& a = w.account(demoUid_);
  a.exp = d.exp;
  a.points = d.points;
  a.usercp = d.usercp;
  for (const auto& area : areas_) area->seed();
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
  for (int i = 0; i < parts.size(); ++i) {
    if (best->pattern[i] == "*") r.args << parts[i];
  }
  if (best->access == Routes::Access::Student) {
    const QByteArray auth = r.header("authorization");
    const QString token = auth.startsWith("Token ") ? QString::fromUtf8(auth.mid(6)).trimmed() : QString();
    const qint64 uid = token.isEmpty() ? 0 : world_->tokenOwner(token);
    if (!uid) {
      return Reply::error(403, 403, "登录已失效，请重新登录",
                          token.isEmpty() ? "no session token" : "unknown or ended session token");
    }
    if (!world_->hasStudent(uid)) return Reply::error(403, 403, "登录已失效，请重新登录", "account is gone");
    r.token = token;
    r.uid = uid;
  }
  return best->handler(r);
}

}  // namespace standin
