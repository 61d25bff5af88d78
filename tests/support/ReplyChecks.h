#pragma once
// Reply checks: a screen test run again with each of its replies mutated, one
// reply and one mutation at a time, each run on a driver started afresh.
//
//   TEST_F(Login, SurvivesEveryReply) {                 // a fixture with a ScreenDriver `screen`
//     ReplyChecks checks(screen);
//     checks.scenario([&](ScreenDriver& s) -> std::shared_ptr<ui::ViewController> {
//       s.http().onPath("POST", "/kemoraapi/v1/auth").json(signInReply());
//       auto login = std::make_shared<LoginViewController>();
//       s.showInNavigation(login);
//       s.replaceText(login->mobileTf(), "13800000000");
//       s.replaceText(login->passwordTf(), "secret");
//       s.tap(login->loginBt());
//       checks.checkpoint();                           // optional: success is looked for here too
//       s.advance(0.5);
//       return login;                                  // the screen under test
//     });
//     checks.prepare([this](ScreenDriver&) { SetUp(); })      // the fixture's set-up, before each run
//         .cleanup([this](ScreenDriver&) { TearDown(); });    // and its tear-down after
//     checks.success("POST", "/kemoraapi/v1/auth",            // what success shows for that request
//                    [](ScreenDriver&) { return !UserInfo::shareUserInfo().token().isNothing(); })
//         .needs({"token", "user"})                    // removed, null or mistyped: no success
//         .code();                                     // "code" other than 0: no success
//     EXPECT_TRUE(checks.run());                        // fails with every finding, one line each
//   }
//
// The scenario drives the screen as a test does (rules on s.http(), taps,
// s.advance()) and returns the screen under test. It should drive, not
// assert: in mutated runs its own expectations are dropped, since they
// describe the unmutated replies; the checks below judge.
//
// How it runs: first the scenario unmutated, recording every JSON reply it
// gets (a request that accepts JSON, or a JSON reply; pictures are left
// alone). That run must pass the checks, must have had a reply to every
// request named in success() and must show each of those successes. Then,
// for each recorded reply (a method, a URL path and its occurrence: "POST
// /kemoraapi/v1/auth #1") and each of its mutations: ScreenDriver::restart(),
// prepare(), the scenario with that one reply mutated, cleanup().
//
// The mutations:
//   - each key of the JSON body (nested maps too; of a list, its first
//     element): removed; null; a wrong type (a number becomes the text "x", a
//     text the number 7, a bool the text "x", a map an empty list, a list an
//     empty map); keys named in needs() also "", true and (a map) "x"; the
//     code() key also false, "", [] and {};
//   - the whole reply: an empty body, the body as a list, truncated JSON, an
//     HTML page (200, text/html), an HTML error page (502), statuses 400, 403,
//     404 and 500 carrying the original body, a transport failure.
//
// The checks, after each run (at the end of the scenario the clock moves on
// settleFor() seconds, 3 by default, so that hints fade and animations end):
//   - nothing crashed: the sanitizers stop the process, and the run that
//     crashed is printed first;
//   - no loading indicator shows (a HUD spinner, or an animating activity
//     indicator, that a student can see);
//   - no reply shows raw (an HTML page or JSON text in a label or hint;
//     looked for when the scenario ends, before the clock moves on, and at
//     each checkpoint());
//   - no success shows for a refused or failed request: for a request named
//     in success(), the predicate must be false (when the scenario ends,
//     after the clock moved on, and at each checkpoint()) after an HTTP
//     failure (status, content type, transport), after an empty, truncated or
//     list body (unless anyBody()), and after a mutation of a key of needs()
//     or code() (a missing "code" still counts when code() allows it);
//   - the screen can still be left: when the screen under test is still on
//     top and seen, leaveBy() must take it off the top. By default it closes
//     any alert by its last button, then taps the house back button (the
//     visible button drawn with "back"); tab roots and screens without a back
//     button give their own;
//   - every invariant() holds.
//
// A run takes 20 to 60 ms under the sanitizers: the login's reply of thirty
// keys, with the grade list's, makes 139 runs in about 3 s. only() and
// maxDepth() narrow the set for screens with large replies.
#include "ScreenDriver.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

namespace ui {
class ViewController;
}

