// ResultViewController, part: the reward overlays (the chest, the level-up panel, the guide).
#include "study/ResultViewController.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/KeyAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/Alert.h"
#include "shell/GuidePulse.h"
#include "shell/GuideShade.h"
#include "shell/KMTabBarController.h"
#include "study/ResultViewControllerShared.h"

#include <QTransform>
#include <algorithm>

using platform::Value;
using ui::d;

// ---------------------------------------------------------------- chest

void ResultViewController::chestsBoxAnimation() {
  const QRectF screen = view()->bounds();
  // The screen is held weakly by every closure here, so a tap or an animation that ends after the
  // screen has gone does nothing.
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  // The overlay covers the whole view at 90 % black. Its tap and the chest's tap both pass the
  // tapped view to clickChestsBox, so either one opens the chest.
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.9));
  std::weak_ptr<ui::View> weakOverlay = blackView_;
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
    if (auto self = weakSelf.lock()) self->clickChestsBox(weakOverlay.lock());
  }));
  view()->addSubview(blackView_);

  // The chest starts centred horizontally and one chest height (plus 60) above the top edge. The
  // animation below drops it to the vertical centre in 0.7 s.
  chestImage_ = ui::ImageView::create(QRectF((screen.width() - d(269)) / 2, -d(300), d(269), d(240)));
  chestImage_->setImageNamed(QStringLiteral("chest_box"));
  chestImage_->setUserInteractionEnabled(true);
  std::weak_ptr<ui::View> weakChest = chestImage_;
  chestImage_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakChest] {
    if (auto self = weakSelf.lock()) self->clickChestsBox(weakChest.lock());
  }));
  blackView_->addSubview(chestImage_);

  auto chest = chestImage_;
  ui::animate(
      0.7, [chest, screen] { chest->setDiy_y((screen.height() - d(240)) / 2); },
      [weakSelf, weakChest](bool) {
        auto self = weakSelf.lock();
        auto chest = weakChest.lock();
        // Opened while it was still dropping: nothing left to shake.
        if (self && chest && chest->superview()) self->earthquake(chest);
      });
}

void ResultViewController::earthquake(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  // The view is first offset to (2, -2) and then animated towards (-2, 2), so it jitters
  // diagonally across 4 points on each axis, 0.07 s each way, repeated 30 times.
  view->setTransform(QTransform::fromTranslate(2, -2));
  ui::KeyAnimation shake;
  shake.property = ui::KeyAnimation::Property::Translation;
  shake.to = QPointF(-2, 2);
  shake.duration = 0.07;
  shake.autoreverses = true;
  shake.repeatCount = 30;
  view->addAnimation(QStringLiteral("earthquake"), shake);
}

void ResultViewController::clickChestsBox(const std::shared_ptr<ui::View>& tapped) {
  // Only the dropped chest or its overlay opens it, and only once.
  if (!blackView_ || !chestImage_ || !tapped || (tapped != blackView_ && tapped != chestImage_)) return;
  // The tapped view and the overlay are both released. Because chestImage_ is cleared, a second
  // tap, or the other recognizer firing, fails the guard above.
  Alert::releaseView(tapped);
  Alert::releaseView(blackView_);
  chestImage_.reset();

  const QRectF screen = view()->bounds();
  // The replacement overlay has no tap recognizer, so taps made while the chest opens are ignored.
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.9));
  view()->addSubview(blackView_);

  // The opening chest takes the same centred frame the dropped chest ended on, so the opening
  // appears to happen in place.
  openingImage_ = ui::ImageView::create(
      QRectF((screen.width() - d(269)) / 2, (screen.height() - d(240)) / 2, d(269), d(240)));
  openingImage_->setAnimationImages({ui::Image::named(QStringLiteral("chest_box")),
                                     ui::Image::named(QStringLiteral("chest_box_1")),
                                     ui::Image::named(QStringLiteral("chest_box_2")),
                                     ui::Image::named(QStringLiteral("chest_box_3"))});
  // The four frames play once over 0.5 s, and the scheduler below calls guangAction after that
  // same duration.
  openingImage_->setAnimationDuration(0.5);
  openingImage_->setAnimationRepeatCount(1);
  blackView_->addSubview(openingImage_);
  openingImage_->startAnimating();

  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  platform::Scheduler::main().after(
      openingImage_->animationDuration(),
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->guangAction();
      },
      lifetime());
}

