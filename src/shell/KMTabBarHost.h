#pragma once
// What the screen helpers and the base screens ask of the application's tab
// controller, without depending on its class: hiding and showing the custom
// bar, and the re-login's return to the study tab. The tab controller
// (KMTabBarController) implements this and registers itself with setCurrent()
// when it is made; until one is registered, current() is null and the callers
// fall back on the platform tab controller they sit in.
#include <memory>

class KMTabBarHost {
 public:
  virtual ~KMTabBarHost() = default;

  // YES (true) hides the custom tab bar, NO (false) shows it.
  virtual void setIsShowKMTabbar(bool hide) = 0;
  // The re-login's last step: select the study tab (index 0), then
  // changeViewController: with the first button of the bar, which marks it
  // selected and polls the reminders again.
  virtual void returnToStudyTab() = 0;

  // The registered tab controller, or null. It is held weakly.
  static std::shared_ptr<KMTabBarHost> current();
  static void setCurrent(const std::shared_ptr<KMTabBarHost>& host);
};
