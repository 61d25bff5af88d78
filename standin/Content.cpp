/*
 * Reads a folder of JSON content files into one Content value and checks each file before
 * accepting it. load reads the files in a fixed order through readJson, which caps their size and
 * reports parse errors with an offset. It hands books.json to loadBooks, which fills the books,
 * their units and the shared questions map together. The first failure stops loading and leaves
 * its reason in *error, so load never returns a partly filled Content. The lookups after load scan
 * the loaded lists in order and return pointers into them.
 */
#include "Content.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace standin {

namespace {

// Content files are small; anything bigger is a mistake.
constexpr qint64 kMaxContentFile = 4 * 1024 * 1024;

// Lets every check end in one line; error must not be null, which load ensures by substituting a
// local string when its caller passes none.
bool fail(QString* error, const QString& text) {
  *error = text;
  return false;
}

bool loadBooks(Content& c, const QJsonObject& root, QString* error) {
  c.welcome = root.value("welcome").toString();
  // Unit ids are collected across all books, so an id repeated in another book is refused too;
  // question ids are checked against c.questions, which also spans every book.
  QSet<qint64> unitIds;
  for (const QJsonValue& bv : root.value("books").toArray()) {
    const QJsonObject bo = bv.toObject();
    Book book;
    book.name = bo.value("name").toString();
    if (book.name.isEmpty()) return fail(error, "books.json: a book without a name");
    // A missing grade gives 0, which booksOfGrade puts on every grade's shelf.
    book.grade = bo.value("grade").toInteger(0);
    for (const QJsonValue& uv : bo.value("units").toArray()) {
      const QJsonObject uo = uv.toObject();
      Unit unit;
      unit.id = uo.value("id").toInteger();
      unit.name = uo.value("name").toString();
      // toInteger() with no default gives 0 for a missing or non-integer id, so such a unit fails
      // here.
      if (unit.id <= 0 || unit.name.isEmpty()) return fail(error, "books.json: a unit needs an id above 0 and a name");
      if (unitIds.contains(unit.id)) return fail(error, QString("books.json: unit %1 appears twice").arg(unit.id));
      unitIds.insert(unit.id);
      unit.sessionLength = uo.value("sessionLength").toInt(3);
      for (const QJsonValue& qv : uo.value("questions").toArray()) {
        const QJsonObject qo = qv.toObject();
        Question q;
        q.id = qo.value("id").toInteger();
        q.unitId = unit.id;
        q.content = qo.value("content").toString();
        q.analysis = qo.value("analysis").toString();
        // A missing limitSecs gives 60 seconds; an explicit 0 or a negative value is refused
        // below.
        q.limitSecs = qo.value("limitSecs").toInt(60);
        for (const QJsonValue& ov : qo.value("options").toArray()) q.options << ov.toString();
        const QString answer = qo.value("answer").toString();
        // The letter's offset from 'A' is the option index, so "C" gives 2; a longer or empty
        // answer gives -1, and "a" gives 32; both fail the 0..3 check below.
        q.answer = answer.size() == 1 ? answer[0].unicode() - u'A' : -1;
        const QString where = QString("books.json: question %1").arg(q.id);
        // c.questions already holds every earlier question of every book, so ids must be unique
        // over the whole content.
        if (q.id <= 0 || c.questions.contains(q.id)) return fail(error, where + " needs a unique id above 0");
        if (q.content.isEmpty() || q.analysis.isEmpty()) return fail(error, where + " needs a content and an analysis");
        if (q.options.size() != 4) return fail(error, where + " needs four options");
        if (q.answer < 0 || q.answer > 3) return fail(error, where + " needs an answer A to D");
        if (q.limitSecs <= 0) return fail(error, where + " needs a positive limitSecs");
        c.questions.insert(q.id, q);
        unit.questionIds << q.id;
      }
      // A session asks "sessionLength" different questions of its unit (three unless given).
      if (unit.sessionLength < 1 || unit.sessionLength > 50)
        return fail(error, QString("books.json: unit %1 needs a sessionLength of 1 to 50").arg(unit.id));
      // At least three questions are needed even for a shorter session: sessionLength 2 needs 3
      // questions, while sessionLength 5 needs 5.
      if (unit.questionIds.size() < std::max(3, unit.sessionLength))
        return fail(error, QString("books.json: unit %1 needs %2 questions or more").arg(unit.id).arg(std::max(3, unit.sessionLength)));
      book.units << unit;
    }
    c.books << book;
  }
  // A missing or empty "books" array fails here, after every present book has passed its checks.
  if (c.books.isEmpty()) return fail(error, "books.json: no books");
  return true;
}

}  // namespace

