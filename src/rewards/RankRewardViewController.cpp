/*
 * Shows ranking rewards, one block per reward record, each with either a claim button or a claimed
 * or expired mark, and claims a reward when its button is tapped. Each appearance fetches the
 * rewards under a new generation_. Each disappearance bumps generation_ and removes every view, so
 * only the latest visit's answer builds the page. initViewWithDict lays out the tips, the blocks
 * and the foot note in a scroll view. addBlock records every control with its full id in
 * controls_, and click uses that id to name the reward; claiming_ holds the ids whose claim is on
 * its way.
 */
#include "rewards/RankRewardViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"

#include <limits>

using platform::Value;
using ui::d;

namespace {

const QColor kText(182, 127, 45);
const QColor kFoot(159, 107, 47);

}  // namespace

QString RankRewardViewController::headerText(const Value& bonusDate) {
  const QString date = bonusDate.textOr(QString());
  const QStringList parts = date.split(QLatin1Char('-'));
  // Anything but year-month-day is shown as the service wrote it.
  if (parts.size() != 3) return date;
  // Example: "Y-M-D" gives "M月D日排行榜奖励"; the year part is dropped.
  return QStringLiteral("%1月%2日排行榜奖励").arg(parts.at(1), parts.at(2));
}

// Only clears the background; the page's views are built anew on each visit in initViewWithDict.
void RankRewardViewController::viewDidLoad() { view()->setBackgroundColor(ui::clearColor()); }

void RankRewardViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Fetched on every appearance, not once, so the rewards are current on each visit.
  getJsonData();
}

void RankRewardViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Bumping generation_ here makes stale any answer still on its way from this visit.
  ++generation_;
  // Iterates over a copy of the subviews, because removing views changes the live list.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(view()->subviews())) v->removeFromSuperview();
  scrollView_.reset();
  tipsLabel_.reset();
  footLabel_.reset();
  controls_.clear();
}

void RankRewardViewController::getJsonData() {
  // Example: appear (generation 1), leave (2), appear (3). The answer captured with 1 fails the
  // check below and is dropped.
  const int generation = ++generation_;
  std::weak_ptr<RankRewardViewController> weakSelf = weakSelfAs<RankRewardViewController>();
  RewardRequest::manager()->get(
      RewardRequest::api(QStringLiteral("/users/ranks/bonus")),
      [weakSelf, generation](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        // Only the answer of this visit builds the page.
        if (!self || generation != self->generation_ || !self->isOnScreen()) return;
        self->initViewWithDict(RewardRequest::parse(response));
      },
      RewardRequest::failureFor(weakSelf),
      lifetime());
}

void RankRewardViewController::initViewWithDict(const Value& dict) {
  // Starts from an empty view and an empty controls_, so the new build replaces any earlier one
  // instead of stacking on it.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(view()->subviews())) v->removeFromSuperview();
  controls_.clear();
  const qreal w = view()->diy_width();
  scrollView_ = ui::ScrollView::create(view()->bounds());
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setBackgroundColor(ui::clearColor());
  view()->addSubview(scrollView_);

  tipsLabel_ = ui::Label::create(QRectF(0, 0, w, d(kTipsHeight)));
  tipsLabel_->setText(dict["tips"].textOr(QString()));
  tipsLabel_->setFont(ui::Font::system(d(30)));
  tipsLabel_->setTextColor(kText);
  tipsLabel_->setTextAlignment(ui::TextAlignment::Center);
  scrollView_->addSubview(tipsLabel_);

  std::vector<Value> records;
  for (const Value& record : dict["rankBonus"].list())
    if (record.isMap()) records.push_back(record);
  // The content is at least as tall as the view; with blocks, it grows to the foot note's bottom
  // plus d(20).
  qreal bottom = view()->diy_height();
  if (records.empty()) {
    footLabel_.reset();
    addEmptyPage();
  } else {
    for (size_t i = 0; i < records.size(); ++i) addBlock(records[i], int(i));
    // Each block spans kBlockHeight below the tips, so the foot note starts right after the last
    // block. With 3 records its top is d(kTipsHeight) + 3 × d(kBlockHeight).
    const qreal lastBottom = d(kTipsHeight) + d(kBlockHeight) * qreal(records.size());
    footLabel_ = ui::Label::create(QRectF(0, lastBottom, w, d(50)));
    footLabel_->setText(dict["footNote"].textOr(QString()));
    footLabel_->setFont(ui::Font::system(d(28)));
    footLabel_->setTextColor(kFoot);
    footLabel_->setTextAlignment(ui::TextAlignment::Center);
    scrollView_->addSubview(footLabel_);
    bottom = std::max(bottom, footLabel_->bottom() + d(20));
  }
  scrollView_->setContentSize(QSizeF(w, bottom));
}

