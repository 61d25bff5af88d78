/*
 * Shows the invitation-reward page: a header with today's, claimable and total rewards and the
 * invitees' earnings, or an empty page urging the user to invite. viewDidLoad picks the page from
 * dict_'s invitees and then fetches the invitation details. The answer fills the share record,
 * then shows the invitation buttons, which are greyed unless it sets "enable". The claim button
 * sends one reward request and is greyed after any answer. The invitation buttons open a share
 * panel on the share record, unless that record has no link.
 */
#include "social/FriendViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"
#include "shell/ExplainViewController.h"
#include "shell/KMTableView.h"
#include "social/SocialViews.h"

using platform::Value;
using ui::d;

namespace {

const QColor kFriendGold(182, 127, 45);
const QColor kGrey(91, 91, 91);

// Builds the white, gold-coloured label with setFontFloat(2) that is used for every header line
// and the empty page's text.
std::shared_ptr<KMlabel> outlined(const QRectF& frame, const QString& text, qreal size, int alignment, bool house) {
  auto label = KMlabel::initWithFrame(frame, Qt::white, size, house, false, false, alignment, text);
  label->setColor(kFriendGold);
  label->setFontFloat(2);
  return label;
}

QString figure(const Value& v) { return SocialViews::textOf(v); }

}  // namespace

// The share clients and permissions are set up before any page can open the share panel.
void FriendViewController::viewDidLoad() {
  BaseBgViewViewController::viewDidLoad();
  ShareRecord::setUpShareClients();
  permissions_ = ShareRecord::qqPermissions();
  row_height_ = d(90);
  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  auto explain = ComButtom::initWithFrame(QRectF(d(620), d(80), d(101), d(52)), QString(), QString(),
                                          QStringLiteral("common_small_bg_bt"), QStringLiteral("common_small_bg_bt_c"),
                                          QStringLiteral("说明"), d(30), true, false, Qt::white, ui::palette::brown());
  explain->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->shuoming();
  });
  view()->addSubview(explain);

  // Only map entries of "invitees" are kept, so the list shows one row per well-formed invitee.
  for (const Value& invitee : dict_["invitees"].list())
    if (invitee.isMap()) invitees_.append(invitee);
  if (invitees_.size() > 0)
    showFriendsListPage();
  else
    initNoFriendsPage();
  // The details are fetched after the page is built, so the invitation button the answer reveals
  // already exists.
  getInviteJsonData();
}

void FriendViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FriendViewController::shuoming() {
  auto nav = navigationController();
  // Pushing only while on top keeps a second tap from opening a second explanation.
  if (!nav || nav->topViewController().get() != this) return;
  auto page = std::make_shared<ExplainViewController>();
  page->setTitleImageName(QStringLiteral("invate_explain"));
  page->setTitleImageW(d(363));
  page->setTitleImageH(d(98));
  page->setContent1(QStringLiteral("\n1. 发送邀请链接给小伙伴，小伙伴填写手机号确认。\n"
                                   "2. 小伙伴升级到指定等级（初始为20级）后，即可成为你的“友谊金矿好友”，"
                                   "你每天可额外领取“等值于好友收入10%”的金币。\n"
                                   "3. 友谊金矿好友数初始上限为20人。\n"));
  nav->pushViewController(page, true);
}

// ---- The two pages ----

void FriendViewController::initNoFriendsPage() {
  auto panel = bgButton();
  const qreal pw = panel->diy_width();
  auto picture = ui::ImageView::create(QRectF((pw - d(587)) / 2, d(115), d(587), d(301)));
  picture->setImageNamed(QStringLiteral("friend_invite_middle_image"));
  panel->addSubview(picture);

  const QStringList lines{QStringLiteral("好友挣钱，我拿金币！"), QStringLiteral("还等什么，赶快去邀请吧！")};
  // The two lines start d(122) below the picture and stack d(62) apart.
  qreal y = picture->bottom() + d(122);
  for (const QString& line : lines) {
    panel->addSubview(outlined(QRectF(0, y, pw, d(62)), line, d(42), 1, true));
    y += d(62);
  }

  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  inviteNowBt_ = ComButtom::initWithFrame(QRectF((pw - d(379)) / 2, picture->bottom() + d(360), d(379), d(107)),
                                          QString(), QString(), QStringLiteral("m_bg_bt"), QStringLiteral("m_bg_bt_c"),
                                          QStringLiteral("马上邀请"), d(36), true, false, Qt::white,
                                          ui::palette::brown());
  inviteNowBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->invite();
  });
  // Like "去邀请", it waits for the invitation details and follows their "enable".
  inviteNowBt_->setHidden(true);
  panel->addSubview(inviteNowBt_);
}

