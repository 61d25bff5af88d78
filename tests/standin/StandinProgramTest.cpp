// The kemora-standin program as scripts start it: its first line names the
// ports it took, and bad options end it with a message.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The program is built beside the tests' folder.
QString programPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath("../kemora-standin");
}

class StandinProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(programPath())) GTEST_SKIP() << "kemora-standin is not built";
  }
  // Waits for a whole first line, at most 20 s (a guard, not a measurement).
  static QString firstLine(QProcess& p) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
      if (p.canReadLine()) loop.quit();
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    guard.start(20000);
    if (!p.canReadLine()) loop.exec();
    return QString::fromUtf8(p.readLine()).trimmed();
  }
};

TEST_F(StandinProgram, PrintsItsPortsFirstAndServes) {
  QProcess p;
  QTemporaryDir state;
  p.start(programPath(), {"--port", "0", "--image-port", "0", "--state", state.path()});
  ASSERT_TRUE(p.waitForStarted());
  const QString line = firstLine(p);
  const auto m = QRegularExpression("^port=(\\d+) image-port=(\\d+)$").match(line);
  ASSERT_TRUE(m.hasMatch()) << line.toStdString();
  const int port = m.captured(1).toInt();
  EXPECT_GT(port, 0);
  EXPECT_GT(m.captured(2).toInt(), 0);

  QNetworkAccessManager nam;
  QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/kemoraapi/v1/grades").arg(port))));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
  EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), "application/json");
  delete reply;

  p.kill();
  p.waitForFinished();
  // Requests are logged by path only: no query, so no signature or code.
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("GET /kemoraapi/v1/grades 403"));
}

TEST_F(StandinProgram, RefusesBadOptionsAndContent) {
  struct Case {
    QStringList args;
    int exitCode;
  };
  const Case cases[] = {
      {{"--port", "abc"}, 2},
      {{"--port", "0", "--image-port", "70000"}, 2},
      {{"--port", "0", "--image-port", "0", "--data", "/nonexistent-folder"}, 1},
      {{"--port", "0", "--image-port", "0", "--state", "/proc/no-state-here"}, 1},
  };
  for (const Case& c : cases) {
    QProcess p;
    p.start(programPath(), c.args);
    ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
  }
}

}  // namespace
