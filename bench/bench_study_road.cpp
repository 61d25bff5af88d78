// The study road with the real web engine against the stand-in on loopback
// (the kemora-standin program, started here on free ports with a fresh state):
//
//  1. the time from the unit tap to the question shown, without the fixed
//     0.6 s reveal delay: the tap signs and sends the session start as the
//     study tab does, pushes the answering screen with the reply (animated),
//     and the clock stops when the question and its options show. Median of
//     `--sessions` sessions (12 by default) of a unit without formulas and
//     of a unit whose questions hold formulas (typeset by MathJax), and the
//     first (cold) session apart; beside each plain session, in the same
//     process, profile and (warm) state, the floor of this design: five bare
//     web views given the five documents of that plain question at once,
//     each answering one script call ("floor"), and the ratios of the
//     medians ("plain ratio": plain tap / floor; "formula ratio": formula
//     tap / plain tap);
//  2. the peak memory (PSS over this process and all of its children, the
//     web engine's included; the stand-in left out) of the application idle,
//     of the application with five question pages loaded (the reference), of
//     the answering screen through whole sessions, and of the review of an
//     18-question session paged through to its end, with the review's peak
//     over the reference ("review ratio").
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEMORA_TESTS=OFF -DKEMORA_BENCH=ON
//   cmake --build build-bench --target bench_study_road kemora-standin
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a build-bench/bench/bench_study_road [--sessions 12]
// (KEMORA_STANDIN names another stand-in program; without a display it can
// also run with QT_QPA_PLATFORM=offscreen.)
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "study/ExerciseViewController.h"
#include "study/LookResultViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

using platform::Value;

namespace {

qint64 gStandinPid = -1;

// ---- Memory: PSS of this process and its descendants (the stand-in aside) ----

std::vector<qint64> descendants(qint64 root) {
  std::map<qint64, qint64> parent;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    if (fields.size() > 1) parent[pid] = fields[1].toLongLong();
  }
  std::vector<qint64> out{root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const auto& [pid, ppid] : parent)
      if (ppid == out[i] && pid != gStandinPid) out.push_back(pid);
  return out;
}

// Kilobytes; the number of processes in `count`.
qint64 pssKb(int* count = nullptr) {
  qint64 total = 0;
  const auto pids = descendants(QCoreApplication::applicationPid());
  for (qint64 pid : pids) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("Pss:")) total += line.mid(4).trimmed().split(' ').first().toLongLong();
  }
  if (count) *count = int(pids.size());
  return total;
}

struct PeakSampler {
  qint64 peak = 0;
  int processes = 0;
  QTimer timer;
  PeakSampler() {
    QObject::connect(&timer, &QTimer::timeout, [this] { sample(); });
  }
  void sample() {
    int n = 0;
    const qint64 now = pssKb(&n);
    if (now > peak) {
      peak = now;
      processes = n;
    }
  }
  void start() {
    sample();
    timer.start(50);
  }
  void stop() {
    timer.stop();
    sample();
  }
};

// ---- The loop ----

// Runs the event loop until `done` (the real scheduler drives the screens);
// false after `ms`.
bool runUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
  }
  return true;
}
void runFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

QString api(const QString& path) { return platform::Settings::current().apiHost + "/kemoraapi/v1" + path; }

// One request through the program's client; the parsed reply (absent on failure).
Value request(const QString& method, const QString& url, const Value& body = Value()) {
  Value out;
  bool done = false;
  auto manager = ServerClient::manager();
  auto ok = [&](const net::HttpResponse& r) {
    out = Value::fromJson(r.body);
    done = true;
  };
  auto fail = [&](const net::HttpError& e, const net::HttpResponse&) {
    std::fprintf(stderr, "%s %s: %s\n", qPrintable(method), qPrintable(url), qPrintable(e.text));
    done = true;
  };
  if (method == "GET") manager->get(url, ok, fail);
  else if (method == "PUT") manager->put(url, body, ok, fail);
  else manager->post(url, body, ok, fail);
  runUntil([&] { return done; });
  return out;
}