void ResultViewController::guangAction() {
  // guangAction runs from a delayed call; by then the overlay may already be gone.
  if (!blackView_) return;
  const QRectF screen = blackView_->bounds();
  const Value& chests = chests_;

  QString prize;
  // The prize picture follows the first rule that matches: coins when points ≥ 1, else the first
  // item (id 3 or id 1 each choose a picture), else exp ≥ 1, else the hp picture. For example,
  // with no points and a first item whose id is 2, prize stays empty and the image view is added
  // with no picture.
  if (chests["points"].doubleValue() >= 1) {
    prize = QStringLiteral("result_jinbi");
  } else if (hasItems(chests)) {
    const long long id = firstItem(chests)["id"].integerValue();
    if (id == 3) prize = QStringLiteral("result_biao");
    if (id == 1) prize = QStringLiteral("result_dui");
  } else if (chests["exp"].doubleValue() >= 1) {
    prize = QStringLiteral("result_shu");
  } else {
    prize = QStringLiteral("result_tili");
  }
  // The prize sits at y 450. The heading is placed 50 above the prize's top, so its 128-point
  // height overlaps the prize.
  prizeImage_ = ui::ImageView::create(QRectF((screen.width() - d(414)) / 2, d(450), d(414), d(389.7)));
  if (!prize.isEmpty()) prizeImage_->setImageNamed(prize);
  blackView_->addSubview(prizeImage_);

  headingImage_ = ui::ImageView::create(QRectF((screen.width() - d(198)) / 2, prizeImage_->top() - d(50), d(198), d(128)));
  headingImage_->setImageNamed(QStringLiteral("result_huode"));
  blackView_->addSubview(headingImage_);

  // Six rays share one frame centred on the screen and differ only by their later rotation. Each
  // pass raises the heading and the prize again, so both stay above every ray added so far.
  for (auto& ray : rays_) {
    ray = ui::ImageView::create(QRectF((screen.width() - d(184.5)) / 2, (screen.height() - d(451.8)) / 2, d(184.5),
                                       d(451.8)));
    ray->setImageNamed(QStringLiteral("guang"));
    blackView_->addSubview(ray);
    // The ray turns about the point 90 % down its length, at the centre.
    ray->setAnchorPoint(QPointF(0.5, 0.9));
    blackView_->bringSubviewToFront(headingImage_);
    blackView_->bringSubviewToFront(prizeImage_);
  }

  // The caption: the first rule that applies (coins first here).
  QString word, amount;
  // The caption uses > 0 where the picture uses ≥ 1. With points 0.5, the caption is "金币 +…" while
  // the picture comes from the later rules. When no rule matches, word and amount stay empty.
  if (chests["points"].doubleValue() > 0) {
    word = QStringLiteral("金币");
    amount = plus(chests["points"]);
  } else if (hasItems(chests)) {
    word = firstItem(chests)["name"].textOr(QString());
    amount = plus(firstItem(chests)["n"]);
  } else if (chests["exp"].doubleValue() > 0) {
    word = QStringLiteral("学分");
    amount = plus(chests["exp"]);
  } else if (chests["hp"].doubleValue() > 0) {
    word = QStringLiteral("体力");
    amount = plus(chests["hp"]);
  }

  // turn applies the rotation on top of the ray's current transform. Each ray is turned once, so
  // the pairs end at ±0.33, ±0.7 and ±1.0 radians, fanning out symmetrically.
  auto turn = [](const std::shared_ptr<ui::ImageView>& ray, qreal radians) {
    QTransform t = ray->transform();
    t.rotateRadians(radians);
    ray->setTransform(t);
  };
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  auto rays = rays_;
  auto overlay = blackView_;
  // The three 0.1 s steps are chained through completions. Copies of the rays and the overlay are
  // captured so the final step can check that this overlay is still the current one.
  ui::animate(
      0.1,
      [rays, turn] {
        turn(rays[0], 0.33);
        turn(rays[1], -0.33);
      },
      [weakSelf, rays, turn, overlay, word, amount](bool) {
        ui::animate(
            0.1,
            [rays, turn] {
              turn(rays[2], 0.7);
              turn(rays[3], -0.7);
            },
            [weakSelf, rays, turn, overlay, word, amount](bool) {
              ui::animate(
                  0.1,
                  [rays, turn] {
                    turn(rays[4], 1.0);
                    turn(rays[5], -1.0);
                  },
                  [weakSelf, overlay, word, amount](bool) {
                    auto self = weakSelf.lock();
                    // If clearBlackView or a newer overlay has replaced blackView_, the captions
                    // are never built.
                    if (!self || self->blackView_ != overlay) return;
                    // A word shorter than five characters gets a 300-wide label that slides to x
                    // 68; a longer word gets a 420-wide label that slides to x 50.
                    const bool shortWord = word.size() < 5;
                    const qreal y = self->prizeImage_->bottom() + d(40);
                    // Both labels start off-screen to the left at x -500, with the amount label
                    // right after the word label, and slide in together.
                    self->wordLabel_ = KMlabel::initWithFrame(QRectF(-d(500), y, d(shortWord ? 300 : 420), d(64)),
                                                              ui::white(), d(62), true, false, false, 2, word);
                    self->wordLabel_->setColor(ui::rgb(167, 90, 0));
                    self->wordLabel_->setFontFloat(2);
                    overlay->addSubview(self->wordLabel_);
                    self->amountLabel_ =
                        KMlabel::initWithFrame(QRectF(self->wordLabel_->right(), y, d(250), d(64)),
                                               ui::rgb(255, 162, 0), d(62), true, false, false, 0, amount);
                    self->amountLabel_->setColor(ui::white());
                    self->amountLabel_->setFontFloat(2);
                    overlay->addSubview(self->amountLabel_);

                    auto wordLabel = self->wordLabel_;
                    auto amountLabel = self->amountLabel_;
                    ui::animate(
                        0.5,
                        [wordLabel, amountLabel, shortWord] {
                          wordLabel->setDiy_x(d(shortWord ? 68 : 50));
                          const QRectF w = wordLabel->frame();
                          // The amount label becomes 100 tall, sits 10 to the right of the word,
                          // and is vertically centred on it. For example, a word label at y 900
                          // and 64 tall gives the amount label a top of 882.
                          amountLabel->setFrame(
                              QRectF(w.right() + d(10), w.center().y() - d(100) / 2, d(200), d(100)));
                        },
                        [weakSelf, overlay](bool) {
                          auto self = weakSelf.lock();
                          if (!self || self->blackView_ != overlay) return;
                          // Only now does the overlay answer a tap.
                          std::weak_ptr<ui::View> weakOverlay = overlay;
                          overlay->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
                            auto self = weakSelf.lock();
                            auto overlay = weakOverlay.lock();
                            // A tap clears the overlay only while it is still the current one, so
                            // a stale recognizer cannot clear a later overlay.
                            if (self && overlay && self->blackView_ == overlay) self->clearBlackView();
                          }));
                          auto prize = self->prizeImage_;
                          // The prize swells to 1.3 in 0.3 s, then settles at 1.04 in another 0.3
                          // s.
                          ui::animate(
                              0.3, [prize] { prize->setTransform(QTransform::fromScale(1.3, 1.3)); },
                              [prize](bool) {
                                ui::animate(0.3, [prize] { prize->setTransform(QTransform::fromScale(1.04, 1.04)); });
                              });
                        });
                  });
            });
      });
}

