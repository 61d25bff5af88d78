// Start-up time, idle memory and the longest stall of the main loop: the
// program as a fresh student starts it, as a returning student starts it, and
// a bare Qt Widgets program (bench/bare_window.cpp: one 375 x 667 window with
// a label). All are whole processes, started in turn with
// KEMORA_REPORT_FIRST_FRAME and KEMORA_REPORT_STALLS set, so each prints the
// monotonic time at which its first frame was painted
// (src/app/FirstFrameProbe.h) and, three seconds in, the longest time its
// main thread did not answer (src/app/StallProbe.h).
//
//  - fresh: an empty data folder and the services at an address where nothing
//    answers; the first screen is the welcome pager.
//  - returning: signed in as the stand-in's demo student (13800000000 /
//    123456, see the README) with bullet comments on (the default), against
//    the stand-in (kemora-standin, started here on free ports with its own
//    fresh state); the first screen is the study tab with its comment rows.
//    The data folder is prepared once by the program's own sign-in code
//    (the login screen's request and SignInReply::store, then the first-run
//    splash marked done, as it leaves the store) and copied for each run.
//  - start: from just before the process is forked to its first painted frame;
//  - memory: the process's resident set (VmRSS) once it has sat on its first
//    screen for --settle seconds and has reported its longest stall;
//  - stall: the longest gap of a 10 ms main-loop timer in the first 3 s.
//
// Prints the medians (and quartiles) of each and their ratios; the last two
// lines are "returning/fresh start ratio: R memory: A / B MiB" (the two
// memories, returning then fresh) and "startup ratio: R memory ratio: M"
// (fresh program against bare).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEMORA_TESTS=OFF -DKEMORA_BENCH=ON
//   cmake --build build-bench --target kemora kemora-standin bare_window bench_startup
//   xvfb-run -a build-bench/bench/bench_startup [--runs 25] [--settle 1.5]
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_startup
// Options: --program PATH (default: kemora beside the bench folder), --standin
// PATH (default: kemora-standin beside the program; --standin none: no
// returning runs), --bare PATH (default: bare_window beside this program),
// --warmup N (runs of each discarded first, 2), --verbose (every run).
//   bench_startup --prepare DIR --api URL
// only signs the demo student in, in the data folder DIR, against the
// stand-in at URL (its images on URL's port unless --images URL), and stops:
// a folder for a walk with `kemora --data DIR` against that stand-in.
#include "account/SignInReply.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The stand-in's demo student (standin/content/demo.json, the README).
const char* const kDemoMobile = "13800000000";
const char* const kDemoPassword = "123456";

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Sample {
  double startSeconds = 0;
  double rssMiB = 0;
  double stallSeconds = NAN;  // not reported
};

// The resident set of a process, in MiB (0 when it cannot be read).
double residentMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      double kib = 0;
      fields >> kib;
      return kib / 1024.0;
    }
  }
  return 0;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