class ReplyChecks {
 public:
  using Scenario = std::function<std::shared_ptr<ui::ViewController>(ScreenDriver&)>;
  using Hook = std::function<void(ScreenDriver&)>;
  using Shown = std::function<bool(ScreenDriver&)>;
  // Takes `screen` (still on top) off the top; says why when it cannot.
  using Leave = std::function<::testing::AssertionResult(ScreenDriver&, const std::shared_ptr<ui::ViewController>& screen)>;
  using Invariant = std::function<::testing::AssertionResult(ScreenDriver&, const std::shared_ptr<ui::ViewController>& screen)>;

  // What success shows for one request (method "*" for any; the URL's path).
  class Success {
   public:
    // Key paths ("token", "user", "im.accid") without which the reply is no
    // success: removing them, nulling or mistyping them must show none.
    Success& needs(const QStringList& keyPaths);
    // The key that reads success only as the number 0 or the text "0"; with
    // missingIsSuccess (the default) a reply without it still counts.
    Success& code(const QString& keyPath = QStringLiteral("code"), bool missingIsSuccess = true);
    // Any reply that arrived counts (the body is not read): only HTTP
    // failures must show no success.
    Success& anyBody();

   private:
    friend class ReplyChecks;
    QString method_;
    QString path_;
    Shown shown_;
    QStringList needs_;
    QString code_;
    bool missingCodeIsSuccess_ = true;
    bool anyBody_ = false;
  };

  // The checks run on `screen` (restarted for each run; left restarted and
  // prepared at the end).
  ReplyChecks(ScreenDriver& screen, Scenario scenario);
  // The same, with the scenario given later (a scenario that calls
  // checkpoint() on these checks).
  explicit ReplyChecks(ScreenDriver& screen) : ReplyChecks(screen, Scenario()) {}
  ReplyChecks& scenario(Scenario scenario);

  ReplyChecks& prepare(Hook hook);
  ReplyChecks& cleanup(Hook hook);
  Success& success(const QString& method, const QString& path, Shown shown);
  ReplyChecks& leaveBy(Leave leave);
  ReplyChecks& invariant(const QString& name, Invariant check);
  ReplyChecks& settleFor(double seconds);
  // Mutates only the replies of this request (may be given several times);
  // with an occurrence, only that one (3: the third reply to it).
  ReplyChecks& only(const QString& method, const QString& path, int occurrence = 0);
  // Key mutations down to this depth (1: the top-level keys only).
  ReplyChecks& maxDepth(int depth);

  // Called by the scenario where a success should be seen before the
  // scenario goes on (a code request's countdown, before the registration
  // closes the screen): a success counts as shown when its check held at any
  // checkpoint or at the end of the run.
  void checkpoint();

  // Runs everything; fails with every finding, one line each.
  ::testing::AssertionResult run();
  // What the last run() found, one line each ("POST /kemoraapi/v1/auth #1,
  // "token" → 7: success shows for a refused reply").
  const QStringList& findings() const { return findings_; }
  // How many runs the last run() made, the unmutated one included.
  int runCount() const { return runs_; }

  // The default leaveBy(): closes any alert by its last button, then taps the
  // visible back button of the house navigation bar.
  static ::testing::AssertionResult tapBackButton(ScreenDriver& screen, const std::shared_ptr<ui::ViewController>&);

  // One mutation of one reply (public for the implementation's helpers).
  struct Mutation;
  struct Recorded;

 private:
  struct RunResult;
  RunResult runOnce(const Mutation* mutation);
  void check(const RunResult& result, const Mutation* mutation);
  std::vector<Mutation> mutationsOf(const Recorded& reply) const;
  bool wanted(const Recorded& reply) const;

  ScreenDriver& screen_;
  Scenario scenario_;
  Hook prepare_, cleanup_;
  std::vector<std::unique_ptr<Success>> successes_;
  Leave leave_;
  std::vector<std::pair<QString, Invariant>> invariants_;
  double settle_ = 3.0;
  std::vector<std::tuple<QString, QString, int>> only_;
  int maxDepth_ = 1000;
  QStringList findings_;
  int runs_ = 0;
  std::vector<bool> seen_;  // per success(): held at a checkpoint of this run
  QString raw_;             // a raw reply text seen at a checkpoint of this run
};
