// Start-up time and idle memory of the program beside a bare Qt Widgets
// program (bench/bare_window.cpp: one 375 x 667 window with a label), both
// started the same way: whole processes, alternating, each with a fresh data
// folder, the same arguments and KEMORA_REPORT_FIRST_FRAME set, so each prints the monotonic time
// at which its first frame was painted (src/app/FirstFrameProbe.h).
//
//  - start: from just before the process is forked to its first painted frame;
//  - memory: the process's resident set (VmRSS) once it has sat idle on its
//    first screen for --settle seconds (the program's first screen with a
//    fresh data folder is the welcome pager).
//
// Prints the medians (and quartiles) of each and their ratios; the last line
// is "startup ratio: R memory ratio: M".
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEMORA_TESTS=OFF -DKEMORA_BENCH=ON
//   cmake --build build-bench --target kemora bare_window bench_startup
//   xvfb-run -a build-bench/bench/bench_startup [--runs 25] [--settle 1.5]
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_startup
// Options: --program PATH (default: kemora beside the bench folder), --bare
// PATH (default: bare_window beside this program), --warmup N (runs of each
// discarded first, 2), --verbose (every run).
#include <algorithm>
#include <cerrno>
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

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Sample {
  double startSeconds = 0;
  double rssMiB = 0;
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

// Starts one process, waits for its first frame, lets it sit idle, reads its
// memory and ends it. Nothing when it reports no frame within 60 seconds.
std::optional<Sample> runOnce(const std::string& program, double settleSeconds) {
  std::error_code ec;
  const fs::path data = fs::temp_directory_path() / ("kemora-startup-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(monotonicNs()));
  fs::create_directories(data, ec);
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const std::string dataArg = data.string();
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
    // The services at an address where nothing answers (the discard port):
    // nobody's stand-in on the usual ports changes what the screen does.
    const char* nowhere = "http://127.0.0.1:9";
    execl(program.c_str(), program.c_str(), "--data", dataArg.c_str(), "--api", nowhere, "--web", nowhere,
          "--images", nowhere, "--im", nowhere, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  std::optional<long long> frameNs;
  const long long deadline = t0 + 60LL * 1000000000LL;
  while (!frameNs && monotonicNs() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
    const auto at = text.find("first-frame ");
    if (at != std::string::npos && text.find('\n', at) != std::string::npos)
      frameNs = std::atoll(text.c_str() + at + 12);
  }
  std::optional<Sample> sample;
  if (frameNs) {
    usleep(useconds_t(settleSeconds * 1e6));
    sample = Sample{double(*frameNs - t0) / 1e9, residentMiB(pid)};
  }
  stop(pid);
  close(out[0]);
  fs::remove_all(data, ec);
  return sample;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const std::size_t lo = std::size_t(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

struct Series {
  std::vector<double> start, rss;
  void add(const Sample& s) {
    start.push_back(s.startSeconds);
    rss.push_back(s.rssMiB);
  }
};

void printSeries(const char* name, const Series& s) {
  std::printf("%-8s %2zu runs  start: median %.3f s (quartiles %.3f-%.3f)  memory: median %.1f MiB (quartiles %.1f-%.1f)\n",
              name, s.start.size(), quantile(s.start, 0.5), quantile(s.start, 0.25), quantile(s.start, 0.75),
              quantile(s.rss, 0.5), quantile(s.rss, 0.25), quantile(s.rss, 0.75));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 25, warmup = 2;
  double settle = 1.5;
  bool verbose = false;
  const fs::path self = fs::absolute(fs::path(argv[0]));
  std::string program = (self.parent_path().parent_path() / "kemora").string();
  std::string bare = (self.parent_path() / "bare_window").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--runs" && more) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--settle" && more) settle = std::max(0.0, std::atof(argv[++i]));
    else if (a == "--warmup" && more) warmup = std::max(0, std::atoi(argv[++i]));
    else if (a == "--program" && more) program = argv[++i];
    else if (a == "--bare" && more) bare = argv[++i];
    else if (a == "--verbose") verbose = true;
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--settle S] [--warmup N] [--program PATH] [--bare PATH] [--verbose]\n",
                   argv[0]);
      return 2;
    }
  }
  for (const std::string& p : {program, bare}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "cannot run %s\n", p.c_str());
      return 2;
    }
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("program: %s\nbare:    %s\nplatform: %s, settle %.1f s, %d runs each (alternating), %d warm-up\n",
              program.c_str(), bare.c_str(), platform ? platform : (std::getenv("DISPLAY") ? "xcb" : "default"), settle,
              runs, warmup);
  std::fflush(stdout);

  for (int i = 0; i < warmup; ++i) {
    runOnce(bare, 0);
    runOnce(program, 0);
  }
  Series app, plain;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so neither always follows the other.
    for (int k = 0; k < 2; ++k) {
      const bool isApp = (i + k) % 2 == 0;
      const auto s = runOnce(isApp ? program : bare, settle);
      if (!s) {
        ++failures;
        std::fprintf(stderr, "%s: no first frame\n", isApp ? "program" : "bare");
        continue;
      }
      (isApp ? app : plain).add(*s);
      if (verbose)
        std::printf("  %-7s start %.3f s  memory %.1f MiB\n", isApp ? "program" : "bare", s->startSeconds, s->rssMiB);
    }
  }
  if (app.start.empty() || plain.start.empty()) {
    std::fprintf(stderr, "no measurements (%d failures)\n", failures);
    return 1;
  }
  printSeries("program", app);
  printSeries("bare", plain);
  const double startRatio = quantile(app.start, 0.5) / quantile(plain.start, 0.5);
  const double memoryRatio = quantile(app.rss, 0.5) / quantile(plain.rss, 0.5);
  std::printf("startup ratio: %.2f memory ratio: %.2f\n", startRatio, memoryRatio);
  return failures ? 1 : 0;
}