fs::path uniqueTempPath(const std::string& what) {
  return fs::temp_directory_path() /
         ("kemora-startup-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(monotonicNs()));
}

// The value of `key` ("first-frame ", "longest-stall ") on a whole line of
// the process's output, if it has come.
std::optional<long long> reported(const std::string& text, const std::string& key) {
  const auto at = text.find(key);
  if (at == std::string::npos || text.find('\n', at) == std::string::npos) return std::nullopt;
  return std::atoll(text.c_str() + at + key.size());
}

// How one kind of run starts: its program, its arguments after the data
// folder, and the folder it copies (empty: a fresh one).
struct Launch {
  std::string program;
  std::vector<std::string> args;
  fs::path dataTemplate;
};

// Starts one process, waits for its first frame, lets it sit for
// `settleSeconds` and until it has reported its longest stall (at most 10 s
// after its first frame), reads its memory and ends it. Nothing when it
// reports no frame within 60 seconds.
std::optional<Sample> runOnce(const Launch& launch, double settleSeconds) {
  std::error_code ec;
  const fs::path data = uniqueTempPath("data");
  if (launch.dataTemplate.empty()) fs::create_directories(data, ec);
  else fs::copy(launch.dataTemplate, data, fs::copy_options::recursive, ec);
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  std::vector<std::string> argStore = {launch.program, "--data", data.string()};
  argStore.insert(argStore.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const long long t0 = monotonicNs();
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("KEMORA_REPORT_FIRST_FRAME", "1", 1);
    setenv("KEMORA_REPORT_STALLS", "1", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  std::optional<long long> frameNs, stallNs;
  long long deadline = t0 + 60LL * 1000000000LL;
  bool open = true;
  while (open && !(frameNs && stallNs) && monotonicNs() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      open = false;
      break;
    }
    text.append(buffer, std::size_t(n));
    if (!frameNs && (frameNs = reported(text, "first-frame ")))
      deadline = std::min(deadline, *frameNs + 10LL * 1000000000LL);
    if (!stallNs) stallNs = reported(text, "longest-stall ");
  }
  std::optional<Sample> sample;
  if (frameNs) {
    const long long settled = *frameNs + static_cast<long long>(settleSeconds * 1e9);
    if (monotonicNs() < settled) usleep(useconds_t((settled - monotonicNs()) / 1000));
    sample = Sample{double(*frameNs - t0) / 1e9, residentMiB(pid), stallNs ? double(*stallNs) / 1e9 : NAN};
  }
  stop(pid);
  close(out[0]);
  fs::remove_all(data, ec);
  return sample;
}

// ---- The returning student's data folder ----

// In this process (a child of the bench): the program's settings from the
// same options the program takes, its store in `dir`, and the login screen's
// request (LoginViewController::postJsonDataWithUsername) for the demo
// student, whose reply SignInReply stores as the screen does. A returning
// student has been through the first-run splash since, which leaves "show"
// at "0" and the comments on. 0 on success.
int signInDemoStudent(const std::string& dir, const std::string& api, const std::string& images) {
  int argc = 1;
  char name[] = "bench_startup";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  platform::Settings::current() = platform::Settings::fromEnvironmentAndArguments(
      {QStringLiteral("kemora"), QStringLiteral("--data"), QString::fromStdString(dir), QStringLiteral("--api"),
       QString::fromStdString(api), QStringLiteral("--web"), QString::fromStdString(api), QStringLiteral("--im"),
       QString::fromStdString(api), QStringLiteral("--images"), QString::fromStdString(images)});
  std::error_code ec;
  fs::create_directories(dir, ec);
  auto& store = platform::UserDefaults::standard();
  store.open(QString::fromStdString(dir) + QStringLiteral("/defaults.json"));

  platform::Value params = platform::Value::Map{
      {QStringLiteral("username"), QString::fromLatin1(kDemoMobile)},
      {QStringLiteral("password"), ToolUtils::md5HexDigest(QString::fromLatin1(kDemoPassword))}};
  const platform::Value body = ServerClient::parametersWith(params, QStringLiteral("l"));
  int result = 1;
  ServerClient::manager()->post(
      QString::fromStdString(api) + QStringLiteral("/kemoraapi/v1/auth"), body,
      [&result](const net::HttpResponse& response) {
        const platform::Value reply = platform::Value::fromJson(response.bodyText());
        if (SignInReply::isSignIn(reply)) {
          SignInReply::store(reply);
          result = 0;
        } else {
          std::fprintf(stderr, "sign-in refused: %s\n", response.bodyText().toUtf8().constData());
        }
        QCoreApplication::quit();
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        std::fprintf(stderr, "sign-in failed: %s\n", error.text.toUtf8().constData());
        QCoreApplication::quit();
      });
  QTimer::singleShot(30000, &app, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  if (result != 0) return result;
  store.setObject(QStringLiteral("0"), QStringLiteral("show"));
  store.setObject(QStringLiteral("YES"), QStringLiteral("YESorNo"));
  return store.synchronize() ? 0 : 1;
}

// The same in a child process, so that this one starts the programs without
// Qt's threads in it.
bool prepareSignedIn(const fs::path& dir, const std::string& api, const std::string& images) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(signInDemoStudent(dir.string(), api, images));
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The stand-in on free ports, with a fresh state of its own; its output goes
// to a file (it writes a line per request).
struct Standin {
  pid_t pid = -1;
  fs::path folder;
  std::string api, images;

  bool start(const std::string& program) {
    folder = uniqueTempPath("standin");
    std::error_code ec;
    fs::create_directories(folder / "state", ec);
    const std::string log = (folder / "log").string(), state = (folder / "state").string();
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
      execl(program.c_str(), program.c_str(), "--port", "0", "--image-port", "0", "--state", state.c_str(), "--fresh",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // First line: "port=P image-port=Q".
    for (int i = 0; i < 300; ++i) {
      std::ifstream in(log);
      std::string first;
      if (std::getline(in, first) && !in.eof()) {
        unsigned port = 0, imagePort = 0;
        if (std::sscanf(first.c_str(), "port=%u image-port=%u", &port, &imagePort) != 2) break;
        api = "http://127.0.0.1:" + std::to_string(port);
        images = "http://127.0.0.1:" + std::to_string(imagePort);
        return true;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      usleep(100000);
    }
    std::ifstream in(log);
    std::fprintf(stderr, "the stand-in did not start: %s\n",
                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).c_str());
    return false;
  }
  ~Standin() {
    if (pid > 0) stop(pid);
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

double quantile(std::vector<double> v, double q) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const std::size_t lo = std::size_t(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

struct Series {
  const char* name;
  Launch launch;
  std::vector<double> start, rss, stall;
  void add(const Sample& s) {
    start.push_back(s.startSeconds);
    rss.push_back(s.rssMiB);
    stall.push_back(s.stallSeconds);
  }
};

void printSeries(const Series& s) {
  std::printf("%-9s %2zu runs  start: median %.3f s (quartiles %.3f-%.3f)  memory: median %.1f MiB (quartiles "
              "%.1f-%.1f)  longest stall: median %.3f s (max %.3f)\n",
              s.name, s.start.size(), quantile(s.start, 0.5), quantile(s.start, 0.25), quantile(s.start, 0.75),
              quantile(s.rss, 0.5), quantile(s.rss, 0.25), quantile(s.rss, 0.75), quantile(s.stall, 0.5),
              quantile(s.stall, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 25, warmup = 2;
  double settle = 1.5;
  bool verbose = false;
  const fs::path self = fs::absolute(fs::path(argv[0]));
  std::string program = (self.parent_path().parent_path() / "kemora").string();
  std::string bare = (self.parent_path() / "bare_window").string();
  std::string standin;
  std::string prepare, prepareApi, prepareImages;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--runs" && more) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--settle" && more) settle = std::max(0.0, std::atof(argv[++i]));
    else if (a == "--warmup" && more) warmup = std::max(0, std::atoi(argv[++i]));
    else if (a == "--program" && more) program = argv[++i];
    else if (a == "--bare" && more) bare = argv[++i];
    else if (a == "--standin" && more) standin = argv[++i];
    else if (a == "--prepare" && more) prepare = argv[++i];
    else if (a == "--api" && more) prepareApi = argv[++i];
    else if (a == "--images" && more) prepareImages = argv[++i];
    else if (a == "--verbose") verbose = true;
    else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--settle S] [--warmup N] [--program PATH] [--standin PATH|none] [--bare PATH] "
                   "[--verbose]\n       %s --prepare DIR --api URL [--images URL]\n",
                   argv[0], argv[0]);
      return 2;
    }
  }
  if (!prepare.empty()) {
    if (prepareApi.empty()) {
      std::fprintf(stderr, "--prepare needs --api URL\n");
      return 2;
    }
    if (prepareImages.empty()) prepareImages = prepareApi;
    return signInDemoStudent(fs::absolute(prepare).string(), prepareApi, prepareImages);
  }
  if (standin.empty()) standin = (fs::path(program).parent_path() / "kemora-standin").string();
  const bool returning = standin != "none";
  for (const std::string& p : {program, bare}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "cannot run %s\n", p.c_str());
      return 2;
    }
  }
  if (returning && access(standin.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "cannot run %s (--standin none leaves the returning student out)\n", standin.c_str());
    return 2;
  }

  // The services at an address where nothing answers (the discard port):
  // nobody's stand-in on the usual ports changes what a fresh start does.
  const std::string nowhere = "http://127.0.0.1:9";
  std::vector<Series> series = {
      {"fresh", {program, {"--api", nowhere, "--web", nowhere, "--images", nowhere, "--im", nowhere}, {}}, {}, {}, {}},
      {"bare", {bare, {}, {}}, {}, {}, {}}};
  Standin service;
  const fs::path signedIn = uniqueTempPath("returning");
  if (returning) {
    if (!service.start(standin)) return 1;
    if (!prepareSignedIn(signedIn, service.api, service.images)) {
      std::fprintf(stderr, "the demo student could not be signed in against %s\n", service.api.c_str());
      return 1;
    }
    series.push_back({"returning",
                      {program,
                       {"--api", service.api, "--web", service.api, "--images", service.images, "--im", service.api},
                       signedIn},
                      {},
                      {},
                      {}});
  }

  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("program: %s\nbare:    %s\nstand-in: %s\nplatform: %s, settle %.1f s, %d runs each (in turn), %d warm-up\n",
              program.c_str(), bare.c_str(), returning ? service.api.c_str() : "none",
              platform ? platform : (std::getenv("DISPLAY") ? "xcb" : "default"), settle, runs, warmup);
  std::fflush(stdout);

  for (int i = 0; i < warmup; ++i)
    for (const Series& s : series) runOnce(s.launch, 0);
  int failures = 0;
  const std::size_t kinds = series.size();
  for (int i = 0; i < runs; ++i) {
    // Each round starts with another kind, so that none always follows the same one.
    for (std::size_t k = 0; k < kinds; ++k) {
      Series& s = series[(std::size_t(i) + k) % kinds];
      const auto sample = runOnce(s.launch, settle);
      if (!sample) {
        ++failures;
        std::fprintf(stderr, "%s: no first frame\n", s.name);
        continue;
      }
      s.add(*sample);
      if (verbose)
        std::printf("  %-9s start %.3f s  memory %.1f MiB  longest stall %.3f s\n", s.name, sample->startSeconds,
                    sample->rssMiB, sample->stallSeconds);
    }
  }
  std::error_code ec;
  fs::remove_all(signedIn, ec);
  for (const Series& s : series) {
    if (s.start.empty()) {
      std::fprintf(stderr, "no measurements of %s (%d failures)\n", s.name, failures);
      return 1;
    }
  }
  for (const Series& s : series) printSeries(s);
  const Series& fresh = series[0];
  const Series& plain = series[1];
  if (returning) {
    const Series& back = series[2];
    std::printf("returning/fresh start ratio: %.2f memory: %.1f / %.1f MiB\n",
                quantile(back.start, 0.5) / quantile(fresh.start, 0.5), quantile(back.rss, 0.5),
                quantile(fresh.rss, 0.5));
  }
  const double startRatio = quantile(fresh.start, 0.5) / quantile(plain.start, 0.5);
  const double memoryRatio = quantile(fresh.rss, 0.5) / quantile(plain.rss, 0.5);
  std::printf("startup ratio: %.2f memory ratio: %.2f\n", startRatio, memoryRatio);
  return failures ? 1 : 0;
}
