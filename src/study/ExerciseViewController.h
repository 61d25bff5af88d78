#pragma once
// The answering screen: one answering session, question by question. Each
// question and its four options are HTML pages placed one under another in a
// scroll view; the student chooses an option and confirms it, lets the
// countdown run out, or spends an item card. Every answer goes to the service
// at once; when no next question comes back the result screen is pushed.
//
// The creator sets the answering-session record (the reply of the session
// start) with setDict() and the unit id with setUnitid() before the push; the
// result screen's study-again action sets both again and pops back here. The
// session held in dict() starts afresh every time the screen comes on screen.
#include "platform/core/Value.h"
#include "shell/BaseViewController.h"

#include <QString>

class ExerciseViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ExerciseViewController"); }

  // The answering-session record ("id", "ecount", "items", "segments").
  const platform::Value& dict() const { return dict_; }
  void setDict(const platform::Value& dict) { dict_ = dict; }
  // The unit id text, "-1" for the smart set; handed on to the result screen.
  QString unitid() const { return unitid_; }
  void setUnitid(const QString& unitid) { unitid_ = unitid; }

 private:
  platform::Value dict_;
  QString unitid_;
};
