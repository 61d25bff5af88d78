/*
 * Shows a pager of full-screen pictures, picked by screen size, with a page indicator that follows
 * the scroll position. Reaching the last page starts a finishing sequence once: a dark layer fades
 * in, then finish stores the per-version shown flag and tells the delegate. showSettingView lays a
 * separate overlay of three buttons over the pages, and buttonClick removes it and stores the
 * chosen address.
 */
#include "shell/WizardViewController.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "session/ToolUtils.h"

namespace {
// The phone's pixels per point, for the one choice made by pixel size.
constexpr qreal kPixelsPerPoint = 2.0;

struct Environment {
  const char* title;
  QString address;
};
}  // namespace

std::shared_ptr<WizardViewController> WizardViewController::initWithImages(const QStringList& images,
                                                                           const QStringList& fiveImages,
                                                                           const QStringList& array7) {
  auto wizard = std::make_shared<WizardViewController>();
  const QSizeF points = ui::mainScreenSize();
  // Worked: a 320 x 568-point screen is 640 x 1136 pixels and takes fiveImages; 320 x 480 points
  // fails the first test and takes images; 375 x 667 takes array7.
  if (qFuzzyCompare(points.width() * kPixelsPerPoint, 640) && qFuzzyCompare(points.height() * kPixelsPerPoint, 1136))
    wizard->images_ = fiveImages;
  else if (qFuzzyCompare(points.height(), 480))
    wizard->images_ = images;
  else
    wizard->images_ = array7;
  return wizard;
}

QString WizardViewController::shownKey() {
  // The key carries the app version, so a flag stored under one version's key is not found under
  // another version's key.
  return QStringLiteral("showWizardView%1").arg(ToolUtils::getCurrentAppVersion());
}

void WizardViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // There is no status bar on the desktop to hide while the pages show.
  isFirst_ = true;
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  scrollView_ = ui::ScrollView::create(QRectF(0, 0, w, h));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBounces(false);
  // Content is one screen width per picture: three pictures on a 375-point-wide screen give 1125 x
  // h. With paging on, each swipe stops on a whole picture.
  scrollView_->setContentSize(QSizeF(images_.size() * w, h));
  scrollView_->setDelegate(sharedSelfAs<WizardViewController>());
  view()->addSubview(scrollView_);

  for (int i = 0; i < images_.size(); ++i) {
    // Each pass overwrites imageViewOne_, so after the loop it holds only the last page's view;
    // the scroll view keeps them all as subviews.
    imageViewOne_ = ui::ImageView::create(QRectF(i * view()->diy_width(), 0, w, h));
    imageViewOne_->setImageNamed(images_[i]);
    scrollView_->addSubview(imageViewOne_);
  }

  page_ = ui::PageControl::create(QRectF((w - 100) / 2, h - 50 - 10, 100, 20));
  page_->setNumberOfPages(int(images_.size()));
  page_->setPageIndicatorTintColor(ui::white());
  page_->setCurrentPageIndicatorTintColor(QColor(Qt::red));
  view()->addSubview(page_);
}

void WizardViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const qreal w = ui::screenWidth();
  // The page is the whole number of widths scrolled: offset 760 on a 375-wide screen gives page 2.
  // A zero width reads as page 0.
  const int current = w > 0 ? int(scrollView.contentOffset().x() / w) : 0;
  if (page_) page_->setCurrentPage(current);
  // The pages finish once, however many scroll events land on the last page.
  if (current != images_.size() - 1 || finishing_) return;
  // Set before anything is scheduled, so later scroll events on the last page return early. With
  // an empty picture list the last index is -1, no page matches, and the sequence never starts.
  finishing_ = true;
  fadeLayer_ = ui::View::create(view()->bounds());
  fadeLayer_->setBackgroundColor(ui::black(0.4));
  fadeLayer_->setAlpha(0);
  view()->addSubview(fadeLayer_);
  // The animation and the scheduled call hold only weak references, so neither keeps the layer or
  // the controller alive; whichever is gone by then is skipped.
  std::weak_ptr<ui::View> layer = fadeLayer_;
  ui::animate(0.5, [layer] {
    if (auto l = layer.lock()) l->setAlpha(1);
  });
  std::weak_ptr<WizardViewController> weakSelf = weakSelfAs<WizardViewController>();
  platform::Scheduler::main().after(
      0.5,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->finish();
      },
      lifetime());
}

void WizardViewController::finish() {
  // One-shot: the flag is written and the delegate told only once, however often this is reached.
  if (finished_) return;
  finished_ = true;
  if (scrollView_) scrollView_->setScrollEnabled(false);
  auto& store = platform::UserDefaults::standard();
  store.setBool(true, shownKey());
  store.synchronize();
  if (auto d = delegate_.lock()) d->showWizardViewFinish();
}

void WizardViewController::showSettingView() {
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  settingView_ = ui::View::create(QRectF(0, 0, w, h));
  settingView_->setBackgroundColor(ui::black(0.75));
  settingView_->setUserInteractionEnabled(true);
  view()->addSubview(settingView_);

  auto title = ui::Label::create(QRectF(0, 100, w, 50));
  title->setText(QStringLiteral("选择环境"));
  title->setFont(ui::Font::system(20));
  title->setTextColor(QColor(Qt::red));
  title->setTextAlignment(ui::TextAlignment::Center);
  settingView_->addSubview(title);

  const char* titles[3] = {"线上环境", "测试环境", "本地环境"};
  std::weak_ptr<WizardViewController> weakSelf = weakSelfAs<WizardViewController>();
  for (int i = 0; i < 3; ++i) {
    // Buttons stack 60 points apart (y 200, 260, 320), each inset 100 points on both sides.
    auto button = ui::Button::create(QRectF(100, 200 + 60 * i, w - 200, 30));
    button->setBackgroundColor(ui::white());
    button->setTitle(QString::fromUtf8(titles[i]));
    button->setTitleColor(QColor(Qt::red));
    button->setCornerRadius(5);
    button->setTag(i);
    button->onTouchUpInside([weakSelf, i] {
      if (auto self = weakSelf.lock()) self->buttonClick(i);
    });
    settingView_->addSubview(button);
  }
}

void WizardViewController::buttonClick(int index) {
  // Nothing reads the choice; the configured API host stands for the live
  // service, the stand-in's usual address for the other two.
  const QString addresses[3] = {platform::Settings::current().apiHost, QStringLiteral("http://127.0.0.1:8080"),
                                QStringLiteral("http://localhost:8080")};
  if (settingView_) {
    // The overlay closes on any tap, before the index is checked, so an out-of-range index closes
    // the menu without storing anything.
    settingView_->removeFromSuperview();
    settingView_.reset();
  }
  if (index < 0 || index > 2) return;
  auto& store = platform::UserDefaults::standard();
  store.setObject(addresses[index], QStringLiteral("test"));
  store.synchronize();
}
