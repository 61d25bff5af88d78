#pragma once
// A screen that writes its lifecycle into a shared log ("B.willAppear"), so
// tests can compare the order of callbacks across several screens.
#include "platform/ui/ViewController.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lifecycle {

// The expected callback log, written as a list of C strings.
inline QStringList list(std::initializer_list<const char*> items) {
  QStringList out;
  for (auto i : items) out << QString::fromUtf8(i);
  return out;
}

inline QStringList& log() {
  static QStringList entries;
  return entries;
}

// Takes what was logged so far and empties the log.
inline QStringList take() {
  QStringList out = log();
  log().clear();
  return out;
}

// The same without the ".dealloc" entries (their moment depends on who lets go last).
inline QStringList takeAppearance() {
  QStringList out;
  for (const auto& e : take())
    if (!e.endsWith(".dealloc")) out << e;
  return out;
}

class Screen : public ui::ViewController {
 public:
  explicit Screen(QString name = "screen") : name_(std::move(name)) {}
  ~Screen() override { log() << name_ + ".dealloc"; }

  static std::shared_ptr<Screen> make(const QString& name) { return std::make_shared<Screen>(name); }

  QString name() const { return name_; }
  // Read by viewDidLoad: what the creator set before the view loaded.
  QString titleText;
  QString titleSeenAtLoad;
  std::function<void()> onWillAppear, onWillDisappear, onDidAppear;
  int backgroundTouches = 0;

  void viewDidLoad() override {
    titleSeenAtLoad = titleText;
    log() << name_ + ".viewDidLoad";
  }
  void viewWillAppear(bool animated) override {
    log() << name_ + ".willAppear";
    if (onWillAppear) onWillAppear();
  }
  void viewDidAppear(bool animated) override {
    log() << name_ + ".didAppear";
    if (onDidAppear) onDidAppear();
  }
  void viewWillDisappear(bool animated) override {
    log() << name_ + ".willDisappear";
    if (onWillDisappear) onWillDisappear();
  }
  void viewDidDisappear(bool animated) override { log() << name_ + ".didDisappear"; }
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override { ++backgroundTouches; }

 private:
  QString name_;
};

}  // namespace lifecycle
