/*
 * Builds the discovery tab's list of entries and opens the screen behind each. initBodyView draws
 * three rows, or four when itip_enabled_ is non-zero; each row is a stretched card holding a clear
 * button tagged kRank plus the row index, an icon, a title and a hidden red dot. takeActiveInfo
 * stores the flags from the tab-root poll that viewWillAppear starts and redraws the rows. A tap
 * goes through click either to a request or straight to a screen; each request has its own loading
 * flag, and pushOnce pushes only while this controller is on top. clickToRank serves the tab
 * controller's rank guide.
 */
#include "rewards/FindViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/DaShangViewController.h"
#include "rewards/QianDaoViewController.h"
#include "rewards/RankViewController.h"
#include "rewards/RewardNeighbours.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/ClearButton.h"
#include "shell/KMTabBarController.h"
#include "shell/KMlabel.h"
#include "shell/TabRootPolls.h"

using platform::Value;
using ui::d;

namespace {
const QString kNetworkHint = QStringLiteral("网络不给力，请稍后再试");
}

void FindViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  // The row height is set before the first initBodyView, which sizes every card, icon, title and
  // dot from it.
  row_height_ = d(98);
  if (auto tabs = KMTabBarController::current()) tabs->setDelegate1(sharedSelfAs<FindViewController>());
  titleButton()->setBackgroundImageNamed(QStringLiteral("discovery_tittle"), ui::ControlState::Normal);
  // The fixed entries stand from the start: a promotions state that does not
  // come leaves them (tipping joins when the state allows it).
  initBodyView();
}

void FindViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
  std::weak_ptr<FindViewController> weakSelf = weakSelfAs<FindViewController>();
  // The poll's answer arrives later and reaches takeActiveInfo only while this controller still
  // exists.
  TabRootPolls::poll(*this, [weakSelf](const Value& reply) {
    if (auto self = weakSelf.lock()) self->takeActiveInfo(reply);
  });
}

void FindViewController::takeActiveInfo(const Value& reply) {
  // Until the first answer the flags stay zero, so the first build has no tipping entry and an
  // unlit sign-in dot.
  sign_enabled_ = reply["sign_enabled"].integerValue();
  itip_enabled_ = reply["itip_enabled"].integerValue();
  apps_enabled_ = reply["apps_enabled"].integerValue();
  initBodyView();
}

void FindViewController::initBodyView() {
  // Old rows are removed and both dot pointers dropped before the rebuild, so repeated polls do
  // not stack rows and no dot from a former list is lit.
  for (const auto& v : entryViews_) v->removeFromSuperview();
  entryViews_.clear();
  qiandaoRedImage_.reset();
  qiudashangRedImage_.reset();
  nomalArray_ = {QStringLiteral("排行榜"), QStringLiteral("签到"), QStringLiteral("友谊金矿")};
  imageArray_ = {QStringLiteral("find_item_rank"), QStringLiteral("find_item_qiandao"),
                 QStringLiteral("find_item_youyijinkuang")};
  if (itip_enabled_ != 0) {
    nomalArray_ << QStringLiteral("求打赏");
    imageArray_ << QStringLiteral("find_item_dashang");
  }
  auto panel = bgButton();
  std::weak_ptr<FindViewController> weakSelf = weakSelfAs<FindViewController>();
  // Rows stand d(120) apart from d(67): row 0 at d(67), row 3 at d(67)+d(120)*3 when tipping is
  // shown, each row_height_ (d(98)) tall.
  for (int i = 0; i < nomalArray_.size(); ++i) {
    auto entry = ui::ImageView::create(QRectF((panel->diy_width() - d(631)) / 2, d(67) + d(120) * i, d(631), row_height_));
    // Stretched within its corners, like the me tab's entries.
    entry->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
    entry->setUserInteractionEnabled(true);
    panel->addSubview(entry);
    entryViews_.push_back(entry);

    auto button = ClearButton::initWithFrame(entry->bounds(), QStringLiteral("arrow_right"),
                                             QStringLiteral("arrow_right_click"), d(560), false);
    // Tags follow the row index, so with the fixed order 200 is the rank board, 201 sign-in, 202
    // the gold mine and 203 tipping, matching the Entry enum.
    const int tag = kRank + i;
    button->setTag(tag);
    button->onTouchUpInside([weakSelf, tag] {
      if (auto self = weakSelf.lock()) self->click(tag);
    });
    entry->addSubview(button);

    auto icon = ui::ImageView::create(QRectF(d(30), (row_height_ - d(47)) / 2, d(47), d(47)));
    icon->setImageNamed(imageArray_.at(i));
    icon->setUserInteractionEnabled(false);
    entry->addSubview(icon);

    auto title = KMlabel::initWithFrame(QRectF(d(87.5), 0, d(300), row_height_), ui::white(), d(32), true, false,
                                        false, 0, nomalArray_.at(i));
    title->setColor(QColor(182, 127, 45));
    title->setFontFloat(2);
    title->setUserInteractionEnabled(false);
    entry->addSubview(title);

    auto dot = ui::View::create(QRectF(d(543), (row_height_ - d(20)) / 2, d(20), d(20)));
    dot->setBackgroundColor(QColor(Qt::red));
    dot->setCornerRadius(d(10));
    // Every dot starts invisible; only the sign-in and tipping dots are kept, and they are lit
    // after the loop.
    dot->setAlpha(0);
    dot->setUserInteractionEnabled(false);
    entry->addSubview(dot);
    if (i == 1) qiandaoRedImage_ = dot;
    // Row 3 is taken as the tipping dot only when that row really is tipping.
    if (i == 3 && nomalArray_.at(i) == QStringLiteral("求打赏")) qiudashangRedImage_ = dot;
  }
  // The sign-in dot shows while sign_enabled_ is non-zero.
  if (qiandaoRedImage_) qiandaoRedImage_->setAlpha(sign_enabled_ != 0 ? 1 : 0);
  // Any pending tip lights the tipping entry.
  if (qiudashangRedImage_) qiudashangRedImage_->setAlpha(TabRootPolls::storedItipCount() > 0 ? 1 : 0);
}

