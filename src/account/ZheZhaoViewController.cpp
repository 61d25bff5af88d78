#include "account/ZheZhaoViewController.h"

#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/Alert.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const kPageImages[] = {"tips1", "tips2", "tips3"};
}  // namespace

void ZheZhaoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  auto root = view();
  root->setBackgroundColor(ui::rgb(45, 92, 93));

  const int pages = int(std::size(kPageImages));
  scrollview_ = ui::ScrollView::create(QRectF(0, 0, w, h));
  scrollview_->setPagingEnabled(true);
  scrollview_->setBounces(false);
  scrollview_->setShowsHorizontalScrollIndicator(false);
  scrollview_->setShowsVerticalScrollIndicator(false);
  // Zero high: it scrolls only sideways.
  scrollview_->setContentSize(QSizeF(pages * w, 0));
  scrollview_->setDelegate(sharedSelfAs<ZheZhaoViewController>());
  root->addSubview(scrollview_);
  for (int i = 0; i < pages; ++i) {
    auto background = ui::ImageView::create(QRectF(i * w, 0, w, h));
    background->setImageNamed(QStringLiteral("gb_tips.jpg"));
    scrollview_->addSubview(background);
    auto tips = ui::ImageView::create(QRectF(i * w, 65, w, h - 210));
    scrollview_->addSubview(tips);
    tipViews_.push_back(tips);
    tipShown_.push_back(false);
  }
  // The first page's picture now; each other page's as the pages start
  // moving towards it. Drawing the hidden pages' pictures would add a dozen
  // milliseconds each (and their pixels) to the program's first screen.
  showTipsAt(0);

  pageControl_ = ui::PageControl::create();
  pageControl_->setNumberOfPages(pages);
  pageControl_->setBounds(QRectF(0, 0, 150, 50));
  pageControl_->setCenter(QPointF(w / 2, h - 100));
  // It only follows the scrolling.
  pageControl_->setUserInteractionEnabled(false);
  root->addSubview(pageControl_);

  loginReg_ = ui::ImageView::create(QRectF((w - 300) / 2, h - 80, 300, 50));
  root->addSubview(loginReg_);

  // Two buttons on the row of loginReg, with equal gaps between and beside
  // them; on the pager's own view, so they stay while the pages scroll.
  const qreal gap = (w - 260) / 3;
  const struct {
    int tag;
    qreal x;
    const char* image;
  } buttons[] = {{kLoginTag, gap, "dengluliang_"}, {kRegisterTag, 2 * gap + 130, "zhuceliang_"}};
  std::weak_ptr<ZheZhaoViewController> weakSelf = weakSelfAs<ZheZhaoViewController>();
  for (const auto& b : buttons) {
    auto button = ui::Button::create(QRectF(b.x, loginReg_->top(), 130, loginReg_->diy_height()));
    button->setTag(b.tag);
    button->setBackgroundImageNamed(QString::fromLatin1(b.image), ui::ControlState::Normal);
    button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
      if (auto self = weakSelf.lock()) self->click(static_cast<ui::Button&>(sender));
    });
    button->addAction(unsigned(ui::ControlEvent::TouchDown), [weakSelf](ui::Control& sender) {
      if (auto self = weakSelf.lock()) self->anyan(static_cast<ui::Button&>(sender));
    });
    root->addSubview(button);
  }

  // The band under the status bar (the platform has no status-bar style to set).
  auto band = ui::View::create(QRectF(0, 0, w, ui::kStatusBarHeight));
  band->setBackgroundColor(Qt::black);
  root->addSubview(band);
}

void ZheZhaoViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  if (!alertString_.isNull()) {
    Alert::showHintMessageView(*this, QStringLiteral("你的账号正在其他设备上使用，请重新登录。"));
    alertString_ = QString();  // once per pager
  }
}

void ZheZhaoViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  sendReturnText();
}

void ZheZhaoViewController::showTipsAt(qreal offsetX) {
  const qreal w = ui::screenWidth();
  if (w <= 0 || tipViews_.empty()) return;
  const int last = int(tipViews_.size()) - 1;
  const int from = std::clamp(int(std::floor(offsetX / w)), 0, last);
  const int to = std::clamp(int(std::ceil(offsetX / w)), 0, last);
  for (int i = from; i <= to; ++i) {
    if (tipShown_[std::size_t(i)]) continue;
    tipShown_[std::size_t(i)] = true;
    tipViews_[std::size_t(i)]->setImageNamed(QString::fromLatin1(kPageImages[i]));
  }
}

void ZheZhaoViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  showTipsAt(scrollView.contentOffset().x());
  const qreal width = scrollView.diy_width();
  if (width <= 0) return;
  pageControl_->setCurrentPage(int(scrollView.contentOffset().x() / width));
}

void ZheZhaoViewController::anyan(ui::Button& button) {
  button.setBackgroundImageNamed(button.tag() == kLoginTag ? QStringLiteral("denglu_") : QStringLiteral("zhuce_"),
                                 ui::ControlState::Highlighted);
}

void ZheZhaoViewController::setSubviewsAlpha(qreal alpha) {
  for (const auto& subview : view()->subviews()) subview->setAlpha(alpha);
}

void ZheZhaoViewController::click(ui::Button& button) {
  auto nav = navigationController();
  if (!nav) return;
  setSubviewsAlpha(0);
  std::weak_ptr<ZheZhaoViewController> weakSelf = weakSelfAs<ZheZhaoViewController>();
  // The pushed screen reports back as it leaves: with a token the whole
  // presented stack goes; without one the student is back on the pager.
  ReturnTextBlock back = [weakSelf](const QString& token) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!token.isEmpty())
      self->dismissViewController(false);
    else
      self->setSubviewsAlpha(1);
  };
  if (button.tag() == kLoginTag) {
    auto login = std::make_shared<LoginViewController>();
    login->returnText(back);
    nav->pushViewController(login, false);
  } else {
    auto reg = std::make_shared<RegViewController>();
    reg->returnText(back);
    nav->pushViewController(reg, false);
  }
}