void FriendViewController::showFriendsListPage() {
  auto panel = bgButton();
  table_ = KMTableView::initWithFrame(QRectF(d(32), d(60), panel->diy_width() - d(64), d(990)));
  table_->setRowHeight(row_height_);
  // The table keeps this page as its data source and delegate. initTableHeadView must run after
  // table_ is set, because it reads the table's width.
  auto self = sharedSelfAs<FriendViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel->addSubview(table_);
  initTableHeadView();
}

std::shared_ptr<ComButtom> FriendViewController::headerButton(const QRectF& frame, const QString& title, int tag) {
  auto button = ComButtom::initWithFrame(frame, QString(), QString(), QStringLiteral("button"),
                                         QStringLiteral("button_click"), title, d(32), true, false, Qt::white,
                                         ui::palette::brown());
  button->setTag(tag);
  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  button->onTouchUpInside([weakSelf, tag] {
    if (auto self = weakSelf.lock()) self->clickAction(tag);
  });
  return button;
}

// Greying also turns off interaction. getLingquJsonData checks that, so a greyed claim button
// sends nothing.
void FriendViewController::setGrey(const std::shared_ptr<ComButtom>& button) {
  if (!button) return;
  button->setBackgroundImageNamed(QStringLiteral("button_gray"), ui::ControlState::Normal);
  button->setBackgroundImageNamed(QStringLiteral("button_gray"), ui::ControlState::Highlighted);
  button->changeMiaobianColor(kGrey);
  button->setUserInteractionEnabled(false);
}

void FriendViewController::initTableHeadView() {
  const qreal tw = table_->diy_width();
  auto header = ui::View::create(QRectF(0, 0, tw, d(476)));

  auto block = ui::ImageView::create(QRectF(0, d(32), tw, d(344)));
  // The card's caps: no wider than the picture allows (it is 40 points wide).
  block->setImage(SocialViews::stretched(QStringLiteral("bg_3"), 25, 10, 25, 10));
  header->addSubview(block);

  // The block is split into three equal lines: today, claimable, and invitees as current/limit.
  const qreal lineH = block->diy_height() / 3;
  const struct {
    QString title;
    QString figure;
  } lines[] = {
      {QStringLiteral("今日领取"), figure(dict_["todayAdded"])},
      {QStringLiteral("可以领取"), figure(dict_["currentBalance"])},
      {QStringLiteral("好友人数"),
       QStringLiteral("%1/%2").arg(figure(dict_["currentInvitees"]), figure(dict_["upperLimitInvitees"]))},
  };
  for (int i = 0; i < 3; ++i) {
    const qreal y = block->top() + lineH * i;
    auto label = outlined(QRectF(d(32), y, tw - d(64), lineH),
                          QStringLiteral("%1  %2").arg(lines[i].title, lines[i].figure), d(32), 0, true);
    header->addSubview(label);
    if (i == 0) todayLingquLab_ = label;
    if (i == 1) canLingquLab_ = label;
    // Separators go under the first two lines only, at the bottom of each line.
    if (i < 2) {
      auto separator = ui::ImageView::create(QRectF(0, y + lineH - d(7), tw, d(7)));
      separator->setImageNamed(QStringLiteral("xian_icon"));
      header->addSubview(separator);
    }
  }
  // The running total shares the first line, starting at d(300) beside today's figure.
  historyLingquLab_ = outlined(QRectF(d(300), block->top(), d(300), lineH),
                               QStringLiteral("累计领取  %1").arg(figure(dict_["historyTotal"])), d(32), 0, true);
  header->addSubview(historyLingquLab_);

  lingquBt_ = headerButton(QRectF(d(462), d(128), d(153), d(84)), QStringLiteral("领取"), kClaimTag);
  // A claimable balance of 0, or one that is missing or not a number as far as integerValue goes,
  // greys the claim button from the start.
  if (dict_["currentBalance"].integerValue() == 0) setGrey(lingquBt_);
  header->addSubview(lingquBt_);
  inviteBt_ = headerButton(QRectF(d(462), d(242), d(153), d(84)), QStringLiteral("去邀请"), kInviteTag);
  // The invitation button stays hidden until inviteAnswered runs.
  inviteBt_->setHidden(true);
  header->addSubview(inviteBt_);

  // The strip runs from d(36) below the block to the header's bottom. In d units that is 476 − (32
  // + 344) − 36 = 64, the caption's own height, so the caption's centring offset comes to zero.
  auto strip = ui::ImageView::create(QRectF(0, block->bottom() + d(36), tw, d(476) - block->bottom() - d(36)));
  strip->setImage(SocialViews::stretched(QStringLiteral("bg_4"), 13, 10, 13, 10));
  header->addSubview(strip);
  auto caption = ui::Label::create(QRectF(d(32), strip->top() + (strip->diy_height() - d(64)) / 2, d(400), d(64)));
  caption->setText(QStringLiteral("好友今日收入"));
  caption->setTextColor(kFriendGold);
  caption->setFont(ui::Font::house(d(32)));
  header->addSubview(caption);

  table_->setTableHeaderView(header);
}

