#pragma once
// Study: the books and units, answering sessions and their answers, the item
// cards spent while answering, the finish with its chest and level-up, the
// review, the history, and the bullet comments over the answering screen.
#include "Area.h"
#include "World.h"

#include <optional>

namespace standin {

class StudyArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;
  void seed() override;
  void upgrade() override;

  // Questions of a session of the smart set; a unit's sessions ask its "sessionLength".
  static constexpr int kQuestionsPerSession = 3;

  // What a student's finished sessions add up to, over all time (kept as
  // running totals; no best score) or over [sinceMs, untilMs).
  struct Totals {
    int sessions = 0;
    int asked = 0;
    int correct = 0;
    int threeStars = 0;  // sessions shown with three stars (three right answers or more)
    int bestScore = 0;  // the most stars of one session
  };
  static Totals totals(World& w, qint64 uid);
  static Totals totals(World& w, qint64 uid, qint64 sinceMs, qint64 untilMs);

 private:
  Reply entries(const Request& r);
  Reply startSession(const Request& r);
  Reply answer(const Request& r);
  Reply useCard(const Request& r);
  Reply finish(const Request& r);
  Reply review(const Request& r);
  Reply history(const Request& r);
  Reply historyMore(const Request& r);
  Reply bulletScreens(const Request& r);

  struct Segment {
    qint64 id = 0;
    int pos = 0;
    qint64 questionId = 0;
    bool answered = false;
    QString userAnswers;   // the option id as text; empty after a time-out
    bool correct = false;
    bool autoAnswered = false;  // the automatic-correct card was spent on it
    int exp = 0;
  };
  struct Session {
    qint64 id = 0;
    qint64 uid = 0;
    qint64 unitId = 0;  // 0 for the smart set
    QList<Segment> segments;
    bool finished = false;
    qint64 finishedMs = 0;
    QJsonObject finishReply;
    int correct = 0;

    int nextIndex() const;  // the first unanswered segment, -1 when all are answered
  };
  QJsonObject exerciseJson(qint64 questionId) const;
  QJsonObject segmentJson(const Session& s, const Segment& seg) const;
  QJsonArray itemsJson(qint64 uid) const;
  Session newSession(qint64 uid, qint64 unitId, const QList<qint64>& questionIds, qint64 createdMs);
  QList<qint64> pickUnitQuestions(qint64 uid, const Unit& unit);
  QList<qint64> pickSmartQuestions(qint64 uid) const;
  std::optional<Session> ownSession(const Request& r, const QString& idText) const;
  void saveSegment(const Segment& seg);
  // Counts a session as finished at `atMs` with its reply: history, totals,
  // best scores and what the smart set knows of each question.
  void recordFinished(Session& s, qint64 atMs, const QJsonObject& reply);
  QJsonObject finishSession(Session& s);
  QJsonObject chestOf(int correct, int finishedCount) const;
  static int segmentExp(const Segment& seg);
  // Questions a session of the unit asks (null: the smart set).
  int sessionLength(const Unit* unit) const;
  void playDemoSession(qint64 uid, const Unit* unit, int k, int aim, int target, const QList<int>& later);
  static QJsonObject historyRecord(const QSqlQuery& row);
};

}  // namespace standin
