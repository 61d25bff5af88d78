#pragma once
// Points: the web service's side of the coins ("/promos/..."): the balance
// and the ledger of coin movements with its pages, the weekly sign-in, the
// tips asked of parents, and the gold-mine summary ("/points/").
//
// The ledger holds every coin movement (study chests, orders, top-ups,
// tasks, rank rewards, sign-ins, tips, mailbox and gold-mine claims), so a
// student's balance is the sum of its ledger. Another area that moves coins
// adds its line with addNote() in the same request.
//
// Days and weeks: a sign-in day is the calendar day, and signing opens at
// 5:00; the rank rewards' day runs from 5:00 to 5:00 (dayOf); the week (seven slots, and each parent's one tip) starts again on
// Monday at 5:00.
//
// Tips: a student who has answered kTipQuestions questions this week (and
// got at least half of them right) may ask each parent once. Asking (the
// share details of "/itips/shareinfo") stands for the parent paying at once:
// the tip is credited, enters the ledger and counts as pending ("itip" of
// the reminder poll) until the student opens the tipping page again.
#include "Area.h"
#include "World.h"

namespace standin {

class PointsArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;
  void seed() override;

  static constexpr int kNotesPage = 30;
  static constexpr int kTipQuestions = 15;
  static constexpr int kTipPoints = 188;
  // Signing opens at this hour each day; the week starts again on Monday
  // then, and the rank rewards of the day are given from then on.
  static constexpr int kOpeningHour = 5;

  // A line of the ledger (now, with the student's coins already moved).
  static void addNote(World& w, qint64 uid, const QString& name, int points);
  // Students whose balance is not the sum of their ledger (for checks).
  static QList<qint64> ledgerMismatches(World& w);
  // Whether the open slot of this week may be signed now: what the sign-in
  // takes, and what the week's page and the activity page offer.
  static bool signInAvailable(World& w, qint64 uid);
  // Slots of this week signed so far.
  static int signedThisWeek(World& w, qint64 uid) { return signedCount(w, uid, nullptr); }
  // Tips credited that the student has not seen yet.
  static int pendingTips(World& w, qint64 uid);
  // The day a moment falls in: a day runs from 5:00 to 5:00 by the clock.
  static QDate dayOf(const QDateTime& t);
  // The coins of sign-in slot n (0 to 6) of the week.
  static int slotPoints(int slot);

 private:
  Reply point(const Request& r);
  Reply notes(const Request& r);
  Reply notesMore(const Request& r);
  Reply invitations(const Request& r);
  Reply signWeek(const Request& r);
  Reply signIn(const Request& r);
  Reply tipEntries(const Request& r);
  Reply tipInfo(const Request& r);
  Reply tipShareInfo(const Request& r);

  // The key of the week ("yyyy-MM-dd" of its Monday) and of the day.
  static QString weekKey(const QDateTime& t);
  static QString dayKey(const QDateTime& t);
  static int signedCount(World& w, qint64 uid, QString* lastDay);
  // The sign-in's rule, on this week's count and the day last signed.
  static bool signInOpen(World& w, int count, const QString& lastDay);
  static int tipType(World& w, qint64 uid);
  static bool tipPaid(World& w, qint64 uid, int ptype);
};

}  // namespace standin
