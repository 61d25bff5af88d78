/*
 * Configures a ChooserViewController with five titles mapped to codes 1 to 5, stored under
 * "achievement". rowForHandedText picks the row to tick from the text the opener handed in. The
 * right button opens an explanation overlay built by addBlackView and removed by clearView. leave
 * returns to the personal centre without animation.
 */
#include "profile/LevelViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ProfileRequest.h"
#include "profile/UserViewController.h"

using ui::d;

std::vector<ChooserViewController::Choice> LevelViewController::choices() const {
  return {{QStringLiteral("酷酷の学神"), 1},
          {QStringLiteral("棒棒の学星"), 2},
          {QStringLiteral("乖乖の学民"), 3},
          {QStringLiteral("羞羞の学渣"), 4},
          {QStringLiteral("萌萌の学沫"), 5}};
}

int LevelViewController::rowForHandedText() const {
  const std::vector<Choice> list = choices();
  // Each title is checked both against this list and against ProfileRequest::achievementText for
  // its code. No match, an empty text for example, gives -1.
  for (int i = 0; i < int(list.size()); ++i) {
    // This list's own title, or the personal centre's title of the same code.
    if (levelString_ == list[size_t(i)].title ||
        levelString_ == ProfileRequest::achievementText(platform::Value(list[size_t(i)].code)))
      return i;
  }
  return -1;
}

void LevelViewController::viewDidLoad() {
  ChooserViewController::viewDidLoad();
  std::weak_ptr<LevelViewController> weakSelf = weakSelfAs<LevelViewController>();
  rightButton()->setHidden(false);
  rightButton()->setImageNamed(QStringLiteral("shuoming"), ui::ControlState::Normal);
  rightButton()->setImageNamed(QStringLiteral("shuoming_c"), ui::ControlState::Highlighted);
  rightButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->rightClick();
  });
}

void LevelViewController::rightClick() { addBlackView(); }

void LevelViewController::addBlackView() {
  // While the overlay is shown, further taps add nothing.
  if (blackView_) return;
  std::weak_ptr<LevelViewController> weakSelf = weakSelfAs<LevelViewController>();
  // The dark layer's tap and the close button share this one closure.
  auto close = [weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  };
  blackView_ = ui::View::create(ui::mainScreenBounds());
  blackView_->setBackgroundColor(ui::black(0.4));
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create(close));
  view()->addSubview(blackView_);

  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  // The 625 × 950 picture is centred on the screen on both axes.
  tipsImage_ = ui::ImageView::create(QRectF((w - d(625)) / 2, (h - d(950)) / 2, d(625), d(950)));
  tipsImage_->setImageNamed(QStringLiteral("tips"));
  view()->addSubview(tipsImage_);

  // The 40 × 40 close button is centred on the picture's top-right corner.
  closeButton_ = ui::Button::create(QRectF(tipsImage_->right() - 20, tipsImage_->top() - 20, 40, 40));
  closeButton_->setImageNamed(QStringLiteral("guanbi"), ui::ControlState::Normal);
  closeButton_->setImageNamed(QStringLiteral("guanbi_c"), ui::ControlState::Highlighted);
  closeButton_->onTouchUpInside(close);
  view()->addSubview(closeButton_);
}

void LevelViewController::clearView() {
  if (blackView_) blackView_->removeFromSuperview();
  if (tipsImage_) tipsImage_->removeFromSuperview();
  if (closeButton_) closeButton_->removeFromSuperview();
  // The members are reset so addBlackView builds a new overlay on the next tap.
  blackView_.reset();
  tipsImage_.reset();
  closeButton_.reset();
}

void LevelViewController::leave() {
  if (auto nav = navigationController()) UserViewController::popBackTo(*nav);
}
