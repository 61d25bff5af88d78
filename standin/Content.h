#pragma once
// The sample content the stand-in serves, read once from a folder of JSON files
// (books.json, grades.json, zones.json, bullets.json, messages.json, jobs.json,
// ranks.json, cards.json, demo.json). Everything here is read-only; the state
// that changes lives in World.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace standin {

struct Question {
  qint64 id = 0;
  qint64 unitId = 0;
  QString content;      // HTML
  QStringList options;  // four HTML texts, each starting with its "A. " .. "D. "
  int answer = 0;       // index of the right option, 0..3
  QString analysis;     // HTML
  int limitSecs = 60;

  // Option ids are derived from the question id so that they are unique over
  // the whole content and stable across restarts.
  qint64 optionId(int index) const { return id * 10 + index + 1; }
  qint64 rightOptionId() const { return optionId(answer); }
  int optionIndex(qint64 optionId) const;  // -1 when it is not one of this question's
};

struct Unit {
  qint64 id = 0;
  QString name;
  QList<qint64> questionIds;
  int sessionLength = 3;  // questions one session of the unit asks
};

struct Book {
  QString name;
  qint64 grade = 0;  // the grade whose shelf holds it; 0 for every grade
  QList<Unit> units;
};

struct JobDef {
  qint64 id = 0;
  QString name;
  int btype = 0;
  int bnum = 0;
  int jtype = 0;
  int atype = 0;
  QString kind;  // what counts: "register", "sessions", "correct", "threestars" (sessions shown with three stars),
                 // "signin" (this week), "rank" (place, or better)
  int total = 1;
  bool daily = false;  // progress counts today's sessions only
};

struct JobGroup {
  QString name;
  QList<JobDef> jobs;
};

struct CardDef {
  qint64 id = 0;
  QString name;
  int status = 0;  // 0: usable while answering
  int icount = 0;  // how many a new student holds
};

struct DemoStudent {
  QString mobile;
  QString password;  // as typed
  QJsonObject profile;  // profile fields as served
  int exp = 0;     // study points and coins its history leaves it with
  int points = 0;
  // Stamina, which may stand above its maximum (the maximum follows the
  // level of `exp`).
  int hp = 10;
  QJsonObject deliveryAddress;  // where its sample goods orders went (name, mobile, address, fulladdress)
};

class Content {
 public:
  // Reads and checks every file of `dir`; on failure gives nothing and says why.
  static std::optional<Content> load(const QString& dir, QString* error);
  // One JSON file `name` of `dir`, size-capped; on failure gives nothing and says why.
  static std::optional<QJsonDocument> readJson(const QString& dir, const QString& name, QString* error);

  QString welcome;
  QList<Book> books;
  QMap<qint64, Question> questions;  // by id
  QJsonArray grades;                 // {"id", "name", "desc", "ord"}
  QJsonArray zones;                  // {"id", "name"}
  qint64 suggestedZone = 0;
  QJsonArray bullets;                // {"bmsg"}
  QJsonArray messages;               // templates: {"msg", "mtype", "aname", "points", "validMinutes"}
  QList<JobGroup> jobGroups;
  QJsonObject rankRules;             // "ruleDesc", "ruleDetail", "rankIntervalStart", "rankIntervalEnd"
  QJsonArray rankStudents;           // sample students of the board
  QList<CardDef> cards;              // in the order the answering screen expects
  DemoStudent demo;
  // The folder the content was read from: an area may keep a file of its own
  // there (the mall's "mall.json").
  QString dir;

  const Unit* unit(qint64 id) const;
  // The books of a grade's shelf: the grade's own, or every book for a grade
  // the content has none of (a student who has not chosen one yet).
  QList<const Book*> booksOfGrade(qint64 grade) const;
  QList<qint64> allQuestionIds() const;  // book and unit order
  bool hasGrade(qint64 id) const;
  bool hasZone(qint64 id) const;
  QString zoneName(qint64 id) const;
  const JobDef* job(qint64 id) const;
  const CardDef* card(qint64 id) const;
};

}  // namespace standin
