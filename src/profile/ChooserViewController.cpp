/*
 * The shared flow of the one-tap choosers. viewDidLoad sets the title, back button and optional
 * prompt, then builds the panel and fills it with one row per choices() entry, in that order
 * because rows go into panel_. A tap runs click, then sendCode (the PUT). On acceptance the tick
 * moves, getStudentInfoData reloads the profile, and then come afterReload and leave. sending_
 * stays true from the send through the reload's answer.
 */
#include "profile/ChooserViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ProfileRequest.h"
#include "shell/Alert.h"
#include "shell/KMlabel.h"

using ui::d;

void ChooserViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  titleLab()->setText(titleText());
  std::weak_ptr<ChooserViewController> weakSelf = weakSelfAs<ChooserViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  if (!promptText().isEmpty()) Alert::initAlertViewWithNsstring(*this, promptText());
  initBgView();
  initViewToBgView();
}

void ChooserViewController::initBgView() {
  const qreal w = ui::screenWidth();
  // The panel is centred horizontally at width d(704); the subclass gives its top and height.
  panel_ = ui::Button::create(QRectF((w - d(704)) / 2, d(panelTop()), d(704), d(panelHeight())));
  panel_->setAdjustsImageWhenHighlighted(false);
  panel_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  view()->addSubview(panel_);
}

void ChooserViewController::initViewToBgView() {
  std::weak_ptr<ChooserViewController> weakSelf = weakSelfAs<ChooserViewController>();
  const std::vector<Choice> list = choices();
  for (int i = 0; i < int(list.size()); ++i) {
    // Rows are stacked 100 units apart from 27, so row 2 starts at d(227).
    auto row = ui::ImageView::create(QRectF(d(27), d(27 + 100 * i), panel_->diy_width() - d(54), d(100)));
    row->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
    row->setTag(i);
    row->setUserInteractionEnabled(true);
    row->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, i] {
      if (auto self = weakSelf.lock()) self->click(i);
    }));
    panel_->addSubview(row);
    rows_.push_back(row);

    auto label = KMlabel::initWithFrame(QRectF(d(20), 0, d(280), row->diy_height()), Qt::white, d(30), true, false,
                                        false, 0, list[size_t(i)].title);
    label->setColor(QColor(137, 64, 0));
    label->setFontFloat(1);
    row->addSubview(label);

    // Every tick view starts without an image; tick() sets the one that shows.
    auto tickView = ui::ImageView::create(QRectF(d(580), (row->diy_height() - d(21)) / 2, d(23), d(21)));
    tickView->setTag(i);
    row->addSubview(tickView);
    ticks_.push_back(tickView);
  }
  tick(rowForHandedText());
}

void ChooserViewController::tick(int row) {
  // Any row outside the ticks becomes -1, which clears every tick.
  ticked_ = row >= 0 && row < int(ticks_.size()) ? row : -1;
  for (int i = 0; i < int(ticks_.size()); ++i)
    ticks_[size_t(i)]->setImageNamed(i == ticked_ ? QStringLiteral("selected") : QString());
}

void ChooserViewController::click(int tag) {
  platform::log(QStringLiteral("%1").arg(tag));
  const std::vector<Choice> list = choices();
  // choices() is read afresh, and taps on rows it no longer has are ignored.
  if (sending_ || tag < 0 || tag >= int(list.size())) return;
  sendCode(list[size_t(tag)].code);
}

void ChooserViewController::sendCode(int code) {
  if (sending_) return;
  sending_ = true;
  // Kept so the profile reload can be told which code was sent.
  sentCode_ = code;
  std::weak_ptr<ChooserViewController> weakSelf = weakSelfAs<ChooserViewController>();
  ProfileRequest::putField(
      *this, key(), platform::Value(code),
      [weakSelf, code](const platform::Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        const std::vector<Choice> list = self->choices();
        // Each matching row calls tick(), which keeps a single tick, so the last match wins.
        for (int i = 0; i < int(list.size()); ++i)
          if (list[size_t(i)].code == code) self->tick(i);
        self->sending_ = true;  // the reload follows
        self->getStudentInfoData();
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->sending_ = false;
      });
}

void ChooserViewController::getStudentInfoData() {
  sending_ = true;
  std::weak_ptr<ChooserViewController> weakSelf = weakSelfAs<ChooserViewController>();
  ProfileRequest::reloadProfile(*this, key(), platform::Value(sentCode_), [weakSelf](bool stored) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->sending_ = false;
    // A failed reload skips afterReload and leave but clears sending_, so taps work again.
    if (!stored) return;  // the choice is kept; the student may leave by the back button
    self->afterReload();
    self->leave();
  });
}

void ChooserViewController::leave() {
  auto nav = navigationController();
  if (auto below = nav ? nav->viewControllerBelow(this) : nullptr) nav->popToViewController(below, true);
}

void ChooserViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(animatesBack());
}
