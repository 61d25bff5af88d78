/*
 * Runs a screen scenario once with its replies untouched, then again with each recorded JSON reply
 * altered in one way, and reports what each run left on screen. runOnce() installs a reply filter
 * on the driver's fake HTTP client: with no mutation it records every JSON reply, and with a
 * mutation it swaps only the reply whose method, path and occurrence match. mutationsOf() builds
 * the altered replies from a recording, and check() judges the finished run against the success()
 * entries, loading indicators, raw reply text, invariants and the way out. run() calls these in
 * order and stops after the baseline if that already has findings. checkpoint(), seen_ and raw_
 * carry state between the scenario and check() within one run.
 */
#include "ReplyChecks.h"

#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest-spi.h>

#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// Under AddressSanitizer the crash report hooks the sanitizer's death callback; otherwise it
// installs signal handlers.
#define KEMORA_REPLY_CHECKS_SANITIZED 1
#endif

using platform::Value;

// ---- Types ------------------------------------------------------------------

namespace {

// One step of a key path: a map key or a list index.
struct Step {
  QString key;
  // A step with index -1 is a map key; pathText() and replaced() both test index >= 0 to tell the
  // two apart.
  int index = -1;  // >= 0: a list element
};
using KeyPath = std::vector<Step>;

// Joins steps into the text that needs() and code() name: keys "im" then "accid" give "im.accid",
// and key "grades", index 0, key "name" give "grades[0].name". A path that starts with an index
// gives "[0]" with no leading dot.
QString pathText(const KeyPath& path) {
  QString out;
  for (const Step& s : path) {
    if (s.index >= 0) {
      out += QStringLiteral("[%1]").arg(s.index);
    } else {
      if (!out.isEmpty()) out += '.';
      out += s.key;
    }
  }
  return out;
}

}  // namespace

// A reply as the unmutated run received it.
struct ReplyChecks::Recorded {
  QString method;
  QString path;
  int occurrence = 0;  // 1 for the first reply to that method and path
  FakeHttp::Reply reply;
  QStringList accepted;
  Value body;  // parsed JSON; absent when the body is none
};

struct ReplyChecks::Mutation {
  enum class Kind {
    Key,         // a key of the body changed
    Unreadable,  // a reply that arrived, with a body that reads as nothing
    Failure,     // the request failed (status, content type, no reply)
  };
  QString method;
  QString path;
  int occurrence = 0;
  Kind kind = Kind::Key;
  QString keyPath;          // Kind::Key
  bool keyRemoved = false;  // Kind::Key
  QString description;
  FakeHttp::Reply reply;
};

struct ReplyChecks::RunResult {
  std::shared_ptr<ui::ViewController> screen;
  std::vector<Recorded> recorded;
};

// ---- Crash reports ------------------------------------------------------------