void ResultViewController::clearBlackView() {
  // Once the chest overlay and its opening frames are released, the level-up step follows.
  Alert::releaseView(blackView_);
  blackView_.reset();
  openingImage_.reset();
  shengjiAnmation();
}

// ---------------------------------------------------------------- level-up

void ResultViewController::shengjiAnmation() {
  // levelStepRun_ lets the level-up step run only once per screen, however many times it is
  // reached.
  if (levelStepRun_) return;
  levelStepRun_ = true;
  const Value& bonus = dict_["bonus"];
  // Without a level-up record the result is still laid out in full.
  if (!bonus.isMap()) {
    higtSomeView(false);
    return;
  }
  const long long level = bonus["level"].integerValue();
  const long long lastLevel = bonus["lastLevel"].integerValue();
  const Value& features = bonus["features"];
  // A feature counts as unlocked when bonus.features is a non-empty list whose first entry has an
  // "fname". The guide view is added now, before the level overlay, so it lies underneath that
  // overlay.
  featureUnlocked_ = features.isList() && features.size() >= 1 && !features.at(0)["fname"].isNothing();
  if (featureUnlocked_) initOtherBlackView();

  // For example, level 5 with lastLevel 5 skips the panel and lays out the final result. In that
  // case any guide is shown at once, without shade bands, because only clearView adds them. Level
  // 6 with lastLevel 5 goes on below.
  if (level <= lastLevel) {
    higtSomeView(false);
    return;
  }
  // The overlay layout hides the chest and rank rows while the panel is up; clearView restores the
  // final layout.
  higtSomeView(true);
  const QRectF screen = view()->bounds();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.8));
  std::weak_ptr<ui::View> weakOverlay = blackView_;
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
    auto self = weakSelf.lock();
    auto overlay = weakOverlay.lock();
    // Like the chest overlay, this tap acts only if its overlay is still the current one.
    if (self && overlay && self->blackView_ == overlay) self->clearView();
  }));
  view()->addSubview(blackView_);
  // The overlay is brought to the front so it covers the guide view added just before it.
  view()->bringSubviewToFront(blackView_);

  // The panel starts one full height (672) above the screen; dropLevelPanel brings it down.
  shengjiImage_ = ui::ImageView::create(QRectF((screen.width() - d(596)) / 2, -d(672), d(596), d(672)));
  shengjiImage_->setImageNamed(QStringLiteral("shengji1"));
  blackView_->addSubview(shengjiImage_);

  const Value& hp = bonus["hp"];
  if (!hp.isNothing()) {
    // The hp figure sits inside the panel and starts at the same -672, then moves to (275, 450) as
    // the panel drops.
    hpLable_ = KMLabel894000_2::create(QRectF(d(260), -d(672), d(155), d(120)));
    hpLable_->setText(QStringLiteral("+") + hp.textOr(QString()));
    hpLable_->setFont(ui::Font::house(d(56)));
    hpLable_->setTextAlignment(ui::TextAlignment::Left);
    hpLable_->setTextColor(figureColor());
    shengjiImage_->addSubview(hpLable_);
  }
  dropLevelPanel();
}

