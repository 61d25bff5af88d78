#pragma once
// What the end-to-end roads share: the stand-in in process on free ports (the
// API, the web service and the picture host on one port, pictures on the
// other), its clock following the program's test clock, the program's
// settings pointed at it with its own HTTP client, the loop run in small
// steps of the test clock until what a road waits for has happened, and at
// the end of every road the check that each balance is the sum of its ledger.
//
// Only programs that link the stand-in (the e2e_* folders, the stand-in's own
// tests) include it. `Base` is the road's screen fixture (any fixture with a
// ScreenDriver `screen`); RoadScreen when the road has none of its own.
#include "RoadScreen.h"
#include "PointsArea.h"
#include "StandinApi.h"
#include "StandinServer.h"
#include "World.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

template <class Base = RoadScreen>
class StandinRoad : public Base {
 protected:
  std::unique_ptr<standin::StandinServer> server;
  QStringList serverLog;
  platform::Settings saved = platform::Settings::current();
  // How far the stand-in's clock runs ahead of the program's, for a road
  // that needs another hour of the day.
  std::shared_ptr<qint64> serviceOffsetMs = std::make_shared<qint64>(0);

  // Starts the stand-in signing with `signingKey` and points the program at
  // it; the shared session, messaging and share clients start empty. Call it
  // as ASSERT_TRUE(startStandin(...)).
  bool startStandin(const char* signingKey, std::function<void(standin::StandinServer::Options&)> more = {}) {
    standin::StandinServer::Options options;
    options.signingKey = signingKey;
    options.nowMs = [offset = serviceOffsetMs] {
      return qint64(platform::Scheduler::main().wallTime() * 1000.0) + *offset;
    };
    if (more) more(options);
    server = std::make_unique<standin::StandinServer>(options);
    server->setLog([this](const QString& line) { serverLog << line; });
    const auto ports = server->start(0, 0);
    if (!ports) {
      ADD_FAILURE() << "the stand-in did not start: " << server->errorString().toStdString();
      return false;
    }
    auto& s = platform::Settings::current();
    s.apiHost = QString("http://127.0.0.1:%1").arg(ports->api);
    s.webHost = s.apiHost;
    s.imageHost = QString("http://127.0.0.1:%1").arg(ports->images);
    s.signingKey = QString::fromLatin1(options.signingKey);
    net::HttpClient::setShared(nullptr);  // the program's own client
    UserInfo::resetSharedForTesting();
    services::IMClient::setShared(nullptr);
    for (auto service : {services::ShareService::QQ, services::ShareService::WeChat, services::ShareService::Weibo})
      services::ShareClient::setShared(service, nullptr);
    ui::Image::clearMissingNames();
    return true;
  }
  void TearDown() override {
    // Whatever the road did, every student's coins are the sum of its ledger.
    if (server && server->api()) {
      const QList<qint64> off = standin::PointsArea::ledgerMismatches(world());
      EXPECT_TRUE(off.isEmpty()) << "students whose balance is not the sum of their ledger: " << off.size() << ", the first "
                                 << (off.isEmpty() ? 0 : off.first());
    }
    UserInfo::resetSharedForTesting();
    services::IMClient::setShared(nullptr);
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    const QString dataDir = platform::Settings::current().dataDir;
    platform::Settings::current() = saved;
    platform::Settings::current().dataDir = dataDir;  // the driver puts its own back
    Base::TearDown();
  }

  standin::World& world() { return server->api()->world(); }

  // The last SMS code the stand-in sent for purpose `c` ("1" registration,
  // "2" reset, "4" top-up), read from its log line; empty when none.
  QString lastSmsCode(const QString& c) const {
    const QRegularExpression re(QString("\\(c=%1\\): (\\d+)$").arg(c));
    for (auto it = serverLog.crbegin(); it != serverLog.crend(); ++it) {
      const auto m = re.match(*it);
      if (m.hasMatch()) return m.captured(1);
    }
    return QString();
  }

  // Runs the loop (real sockets, the test clock in steps of 50 ms) until
  // `done`; a failure with the stand-in's last lines after `ms`.
  bool waitFor(const std::function<bool()>& done, const char* what, int ms = 20000) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
      if (guard.elapsed() > ms) {
        ADD_FAILURE() << "timed out waiting for " << what << "\n"
                      << serverLog.mid(std::max<qsizetype>(0, serverLog.size() - 40)).join('\n').toStdString();
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      this->screen.advance(0.05);
    }
    return true;
  }
  // Lets every request in flight come back (a quiet moment on the loop).
  void quiet(int rounds = 40) {
    for (int i = 0; i < rounds; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      this->screen.advance(0.05);
    }
  }
};
