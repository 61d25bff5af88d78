// kemora-standin: the local stand-in of the application API and the web
// service. Prints "port=P image-port=Q" as its first line (scripts read it),
// then where its state is, the demo student, and one line per request and per
// SMS code sent.
#include "StandinServer.h"

#include "platform/core/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <cstdio>

// Runs in a fixed order: parse the options, check both ports, choose the signing key, build and
// start the server, then print its start-up lines. Bad options end the run with 2, a failed start
// with 1, and otherwise the event loop runs until the application quits.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kemora-standin");

  QCommandLineParser parser;
  parser.setApplicationDescription("Local stand-in of the Kemora application API and web service.");
  parser.addHelpOption();
  QCommandLineOption portOpt("port", "Port of the API and the web service (0: a free one).", "P", "8080");
  QCommandLineOption imagePortOpt("image-port", "Port of the picture host (0: a free one).", "Q", "8000");
  QCommandLineOption dataOpt("data", "Folder of the sample content (JSON files and images/).", "DIR");
  QCommandLineOption keyOpt("signing-key", "Request-signing key shared with the application.", "HEX");
  QCommandLineOption stateOpt("state", "Folder of the state (accounts, progress, ...), kept across restarts.", "DIR",
                              standin::StandinServer::defaultStateDir());
  QCommandLineOption freshOpt("fresh", "Start from an empty state: the sample content and the demo student only.");
  QCommandLineOption debugCodesOpt("debug-sms-codes",
                                   "Also send each SMS code in an X-Debug-Code reply header (for tests only).");
  parser.addOptions({portOpt, imagePortOpt, dataOpt, keyOpt, stateOpt, freshOpt, debugCodesOpt});
  parser.process(app);

  // toUInt reports failure through these flags, and a value such as "abc" leaves the flag false
  // and the number 0.
  bool okPort = false, okImage = false;
  const uint port = parser.value(portOpt).toUInt(&okPort);
  const uint imagePort = parser.value(imagePortOpt).toUInt(&okImage);
  // toUInt accepts numbers above the port range, so the 65535 bound is checked by hand: "70000"
  // parses but is refused here, before anything is built.
  if (!okPort || !okImage || port > 65535 || imagePort > 65535) {
    std::fprintf(stderr, "kemora-standin: --port and --image-port take a number from 0 to 65535\n");
    return 2;
  }

  // The same key setting as the application: option, then environment, then
  // the built-in default.
  QString key = parser.value(keyOpt);
  // An empty option, including one given as an explicit empty value, falls through to the
  // environment, and an empty variable falls through to the built-in key.
  if (key.isEmpty()) key = qEnvironmentVariable("KEMORA_SIGNING_KEY");
  if (key.isEmpty()) key = platform::Settings::defaultSigningKey();

  standin::StandinServer::Options options;
  options.contentDir = parser.value(dataOpt);
  options.signingKey = key.toUtf8();
  options.stateDir = parser.value(stateOpt);
  options.fresh = parser.isSet(freshOpt);
  options.revealSmsCodes = parser.isSet(debugCodesOpt);
  // The option has a default folder, so this only catches a folder given explicitly as empty, such
  // as --state "".
  if (options.stateDir.isEmpty()) {
    std::fprintf(stderr, "kemora-standin: --state needs a folder\n");
    return 2;
  }
  standin::StandinServer server(options);
  // Every log line gets a wall-clock stamp and is flushed at once, so a script reading the pipe
  // sees each request as it happens.
  server.setLog([](const QString& line) {
    std::fprintf(stdout, "%s %s\n", qPrintable(QDateTime::currentDateTime().toString("HH:mm:ss.zzz")),
                 line.toUtf8().constData());
    std::fflush(stdout);
  });
  // The casts are safe because both values were checked against 65535. An empty result means the
  // server could not start, and errorString() then says why.
  const auto ports = server.start(static_cast<quint16>(port), static_cast<quint16>(imagePort));
  if (!ports) {
    std::fprintf(stderr, "kemora-standin: %s\n", server.errorString().toUtf8().constData());
    return 1;
  }
  // The printed ports come from what start() bound, not from the options, so a port asked for as 0
  // shows here as the free port that was taken.
  std::fprintf(stdout, "port=%u image-port=%u\n", ports->api, ports->images);
  std::fprintf(stdout, "state: %s (%s)\n", qPrintable(QDir::toNativeSeparators(server.stateDir())),
               server.seededNow() ? "new, from the sample content" : "kept from the last run");
  std::fprintf(stdout, "demo student: mobile %s (its password is in the README)\n",
               server.demoMobile().toUtf8().constData());
  std::fflush(stdout);
  return app.exec();
}