std::optional<QJsonDocument> Content::readJson(const QString& dir, const QString& name, QString* error) {
  QFile f(QDir(dir).filePath(name));
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QString("cannot read %1").arg(f.fileName());
    return std::nullopt;
  }
  // The size is checked before readAll, so an oversized file is never read into memory.
  if (f.size() > kMaxContentFile) {
    *error = QString("%1 is too large").arg(f.fileName());
    return std::nullopt;
  }
  QJsonParseError pe;
  QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
  if (pe.error != QJsonParseError::NoError) {
    *error = QString("%1: %2 at offset %3").arg(f.fileName(), pe.errorString()).arg(pe.offset);
    return std::nullopt;
  }
  return doc;
}

// This inverts optionId: question 12 has option ids 121 to 124, so 123 gives 2; an id of another
// question matches no k.
int Question::optionIndex(qint64 optionId) const {
  for (int k = 0; k < options.size(); ++k) {
    if (this->optionId(k) == optionId) return k;
  }
  return -1;
}

std::optional<Content> Content::load(const QString& dir, QString* error) {
  QString ignored;
  // After this, every step can write *error without checking for null.
  if (!error) error = &ignored;
  Content c;
  c.dir = dir;

  auto books = readJson(dir, "books.json", error);
  // books.json is read first, and a failure in either reading or checking it ends the load.
  if (!books || !loadBooks(c, books->object(), error)) return std::nullopt;

  auto grades = readJson(dir, "grades.json", error);
  if (!grades) return std::nullopt;
  // Only the grade ids are checked; every other field passes to clients as written.
  c.grades = grades->object().value("grades").toArray();
  for (const QJsonValue& g : c.grades) {
    if (g.toObject().value("id").toInteger() <= 0) {
      *error = "grades.json: every grade needs an id above 0";
      return std::nullopt;
    }
  }

  auto zones = readJson(dir, "zones.json", error);
  if (!zones) return std::nullopt;
  c.zones = zones->object().value("servers").toArray();
  c.suggestedZone = zones->object().value("suggestServer").toInteger();
  // hasZone needs zoneName to return a null string for an unknown id, so suggestServer must name a
  // listed zone.
  if (!c.hasZone(c.suggestedZone)) {
    *error = "zones.json: suggestServer names no zone";
    return std::nullopt;
  }

  auto bullets = readJson(dir, "bullets.json", error);
  if (!bullets) return std::nullopt;
  // Bullets and messages are taken unchecked; a file whose top level is an object gives an empty
  // array.
  c.bullets = bullets->array();

  auto messages = readJson(dir, "messages.json", error);
  if (!messages) return std::nullopt;
  c.messages = messages->array();

  auto jobs = readJson(dir, "jobs.json", error);
  if (!jobs) return std::nullopt;
  QSet<qint64> jobIds;
  for (const QJsonValue& gv : jobs->object().value("jobgroups").toArray()) {
    JobGroup group;
    group.name = gv.toObject().value("name").toString();
    for (const QJsonValue& jv : gv.toObject().value("jobs").toArray()) {
      const QJsonObject jo = jv.toObject();
      JobDef j;
      j.id = jo.value("id").toInteger();
      j.name = jo.value("name").toString();
      j.btype = jo.value("btype").toInt();
      j.bnum = jo.value("bnum").toInt();
      j.jtype = jo.value("jtype").toInt();
      j.atype = jo.value("atype").toInt();
      j.kind = jo.value("kind").toString();
      // A content folder written for an older build names the three-star
      // tasks "perfect": they count the same sets now.
      if (j.kind == "perfect") j.kind = "threestars";
      // A missing total_num gives 1, while a 0 or negative value fails the check below.
      j.total = jo.value("total_num").toInt(1);
      j.daily = jo.value("daily").toBool();
      static const QStringList kinds{"register", "sessions", "correct", "threestars", "signin", "rank"};
      if (j.id <= 0 || !kinds.contains(j.kind) || j.total <= 0 || jobIds.contains(j.id)) {
        *error = QString("jobs.json: task %1 needs a unique id, a known kind and a positive total_num").arg(j.id);
        return std::nullopt;
      }
      jobIds.insert(j.id);
      group.jobs << j;
    }
    c.jobGroups << group;
  }

  auto ranks = readJson(dir, "ranks.json", error);
  if (!ranks) return std::nullopt;
  c.rankRules = ranks->object();
  // take removes "students", so rankRules keeps only the rule fields and the sample students are
  // held apart.
  c.rankStudents = c.rankRules.take("students").toArray();

  auto cards = readJson(dir, "cards.json", error);
  if (!cards) return std::nullopt;
  for (const QJsonValue& v : cards->object().value("items").toArray()) {
    const QJsonObject o = v.toObject();
    c.cards << CardDef{o.value("id").toInteger(), o.value("name").toString(), o.value("status").toInt(),
                       o.value("icount").toInt()};
  }
  // Only cards 1 and 3 are required; the others are kept in file order, whatever their ids.
  if (!c.card(1) || !c.card(3)) {
    *error = "cards.json: the automatic-correct card (1) and the extend-time card (3) are needed";
    return std::nullopt;
  }

  auto demo = readJson(dir, "demo.json", error);
  if (!demo) return std::nullopt;
  const QJsonObject d = demo->object();
  c.demo.mobile = d.value("mobile").toString();
  c.demo.password = d.value("password").toString();
  c.demo.profile = d.value("profile").toObject();
  c.demo.exp = d.value("exp").toInt();
  c.demo.points = d.value("points").toInt();
  // Without "hp" the DemoStudent default of 10 stays.
  c.demo.hp = d.value("hp").toInt(c.demo.hp);
  c.demo.deliveryAddress = d.value("deliveryAddress").toObject();
  // Only the mobile's length is checked, not that it holds digits.
  if (c.demo.mobile.size() != 11 || c.demo.password.isEmpty()) {
    *error = "demo.json: the demo student needs an 11-digit mobile and a password";
    return std::nullopt;
  }
  return c;
}

