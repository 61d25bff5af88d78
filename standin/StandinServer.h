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

class QTemporaryDir;

namespace standin {

class HttpFront;
class StandinApi;

class StandinServer {
 public:
  struct Options {
    QString contentDir;       // empty: the sample content of the source tree
    QByteArray signingKey;    // the key shared with the application; empty: the application's setting
    std::function<qint64()> nowMs;  // empty: the wall clock
    // The folder of the state (the SQLite file "state.sqlite"); made when
    // missing. Empty: a temporary folder of this object's own, removed with it
    // (what a test wants). The program passes the user's data folder.
    QString stateDir;
    bool fresh = false;           // start from an empty state (the sample content only)
    bool revealSmsCodes = false;  // debug option for tests: SMS codes also in a reply header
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
  // Where the program keeps its state unless told: the user's data folder.
  static QString defaultStateDir();
  // The state's database file in `stateDir`.
  static QString databasePath(const QString& stateDir);
  // After start(): the folder in use and whether this start seeded it.
  QString stateDir() const { return stateDir_; }
  bool seededNow() const;

 private:
  QString imagePath(const QString& urlPath) const;
  Options options_;
  QString error_;
  std::function<void(const QString&)> log_;
  // Declared before the API so that the folder goes after the database closes.
  std::unique_ptr<QTemporaryDir> tempState_;
  QString stateDir_;
  std::unique_ptr<StandinApi> api_;
  std::unique_ptr<HttpFront> apiFront_;
  std::unique_ptr<HttpFront> imageFront_;
};

}  // namespace standin
