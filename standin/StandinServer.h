#pragma once
// The stand-in services in one object: the application API and the web service
// on one port, the pictures on another, both on 127.0.0.1. Usable in-process
// (tests start it on port 0) and from the kemora-standin program.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace standin {

class HttpFront;
class StandinApi;

class StandinServer {
 public:
  struct Options {
    QString contentDir;       // empty: the sample content of the source tree
    QByteArray signingKey;    // the key shared with the application; empty: the application's setting
    std::function<qint64()> nowMs;  // empty: the wall clock
  };
  struct Ports {
    quint16 api = 0;     // API and web service
    quint16 images = 0;  // pictures
  };

  explicit StandinServer(Options options);
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // Loads the content and starts listening (0 picks a free port); nothing on
  // failure, with the reason in errorString().
  std::optional<Ports> start(quint16 port, quint16 imagePort);
  QString errorString() const { return error_; }

  // One line per request ("GET /path 200") and per notable event (SMS codes).
  void setLog(std::function<void(const QString&)> log);

  // The demo student every fresh start has (from the content; empty before start).
  QString demoMobile() const;
  QString demoPassword() const;

  StandinApi* api() const { return api_.get(); }

  static QString defaultContentDir();

 private:
  QString imagePath(const QString& urlPath) const;
  Options options_;
  QString error_;
  std::function<void(const QString&)> log_;
  std::unique_ptr<StandinApi> api_;
  std::unique_ptr<HttpFront> apiFront_;
  std::unique_ptr<HttpFront> imageFront_;
};

}  // namespace standin