namespace {

// A fixed buffer that is filled ahead of time, so the crash handlers only read it and print it.
char gCurrentRun[512] = "";

void printCurrentRun() {
  if (gCurrentRun[0]) std::fprintf(stderr, "\n*** reply check crashed in the run: %s\n", gCurrentRun);
}

#ifndef KEMORA_REPLY_CHECKS_SANITIZED
// Restores the default action and raises the signal again, so the process still ends by that
// signal once the run is printed.
void onFatalSignal(int signal) {
  printCurrentRun();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

void installCrashReport() {
  // Installs the handlers once per process, however many times run() is called.
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifdef KEMORA_REPLY_CHECKS_SANITIZED
  __sanitizer_set_death_callback(printCurrentRun);
#else
  for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) std::signal(s, onFatalSignal);
#endif
}

void setCurrentRun(const QString& text) {
  // Keeps at most 511 bytes, which leaves room for the terminating zero.
  const QByteArray bytes = text.toUtf8().left(int(sizeof(gCurrentRun)) - 1);
  std::memcpy(gCurrentRun, bytes.constData(), size_t(bytes.size()));
  gCurrentRun[bytes.size()] = '\0';
}

// ---- Mutating a body ------------------------------------------------------------

Value replaced(const Value& node, const KeyPath& path, size_t i, const std::optional<Value>& value) {
  // Returns a copy of node with the step at path[i] changed; an empty value removes the key or
  // element there instead. The copying is rebuilt at each level from the top down, so r.body is
  // never changed.
  const Step& step = path[i];
  const bool last = i + 1 == path.size();
  if (step.index >= 0) {
    Value::List list = node.list();
    // An index past the end of the list leaves the node as it is.
    if (step.index >= int(list.size())) return node;
    if (last) {
      if (value)
        list[size_t(step.index)] = *value;
      else
        list.erase(list.begin() + step.index);
    } else {
      list[size_t(step.index)] = replaced(list[size_t(step.index)], path, i + 1, value);
    }
    return Value(std::move(list));
  }
  Value copy = node;
  if (last) {
    if (value)
      copy.set(step.key, *value);
    else
      copy.remove(step.key);
  } else {
    copy.set(step.key, replaced(node[step.key], path, i + 1, value));
  }
  return copy;
}

// Appends each reachable key path with its value, parents before children. A depth of maxDepth
// stops the descent, so maxDepth 1 lists only the top-level keys or the first top-level element.
void collectPaths(const Value& node, KeyPath& prefix, int depth, int maxDepth, std::vector<std::pair<KeyPath, Value>>& out) {
  if (depth >= maxDepth) return;
  if (node.isMap()) {
    for (const auto& [key, child] : node.map()) {
      prefix.push_back(Step{key, -1});
      out.emplace_back(prefix, child);
      collectPaths(child, prefix, depth + 1, maxDepth, out);
      prefix.pop_back();
    }
  } else if (node.isList() && node.size() > 0) {
    // The first element stands for the others.
    prefix.push_back(Step{QString(), 0});
    out.emplace_back(prefix, node.at(0));
    collectPaths(node.at(0), prefix, depth + 1, maxDepth, out);
    prefix.pop_back();
  }
}

// The wrong-type replacements of a value: text for number, list for map and
// the reverse.
std::vector<Value> wrongTypes(const Value& v) {
  // A null or any other value with no listed type gets no wrong-type replacement; its removal is
  // still tried.
  if (v.isNumber()) return {Value("x")};
  if (v.isText()) return {Value(7)};
  if (v.isBool()) return {Value("x")};
  if (v.isMap()) return {Value(Value::List{})};
  if (v.isList()) return {Value(Value::Map{})};
  return {};
}

QString shown(const Value& v) { return QString::fromUtf8(v.toJson()); }

// Compares whole path segments: a change at "im" covers "im.accid" and "im[0]" but not "imx".
bool isUnder(const QString& keyPath, const QString& wanted) {
  // A change at "im" also changes "im.accid".
  return wanted == keyPath || wanted.startsWith(keyPath + '.') || wanted.startsWith(keyPath + '[');
}

// A 200 page that looks like a sign-in portal, used in place of a JSON reply.
const char* kHtmlPage =
    "<!DOCTYPE html><html><head><title>Service</title></head><body><h1>Welcome</h1>"
    "<p>Please sign in to the network.</p></body></html>";
const char* kHtmlErrorPage =
    "<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad Gateway</h1></center>"
    "<hr><center>nginx</center></body></html>";

}  // namespace

// ---- Success -----------------------------------------------------------------

ReplyChecks::Success& ReplyChecks::Success::needs(const QStringList& keyPaths) {
  // Appends, so needs() may be called several times on one success.
  needs_ += keyPaths;
  return *this;
}

ReplyChecks::Success& ReplyChecks::Success::code(const QString& keyPath, bool missingIsSuccess) {
  code_ = keyPath;
  missingCodeIsSuccess_ = missingIsSuccess;
  return *this;
}

ReplyChecks::Success& ReplyChecks::Success::anyBody() {
  anyBody_ = true;
  return *this;
}

// ---- ReplyChecks -------------------------------------------------------------

ReplyChecks::ReplyChecks(ScreenDriver& screen, Scenario scenario) : screen_(screen), scenario_(std::move(scenario)) {
  // The scenario may be empty when this constructor runs; it is set through scenario() before
  // run().
  leave_ = &ReplyChecks::tapBackButton;
}

ReplyChecks& ReplyChecks::scenario(Scenario scenario) {
  scenario_ = std::move(scenario);
  return *this;
}

ReplyChecks& ReplyChecks::prepare(Hook hook) {
  prepare_ = std::move(hook);
  return *this;
}

ReplyChecks& ReplyChecks::cleanup(Hook hook) {
  cleanup_ = std::move(hook);
  return *this;
}

