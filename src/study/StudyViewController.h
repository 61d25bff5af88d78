#pragma once
// The study tab's root ("学习"). For now: the framed look, the zone name, and
// the sign-in gate of its appearance: coming on screen without a session
// token it presents the welcome pager as a new navigation stack, without
// animation. After a forced re-login ("ABC" holds "ABC") the pager carries the notice
// "你的账号正在其他设备上使用，请重新登录。". The header, the book list and the
// answering road are built on this class.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/KMlabel.h"

class StudyViewController : public ui::ViewController {
 public:
  static constexpr const char* kReLoginNotice = "你的账号正在其他设备上使用，请重新登录。";

  QString className() const override { return QStringLiteral("StudyViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The zone chosen in the zone list.
  QString zoneName() const { return zoneName_; }
  void setZoneName(const QString& name);

  // The sign-in stack presented by the last gate, or null.
  std::shared_ptr<ui::NavigationController> signInStack() const { return signInStack_.lock(); }

 private:
  void presentSignIn(bool withNotice);
  QString zoneName_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<KMlabel> titleLab_;
  std::shared_ptr<ui::Label> zoneLabel_;
  std::weak_ptr<ui::NavigationController> signInStack_;
};