bool questionShows(const std::shared_ptr<ExerciseViewController>& ex) {
  return ex && ex->letterButton(3) && !ex->letterButton(3)->isHidden();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Road {
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<QString> finishedSessions;

  // The unit tap as the study tab makes it: the signed start, then the
  // answering screen pushed with the reply. Milliseconds from the tap to the
  // question shown, without the reveal delay; -1 on failure.
  double tapUnit(const QString& unit, std::shared_ptr<ExerciseViewController>* shown) {
    QElapsedTimer clock;
    clock.start();
    Value params(Value::Map{{QStringLiteral("id"), Value(unit)}});
    const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
    const QString url = api(QStringLiteral("/users/dmes?unitid=%1&signature=%2").arg(unit, signature));
    std::shared_ptr<ExerciseViewController> ex;
    auto nav = this->nav;
    ServerClient::manager()->post(
        url, Value(),
        [&ex, nav, unit](const net::HttpResponse& r) {
          ex = std::make_shared<ExerciseViewController>();
          ex->setDict(Value::fromJson(r.body));
          ex->setUnitid(unit);
          nav->pushViewController(ex, true);
        },
        [](const net::HttpError& e, const net::HttpResponse&) { std::fprintf(stderr, "start: %s\n", qPrintable(e.text)); });
    // When each step was first seen: the reply (the push), then the question
    // page and the four options placed.
    double seen[6] = {-1, -1, -1, -1, -1, -1};
    auto note = [&] {
      const double now = clock.nsecsElapsed() / 1e6;
      if (ex && seen[0] < 0) seen[0] = now;
      for (int i = 0; i < 4; ++i)
        if (ex && ex->optionWebView(i) && seen[1 + i] < 0) seen[1 + i] = now;
      if (ex && ex->state() == ExerciseViewController::State::Running && seen[5] < 0) seen[5] = now;
      return questionShows(ex);
    };
    if (!runUntil(note)) return -1;
    lastDocuments.clear();
    if (ex->webView()) lastDocuments << ex->webView()->html();
    for (int i = 0; i < 4; ++i)
      if (ex->optionWebView(i)) lastDocuments << ex->optionWebView(i)->html();
    const double ms = clock.nsecsElapsed() / 1e6 - (ui::screenWidth() > 320 ? 600.0 : 1000.0);
    for (int i = 0; i < 6; ++i) phases[i].push_back(seen[i] - (i ? seen[i - 1] : 0));
    *shown = ex;
    return ms;
  }
  // Per step of the tap-to-question time: the reply, the question page, A, B, C, D.
  std::vector<double> phases[6];
  // The five documents of the last question tapped (question, A-D).
  QStringList lastDocuments;

  // The floor: five bare pages in the same profile given `documents` at once,
  // each asked one script once it has loaded. Milliseconds until the last
  // answer; -1 on failure.
  double floor(const QStringList& documents) {
    auto holder = nav->rootViewController()->view();
    std::vector<std::shared_ptr<ui::WebView>> pages;
    int answered = 0;
    QElapsedTimer clock;
    clock.start();
    struct Asker : ui::WebViewDelegate {
      int* answered = nullptr;
      void webViewDidFinishLoad(ui::WebView& page) override {
        int* count = answered;
        page.evaluateJavaScript(QStringLiteral("document.body.scrollHeight"), [count](const Value&) { ++*count; });
      }
      void webViewDidFailLoad(ui::WebView&, const QString&) override { ++*answered; }
    };
    auto asker = std::make_shared<Asker>();
    asker->answered = &answered;
    for (int i = 0; i < documents.size(); ++i) {
      auto page = ui::WebView::create(QRectF(15, 80 + i * 60, 345, 50));
      page->setBackgroundColor(Qt::transparent);
      page->setHidden(true);
      page->setDelegate(asker);
      holder->addSubview(page);
      page->loadHTMLString(documents[i]);
      pages.push_back(page);
    }
    const bool ok = runUntil([&] { return answered >= int(pages.size()); });
    const double ms = clock.nsecsElapsed() / 1e6;
    for (const auto& p : pages) p->removeFromSuperview();
    pages.clear();
    runFor(100);
    return ok ? ms : -1;
  }

  std::function<void(bool)> onTop;
  // Answers every question with its first option, then leaves the result screen.
  bool finish(const std::shared_ptr<ExerciseViewController>& ex) {
    for (int n = 1;; ++n) {
      if (!runUntil([&] { return questionShows(ex) || nav->topViewController() != ex; })) return false;
      if (nav->topViewController() != ex) {
        if (onTop) onTop(false);
        break;
      }
      ex->clickBt(ex->letterButton(0));
      ex->okBtClick();
      if (!runUntil([&] { return ex->questionNumber() > n || nav->topViewController() != ex; })) return false;
    }
    finishedSessions.push_back(ex->dmeid());
    runFor(800);  // the result screen finishes the session
    nav->popToRootViewControllerAnimated(false);
    runFor(100);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  int sessions = 12;
  for (int i = 1; i + 1 < argc; ++i)
    if (QString(argv[i]) == "--sessions") sessions = std::max(1, QString(argv[i + 1]).toInt());

  // ---- The stand-in, on free ports, with a fresh state ----
  QTemporaryDir state, data;
  QString program = qEnvironmentVariable("KEMORA_STANDIN");
  if (program.isEmpty()) program = QCoreApplication::applicationDirPath() + "/../kemora-standin";
  QProcess standin;
  standin.setProgram(program);
  standin.setArguments({"--port", "0", "--image-port", "0", "--fresh", "--state", state.path()});
  standin.start();
  if (!standin.waitForStarted(10000) || !standin.waitForReadyRead(20000)) {
    std::fprintf(stderr, "the stand-in (%s) did not start\n", qPrintable(program));
    return 1;
  }
  gStandinPid = standin.processId();
  const QString first = QString::fromUtf8(standin.readLine());
  const auto m = QRegularExpression("port=(\\d+) image-port=(\\d+)").match(first);
  if (!m.hasMatch()) {
    std::fprintf(stderr, "the stand-in said: %s\n", qPrintable(first));
    return 1;
  }
  QObject::connect(&standin, &QProcess::readyRead, [&standin] { standin.readAll(); });
  auto& settings = platform::Settings::current();
  settings.apiHost = "http://127.0.0.1:" + m.captured(1);
  settings.webHost = settings.apiHost;
  settings.imageHost = "http://127.0.0.1:" + m.captured(2);
  settings.dataDir = data.path();
  platform::UserDefaults::standard().open(data.filePath("defaults.json"));
  ui::WebView::setDefaultEngine(ui::WebView::Engine::Qt);

  // ---- The demo student signs in ----
  Value credentials = Value::Map{{"username", "13800000000"}, {"password", ToolUtils::md5HexDigest("123456")}};
  const Value signIn = request("POST", api("/auth"), ServerClient::parametersWith(credentials, QStringLiteral("l")));
  if (signIn["token"].text().isEmpty()) {
    std::fprintf(stderr, "the demo student could not sign in\n");
    return 1;
  }
  UserInfo::shareUserInfo().setToken(signIn["token"]);
  UserInfo::shareUserInfo().setUid(signIn["user"]["uid"]);

  // ---- The window: the study stack over a plain root ----
  ui::Window window;
  Road road;
  road.nav = ui::NavigationController::create(std::make_shared<ui::ViewController>());
  ui::setRootViewController(window, road.nav);
  window.makeKeyAndVisible();
  runFor(1500);
  const qint64 idle = pssKb();

  // ---- The reference: five question pages loaded ----
  qint64 firstPagesMs = 0;
  {
    // A question of the sample content and its four options, formulas and all.
    const QStringList texts = {QStringLiteral("<p>单项式 \\(-\\frac{3}{5}x^{2}y\\) 的系数和次数分别是（　）</p>"),
                               QStringLiteral("\\(-\\frac{3}{5}\\)，2"), QStringLiteral("\\(\\frac{3}{5}\\)，3"),
                               QStringLiteral("\\(-\\frac{3}{5}\\)，3"), QStringLiteral("-3，3")};
    std::vector<std::shared_ptr<ui::WebView>> pages;
    QElapsedTimer firstPages;  // the program's first pages: the web engine starts with them
    firstPages.start();
    for (int i = 0; i < 5; ++i) {
      auto web = ui::WebView::create(QRectF(15, 80 + i * 60, 345, 50));
      web->setBackgroundColor(Qt::transparent);
      road.nav->rootViewController()->view()->addSubview(web);
      web->loadHTMLString(ToolUtils::getHtmlString(texts[i]));
      pages.push_back(web);
    }
    runUntil([&] {
      return std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p->hasFinishedLoad(); });
    });
    firstPagesMs = firstPages.elapsed();
    runFor(3000);  // the formulas typeset
  }
  int referenceProcesses = 0;
  const qint64 reference = pssKb(&referenceProcesses);
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(road.nav->rootViewController()->view()->subviews()))
    v->removeFromSuperview();
  runFor(1500);

  // ---- 1. Memory of the answering screen through a session with formulas ----
  // (the first session of the run: nothing of a result screen in memory yet)
  PeakSampler sampler;
  for (int i = 0; i < 1; ++i) {
    std::shared_ptr<ExerciseViewController> ex;
    sampler.timer.start(50);
    if (road.tapUnit("102", &ex) < 0) return 1;
    road.onTop = [&sampler](bool top) {
      if (!top) sampler.stop();
    };
    if (!road.finish(ex)) return 1;
    road.onTop = nullptr;
  }
  const qint64 answeringPeak = sampler.peak;
  const int answeringProcesses = sampler.processes;

  // ---- 2. Tap to question ----
  // The floor is measured beside the warm taps it is compared with: before
  // each one, with the documents of the question tapped before.
  std::vector<double> floors;
  auto series = [&](const QString& unit, double* cold, std::vector<double>* times, bool withFloor) {
    for (int i = 0; i <= sessions; ++i) {
      if (withFloor && i > 0) {
        const double f = road.floor(road.lastDocuments);
        if (f < 0) {
          std::fprintf(stderr, "the floor's pages did not answer\n");
          return false;
        }
        floors.push_back(f);
      }
      std::shared_ptr<ExerciseViewController> ex;
      const double ms = road.tapUnit(unit, &ex);
      if (ms < 0 || !road.finish(ex)) {
        std::fprintf(stderr, "a session of unit %s did not come through\n", qPrintable(unit));
        return false;
      }
      if (i == 0 && cold) *cold = ms;
      else times->push_back(ms);
    }
    return true;
  };
  // The study tab is on screen when a unit is tapped: it keeps the answering
  // screen's second renderer started, and lets it go under the review.
  std::shared_ptr<void> studyTabShown = ui::WebView::keepRendererStarted(ExerciseViewController::kSecondRenderer, true);
  double coldPlain = 0;
  std::vector<double> plain, tex;
  for (auto& p : road.phases) p.clear();
  if (!series("201", &coldPlain, &plain, true)) return 1;  // 语文: no formulas
  std::vector<double> plainPhases[6];
  for (int i = 0; i < 6; ++i) plainPhases[i].swap(road.phases[i]);
  if (!series("102", nullptr, &tex, false)) return 1;  // 整式: formulas in questions and options

  studyTabShown.reset();

  // ---- 3. The review of an 18-question session, paged to its end ----
  Value::List segments;
  for (auto it = road.finishedSessions.rbegin(); it != road.finishedSessions.rend() && segments.size() < 18; ++it) {
    const Value reply = request("GET", api("/users/dmes/" + *it + "/segments"));
    for (const Value& s : reply.list())
      if (segments.size() < 18) segments.push_back(s);
  }
  runFor(1500);
  sampler.peak = 0;
  sampler.start();
  auto review = std::make_shared<LookResultViewController>();
  review->setArray(Value(segments));
  road.nav->pushViewController(review, true);
  const int count = review->questionCount();
  bool paged = runUntil([&] { return review->page(0).complete && !review->page(0).webView->isHidden(); });
  int livePeak = review->livePageCount();
  for (int q = 1; q < count && paged; ++q) {
    review->scrollView()->setContentOffset(QPointF(review->scrollView()->frame().width() * q, 0), false);
    paged = runUntil([&] { return review->page(q).complete; });
    livePeak = std::max(livePeak, review->livePageCount());
    runFor(200);
  }
  sampler.stop();
  const qint64 reviewPeak = sampler.peak;
  const int reviewProcesses = sampler.processes;

  const double plainMedian = median(plain), texMedian = median(tex);
  std::printf("tap to question (reveal delay of 0.6 s left out), %d sessions each:\n", sessions);
  std::printf("  unit without formulas: median %.1f ms (min %.1f, max %.1f); the first, cold session: %.1f ms\n",
              plainMedian, *std::min_element(plain.begin(), plain.end()), *std::max_element(plain.begin(), plain.end()),
              coldPlain);
  std::printf("  unit with formulas (MathJax): median %.1f ms (min %.1f, max %.1f)\n", texMedian,
              *std::min_element(tex.begin(), tex.end()), *std::max_element(tex.begin(), tex.end()));
  const char* steps[6] = {"reply and push", "question page", "option A", "option B", "option C", "option D"};
  std::printf("  median per step without formulas:");
  for (int i = 0; i < 6; ++i) std::printf(" %s %.1f ms%s", steps[i], median(plainPhases[i]), i < 5 ? "," : "\n");
  std::printf("  median per step with formulas:");
  for (int i = 0; i < 6; ++i) std::printf(" %s %.1f ms%s", steps[i], median(road.phases[i]), i < 5 ? "," : "\n");
  const double floorMedian = median(floors);
  std::printf("floor: %.1f ms (median of %zu; five bare pages, the plain question's documents at once, one script each)\n",
              floorMedian, floors.size());
  std::printf("plain ratio: %.2f\n", floorMedian > 0 ? plainMedian / floorMedian : 0.0);
  std::printf("formula ratio: %.2f\n", plainMedian > 0 ? texMedian / plainMedian : 0.0);
  std::printf("the first five pages of the run, from their web views made to loaded (the web engine starting): %lld ms\n",
              static_cast<long long>(firstPagesMs));
  std::printf("memory, PSS over this process and its children (the web engine's):\n");
  std::printf("  application idle: %.1f MB\n", idle / 1024.0);
  std::printf("  idle + the 5 pages of a question with formulas (reference): %.1f MB in %d processes; 1.3 x = %.1f MB\n", reference / 1024.0,
              referenceProcesses, 1.3 * reference / 1024.0);
  std::printf("  answering screen on top, peak over a session with formulas: %.1f MB in %d processes (%.2f x the reference)\n",
              answeringPeak / 1024.0, answeringProcesses, double(answeringPeak) / double(reference));
  std::printf("  review of %d questions paged to the end: peak %.1f MB in %d processes; at most %d pages alive%s\n",
              count, reviewPeak / 1024.0, reviewProcesses, livePeak, paged ? "" : " (paging did not finish)");
  std::printf("review ratio: %.2f\n", reference > 0 ? double(reviewPeak) / double(reference) : 0.0);
  std::fflush(stdout);

  road.nav.reset();
  window.setRootView(nullptr);
  standin.terminate();
  standin.waitForFinished(5000);
  return 0;
}