void ResultViewController::dropLevelPanel() {
  auto panel = shengjiImage_;
  auto hp = hpLable_;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  // stillShown returns the screen only while this panel is still shengjiImage_. After clearView
  // resets the panel, every later step of the bounce stops.
  auto stillShown = [weakSelf, panel] {
    auto self = weakSelf.lock();
    return self && self->shengjiImage_ == panel ? self : nullptr;
  };
  // The panel drops to y 360 in 0.1 s, rises to 280, then returns to 360: an 80-point bounce
  // before the band grows.
  ui::animate(
      0.1,
      [panel, hp] {
        panel->setDiy_y(d(360));
        if (hp) hp->setFrame(QRectF(d(275), d(450), d(155), d(120)));
      },
      [panel, stillShown](bool) {
        if (!stillShown()) return;
        ui::animate(
            0.2, [panel] { panel->setDiy_y(d(280)); },
            [panel, stillShown](bool) {
              if (!stillShown()) return;
              ui::animate(
                  0.2, [panel] { panel->setDiy_y(d(360)); },
                  [stillShown](bool) {
                    if (auto self = stillShown()) self->growLevelBand();
                  });
            });
      });
}

void ResultViewController::growLevelBand() {
  auto panel = shengjiImage_;
  // The band starts as a transparent 20×20 square at (260, 260). Over 0.3 s it grows to 446×186,
  // centred horizontally in the panel, and fades in.
  shengjiBgImage_ = ui::ImageView::create(QRectF(d(260), d(260), d(20), d(20)));
  shengjiBgImage_->setImageNamed(QStringLiteral("shengji_huang_bg"));
  shengjiBgImage_->setAlpha(0);
  panel->addSubview(shengjiBgImage_);
  auto band = shengjiBgImage_;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ui::animate(
      0.3,
      [band, panel] {
        band->setFrame(QRectF((panel->diy_width() - d(446)) / 2, d(260), d(446), d(186)));
        band->setAlpha(1);
      },
      [weakSelf, panel](bool) {
        auto self = weakSelf.lock();
        if (self && self->shengjiImage_ == panel) self->buildLevelRow();
      });
}

