#pragma once
// The base of nearly every pushed page: a 64-point custom navigation bar (a
// band of the page colour) with an outlined title, a back button and a right
// button, both hidden until the page shows them. While the page is on screen
// the custom tab bar is hidden and the swipe-back gesture is off.
//
// A page sets titleLab()'s text (titleString is read once, when the view
// loads), shows leftButton() with its own back action, and optionally shows
// rightButton(). Subclasses call BaseViewController::viewDidLoad() first.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/KMlabel.h"

#include <memory>

class BaseViewController : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  static QColor pageColor() { return QColor(41, 92, 93); }
  static QColor titleOutlineColor() { return QColor(14, 43, 46); }
  static QColor rightTitleColor() { return QColor(243, 100, 83); }
  // The bar's frame: (0, 13, W, 64); its bottom (77) is where content starts.
  static constexpr qreal kBarTop = 13;
  static constexpr qreal kBarHeight = 64;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<ui::View> navigationBarView() const { return navigationBarView_; }
  void setNavigationBarView(const std::shared_ptr<ui::View>& v) { navigationBarView_ = v; }
  QString titleString() const { return titleString_; }
  void setTitleString(const QString& title) { titleString_ = title; }
  std::shared_ptr<ui::Button> leftButton() const { return leftButton_; }
  void setLeftButton(const std::shared_ptr<ui::Button>& b) { leftButton_ = b; }
  std::shared_ptr<ui::Button> rightButton() const { return rightButton_; }
  void setRightButton(const std::shared_ptr<ui::Button>& b) { rightButton_ = b; }
  std::shared_ptr<KMlabel> titleLab() const { return titleLab_; }
  void setTitleLab(const std::shared_ptr<KMlabel>& l) { titleLab_ = l; }

  // The form fields built by the screen helpers answer Return here: the
  // field gives up the keyboard.
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  std::shared_ptr<ui::View> navigationBarView_;
  QString titleString_;
  std::shared_ptr<ui::Button> leftButton_;
  std::shared_ptr<ui::Button> rightButton_;
  std::shared_ptr<KMlabel> titleLab_;
};