// Looks for the tag within each row and returns null when no row holds it, as with 203 while
// tipping is off.
std::shared_ptr<ui::Button> FindViewController::entryButton(int tag) const {
  for (const auto& entry : entryViews_)
    if (auto b = std::dynamic_pointer_cast<ui::Button>(entry->viewWithTag(tag))) return b;
  return nullptr;
}

bool FindViewController::pushOnce(const std::shared_ptr<ui::ViewController>& screen) {
  auto nav = navigationController();
  // A second tap while the first screen slides in opens nothing more.
  if (!nav || !screen || nav->topViewController().get() != this) return false;
  nav->pushViewController(screen, true);
  return true;
}

void FindViewController::click(int tag) {
  switch (tag) {
    // Rank and the gold mine first ask the service; sign-in opens at once; tipping opens only when
    // row 3 is the tipping entry.
    case kRank: getRankJsonData(); break;
    case kQiandao: pushOnce(std::make_shared<QianDaoViewController>()); break;
    case kGoldMine: getFriendJsonData(); break;
    case kDashang:
      if (nomalArray_.size() > 3 && nomalArray_.at(3) == QStringLiteral("求打赏")) getDashangJsonData();
      break;
    default: break;
  }
}

void FindViewController::getRankJsonData() {
  if (rankLoading_) return;
  rankLoading_ = true;
  std::weak_ptr<FindViewController> weakSelf = weakSelfAs<FindViewController>();
  ServerClient::manager()->get(
      RewardRequest::api(QStringLiteral("/users/ranks/board")),
      [weakSelf](const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The answer's body is not read; a success only lets the board open.
        self->rankLoading_ = false;
        // The board fetches its own answer.
        self->pushOnce(std::make_shared<RankViewController>());
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->rankLoading_ = false;
        // A forbidden answer leads to the login again with no hint; the log and hint below are
        // reached only for other failures.
        if (RewardRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        const Value body = RewardRequest::parse(response);
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
        // A refusal says why the board is closed; anything else is the network's fault.
        if (body.isMap() && body.contains(QStringLiteral("code")) && !ServiceReply::isZeroCode(body["code"]))
          Alert::showHintMessageView(*self, QStringLiteral("排行榜将在10级开通"));
        else
          Alert::showHintMessageView(*self, kNetworkHint);
      },
      lifetime());
}

void FindViewController::getFriendJsonData() {
  if (friendLoading_) return;
  friendLoading_ = true;
  std::weak_ptr<FindViewController> weakSelf = weakSelfAs<FindViewController>();
  ServerClient::manager()->get(
      RewardRequest::web(QStringLiteral("/points/")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->friendLoading_ = false;
        // The gold-mine screen gets the answer's invitations value as it stands.
        const Value reply = RewardRequest::object(response);
        self->pushOnce(RewardNeighbours::goldMine(reply["invitations"]));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->friendLoading_ = false;
        const Value body = RewardRequest::parse(response);
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
        // Failures other than forbidden are only logged; no hint is shown.
        if (RewardRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

void FindViewController::getDashangJsonData() {
  if (dashangLoading_) return;
  dashangLoading_ = true;
  std::weak_ptr<FindViewController> weakSelf = weakSelfAs<FindViewController>();
  ServerClient::manager()->get(
      RewardRequest::web(QStringLiteral("/itips/entries?version=%1").arg(ToolUtils::getNeiBuAppVersion())),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->dashangLoading_ = false;
        const Value reply = RewardRequest::parse(response);
        // Only a state of the week opens the page.
        if (!reply.isMap()) {
          Alert::showHintMessageView(*self, kNetworkHint);
          return;
        }
        // itype 1 gets the not-open hint instead of the page; any other value opens it.
        if (reply["itype"].integerValue() == 1) {
          Alert::showHintMessageView(*self, QStringLiteral("未开放\"求打赏\""));
          return;
        }
        // The page gets the same title picture and size as the preview uses, and the whole answer
        // as its dict.
        auto page = std::make_shared<DaShangViewController>();
        page->setTitleImageName(QStringLiteral("qiudashang_title"));
        page->setTitleImageW(d(497));
        page->setTitleImageH(d(125));
        page->setDict(reply);
        self->pushOnce(page);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->dashangLoading_ = false;
        const Value body = RewardRequest::parse(response);
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
        if (RewardRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

void FindViewController::clearBlackBgView() {
  if (auto tabs = KMTabBarController::current()) tabs->clearBlackBgView();
}

void FindViewController::clickToRank() {
  // The guide's dark cover is cleared first; the board is then pushed directly, not through
  // pushOnce, with its animation flag set.
  clearBlackBgView();
  auto rank = std::make_shared<RankViewController>();
  rank->setIshaveAnimation(true);
  if (auto nav = navigationController()) nav->pushViewController(rank, true);
}