void ResultViewController::buildLevelRow() {
  const Value& bonus = dict_["bonus"];
  auto band = shengjiBgImage_;
  const qreal bandW = band->diy_width();
  const qreal bandH = band->diy_height();

  // Each level number is sized to fit its text, but never wider than 100.
  auto levelLabel = [](long long value) {
    auto label = KMlabel::initWithFrame(QRectF(), ui::rgb(216, 92, 9), d(56), true, false, false, 1,
                                        QString::number(value));
    label->setColor(ui::rgb(255, 244, 198));
    label->setFontFloat(2);
    const QSizeF size = label->sizeThatFits(QSizeF(100, 9999));
    label->setFrame(QRectF(0, 0, std::min<qreal>(size.width(), 100), size.height()));
    return label;
  };

  shengjiLv_ = ui::ImageView::create(QRectF(d(40), (bandH - d(49)) / 2, d(86), d(49)));
  shengjiLv_->setImageNamed(QStringLiteral("shengji_lv"));
  band->addSubview(shengjiLv_);
  oldRank_ = levelLabel(bonus["lastLevel"].integerValue());
  band->addSubview(oldRank_);
  shengjiJiantou_ = ui::ImageView::create(QRectF(0, (bandH - d(26)) / 2, d(50), d(26)));
  shengjiJiantou_->setImageNamed(QStringLiteral("shengji_jiantou"));
  band->addSubview(shengjiJiantou_);
  newRank_ = levelLabel(bonus["level"].integerValue());
  band->addSubview(newRank_);

  // Badge, old level, arrow and new level, 10 apart, the whole row centred.
  auto layOut = [this](qreal badgeX) {
    shengjiLv_->setDiy_x(badgeX);
    const qreal mid = shengjiLv_->frame().center().y();
    oldRank_->setFrame(QRectF(shengjiLv_->right() + d(10), mid - oldRank_->diy_height() / 2, oldRank_->diy_width(),
                              oldRank_->diy_height()));
    shengjiJiantou_->setDiy_x(oldRank_->right() + d(10));
    newRank_->setFrame(QRectF(shengjiJiantou_->right() + d(10), mid - newRank_->diy_height() / 2,
                              newRank_->diy_width(), newRank_->diy_height()));
  };
  // The first pass at x 40 only measures the row. The second pass centres it: on a 446-wide band,
  // a row 300 wide puts the badge at (446 - 300) / 2 = 73.
  layOut(d(40));
  layOut((bandW - (newRank_->right() - shengjiLv_->left())) / 2);

  // The unlock picture appears 100 below the band only when a feature was unlocked.
  if (featureUnlocked_) {
    shengjijiesuo_ = ui::ImageView::create(
        QRectF((shengjiImage_->diy_width() - d(542)) / 2, band->bottom() + d(100), d(542), d(102)));
    shengjijiesuo_->setImageNamed(QStringLiteral("shengji_jiesuo"));
    shengjiImage_->addSubview(shengjijiesuo_);
  }
}

void ResultViewController::clearView() {
  // The final layout comes back before the level parts are released.
  higtSomeView(false);
  const std::shared_ptr<ui::View> parts[] = {blackView_,      shengjiImage_, shengjiBgImage_, shengjiLv_,
                                             shengjiJiantou_, oldRank_,      newRank_,        shengjijiesuo_,
                                             hpLable_};
  // Every level part is released and every field cleared, so the stillShown and field checks in
  // the chained animations fail from here on.
  for (const auto& v : parts) Alert::releaseView(v);
  blackView_.reset();
  shengjiImage_.reset();
  shengjiBgImage_.reset();
  shengjiLv_.reset();
  shengjiJiantou_.reset();
  oldRank_.reset();
  newRank_.reset();
  shengjijiesuo_.reset();
  hpLable_.reset();
  // If a guide is waiting underneath, it gets its shade bands now and is raised above everything
  // else.
  if (whiteView_) {
    addGuideBands();
    view()->bringSubviewToFront(whiteView_);
  }
}

// ---------------------------------------------------------------- guide

void ResultViewController::initOtherBlackView() {
  const QRectF screen = view()->bounds();
  // The guide is a clear, full-screen view.
  whiteView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  whiteView_->setBackgroundColor(ui::clearColor());
  // It takes every touch that lands on it: nothing under the guide answers.
  whiteView_->setUserInteractionEnabled(true);
  view()->addSubview(whiteView_);

  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  // The hint picture sits at the left edge at y 40. Tapping it leads back to the study tab through
  // backAction.
  imageView_ = ui::ImageView::create(QRectF(0, d(40), d(135.05), d(135.05)));
  imageView_->setImageNamed(QStringLiteral("bbb"));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->backAction();
  }));
  whiteView_->addSubview(imageView_);

  // The pulse picture shares the hint's frame and starts from the identity transform, which each
  // beat then animates.
  imageView2_ = ui::ImageView::create(imageView_->frame());
  imageView2_->setImageNamed(QStringLiteral("www"));
  imageView2_->setTransform(QTransform());
  whiteView_->addSubview(imageView2_);
  startPulse();
}

