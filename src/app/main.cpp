// The application's entry point. Until the application shell takes over, it
// opens a small demonstration: a navigation stack whose screens push the next
// screen and pop back, on the view layer of src/platform/ui.
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

namespace {

// One page of the demonstration stack: its depth, a button that pushes the
// next page, and (above the first) a back button that pops this one.
class DemoViewController : public ui::ViewController {
 public:
  int depth = 1;

  void viewDidLoad() override {
    const qreal w = ui::screenWidth();
    const qreal h = ui::screenHeight();
    view()->setBackgroundColor(ui::palette::pageTeal());

    auto title = ui::Label::create(QRectF(0, 80, w, 40));
    title->setText(QStringLiteral("第 %1 页").arg(depth));
    title->setFont(ui::Font::house(28));
    title->setTextColor(ui::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(title);

    auto push = ui::Button::create(QRectF((w - 200) / 2, h / 2 - 25, 200, 50));
    push->setTitle(QStringLiteral("下一页"));
    push->setTitleFont(ui::Font::house(20));
    push->setTitleColor(ui::white());
    push->setBackgroundColor(ui::rgb(23, 67, 69));
    push->setCornerRadius(8);
    std::weak_ptr<DemoViewController> weakSelf = weakSelfAs<DemoViewController>();
    push->onTouchUpInside([weakSelf] {
      auto self = weakSelf.lock();
      if (!self || !self->navigationController()) return;
      auto next = std::make_shared<DemoViewController>();
      next->depth = self->depth + 1;
      self->navigationController()->pushViewController(next, true);
    });
    view()->addSubview(push);

    if (depth > 1) {
      auto back = ui::Button::create(QRectF(13, 30, 70, 36));
      back->setTitle(QStringLiteral("返回"));
      back->setTitleFont(ui::Font::house(16));
      back->setTitleColor(ui::palette::gold());
      back->onTouchUpInside([weakSelf] {
        auto self = weakSelf.lock();
        if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
      });
      view()->addSubview(back);
    }
  }
};

class DemoDelegate : public ui::ApplicationDelegate {
 public:
  bool didFinishLaunching(ui::Application&) override {
    window_ = std::make_unique<ui::Window>();
    window_->view()->setBackgroundColor(ui::palette::pageTeal());
    ui::setRootViewController(*window_, ui::NavigationController::create(std::make_shared<DemoViewController>()));
    window_->makeKeyAndVisible();
    return true;
  }

 private:
  std::unique_ptr<ui::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
  return ui::Application::main(argc, argv, [] { return std::make_shared<DemoDelegate>(); });
}