ReplyChecks::Success& ReplyChecks::success(const QString& method, const QString& path, Shown shown) {
  auto s = std::make_unique<Success>();
  s->method_ = method;
  s->path_ = path;
  s->shown_ = std::move(shown);
  successes_.push_back(std::move(s));
  return *successes_.back();
}

ReplyChecks& ReplyChecks::leaveBy(Leave leave) {
  leave_ = std::move(leave);
  return *this;
}

ReplyChecks& ReplyChecks::invariant(const QString& name, Invariant check) {
  invariants_.emplace_back(name, std::move(check));
  return *this;
}

ReplyChecks& ReplyChecks::settleFor(double seconds) {
  settle_ = seconds;
  return *this;
}

ReplyChecks& ReplyChecks::only(const QString& method, const QString& path, int occurrence) {
  // The method is stored in upper case and wanted() compares it exactly, so the recorded request's
  // method must match in that form. "*" matches any method.
  only_.emplace_back(method.toUpper(), path, occurrence);
  return *this;
}

ReplyChecks& ReplyChecks::maxDepth(int depth) {
  // Clamped to 1, so even maxDepth(0) still mutates the top-level keys.
  maxDepth_ = std::max(1, depth);
  return *this;
}

// With no only() entries every recorded reply is mutated; an occurrence of 0 matches every
// occurrence.
bool ReplyChecks::wanted(const Recorded& reply) const {
  if (only_.empty()) return true;
  for (const auto& [method, path, occurrence] : only_)
    if ((method == "*" || method == reply.method) && path == reply.path &&
        (occurrence == 0 || occurrence == reply.occurrence))
      return true;
  return false;
}

std::vector<ReplyChecks::Mutation> ReplyChecks::mutationsOf(const Recorded& r) const {
  std::vector<Mutation> out;
  // Returns a pointer to the new last element. It stays valid only until the next push_back, so
  // keyMutation fills it in at once.
  auto add = [&](Mutation::Kind kind, const QString& description, const FakeHttp::Reply& reply) {
    Mutation m;
    m.method = r.method;
    m.path = r.path;
    m.occurrence = r.occurrence;
    m.kind = kind;
    m.description = description;
    m.reply = reply;
    // Every mutated reply keeps the recorded delay, so it arrives when the original would have.
    m.reply.delay = r.reply.delay;
    out.push_back(m);
    return &out.back();
  };
  auto withBody = [&](const QByteArray& body) {
    FakeHttp::Reply reply = r.reply;
    reply.body = body;
    return reply;
  };

  // Which keys the success of this request rests on.
  QStringList needs;
  QStringList codes;
  // Merges needs() and code() from every success() that matches this method and path, including
  // the "*" ones.
  for (const auto& s : successes_) {
    if ((s->method_ == "*" || s->method_.compare(r.method, Qt::CaseInsensitive) == 0) && s->path_ == r.path) {
      needs += s->needs_;
      if (!s->code_.isEmpty()) codes << s->code_;
    }
  }

  // Every key: removed, null, mistyped.
  if (r.body.isMap() || r.body.isList()) {
    std::vector<std::pair<KeyPath, Value>> paths;
    KeyPath prefix;
    collectPaths(r.body, prefix, 0, maxDepth_, paths);
    for (const auto& [path, value] : paths) {
      const QString name = pathText(path);
      auto keyMutation = [&](const std::optional<Value>& to) {
        const Value body = replaced(r.body, path, 0, to);
        const QString what =
            to ? QStringLiteral("\"%1\" → %2").arg(name, shown(*to)) : QStringLiteral("\"%1\" removed").arg(name);
        Mutation* m = add(Mutation::Kind::Key, what, withBody(body.toJson()));
        m->keyPath = name;
        m->keyRemoved = !to;
      };
      // Each path is always removed, and nulled unless it is already null.
      keyMutation(std::nullopt);
      if (!value.isNull()) keyMutation(Value::null());
      std::vector<Value> others = wrongTypes(value);
      if (needs.contains(name)) {
        if (value.isText()) others.insert(others.end(), {Value(""), Value(true)});
        if (value.isMap()) others.push_back(Value("x"));
      }
      if (codes.contains(name))
        others.insert(others.end(), {Value(false), Value(""), Value(Value::List{}), Value(Value::Map{})});
      std::vector<Value> done;
      for (const Value& to : others) {
        // Skips replacements equal to the current value or already tried. For example, a code of
        // "" is not set to "" again.
        if (to == value || std::find(done.begin(), done.end(), to) != done.end()) continue;
        done.push_back(to);
        keyMutation(to);
      }
    }
  }

  // The whole reply.
  add(Mutation::Kind::Unreadable, QStringLiteral("an empty body"), withBody(QByteArray()));
  // A map body is replaced by "[]" and a list body by "{}"; other bodies get no type swap.
  if (r.body.isMap())
    add(Mutation::Kind::Unreadable, QStringLiteral("the body as a list"), withBody("[]"));
  else if (r.body.isList())
    add(Mutation::Kind::Unreadable, QStringLiteral("the body as a map"), withBody("{}"));
  // Cuts the body to half its bytes: a 10-byte body keeps its first 5.
  if (r.reply.body.size() >= 2)
    add(Mutation::Kind::Unreadable, QStringLiteral("truncated JSON"), withBody(r.reply.body.left(r.reply.body.size() / 2)));
  {
    FakeHttp::Reply html = FakeHttp::Reply::text(QString::fromLatin1(kHtmlPage), QStringLiteral("text/html"), 200);
    // If the client's reply classification rejects text/html for the request's accepted types, the
    // page counts as a failure. Otherwise it counts as an unreadable body, which anyBody() allows.
    const bool rejected = net::classifyReply(200, QStringLiteral("text/html"), r.accepted).has_value();
    add(rejected ? Mutation::Kind::Failure : Mutation::Kind::Unreadable, QStringLiteral("an HTML page (200)"), html);
  }
  add(Mutation::Kind::Failure, QStringLiteral("an HTML error page (502)"),
      FakeHttp::Reply::text(QString::fromLatin1(kHtmlErrorPage), QStringLiteral("text/html"), 502));
  // These status replies carry the recorded body and headers, with the transport flag cleared.
  for (int status : {400, 403, 404, 500}) {
    FakeHttp::Reply reply = r.reply;
    reply.status = status;
    reply.transport = false;
    add(Mutation::Kind::Failure, QStringLiteral("status %1").arg(status), reply);
  }
  add(Mutation::Kind::Failure, QStringLiteral("a transport failure"), FakeHttp::Reply::timedOut());
  return out;
}