void ResultViewController::addGuideBands() {
  const QRectF screen = whiteView_->bounds();
  const QRectF spot = imageView_->frame();
  auto band = [this](const QRectF& frame) { return GuideShade::add(*whiteView_, frame); };
  // Three bands cover what lies outside the spot: everything above it at full width; everything to
  // its right down to the bottom; and its own column below it. With the spot at x 0, this leaves
  // no gap.
  band(QRectF(0, 0, screen.width(), spot.top()));
  auto right = band(QRectF(spot.right(), spot.top(), screen.width() - spot.right(), screen.height() - spot.top()));
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  // Only the right-hand band dismisses the guide. Taps on the other bands are absorbed and do
  // nothing.
  right->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearWhiteView();
  }));
  band(QRectF(spot.left(), spot.bottom(), spot.width(), screen.height() - spot.bottom()));
  // The hint picture and its pulse stay above the bands.
  whiteView_->bringSubviewToFront(imageView_);
  whiteView_->bringSubviewToFront(imageView2_);
}

void ResultViewController::startPulse() {
  // Any earlier timer is stopped first, so calling startPulse twice never leaves two timers
  // beating.
  stopPulse();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  // The timer repeats at the tab bar's pulse interval, and each tick beats the pulse picture once.
  timer_ = platform::Scheduler::main().scheduleTimer(
      KMTabBarController::kPulseInterval, true,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->animationAction();
      },
      platform::RunLoopMode::Default, lifetime());
}

void ResultViewController::stopPulse() {
  // The timer is invalidated before it is dropped.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ResultViewController::animationAction() { GuidePulse::beat(imageView2_); }

void ResultViewController::backAction() {
  // The screen goes with the pop below; keep it until this step is done.
  auto keep = shared_from_this();
  // The guide is removed before the pop. The code then selects the Study tab, changes to its view
  // controller and adds the second background, but only when a tab bar controller is current.
  clearWhiteView();
  back();
  if (auto tabs = KMTabBarController::current()) {
    tabs->setSelectedIndex(KMTabBarController::Study);
    if (auto study = tabs->barButton(KMTabBarController::Study)) tabs->changeViewController(study);
    tabs->addSecondBgView();
  }
}

void ResultViewController::clearWhiteView() {
  // Stopping the pulse here means no later tick tries to beat the pulse picture after it has been
  // released.
  Alert::releaseView(whiteView_);
  whiteView_.reset();
  imageView_.reset();
  imageView2_.reset();
  stopPulse();
}

// ---------------------------------------------------------------- uncalled

// A chest opening where it stands: its four frames once in 1.5 s, then the
// open chest, still.
void ResultViewController::openBox() {
  // Any earlier box is released first, so repeated calls leave only one box on screen.
  Alert::releaseView(baoxiangImageView_);
  // The box is 135×120, centred horizontally at y 250.
  baoxiangImageView_ = ui::ImageView::create(QRectF((view()->diy_width() - 135) / 2, 250, 135, 120));
  baoxiangImageView_->setAnimationImages({ui::Image::named(QStringLiteral("chest_box")),
                                          ui::Image::named(QStringLiteral("chest_box_1")),
                                          ui::Image::named(QStringLiteral("chest_box_2")),
                                          ui::Image::named(QStringLiteral("chest_box_3"))});
  baoxiangImageView_->setAnimationDuration(1.5);
  baoxiangImageView_->setAnimationRepeatCount(1);
  view()->addSubview(baoxiangImageView_);
  baoxiangImageView_->startAnimating();
  std::weak_ptr<ui::ImageView> weakBox = baoxiangImageView_;
  // After the 1.5 s of frames, the box stops animating and shows the open chest, but only if the
  // box still exists.
  platform::Scheduler::main().after(
      1.5,
      [weakBox] {
        auto box = weakBox.lock();
        if (!box) return;
        box->stopAnimating();
        box->setImageNamed(QStringLiteral("chest_box_open"));
      },
      lifetime());
}

// Up and down by 5 points, six times, 0.07 s each way.
void ResultViewController::huanchongAnimation(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  // The animation runs between offsets (0, -5) and (0, 5), under the same animation key that
  // earthquake uses.
  ui::KeyAnimation bounce;
  bounce.property = ui::KeyAnimation::Property::Translation;
  bounce.from = QPointF(0, -5);
  bounce.to = QPointF(0, 5);
  bounce.duration = 0.07;
  bounce.autoreverses = true;
  bounce.repeatCount = 6;
  view->addAnimation(QStringLiteral("earthquake"), bounce);
}
