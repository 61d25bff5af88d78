#pragma once
// Study: the books and units, answering sessions and their answers, the item
// cards spent while answering, the finish with its chest and level-up, the
// review, the history, and the bullet comments over the answering screen.
#include "Area.h"
#include "World.h"

namespace standin {

class StudyArea : public Area {
 public:
  using Area::Area;
  void addRoutes(Routes& routes) override;
  void seed() override;

  static constexpr int kQuestionsPerSession = 3;

  // What a student's finished sessions add up to, over all time or over
  // [sinceMs, untilMs).
  struct Totals {
    int sessions = 0;
    int asked = 0;
    int correct = 0;
    int perfect = 0;  // sessions with every question right
    int bestScore = 0;  // the most stars of one session
  };
  static Totals totals(World& w, qint64 uid, qint64 sinceMs = 0, qint64 untilMs = 0);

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

  using Session = World::Session;
  using Segment = World::Segment;
  QJsonObject exerciseJson(qint64 questionId) const;
  QJsonObject segmentJson(const Session& s, const Segment& seg) const;
  QJsonArray itemsJson(qint64 uid) const;
  Session& newSession(qint64 uid, qint64 unitId, const QList<qint64>& questionIds);
  QList<qint64> pickUnitQuestions(qint64 uid, const Unit& unit);
  QList<qint64> pickSmartQuestions(qint64 uid) const;
  Session* ownSession(const Request& r, const QString& idText);
  void finishSession(qint64 uid, Session& s);
  QJsonObject historyRecord(const Session& s) const;
};

}  // namespace standin