void RankRewardViewController::addBlock(const Value& record, int index) {
  const qreal w = view()->diy_width();
  // The index places the block below the tips at a fixed pitch of kBlockHeight.
  const qreal top = d(kTipsHeight) + d(kBlockHeight) * index;

  auto bar = ui::Button::create(QRectF((w - d(627)) / 2, top, d(627), d(98)));
  bar->setUserInteractionEnabled(false);
  bar->setAdjustsImageWhenHighlighted(false);
  bar->setBackgroundImage(ui::Image::named(QStringLiteral("bg_2")).resizableImage(ui::EdgeInsets(0, 10, 0, 10)),
                          ui::ControlState::Normal);
  scrollView_->addSubview(bar);
  auto header = KMLabelb67f2d::create(QRectF(d(19), 0, d(360), bar->diy_height()));
  header->setTextColor(ui::white());
  header->setFont(ui::Font::system(d(30)));
  header->setText(headerText(record["bonusDate"]));
  bar->addSubview(header);

  auto panel = ui::ImageView::create(QRectF(bar->left(), bar->bottom(), bar->diy_width(), d(290)));
  panel->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
  panel->setUserInteractionEnabled(true);
  scrollView_->addSubview(panel);

  auto message = ui::Label::create(QRectF(d(19), 0, panel->diy_width() - d(38), d(235)));
  message->setNumberOfLines(0);
  message->setTextAlignment(ui::TextAlignment::Left);
  message->setFont(ui::Font::system(d(28)));
  message->setTextColor(kText);
  // The service's "<br/>" breaks become line breaks in the multi-line label.
  message->setText(record["msg"].textOr(QString()).replace(QStringLiteral("<br/>"), QStringLiteral("\n")));
  panel->addSubview(message);

  auto coin = ui::ImageView::create(QRectF(d(360), message->bottom() - d(10), d(38), d(42)));
  coin->setImageNamed(QStringLiteral("jinbilogo"));
  panel->addSubview(coin);
  auto amount = ui::Label::create(QRectF(coin->right(), coin->top(), 40, coin->diy_height()));
  amount->setFont(ui::Font::system(d(28)));
  amount->setTextColor(kText);
  amount->setText(QStringLiteral("+%1").arg(record["bnum"].textOr(QString())));
  panel->addSubview(amount);

  const long long id = record["id"].integerValue();
  const long long status = record["status"].integerValue();
  // Only a reward that names itself can be claimed.
  const bool hasId = record["id"].isNumber() || !record["id"].textOr(QString()).isEmpty();
  auto control = ui::Button::create();
  // A view's tag holds 32 bits; the id may not fit. The button's id is kept
  // in full beside it (controls_) and read from there on a tap.
  if (id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max()) control->setTag(int(id));
  // A reward can be claimed only with a zero status code and an id. Otherwise a mark shows with
  // taps off: "lingqu" for status 1 and "guoqi" for any other status.
  if (ServiceReply::isZeroCode(record["status"]) && hasId) {
    control->setFrame(QRectF(amount->right(), amount->top() - 5, d(115), d(65)));
    control->setImageNamed(QStringLiteral("lingqubt"), ui::ControlState::Normal);
    std::weak_ptr<RankRewardViewController> weakSelf = weakSelfAs<RankRewardViewController>();
    std::weak_ptr<ui::Button> weakControl = control;
    control->onTouchUpInside([weakSelf, weakControl] {
      auto self = weakSelf.lock();
      auto b = weakControl.lock();
      if (self && b) self->click(b);
    });
  } else {
    control->setFrame(QRectF(amount->right() + d(17), amount->top(), d(79), d(43)));
    control->setImageNamed(status == 1 ? QStringLiteral("lingqu") : QStringLiteral("guoqi"), ui::ControlState::Normal);
    control->setUserInteractionEnabled(false);
  }
  panel->addSubview(control);
  // Every control is recorded, whether claimable or not, paired with the full 64-bit id; the
  // control is read back with lock().
  controls_.emplace_back(id, control);
}

