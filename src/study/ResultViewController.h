#pragma once
// The result screen that closes one answering session. The answering screen
// creates it, sets the session id and the unit id, and pushes it; the screen
// finishes the session on the service and builds itself from the reply.
#include "shell/BaseViewController.h"

#include <QString>

class ResultViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ResultViewController"); }

  // The session id as text: it goes into the finish and review addresses.
  QString dmeid() const { return dmeid_; }
  void setDmeid(const QString& dmeid) { dmeid_ = dmeid; }
  // The unit id as text, "-1" for the smart set: study again starts it anew.
  QString unitid() const { return unitid_; }
  void setUnitid(const QString& unitid) { unitid_ = unitid; }

  void viewDidLoad() override;

 private:
  QString dmeid_;
  QString unitid_;
};