namespace {
// A reply's text put on screen as it came: an HTML page or a JSON text.
QString rawReplyText(const QStringList& texts) {
  // Returns the first visible text that starts like a JSON map or a list of maps, or that contains
  // an HTML tag, cut to 60 characters. It returns a null string when there is none, which raw_ and
  // check() read as nothing found.
  for (const QString& text : texts) {
    const QString t = text.trimmed();
    if (t.contains(QLatin1String("<html"), Qt::CaseInsensitive) ||
        t.contains(QLatin1String("<!doctype"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("{\"")) ||
        t.startsWith(QLatin1String("[{")))
      return t.left(60);
  }
  return QString();
}
}  // namespace

void ReplyChecks::checkpoint() {
  // seen_ is sized by runOnce(), so checkpoints outside a run mark nothing.
  for (size_t i = 0; i < successes_.size() && i < seen_.size(); ++i)
    if (!seen_[i] && successes_[i]->shown_(screen_)) seen_[i] = true;
  // Only the first raw text found in a run is kept.
  if (raw_.isNull()) raw_ = rawReplyText(screen_.visibleTexts());
}

ReplyChecks::RunResult ReplyChecks::runOnce(const Mutation* mutation) {
  ++runs_;
  RunResult result;
  // Per-run state is reset before restart() and prepare(), so checkpoints during the scenario
  // start from nothing.
  seen_.assign(successes_.size(), false);
  raw_ = QString();
  screen_.restart();
  if (prepare_) prepare_(screen_);

  // Every reply passes here: the unmutated run records them, a mutated run
  // swaps the one it is about.
  auto counts = std::make_shared<std::map<QString, int>>();
  auto recorded = std::make_shared<std::vector<Recorded>>();
  std::optional<Mutation> swap;
  if (mutation) swap = *mutation;
  screen_.http().setReplyFilter([swap, counts, recorded](const FakeHttp::Request& request,
                                                         const FakeHttp::Reply& reply) {
    const QString path = request.path();
    const int occurrence = ++(*counts)[request.method + ' ' + path];
    // A reply counts as JSON if the request accepts application/json or the reply declares it.
    // Everything else passes through unrecorded and unmutated.
    const bool json = request.acceptedContentTypes.contains(QStringLiteral("application/json"), Qt::CaseInsensitive) ||
                      net::bareContentType(reply.contentType) == QLatin1String("application/json");
    if (!json) return reply;
    if (!swap) {
      Recorded r;
      r.method = request.method;
      r.path = path;
      r.occurrence = occurrence;
      r.reply = reply;
      r.accepted = request.acceptedContentTypes;
      // A transport failure keeps the default Value as its body, which has no keys to mutate.
      if (!reply.transport) r.body = Value::fromJson(reply.body);
      recorded->push_back(r);
      return reply;
    }
    // Only the one matching reply is swapped; later occurrences of the same request get their own
    // replies.
    if (swap->method == request.method && swap->path == path && swap->occurrence == occurrence) return swap->reply;
    return reply;
  });

  // The fake reporter on the current thread swallows gtest failures raised by the scenario, the
  // checkpoint and the clock advance until the end of this block. check() runs after this block,
  // so its findings still count.
  if (mutation) {
    // The scenario's own expectations describe the unmutated replies.
    ::testing::TestPartResultArray dropped;
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &dropped);
    result.screen = scenario_(screen_);
    screen_.runPending();
    checkpoint();  // hints of the last reply still show
    screen_.advance(settle_);
  } else {
    result.screen = scenario_(screen_);
    screen_.runPending();
    checkpoint();
    screen_.advance(settle_);
  }
  result.recorded = *recorded;
  return result;
}

