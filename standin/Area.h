#pragma once
// How the stand-in is put together, and how an area adds to it.
//
// The stand-in is split by area as src/ is. Each area is one class deriving
// from Area, in a file pair of its own (AccountsArea, StudyArea, RewardsArea,
// SocialArea, ProfileArea, ...). An area
//   - names the tables and indexes it keeps: tables() gives "CREATE TABLE IF
//     NOT EXISTS ..." / "CREATE INDEX IF NOT EXISTS ..." statements, run at
//     every start. Prefix table names with the area ("mall_orders"); every
//     query a request runs must be served by an index, so that nothing slows
//     down as students accumulate;
//   - brings a state made by an older build to what it keeps now: upgrade(),
//     run at every start after every area's tables exist (so it finds what it
//     has done already, and does nothing then);
//   - fills a new, empty state with its share of the sample content: seed(),
//     run once, after every area's tables exist and the demo student is made;
//   - gives each new student what a new student starts with: studentCreated();
//   - adds its routes: addRoutes().
// A new area is its file pair plus one line (and its #include) in Areas.cpp.
//
// Handlers run on the main thread, one request at a time, each inside one
// transaction that the router commits when the handler returns (whatever the
// status: a refusal may count, as a wrong SMS code does) and rolls back when a
// statement fails (World::exec throws SqlError; the client gets a 500). So a
// handler writes as it goes, and a kill at any moment leaves the state as it
// was before or after a request. State goes through World: exec() and
// value() for the area's own tables, nextId() for new ids, and the student
// record every area shares (profile, study points, coins, cards, tokens).
// What only one area knows stays in its tables; what another area needs of
// it is a static function of that area (StudyArea::totals, RewardsArea::rankOf).
// An area that keeps no state of its own (ProfileArea) adds routes only.
#include "Reply.h"
#include "Request.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace standin {

class World;

// The bases of the two services' paths.
inline const QString kApiBase = QStringLiteral("/kemoraapi/v1");
inline const QString kWebBase = QStringLiteral("/promos");

class Routes {
 public:
  using Handler = std::function<Reply(const Request&)>;
  // Student: the request must carry a live session token ("Authorization:
  // Token T"); the handler finds its student in Request::uid.
  enum class Access { Open, Student };

  // `pattern` is a whole path ("*" matches one segment); where two patterns
  // match a path, the one with a literal segment earlier wins, so
  // "/kemoraapi/v1/users/messages" is served before "/kemoraapi/v1/users/*".
  virtual void add(const QString& method, const QString& pattern, Access access, Handler handler) = 0;

 protected:
  ~Routes() = default;
};

class Area {
 public:
  explicit Area(World& world) : w(world) {}
  virtual ~Area() = default;
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  virtual QStringList tables() const { return {}; }
  virtual void upgrade() {}
  virtual void seed() {}
  virtual void studentCreated(qint64 uid) { (void)uid; }
  virtual void addRoutes(Routes& routes) = 0;

 protected:
  World& w;
};

}  // namespace standin
