#pragma once
// The application API ("/kemoraapi/v1/...") and the web service ("/promos/...")
// as one table of routes that the areas fill (Area.h tells how), over the
// shared World. Runs on the main thread; HTTP plumbing is StandinServer's
// business.
#include "Area.h"
#include "Content.h"
#include "Reply.h"
#include "Request.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace standin {

class AccountsArea;
class World;

class StandinApi {
 public:
  // `nowMs` is the clock for signatures, SMS-code expiry and timestamps.
  // `databasePath` is the SQLite file of the state (empty: in memory); an
  // empty state is seeded from the content. When the state cannot be opened
  // or set up, setupError() says why and every request is answered 500.
  StandinApi(Content content, QByteArray signingKey, std::function<qint64()> nowMs, const QString& databasePath = {});
  ~StandinApi();
  StandinApi(const StandinApi&) = delete;
  StandinApi& operator=(const StandinApi&) = delete;

  // Routes and answers one request (the path carries its base, "/kemoraapi/v1"
  // or "/promos"). Never throws; unknown paths give 404.
  Reply handle(Request request);

  // Where SMS codes and other notable events go (the program's log).
  void setLog(std::function<void(const QString&)> log);
  // A debug option for tests: each SMS code also travels in an
  // "X-Debug-Code" reply header (it is always in the log).
  void setRevealsSmsCodes(bool on);
  // Whether this start found an empty state and seeded it.
  bool seededNow() const { return seededNow_; }

  const Content& content() const;
  World& world() { return *world_; }
  // Tests driving the screens: the SMS code last sent to `mobile` for the
  // purpose `c` ("1", "2", "4"), empty when none is pending.
  QString pendingSmsCode(const QString& mobile, const QString& c) const;
  qint64 demoUid() const { return demoUid_; }

  // Method and path pattern of every route ("*" stands for one path segment).
  QList<QPair<QString, QString>> routeTable() const;
  // Why the stand-in could not be set up (the state cannot be opened, two
  // areas claim one route); empty when all is well.
  QString setupError() const { return setupError_; }

 private:
  struct Route {
    QString method;
    QStringList pattern;  // "*" matches one path segment
    Routes::Access access;
    Routes::Handler handler;
  };
  class Table;
  void seed();
  Reply route(const Route& route, Request& r);

  std::unique_ptr<World> world_;
  std::vector<std::unique_ptr<Area>> areas_;
  AccountsArea* accounts_ = nullptr;
  QList<Route> routes_;
  QString setupError_;
  qint64 demoUid_ = 0;
  bool seededNow_ = false;
};

}  // namespace standin