// ---- Rows ----

int FriendViewController::numberOfRows(ui::TableView&, int) { return int(invitees_.size()); }

// Every row has the height set in viewDidLoad.
std::optional<qreal> FriendViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return row_height_; }

void FriendViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

// Subviews are created once per new cell and found again by tag, so reused cells only get new text
// and images.
std::shared_ptr<ui::TableViewCell> FriendViewController::cellForRow(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  if (!cell) {
    cell = SocialViews::cardCell(identifier, QRectF(0, 0, d(640), row_height_),
                                 SocialViews::stretched(QStringLiteral("bg_3"), 15, 10, 15, 10));
    auto content = cell->contentView();
    auto icon = ui::ImageView::create(QRectF(d(32), (row_height_ - d(42)) / 2, d(42), d(42)));
    icon->setTag(kIcon);
    content->addSubview(icon);
    auto name = KMlabel::initWithFrame(QRectF(icon->right() + d(32), 0, d(500), row_height_), Qt::white, d(30),
                                       false, false, false, 0, QString());
    name->setColor(kFriendGold);
    name->setFontFloat(2);
    name->setTag(kName);
    content->addSubview(name);
    auto coin = ui::ImageView::create(QRectF(d(573), (row_height_ - d(42)) / 2, d(42), d(42)));
    coin->setImageNamed(QStringLiteral("jinbilogo"));
    content->addSubview(coin);
    auto points = KMlabel::initWithFrame(QRectF(coin->left() - d(120), 0, d(120), row_height_), Qt::white, d(30),
                                         false, false, false, 1, QString());
    points->setColor(kFriendGold);
    points->setFontFloat(2);
    points->setTag(kPoints);
    content->addSubview(points);
  }
  const Value& invitee = invitees_.at(indexPath.row);
  auto content = cell->contentView();
  auto icon = std::static_pointer_cast<ui::ImageView>(content->viewWithTag(kIcon));
  const QString gender = SocialViews::textOf(invitee["gender"]);
  if (gender == QLatin1String("0"))
    icon->setImageNamed(QStringLiteral("male"));
  else if (gender == QLatin1String("1"))
    icon->setImageNamed(QStringLiteral("female"));
  else
    icon->setImage(ui::Image());
  const QString name = SocialViews::textOf(invitee["name"]);
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kName))
      ->setText(name.isEmpty() ? QStringLiteral("没有名字") : name);
  std::static_pointer_cast<KMlabel>(content->viewWithTag(kPoints))
      ->setText(QStringLiteral("+ %1").arg(figure(invitee["points"])));
  return cell;
}

// ---- Requests ----

void FriendViewController::clickAction(int tag) {
  // Any tag other than the claim tag starts an invitation.
  if (tag == kClaimTag)
    getLingquJsonData();
  else
    invite();
}

void FriendViewController::requestFailed(const QString& what, const net::HttpError& error,
                                         const net::HttpResponse& response) {
  // Even a forbidden answer is still logged after the login prompt. The log shows the parsed body,
  // or the error text when the body parses to nothing.
  if (ServiceRequest::isForbidden(error)) Alert::reLogin(*this);
  const Value body = Alert::getDict(response.bodyText());
  platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
  ServiceRequest::logFailure(what, error, response);
}

void FriendViewController::getInviteJsonData() {
  const QString url = ServiceRequest::web(QStringLiteral("/invit/info"));
  platform::log(url);
  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->inviteAnswered(Alert::getDict(response.bodyText()));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->requestFailed(QStringLiteral("/invit/info"), error, response);
      },
      lifetime());
}