void RankRewardViewController::addEmptyPage() {
  const qreal w = view()->diy_width();
  auto panda = ui::ImageView::create(QRectF((w - d(447)) / 2, d(100), d(447), d(441)));
  panda->setImageNamed(QStringLiteral("xiongmao"));
  scrollView_->addSubview(panda);
  const QString lines[2] = {QStringLiteral("每天登陆领金币!"), QStringLiteral("10级解锁排行榜")};
  for (int i = 0; i < 2; ++i) {
    auto line = KMLabelb67f2d::create(QRectF(0, d(580) + d(68) * i, w, d(50)));
    line->setTextColor(ui::white());
    line->setTextAlignment(ui::TextAlignment::Center);
    line->setFont(ui::Font::house(d(48)));
    line->setText(lines[i]);
    scrollView_->addSubview(line);
  }
}

std::shared_ptr<ui::Button> RankRewardViewController::controlFor(long long id) const {
  // The first control with that id wins. The result is null if no entry has the id or the button
  // is gone.
  for (const auto& [rid, control] : controls_)
    if (rid == id) return control.lock();
  return nullptr;
}

void RankRewardViewController::click(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) return;
  // The tag is only a fallback. The matching entry in controls_ gives the full id, also when the
  // id did not fit the tag.
  long long id = sender->tag();
  for (const auto& [rid, control] : controls_)
    if (control.lock() == sender) {
      id = rid;
      break;
    }
  platform::log(QStringLiteral("btt tag :  %1").arg(id));
  if (claiming_.contains(id)) return;  // a second tap while the claim runs
  claiming_.insert(id);
  std::weak_ptr<RankRewardViewController> weakSelf = weakSelfAs<RankRewardViewController>();
  std::weak_ptr<ui::Button> weakButton = sender;
  RewardRequest::manager()->get(
      RewardRequest::api(QStringLiteral("/users/ranks/rewards?bid=%1").arg(RewardRequest::encoded(QString::number(id)))),
      [weakSelf, weakButton, id](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The id is freed on either answer so the reward can be claimed again.
        self->claiming_.remove(id);
        const Value reply = RewardRequest::parse(response);
        platform::log(QStringLiteral("获取到的数据为：%1").arg(QString::fromUtf8(reply.toJson())));
        // An answer that is not a success changes nothing on screen and posts nothing.
        if (!ServiceReply::succeeded(reply)) return;
        self->claimed(weakButton.lock());
        platform::NotificationCenter::shared().post(QStringLiteral("RefreashRedNumber"));
      },
      [weakSelf, id](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->claiming_.remove(id);
        RewardRequest::failed(*self, error, response);
      },
      lifetime());
}

// The claim button becomes the claimed mark, where a claimed reward shows it.
void RankRewardViewController::claimed(const std::shared_ptr<ui::Button>& button) {
  if (!button) return;
  const QRectF f = button->frame();
  // Moves the button onto the mark's frame. A claimable button sits at (amount right, amount top −
  // 5) with size d(115)×d(65); a mark sits at (amount right + d(17), amount top) with size
  // d(79)×d(43). Adding d(17) and 5 therefore lands the button exactly on the mark's place.
  button->setFrame(QRectF(f.x() + d(17), f.y() + 5, d(79), d(43)));
  button->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Normal);
  button->setUserInteractionEnabled(false);
}