const Unit* Content::unit(qint64 id) const {
  for (const Book& b : books) {
    for (const Unit& u : b.units) {
      if (u.id == id) return &u;
    }
  }
  return nullptr;
}

// Grade-0 books go into own too, so own is returned only when some book has exactly this grade:
// with books of grades 7, 0 and 8, grade 7 gets the grade-7 and grade-0 books, while grade 9 gets
// all three.
QList<const Book*> Content::booksOfGrade(qint64 grade) const {
  QList<const Book*> own, all;
  for (const Book& b : books) {
    all << &b;
    if (b.grade == grade || b.grade == 0) own << &b;
  }
  bool anyOwn = false;
  for (const Book* b : own) anyOwn = anyOwn || b->grade == grade;
  return anyOwn ? own : all;
}

// The ids are appended book by book and unit by unit, in file order.
QList<qint64> Content::allQuestionIds() const {
  QList<qint64> out;
  for (const Book& b : books) {
    for (const Unit& u : b.units) out << u.questionIds;
  }
  return out;
}

bool Content::hasGrade(qint64 id) const {
  for (const QJsonValue& g : grades) {
    if (g.toObject().value("id").toInteger() == id) return true;
  }
  return false;
}

// A listed zone without a name gives an empty but non-null string, which still counts as a zone.
bool Content::hasZone(qint64 id) const { return !zoneName(id).isNull(); }

QString Content::zoneName(qint64 id) const {
  for (const QJsonValue& z : zones) {
    if (z.toObject().value("id").toInteger() == id) return z.toObject().value("name").toString("");
  }
  return {};
}

const JobDef* Content::job(qint64 id) const {
  for (const JobGroup& g : jobGroups) {
    for (const JobDef& j : g.jobs) {
      if (j.id == id) return &j;
    }
  }
  return nullptr;
}

const CardDef* Content::card(qint64 id) const {
  for (const CardDef& cd : cards) {
    if (cd.id == id) return &cd;
  }
  return nullptr;
}

}  // namespace standin
