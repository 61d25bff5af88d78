/*
 * Builds a demonstration screen where viewDidLoad runs five independent builders, each adding one
 * animated or stretched view to the root view and keeping it in its own member. The chest is the
 * only piece with a timed follow-up; the others animate without further calls.
 */
#include "shell/TestViewController.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Color.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

namespace {
// Each name becomes one frame, in list order, so the order of names is the playback order.
std::vector<ui::Image> frames(const QStringList& names) {
  std::vector<ui::Image> out;
  for (const QString& n : names) out.push_back(ui::Image::named(n));
  return out;
}
// Counts from 1, so numbered("guide_", 3) gives guide_1, guide_2, guide_3.
QStringList numbered(const QString& prefix, int count) {
  QStringList names;
  for (int i = 1; i <= count; ++i) names << prefix + QString::number(i);
  return names;
}
}  // namespace

void TestViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::white());
  btLaShen();
  leftAnimation();
  rightAnimation();
  openBox();
  hongbaoAnimation();
}

void TestViewController::btLaShen() {
  stretchButton_ = ui::Button::create();
  stretchButton_->setBackgroundColor(QColor(Qt::red));
  stretchButton_->setTitle(QStringLiteral("图片拉伸"));
  stretchButton_->setBackgroundImage(
      ui::Image::named(QStringLiteral("xuefen_bg")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  // Without this the autoresizing mask would add constraints of its own that conflict with the
  // four below.
  stretchButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto root = view();
  root->addSubview(stretchButton_);
  using A = ui::LayoutAttribute;
  // 20 points in from each side, 64 from the top, and a height of one tenth of the root view's
  // height.
  root->addConstraints({ui::LayoutConstraint::make(stretchButton_, A::Leading, root, A::Leading, 1, 20),
                        ui::LayoutConstraint::make(stretchButton_, A::Trailing, root, A::Trailing, 1, -20),
                        ui::LayoutConstraint::make(stretchButton_, A::Top, root, A::Top, 1, 64),
                        ui::LayoutConstraint::make(stretchButton_, A::Height, root, A::Height, 0.1, 0)});
}

void TestViewController::leftAnimation() {
  leftImageView_ = ui::ImageView::create(QRectF(18, ui::screenHeight() - 180, 92.5, 122.5));
  // Ten frames in 2.5 seconds: 0.25 seconds each.
  leftImageView_->setAnimationImages(frames(numbered(QStringLiteral("guide_"), 10)));
  leftImageView_->setAnimationDuration(2.5);
  leftImageView_->setAnimationRepeatCount(0);
  view()->addSubview(leftImageView_);
  leftImageView_->startAnimating();
}

void TestViewController::rightAnimation() {
  // The left figure sits 18 points from the left edge and this one 47.5 from the right; both end
  // 57.5 points above the bottom.
  rightImageView_ = ui::ImageView::create(QRectF(ui::screenWidth() - 140, ui::screenHeight() - 180, 92.5, 122.5));
  rightImageView_->setAnimationImages(frames(numbered(QStringLiteral("guide_right_"), 10)));
  rightImageView_->setAnimationDuration(2.5);
  rightImageView_->setAnimationRepeatCount(0);
  view()->addSubview(rightImageView_);
  rightImageView_->startAnimating();
}

void TestViewController::openBox() {
  // 135 wide and centred: (width − 135) / 2.
  baoxiangImageView_ = ui::ImageView::create(QRectF((ui::screenWidth() - 135) / 2, 250, 135, 120));
  baoxiangImageView_->setAnimationImages(frames({QStringLiteral("chest_box"), QStringLiteral("chest_box_1"),
                                                 QStringLiteral("chest_box_2"), QStringLiteral("chest_box_3")}));
  baoxiangImageView_->setAnimationDuration(1.5);
  baoxiangImageView_->setAnimationRepeatCount(1);
  view()->addSubview(baoxiangImageView_);
  baoxiangImageView_->startAnimating();
  // The delayed block holds the image view weakly, so a screen closed within the 1.5 seconds is
  // not kept alive by it.
  std::weak_ptr<ui::ImageView> box = baoxiangImageView_;
  // The 1.5-second delay equals the single pass of the four frames, so the open chest replaces the
  // last frame once the pass is over.
  platform::Scheduler::main().after(
      1.5,
      [box] {
        auto b = box.lock();
        if (!b) return;
        b->stopAnimating();
        b->setImageNamed(QStringLiteral("chest_box_open"));
      },
      lifetime());
}

void TestViewController::hongbaoAnimation() {
  // Frames icon_job1 to icon_job6, played once at the root view's top-left corner.
  huluImageView_ = ui::ImageView::create(QRectF(0, 0, 214, 330));
  huluImageView_->setAnimationImages(frames(numbered(QStringLiteral("icon_job"), 6)));
  huluImageView_->setAnimationDuration(2.5);
  huluImageView_->setAnimationRepeatCount(1);
  view()->addSubview(huluImageView_);
  huluImageView_->startAnimating();
}
