#pragma once
// First-launch introduction pages: full-screen pictures to page through. The
// last page fades a dark layer in and, 0.5 s later, finishes: scrolling
// stops, "showWizardView<version>" is stored as true and the delegate hears
// showWizardViewFinish. It also holds a menu for choosing the server
// environment (showSettingView).
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QStringList>
#include <memory>

class WizardViewControllerDelegate {
 public:
  virtual ~WizardViewControllerDelegate() = default;
  virtual void showWizardViewFinish() = 0;
};

class WizardViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  // Chooses the pages for the screen: `fiveImages` on a 640 x 1136-pixel
  // screen, `images` on a 480-point-high one, `array7` elsewhere.
  static std::shared_ptr<WizardViewController> initWithImages(const QStringList& images, const QStringList& fiveImages,
                                                              const QStringList& array7);
  QString className() const override { return QStringLiteral("WizardViewController"); }

  void viewDidLoad() override;

  QStringList images() const { return images_; }
  void setDelegate(std::weak_ptr<WizardViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::PageControl> page() const { return page_; }
  std::shared_ptr<ui::View> settingView() const { return settingView_; }
  std::shared_ptr<ui::ImageView> imageViewOne() const { return imageViewOne_; }
  bool isFirst() const { return isFirst_; }
  bool isFinished() const { return finished_; }

  // The user-defaults key of the shown flag for this version.
  static QString shownKey();

  void showSettingView();
  void buttonClick(int index);
  void mmmmm() {}

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void finish();
  QStringList images_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> page_;
  std::shared_ptr<ui::View> settingView_;
  std::shared_ptr<ui::ImageView> imageViewOne_;
  std::shared_ptr<ui::View> fadeLayer_;
  bool isFirst_ = false;
  bool finishing_ = false;
  bool finished_ = false;
  std::weak_ptr<WizardViewControllerDelegate> delegate_;
};