::testing::AssertionResult ReplyChecks::tapBackButton(ScreenDriver& screen, const std::shared_ptr<ui::ViewController>&) {
  // Closes at most five alerts in a row, each by its last button, settling after each one.
  for (int guard = 0; guard < 5; ++guard) {
    auto alert = screen.alert();
    if (!alert) break;
    const QStringList titles = alert->buttonTitles();
    if (titles.isEmpty()) return ::testing::AssertionFailure() << "an alert without buttons stays";
    auto r = screen.chooseInAlert(titles.back());
    if (!r) return r;
    screen.settle();
  }
  // Taps the first button whose image or background image is named "back". Visibility is not
  // tested here.
  for (const auto& button : screen.all<ui::Button>()) {
    if (button->currentBackgroundImageName() != QLatin1String("back") && button->currentImageName() != QLatin1String("back"))
      continue;
    return screen.tap(button);
  }
  return ::testing::AssertionFailure() << "no back button shows";
}

void ReplyChecks::check(const RunResult& result, const Mutation* mutation) {
  // The same label that run() gives setCurrentRun(), so findings and crash reports name a run
  // alike.
  const QString run = mutation ? QStringLiteral("%1 %2 #%3, %4")
                                     .arg(mutation->method, mutation->path)
                                     .arg(mutation->occurrence)
                                     .arg(mutation->description)
                               : QStringLiteral("the unmutated replies");
  auto finding = [&](const QString& what) { findings_ << run + ": " + what; };

  // Success, read before anything is left.
  for (size_t i = 0; i < successes_.size(); ++i) {
    const auto& s = successes_[i];
    // Success counts as shown if it holds now or held at any checkpoint of this run.
    const bool shows = s->shown_(screen_) || (i < seen_.size() && seen_[i]);
    // The baseline requires a recorded reply and a shown success for each success(); it judges no
    // forbidden cases.
    if (!mutation) {
      bool asked = false;
      for (const Recorded& r : result.recorded)
        asked = asked || ((s->method_ == "*" || s->method_.compare(r.method, Qt::CaseInsensitive) == 0) && s->path_ == r.path);
      if (!asked)
        finding(QStringLiteral("never got a reply to %1 %2 (is the scenario right?)").arg(s->method_, s->path_));
      else if (!shows)
        finding(QStringLiteral("shows no success for %1 %2 (is the success check right?)").arg(s->method_, s->path_));
      continue;
    }
    // In a mutated run only the successes for the mutated request are judged.
    if (!(s->method_ == "*" || s->method_.compare(mutation->method, Qt::CaseInsensitive) == 0) || s->path_ != mutation->path)
      continue;
    bool forbidden = false;
    switch (mutation->kind) {
      case Mutation::Kind::Failure:
        forbidden = true;
        break;
      case Mutation::Kind::Unreadable:
        forbidden = !s->anyBody_;
        break;
      case Mutation::Kind::Key:
        // A key mutation is forbidden when it touches a needed path or the code path. Removing
        // exactly the code key is still allowed when missingCodeIsSuccess_ is set, while "code" →
        // "x" is always forbidden.
        for (const QString& need : s->needs_) forbidden = forbidden || isUnder(mutation->keyPath, need);
        if (!s->code_.isEmpty() && isUnder(mutation->keyPath, s->code_))
          forbidden = forbidden || !(mutation->keyRemoved && mutation->keyPath == s->code_ && s->missingCodeIsSuccess_);
        break;
    }
    if (forbidden && shows) finding(QStringLiteral("success shows for a refused or failed reply"));
  }

  // Loading indicators.
  for (const auto& hud : screen_.all<ui::HUD>())
    if (hud->mode() == ui::HUD::Mode::Indeterminate && hud->isShowing())
      finding(QStringLiteral("a loading indicator still shows (\"%1\")").arg(hud->labelText()));
  for (const auto& spinner : screen_.all<ui::ActivityIndicatorView>()) {
    if (!spinner->isAnimating()) continue;
    bool inHud = false;
    // Spinners inside a HUD are skipped, since the HUD loop above already reports those.
    for (auto p = spinner->superview(); p; p = p->superview()) inHud = inHud || std::dynamic_pointer_cast<ui::HUD>(p);
    if (!inHud) finding(QStringLiteral("an activity indicator still spins"));
  }

  // Raw replies, now or at a checkpoint.
  QString raw = raw_;
  // Looks at the final screen only if no checkpoint found raw text.
  if (raw.isNull()) raw = rawReplyText(screen_.visibleTexts());
  if (!raw.isNull()) finding(QStringLiteral("a raw reply shows: \"%1\"").arg(raw));

  for (const auto& [name, invariant] : invariants_) {
    auto r = invariant(screen_, result.screen);
    if (!r) finding(name + ": " + QString::fromStdString(r.message()));
  }

  // The way out, when the screen under test is still what the student sees.
  auto onTop = [&] {
    return result.screen && screen_.topViewController() == result.screen && result.screen->isViewLoaded() &&
           screen_.isSeen(*result.screen->view());
  };
  if (onTop()) {
    auto r = leave_(screen_, result.screen);
    // Settles before judging, so a pop animation can finish taking the screen off the top.
    screen_.settle();
    if (!r)
      finding(QStringLiteral("the screen cannot be left: %1 (on top: %2)")
                  .arg(QString::fromStdString(r.message()),
                       screen_.topViewController() ? screen_.topViewController()->className() : QStringLiteral("nothing")));
    else if (onTop())
      finding(QStringLiteral("the screen stays on top after leaving it"));
  }
}