// The answer is not checked: missing share fields become empty texts, and record_ decides whether
// a link exists.
void FriendViewController::inviteAnswered(const Value& answer) {
  platform::log(QStringLiteral("数据:%1").arg(QString::fromUtf8(answer.toJson())));
  shareTitle_ = SocialViews::textOf(answer["shareTitle"]);
  shareSummary_ = SocialViews::textOf(answer["shareSummary"]);
  shareLink_ = SocialViews::textOf(answer["shareLink"]);
  shareImage_ = SocialViews::textOf(answer["shareImage"]);
  record_->fill(answer, {}, lifetime());
  // Both invitation buttons show once the details are here; without
  // "enable" (or with 0) they stay grey and take no taps.
  const bool enabled = answer["enable"].integerValue() != 0;
  // Only one of the two buttons exists, depending on which page was built; the null check skips
  // the other.
  for (const auto& button : {inviteBt_, inviteNowBt_}) {
    if (!button) continue;
    button->setHidden(false);
    if (!enabled) setGrey(button);
  }
}

void FriendViewController::getLingquJsonData() {
  // A claim is refused while one is running, after one has been answered, or when the button is
  // missing or disabled.
  if (claiming_ || claimed_ || !lingquBt_ || !lingquBt_->isUserInteractionEnabled()) return;
  claiming_ = true;
  // No second claim while this one runs.
  lingquBt_->setUserInteractionEnabled(false);
  // The whole claimable balance is asked for, as its text URL-encoded.
  const QString url = ServiceRequest::web(
      QStringLiteral("/invit/rewards?points=%1").arg(ToolUtils::encodingUTF8(figure(dict_["currentBalance"]))));
  platform::log(url);
  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->claimAnswered(Alert::getDict(response.bodyText()));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->claiming_ = false;
        self->requestFailed(QStringLiteral("/invit/rewards"), error, response);
        // After a forbidden answer the button stays disabled, since the login prompt takes over.
        if (ServiceRequest::isForbidden(error)) return;
        // The claim did not happen: the button takes another try.
        self->lingquBt_->setUserInteractionEnabled(true);
        const QString msg = SocialViews::textOf(Alert::getDict(response.bodyText())["msg"]);
        Alert::showHintMessageView(*self, msg.isEmpty() ? QStringLiteral("网络不给力，请稍后再试") : msg);
      },
      lifetime());
}

// Any answer ends claiming for this page: claimed_ is set and the button greys, even when the
// server refuses.
void FriendViewController::claimAnswered(const Value& answer) {
  claiming_ = false;
  claimed_ = true;
  setGrey(lingquBt_);
  if (!ServiceReply::succeeded(answer)) {
    const QString msg = SocialViews::textOf(answer["msg"]);
    Alert::showHintMessageView(*this, msg.isEmpty() ? QStringLiteral("领取失败，请稍后再试") : msg);
    return;
  }
  // On success "msg" holds the credited amount. The labels are computed from dict_'s original
  // figures: with todayAdded 30, historyTotal 200, currentBalance 50 and msg 50 they read 80, 250
  // and 0. dict_ itself is not updated.
  const long long credited = answer["msg"].integerValue();
  todayLingquLab_->setText(QStringLiteral("今日领取  %1").arg(dict_["todayAdded"].integerValue() + credited));
  historyLingquLab_->setText(QStringLiteral("累计领取  %1").arg(dict_["historyTotal"].integerValue() + credited));
  canLingquLab_->setText(QStringLiteral("可以领取  %1").arg(dict_["currentBalance"].integerValue() - credited));
}

// ---- Share panel ----

void FriendViewController::invite() {
  // A second tap while the panel is open does nothing.
  if (panel_ && panel_->isOpen()) return;
  // Details that name no page to share cannot be shared: say so rather than
  // open entries that would stay dimmed.
  if (record_->lacksLink()) {
    Alert::showHintMessageView(*this, noShareLinkMessage());
    return;
  }
  std::weak_ptr<FriendViewController> weakSelf = weakSelfAs<FriendViewController>();
  // Closing the panel calls clearView through a weak reference, so a panel outliving the page
  // touches nothing.
  panel_ = SharePanel::open(view(), record_, className(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  });
}

void FriendViewController::clearView() {
  if (panel_) panel_->close();
}