::testing::AssertionResult ReplyChecks::run() {
  installCrashReport();
  findings_.clear();
  runs_ = 0;

  setCurrentRun(QStringLiteral("the unmutated replies"));
  const RunResult baseline = runOnce(nullptr);
  check(baseline, nullptr);
  if (cleanup_) cleanup_(screen_);
  // Mutations only run when the baseline produced no findings, because otherwise every mutated run
  // would repeat the baseline's faults.
  const bool baselineSound = findings_.isEmpty();

  if (baselineSound) {
    for (const Recorded& recorded : baseline.recorded) {
      if (!wanted(recorded)) continue;
      for (const Mutation& mutation : mutationsOf(recorded)) {
        setCurrentRun(QStringLiteral("%1 %2 #%3, %4")
                          .arg(mutation.method, mutation.path)
                          .arg(mutation.occurrence)
                          .arg(mutation.description));
        const RunResult result = runOnce(&mutation);
        check(result, &mutation);
        if (cleanup_) cleanup_(screen_);
      }
    }
  }
  // Clears the crash label and leaves the driver restarted and prepared for the rest of the test.
  setCurrentRun(QString());
  screen_.restart();
  if (prepare_) prepare_(screen_);

  if (findings_.isEmpty()) return ::testing::AssertionSuccess() << runs_ << " runs, no findings";
  auto failure = ::testing::AssertionFailure();
  if (!baselineSound) failure << "the unmutated run already fails its checks (no mutation was tried):\n";
  failure << findings_.size() << " finding(s) in " << runs_ << " runs:\n";
  for (const QString& f : findings_) failure << "  " << f.toStdString() << "\n";
  return failure;
}
