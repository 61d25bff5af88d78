/*
 * Drives the rank board page: it fetches "/users/ranks/board", splits the answer around the
 * student's own entry, and shows the parts as sections of a table whose layout depends on whether
 * "user" came back. viewDidLoad builds the background before the table, because the table takes
 * its frame from that background and sits inside it, and only then asks for data. Once the data is
 * in, the list scrolls to the student's row and, when ishaveAnimation_ is set, lays a guide over
 * it once: a pulsing spot on the avatar that leads to the student card. The rules button, the
 * guide spot and the row taps open views that are tracked in popupViews_ and removed together by
 * closeView.
 */
#include "rewards/RankViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rewards/RewardNeighbours.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/GuidePulse.h"
#include "shell/GuideShade.h"
#include "shell/KMLabel894000_2.h"
#include "shell/KMlabel.h"

using platform::Value;
using ui::d;

namespace {

const QColor kLevelBrown(137, 64, 0);
const QColor kBonusColour(255, 213, 97);
// Side of the guide spot in design units; it goes through d() before use.
constexpr qreal kSpotSide = 135.05;

// The "curRank" field as text, falling back to an empty string, so a missing rank prints as
// nothing.
QString rankText(const Value& entry) { return entry["curRank"].textOr(QString()); }

// Ranks 1 to 10 stand on the light background of the top list.
bool inTopTen(const Value& entry) {
  // Any rank outside 1..10 gives false and so gets the dark background.
  const long long rank = entry["curRank"].integerValue();
  return rank >= 1 && rank <= 10;
}

// Compared as text, so only exactly "1", "2" or "3" get a medal. An empty result means the rank
// number is shown instead.
QString medalFor(const Value& entry) {
  const QString rank = rankText(entry);
  if (rank == QLatin1String("1")) return QStringLiteral("frist_rank");
  if (rank == QLatin1String("2")) return QStringLiteral("second_rank");
  if (rank == QLatin1String("3")) return QStringLiteral("third_rank");
  return QString();
}

// Gender "0" and "1" pick their own placeholder. Any other value, including a missing one, picks
// the neutral icon.
QString placeholderFor(const Value& gender) {
  const QString g = gender.text();
  if (g == QLatin1String("0")) return QStringLiteral("male_icon");
  if (g == QLatin1String("1")) return QStringLiteral("female_icon");
  return QStringLiteral("dandan_icon");
}

// Gives no icon for a gender other than "0" or "1"; callers then clear the image.
QString sexIconFor(const Value& gender) {
  const QString g = gender.text();
  if (g == QLatin1String("0")) return QStringLiteral("male");
  if (g == QLatin1String("1")) return QStringLiteral("female");
  return QString();
}

// With no avatar path the placeholder is set and the method returns. Otherwise the path is
// appended to the image server address and loaded with the placeholder passed along.
void showAvatar(ui::ImageView& view, const Value& entry) {
  const ui::Image placeholder = ui::Image::named(placeholderFor(entry["gender"]));
  const QString avatar = entry["avatar"].isText() ? entry["avatar"].text() : QString();
  if (avatar.isEmpty()) {
    view.setImage(placeholder);
    return;
  }
  view.setImageUrl(ToolUtils::imageServerAddress() + avatar, placeholder);
}

// Empty or non-text nicknames show the fixed "no name" text.
QString nameOf(const Value& entry) {
  const QString name = entry["nickName"].isText() ? entry["nickName"].text() : QString();
  return name.isEmpty() ? QStringLiteral("没有名字") : name;
}

// Finds a subview of the cell's content view by tag and casts it to T. It gives null when the tag
// is missing or the view has another type, so every caller's if-guard just skips that part.
template <class T>
std::shared_ptr<T> part(ui::TableViewCell& cell, int tag) {
  return std::dynamic_pointer_cast<T>(cell.contentView()->viewWithTag(tag));
}

}  // namespace

// Only numbers or text are read. Values 1 to 5 map to the five titles, for example 2 to the second
// one, and anything else gives an empty title.
QString RankViewController::achievementTitle(const Value& achievement) {
  if (!achievement.isNumber() && !achievement.isText()) return QString();
  switch (achievement.integerValue()) {
    case 1: return QStringLiteral("酷酷の学神");
    case 2: return QStringLiteral("帅帅の学星");
    case 3: return QStringLiteral("乖乖の学民");
    case 4: return QStringLiteral("羞羞の学渣");
    case 5: return QStringLiteral("萌萌の学沫");
    default: return QString();
  }
}

// Both parts are needed. With province "A" and city "B" it gives "A B"; if either is missing or
// empty it gives the unknown text.
QString RankViewController::locationText(const Value& entry) {
  const QString province = entry["province"].isText() ? entry["province"].text() : QString();
  const QString city = entry["city"].isText() ? entry["city"].text() : QString();
  if (province.isEmpty() || city.isEmpty()) return QStringLiteral("未知");
  return QStringLiteral("%1 %2").arg(province, city);
}

QString RankViewController::schoolText(const Value& entry) {
  const QString school = entry["school"].isText() ? entry["school"].text() : QString();
  return school.isEmpty() ? QStringLiteral("未知") : school;
}

// The grade is matched by integer id against the user's grade table, and the first entry with a
// text name wins. An empty grade or no match gives "other".
QString RankViewController::gradeText(const Value& entry) {
  const Value& grade = entry["grade"];
  if (grade.isNumber() || (grade.isText() && !grade.text().isEmpty())) {
    const Value grades = UserInfo::shareUserInfo().grades();
    for (const Value& g : grades.list())
      if (g["id"].integerValue() == grade.integerValue() && g["name"].isText()) return g["name"].text();
  }
  return QStringLiteral("其他");
}

// ---------------------------------------------------------------- building

void RankViewController::viewDidLoad() {
  // The heights are set here, before the table exists, because heightForRow and contentView read
  // them.
  BaseViewController::viewDidLoad();
  connectorHeight_ = d(72);
  rowHeight_ = d(157);
  meHeight_ = d(265);
  // Every closure holds the controller weakly, so the buttons never keep it alive, and a tap after
  // it is gone does nothing.
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  auto rules = rightButton();
  rules->setHidden(false);
  rules->setImageNamed(QStringLiteral("common_small_bg_bt"), ui::ControlState::Normal);
  rules->setImageNamed(QStringLiteral("common_small_bg_bt_c"), ui::ControlState::Highlighted);
  std::weak_ptr<ui::Button> weakRules = rules;
  // The rules button passes itself as sender; a non-null sender makes guize show the rules rather
  // than a student card.
  rules->onTouchUpInside([weakSelf, weakRules] {
    if (auto self = weakSelf.lock()) self->guize(weakRules.lock());
  });
  // The caption fills the button and ignores touches, so taps still reach the button.
  auto caption = KMLabel894000_2::create(rules->bounds());
  caption->setTextColor(ui::white());
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setText(QStringLiteral("规则"));
  caption->setFont(ui::Font::house(d(28)));
  caption->setUserInteractionEnabled(false);
  rules->addSubview(caption);

  initBgView();
  initTitleView();
  initTable();
  getJsonData();
}

void RankViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RankViewController::initBgView() {
  const qreal w = ui::screenWidth();
  // Centred horizontally: x = (screen width - d(704)) / 2. The same form centres the title and the
  // popups.
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(190), d(704), d(1100)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
                                ui::ControlState::Normal);
  view()->addSubview(bgButton_);
}

void RankViewController::initTitleView() {
  const qreal w = ui::screenWidth();
  titleButton_ = ui::Button::create(QRectF((w - d(497)) / 2, d(140), d(497), d(126)));
  titleButton_->setAdjustsImageWhenHighlighted(false);
  titleButton_->setBackgroundImageNamed(QStringLiteral("tittle_rank"), ui::ControlState::Normal);
  view()->addSubview(titleButton_);
}

void RankViewController::initTable() {
  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  // The table is inset d(30) on each side inside the background, starts d(70) from its top and
  // stops 15 points short of its bottom.
  table_->setFrame(QRectF(d(30), d(70), bgButton_->diy_width() - d(60), bgButton_->diy_height() - d(70) - 15));
  // The controller serves as both data source and delegate through casts of its shared pointer.
  auto self = sharedSelfAs<RankViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  bgButton_->addSubview(table_);
}

// ---------------------------------------------------------------- loading

void RankViewController::getJsonData() {
  const QString url = RewardRequest::api(QStringLiteral("/users/ranks/board"));
  platform::log(QStringLiteral("URL:%1").arg(url));
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  // The request is tied to lifetime(), and both callbacks lock the weak pointer first, so a reply
  // after the page is gone is dropped.
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->takeBoard(RewardRequest::object(response));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->showFailure(error, response);
      },
      lifetime());
}

// Order of checks: a forbidden answer sends the student to log in again. Otherwise the service's
// own "msg" is shown when the body is a map with a non-zero code and a non-empty text message.
void RankViewController::showFailure(const net::HttpError& error, const net::HttpResponse& response) {
  RewardRequest::logFailure(error, response);
  if (RewardRequest::isForbidden(error)) {
    Alert::reLogin(*this);
    return;
  }
  const Value body = RewardRequest::parse(response);
  const QString msg = body["msg"].isText() ? body["msg"].text() : QString();
  if (body.isMap() && !ServiceReply::isZeroCode(body["code"]) && !msg.isEmpty()) {
    Alert::showHintMessageView(*this, msg);
    return;
  }
  // Nothing the student could read came back (an error page, no network).
  Alert::showHintMessageView(*this, QStringLiteral("网络不给力，请稍后再试"));
}

void RankViewController::takeBoard(const Value& reply) {
  // These scalars are kept as text. rankid_ is the key used below to find the student's own entry.
  rankid_ = reply["rankid"].text();
  bounsPoints_ = reply["bounsPoints"].text();
  rankIntervalStart_ = reply["rankIntervalStart"].text();
  rankIntervalEnd_ = reply["rankIntervalEnd"].text();
  ruleDesc_ = reply["ruleDesc"].isText() ? reply["ruleDesc"].text() : QString();
  ruleDetail_ = reply["ruleDetail"].isText() ? reply["ruleDetail"].text() : QString();

  Value::List user, top;
  // Only map entries are kept, so every row later reads its fields from a map.
  for (const Value& e : reply["user"].list())
    if (e.isMap()) user.push_back(e);
  for (const Value& e : reply["top"].list())
    if (e.isMap()) top.push_back(e);
  userArray_ = Value(user);

  // The student's entry: the last whose "id" reads as "rankid".
  auto indexIn = [this](const Value::List& list) {
    int found = -1;
    if (rankid_.isEmpty()) return found;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]["id"].text() == rankid_) found = int(i);
    return found;
  };
  // Copies the entries from 'from' up to 'to', clamped to the list size. A start at or past the
  // end gives an empty list.
  auto slice = [](const Value::List& list, size_t from, size_t to) {
    Value out = Value::List{};
    for (size_t i = from; i < to && i < list.size(); ++i) out.append(list[i]);
    return out;
  };

  // With "user" present, the student's entry splits the user list. For five entries with the
  // student at index 2: above gets 0..1, me gets 2, below gets 3..4.
  if (!user.empty()) {
    layout_ = Layout::WithUser;
    // The top list is replaced only when "top" has entries.
    if (!top.empty()) topList_ = Value(top);
    const int i = indexIn(user);
    if (i >= 0) {
      aboveList_ = slice(user, 0, size_t(i));
      meList_ = slice(user, size_t(i), size_t(i) + 1);
      belowList_ = slice(user, size_t(i) + 1, user.size());
    } else {
      // No entry is the student's: the students around are shown as they come.
      aboveList_ = Value(user);
      meList_ = Value::List{};
      belowList_ = Value::List{};
    }
  } else if (!top.empty()) {
    // Without "user", the student's entry is cut out of the top list itself. Entries after it go
    // to belowList_, which fills the Rest section.
    layout_ = Layout::TopOnly;
    const int i = indexIn(top);
    if (i >= 0) {
      topList_ = slice(top, 0, size_t(i));
      meList_ = slice(top, size_t(i), size_t(i) + 1);
      belowList_ = slice(top, size_t(i) + 1, top.size());
    } else {
      topList_ = Value(top);
      meList_ = Value::List{};
      belowList_ = Value::List{};
    }
  }
  // After the reload, dingwei runs half a second later. It is bound to lifetime(), so it never
  // runs after the page is gone.
  table_->reloadData();
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  platform::Scheduler::main().after(
      0.5,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->dingwei();
      },
      lifetime());
}

// The sections match kindOf: the Me section is 3 with "user" and 1 without. An empty meList_ gives
// no path.
std::optional<ui::IndexPath> RankViewController::meIndexPath() const {
  if (meList_.size() == 0) return std::nullopt;
  if (layout_ == Layout::WithUser) return ui::IndexPath{3, 0};
  if (layout_ == Layout::TopOnly) return ui::IndexPath{1, 0};
  return std::nullopt;
}

void RankViewController::dingwei() {
  const auto me = meIndexPath();
  // Without the student's row the list stays at its top and no guide shows.
  if (!me || !table_ || me->section >= table_->numberOfSections()) return;
  table_->scrollToRow(*me, ui::TableView::ScrollPosition::Middle, true);
  // The guide is laid only when the animation flag is set, and only once.
  if (!ishaveAnimation_ || guideShown_) return;
  // While the scroll still animates, the guide waits for scrollViewDidEndScrollingAnimation, so
  // the spot is measured where the row comes to rest.
  if (table_->isAnimatingOffset()) {
    guidePending_ = true;  // laid when the scroll ends
    return;
  }
  layGuideOverRow();
}

void RankViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
  // Reacts only to this table and only when a guide is waiting, so ordinary scrolls lay nothing.
  if (&scrollView != table_.get() || !guidePending_) return;
  guidePending_ = false;
  layGuideOverRow();
}

void RankViewController::layGuideOverRow() {
  // guideShown_ is set before building, so at most one guide layer is ever laid per controller.
  if (guideShown_) return;
  guideShown_ = true;
  initOtherBlackView();
}

// ---------------------------------------------------------------- the table

RankViewController::RowKind RankViewController::kindOf(int section) const {
  // With "user" the sections are 0 top, 1 connector, 2 above, 3 me, and 4 or later below.
  // Otherwise they are 0 top, 1 me, and 2 or later the rest.
  if (layout_ == Layout::WithUser) {
    switch (section) {
      case 0: return RowKind::Top;
      case 1: return RowKind::Connector;
      case 2: return RowKind::Above;
      case 3: return RowKind::Me;
      default: return RowKind::Below;
    }
  }
  switch (section) {
    case 0: return RowKind::Top;
    case 1: return RowKind::Me;
    default: return RowKind::Rest;
  }
}

const Value& RankViewController::listOf(RowKind kind) const {
  // The connector has no entries, so it gets a shared empty list. Below and Rest both read
  // belowList_.
  static const Value none = Value::List{};
  switch (kind) {
    case RowKind::Top: return topList_;
    case RowKind::Above: return aboveList_;
    case RowKind::Me: return meList_;
    case RowKind::Below:
    case RowKind::Rest: return belowList_;
    case RowKind::Connector: return none;
  }
  return none;
}

// The counts match the sections kindOf names for each layout; Empty shows no sections.
int RankViewController::numberOfSections(ui::TableView&) {
  switch (layout_) {
    case Layout::WithUser: return 5;
    case Layout::TopOnly: return 3;
    case Layout::Empty: return 0;
  }
  return 0;
}

int RankViewController::numberOfRows(ui::TableView&, int section) {
  const RowKind kind = kindOf(section);
  // The connector always has one row, whatever the lists hold.
  if (kind == RowKind::Connector) return 1;
  return int(listOf(kind).size());
}

// Only the connector and the student's row differ from the standard row height; the student's row
// is taller to hold its two extra lines.
std::optional<qreal> RankViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
  switch (kindOf(indexPath.section)) {
    case RowKind::Connector: return connectorHeight_;
    case RowKind::Me: return meHeight_;
    default: return rowHeight_;
  }
}

std::shared_ptr<ui::TableViewCell> RankViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  const RowKind kind = kindOf(indexPath.section);
  const qreal w = tableView.diy_width();
  if (kind == RowKind::Connector) {
    // Connector cells are built anew every time, with one picture as wide as the table and as tall
    // as the connector row.
    auto cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QStringLiteral("zhezhouImage"));
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(ui::clearColor());
    auto image = ui::ImageView::create(QRectF(0, 0, w, connectorHeight_));
    image->setImageNamed(QStringLiteral("connet"));
    cell->contentView()->addSubview(image);
    return cell;
  }
  QString identifier;
  switch (kind) {
    case RowKind::Top: identifier = QStringLiteral("userNo0section0"); break;
    case RowKind::Above: identifier = QStringLiteral("beforeMytenPeple"); break;
    case RowKind::Me: identifier = QStringLiteral("ME"); break;
    default: identifier = QStringLiteral("afterMetenPeple"); break;
  }
  // The top list's rows are built anew; the others are reused.
  std::shared_ptr<ui::TableViewCell> cell;
  // Top rows are never dequeued, so each gets a fresh cell. Other kinds are reused by identifier,
  // and a reused cell keeps its subviews and is only refilled below.
  if (kind != RowKind::Top) cell = tableView.dequeueReusableCell(identifier);
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    const bool me = kind == RowKind::Me;
    // The student's background has its own tag and height, so the fill step finds the right view
    // and it matches meHeight_.
    auto background = ui::ImageView::create(QRectF(0, 0, w, me ? meHeight_ : rowHeight_));
    background->setTag(me ? kMeBackground : kBackground);
    cell->contentView()->addSubview(background);
    contentView(*cell, me);
  }
  // The row index stays within the list because numberOfRows gave the list's size for this
  // section.
  fuzhiToContentViewWithCell(*cell, kind, listOf(kind).at(indexPath.row));
  return cell;
}

// Builds a new cell's subviews once, each tagged for lookup by fuzhiToContentViewWithCell. Each
// frame is placed from the one before it: the mark at the left, the avatar after the mark, the sex
// icon after the avatar, then the name.
void RankViewController::contentView(ui::TableViewCell& cell, bool me) {
  auto content = cell.contentView();
  // Falls back to the screen width when the table is not built yet.
  const qreal w = table_ ? table_->diy_width() : ui::screenWidth();
  // The rank mark is square, 26 points less than the row height; d(157) rows give a mark of d(157)
  // - 26.
  const qreal side = rowHeight_ - 26;
  auto mark = ui::Button::create(QRectF(8, 15, side, side));
  mark->setTag(kRankMark);
  mark->setUserInteractionEnabled(false);
  content->addSubview(mark);
  auto number = KMLabel894000_2::create(mark->bounds());
  number->setTag(kRankNumber);
  number->setTextColor(ui::white());
  number->setTextAlignment(ui::TextAlignment::Center);
  mark->addSubview(number);

  const qreal avatarSide = rowHeight_ - d(56);
  auto avatar = ui::ImageView::create(QRectF(mark->right(), d(28), avatarSide, avatarSide));
  avatar->setTag(kAvatar);
  // The corner radius is half the side, so the avatar is round.
  avatar->setCornerRadius(avatarSide / 2);
  avatar->setClipsToBounds(true);
  avatar->setBorderWidth(2);
  avatar->setBorderColor(QColor(182, 127, 45));
  content->addSubview(avatar);

  auto sex = ui::ImageView::create(QRectF(avatar->right() + 10, 16, 20, 20));
  sex->setTag(kSexIcon);
  content->addSubview(sex);

  auto name = KMLabel894000_2::create(QRectF(sex->right() + 5, 16, w - sex->right() - 60, 20));
  name->setTag(kName);
  name->setNumberOfLines(1);
  name->setFont(ui::Font::helveticaBold(14));
  name->setTextColor(ui::white());
  content->addSubview(name);

  auto title = KMLabel894000_2::create(QRectF(sex->left() + 7, 38, 80, 20));
  title->setTag(kTitle);
  title->setNumberOfLines(1);
  title->setFont(ui::Font::house(12));
  title->setTextColor(ui::white());
  content->addSubview(title);

  auto points = KMLabel894000_2::create(QRectF(title->right(), 38, w - title->right() - 45, 20));
  points->setTag(kPoints);
  points->setNumberOfLines(1);
  points->setFont(ui::Font::house(12));
  points->setTextColor(ui::white());
  content->addSubview(points);

  // The level badge sits over the lower right corner of the avatar.
  auto badge = ui::ImageView::create(QRectF(avatar->right() - d(40), avatar->bottom() - d(25), d(50), d(25)));
  badge->setImageNamed(QStringLiteral("lv_bg"));
  content->addSubview(badge);
  // Centred on the badge, a little wider than it, so that "lv.99" is not cut.
  auto level = KMlabel::initWithFrame(
      QRectF(badge->left() - d(10), badge->top(), badge->diy_width() + d(20), badge->diy_height() - d(6)), ui::white(),
      d(20), false, false, false, 1, QString());
  level->setColor(kLevelBrown);
  level->setFontFloat(1);
  level->setTag(kLevel);
  content->addSubview(level);

  // Only the student's cell gets the bonus and grade lines, placed from rowHeight_ - 10 down into
  // the extra height of that row.
  if (!me) return;
  auto bonus = KMLabel894000_2::create(QRectF(30, rowHeight_ - 10, w - 90, 30));
  bonus->setTag(kBonusLine);
  bonus->setFont(ui::Font::house(13));
  bonus->setTextAlignment(ui::TextAlignment::Center);
  bonus->setTextColor(kBonusColour);
  bonus->setBackgroundColor(ui::clearColor());
  content->addSubview(bonus);
  auto grade = KMLabel894000_2::create(QRectF(30, rowHeight_ + 5, w - 100, 30));
  grade->setFont(ui::Font::house(13));
  grade->setTextAlignment(ui::TextAlignment::Center);
  grade->setTextColor(kBonusColour);
  grade->setBackgroundColor(ui::clearColor());
  grade->setText(QStringLiteral("年级越高金币奖励越多"));
  content->addSubview(grade);
}

void RankViewController::fuzhiToContentViewWithCell(ui::TableViewCell& cell, RowKind kind, const Value& entry) {
  cell.setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell.setBackgroundColor(ui::clearColor());
  const bool me = kind == RowKind::Me;
  // Backgrounds: the top list light, the students around the student dark;
  // without "user", the top ten light.
  QString background;
  // The defaults are medals shown and a rank number at d(28); the top list uses a larger number.
  bool medals = true;
  qreal numberSize = d(28);
  switch (kind) {
    case RowKind::Top:
      background = QStringLiteral("bg_1");
      numberSize = d(36);
      break;
    case RowKind::Above:
    case RowKind::Below:
      background = QStringLiteral("bg_2");
      medals = false;
      break;
    case RowKind::Me:
      // The student's row shows medals, and the light background for ranks 1 to 10, only when
      // there is no "user" list.
      medals = layout_ != Layout::WithUser;
      background = medals && inTopTen(entry) ? QStringLiteral("bg_1") : QStringLiteral("bg_2");
      break;
    // Rest rows take the light background for ranks 1 to 10 and the dark one below that.
    default: background = inTopTen(entry) ? QStringLiteral("bg_1") : QStringLiteral("bg_2"); break;
  }
  // The light row keeps 25-point caps at top and bottom; the dark one is a
  // smaller picture whose corners fit in caps of 10.
  if (auto bg = part<ui::ImageView>(cell, me ? kMeBackground : kBackground))
    bg->setImage(ui::Image::named(background)
                     .resizableImage(background == QLatin1String("bg_1") ? ui::EdgeInsets(25, 10, 25, 10)
                                                                          : ui::EdgeInsets(10, 10, 10, 10)));

  // A medal hides the number. In the top list, rank "2" shows the second medal with the number
  // hidden, while rank "12" shows no medal and the text "12".
  const QString medal = medals ? medalFor(entry) : QString();
  if (auto mark = part<ui::Button>(cell, kRankMark)) {
    mark->setImage(medal.isEmpty() ? ui::Image() : ui::Image::named(medal), ui::ControlState::Normal);
    if (auto number = std::dynamic_pointer_cast<ui::Label>(mark->viewWithTag(kRankNumber))) {
      number->setFont(ui::Font::house(numberSize));
      number->setText(medal.isEmpty() ? rankText(entry) : QString());
      number->setHidden(!medal.isEmpty());
    }
  }
  if (auto avatar = part<ui::ImageView>(cell, kAvatar)) showAvatar(*avatar, entry);
  if (auto sex = part<ui::ImageView>(cell, kSexIcon)) {
    const QString icon = sexIconFor(entry["gender"]);
    sex->setImage(icon.isEmpty() ? ui::Image() : ui::Image::named(icon));
  }
  // The level is printed after "lv.", and an empty level prints just "lv.".
  if (auto level = part<ui::Label>(cell, kLevel)) level->setText(QStringLiteral("lv.%1").arg(entry["level"].textOr(QString())));
  if (auto name = part<ui::Label>(cell, kName)) name->setText(nameOf(entry));
  if (auto points = part<ui::Label>(cell, kPoints)) points->setText(QStringLiteral("学分 %1").arg(entry["score"].textOr(QString())));
  if (auto title = part<ui::Label>(cell, kTitle)) title->setText(achievementTitle(entry["achievement"]));
  // Only the student's cell has a bonus label; in other cells the lookup gives null and this is
  // skipped.
  if (auto bonus = part<ui::Label>(cell, kBonusLine))
    bonus->setText(QStringLiteral("保持当前排名今日可获得 %1金币        ").arg(bounsPoints_));
}

void RankViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected at once. Connector rows and non-map entries open nothing.
  tableView.deselectRow(indexPath, false);
  const RowKind kind = kindOf(indexPath.section);
  if (kind == RowKind::Connector) return;
  const Value& entry = listOf(kind).at(indexPath.row);
  if (!entry.isMap()) return;
  // The tapped entry is kept, because the student card in guize reads clickDict_.
  clickDict_ = entry;
  openDetail(entry);
}

void RankViewController::openDetail(const Value& entry) {
  auto nav = navigationController();
  // A second tap while the detail page slides in opens nothing more.
  if (!nav || nav->topViewController().get() != this) return;
  nav->pushViewController(RewardNeighbours::studentDetail(entry["uid"].text(), entry["masterid"].text()), true);
}

// ---------------------------------------------------------------- the guide

void RankViewController::initOtherBlackView() {
  // Builds a full-screen layer: a spot over the student's avatar, a pulse drawn over it, four dark
  // panes around it and a tip picture.
  const auto me = meIndexPath();
  if (!me || !table_) return;
  // The row's cell is null when the row is not on screen. The spot then centres on the row's own
  // rect, converted to the page's view.
  auto row = table_->cellForRow(*me);
  const qreal W = ui::screenWidth(), H = ui::screenHeight(), t = d(kSpotSide);
  // The spot stands over the student's avatar, where the list put the row.
  QRectF avatar = table_->convertRectToView(table_->rectForRow(*me), view().get());
  if (row) {
    if (auto a = row->contentView()->viewWithTag(kAvatar)) avatar = a->convertRectToView(a->bounds(), view().get());
  }
  // A square of side t centred on the avatar's centre.
  const QRectF spot(avatar.center().x() - t / 2, avatar.center().y() - t / 2, t, t);

  guideLayer_ = ui::View::create(QRectF(0, 0, W, H));
  guideLayer_->setBackgroundColor(ui::clearColor());
  view()->addSubview(guideLayer_);
  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();

  // Tapping the spot clears the guide and opens the student's own card.
  spotView_ = ui::ImageView::create(spot);
  spotView_->setImageNamed(QStringLiteral("bbb"));
  spotView_->setUserInteractionEnabled(true);
  spotView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->showInfo();
  }));
  guideLayer_->addSubview(spotView_);

  // The pulse lies over the spot with touches off, so taps pass through to the spot beneath.
  pulseView_ = ui::ImageView::create(spot);
  pulseView_->setImageNamed(QStringLiteral("www"));
  pulseView_->setTransform(QTransform());
  pulseView_->setUserInteractionEnabled(false);
  guideLayer_->addSubview(pulseView_);
  // A repeating one-second timer beats the pulse; clearWhiteView invalidates it.
  pulseTimer_ = platform::Scheduler::main().scheduleTimer(
      1.0, true,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->animationAction();
      },
      platform::RunLoopMode::Default, lifetime());

  // The four panes cover the rest of the screen: a full-width band above the spot, columns to its
  // left and right from its top down, and the strip below it. A tap on any of them only clears the
  // guide.
  const QRectF darks[4] = {QRectF(0, 0, W, spot.top()), QRectF(0, spot.top(), spot.left(), H - spot.top()),
                           QRectF(spot.right(), spot.top(), W - spot.right(), H - spot.top()),
                           QRectF(spot.left(), spot.bottom(), spot.width(), H - spot.bottom())};
  for (const QRectF& frame : darks) {
    auto dark = GuideShade::add(*guideLayer_, frame);
    dark->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
      if (auto self = weakSelf.lock()) self->clearWhiteView();
    }));
  }
  // The tip starts d(55) left of the spot's right edge and d(150) above its top.
  auto tip = ui::ImageView::create(QRectF(spot.right() - d(55), spot.top() - d(150), d(450), d(187)));
  tip->setImageNamed(QStringLiteral("guide_tip_19"));
  guideLayer_->addSubview(tip);
  // The guide is raised above the table and any popup.
  view()->bringSubviewToFront(guideLayer_);
}

void RankViewController::animationAction() { GuidePulse::beat(pulseView_); }

// Removes the guide layer and stops the timer. A second call does nothing more, since each member
// is either checked or already null.
void RankViewController::clearWhiteView() {
  if (guideLayer_) guideLayer_->removeFromSuperview();
  guideLayer_.reset();
  spotView_.reset();
  pulseView_.reset();
  if (pulseTimer_) pulseTimer_->invalidate();
  pulseTimer_.reset();
}

void RankViewController::showInfo() {
  // The guide goes first, then the student's card opens from their own entry. Passing a null
  // sender picks the card rather than the rules.
  clearWhiteView();
  if (meList_.size() == 0) return;
  clickDict_ = meList_.at(0);
  guize(nullptr);
}

// ---------------------------------------------------------------- popups

void RankViewController::addPopupView(const std::shared_ptr<ui::View>& v) {
  // Each view is recorded so that closeView can remove the whole popup at once.
  view()->addSubview(v);
  popupViews_.push_back(v);
}

void RankViewController::guize(const std::shared_ptr<ui::Button>& sender) {
  // One popup at a time: a new one replaces what shows.
  if (!popupViews_.empty()) closeView();
  const qreal W = ui::screenWidth(), H = ui::screenHeight();
  auto dim = ui::View::create(QRectF(0, 0, W, H));
  dim->setBackgroundColor(ui::black());
  dim->setAlpha(0.9);
  addPopupView(dim);

  auto frame = ui::ImageView::create(QRectF((W - d(622)) / 2, d(260), d(622), d(800)));
  frame->setImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  addPopupView(frame);
  const QRectF bg = frame->frame();

  std::weak_ptr<RankViewController> weakSelf = weakSelfAs<RankViewController>();
  // The close button is made here but added last, so it lies above every other part of the popup.
  auto close = ui::Button::create(QRectF(bg.right() - 30, bg.top() - 13, d(88), d(88)));
  close->setImageNamed(QStringLiteral("close"), ui::ControlState::Normal);
  close->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->closeView();
  });

  // A non-null sender means the rules popup; the card below is shown otherwise.
  if (sender) {
    auto title = ui::ImageView::create(QRectF((W - d(310)) / 2, bg.top() - 20, d(310), d(90)));
    title->setImageNamed(QStringLiteral("title_rank_rule"));
    addPopupView(title);
    auto line = ui::ImageView::create(QRectF((W - d(440)) / 2, title->bottom() + d(260), d(440), d(4)));
    line->setImageNamed(QStringLiteral("line"));
    addPopupView(line);
    platform::log(QStringLiteral("----------%1").arg(ruleDesc_));
    platform::log(QStringLiteral("----------%1").arg(ruleDetail_));

    ruleWebView_ = ui::WebView::create(QRectF((W - d(525)) / 2, bg.top() + d(63), d(525), d(260)));
    ruleWebView_->setBackgroundColor(ui::clearColor());
    ruleWebView_->setOpaque(false);
    ruleWebView_->setBounces(false);
    // The delegate pointer shares ownership with shared_from_this() while pointing at this
    // controller as a web view delegate.
    ruleWebView_->setDelegate(std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)));
    // The rules are the service's HTML: shown, with none of its scripts run.
    ruleWebView_->loadHTMLString(
        QStringLiteral("<html><head><meta name = \"format-detection\" content = \"telephone=no\">") +
        RewardRequest::scriptPolicyMeta() +
        QStringLiteral("</head><body style=\"text-align:center;color:#a86d28;font-size:12px;\"><div>") + ruleDetail_ +
        QStringLiteral("</div></body></html>"));
    addPopupView(ruleWebView_);

    // Each line of ruleDesc_ gets its own label, stacked d(50) apart from d(50) below the web
    // view; "a\nb" gives labels at bottom + d(50) and bottom + d(100). An empty ruleDesc_ stops
    // the loop before the first label.
    const QStringList lines = ruleDesc_.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && !ruleDesc_.isEmpty(); ++i) {
      auto label = KMLabel894000_2::create(
          QRectF(ruleWebView_->left(), ruleWebView_->bottom() + d(50) + d(50) * i, ruleWebView_->diy_width(), d(50)));
      label->setTextColor(ui::white());
      label->setTextAlignment(ui::TextAlignment::Center);
      label->setFont(ui::Font::house(d(36)));
      label->setText(lines.at(i));
      addPopupView(label);
    }
    addPopupView(close);
    return;
  }

  // The student card of the clicked entry.
  platform::log(QStringLiteral("_clickDict:%1").arg(QString::fromUtf8(clickDict_.toJson())));
  const Value& entry = clickDict_;
  const qreal side = d(280);
  // The avatar is centred on the screen, with half of it above the frame's top edge.
  auto avatar = ui::ImageView::create(QRectF((W - side) / 2, bg.top() - side / 2, side, side));
  avatar->setCornerRadius(side / 2);
  avatar->setClipsToBounds(true);
  avatar->setBorderWidth(3);
  avatar->setBorderColor(QColor(248, 183, 74));
  avatar->setBackgroundColor(ui::clearColor());
  showAvatar(*avatar, entry);
  addPopupView(avatar);

  auto badge = ui::ImageView::create(QRectF(avatar->right() - 40, avatar->bottom() - 25, 40, 28));
  badge->setImageNamed(QStringLiteral("lv_bg"));
  addPopupView(badge);
  auto level = KMlabel::initWithFrame(badge->frame(), ui::white(), d(20), true, false, false, 1,
                                      QStringLiteral("lv.%1").arg(entry["level"].textOr(QString())));
  level->setColor(kLevelBrown);
  level->setFontFloat(1);
  addPopupView(level);

  auto name = KMLabel894000_2::create();
  name->setFont(ui::Font::system(d(36)));
  name->setTextColor(ui::white());
  name->setNumberOfLines(1);
  name->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  name->setText(nameOf(entry));
  // The name is measured within a width of 100, clamped between 1 and W - 80 and centred. The sex
  // icon is a square as high as the name, placed just left of it.
  const QSizeF fit = name->sizeThatFits(QSizeF(100, d(60)));
  const qreal nameWidth = std::min<qreal>(std::max<qreal>(fit.width(), 1), W - 80);
  name->setFrame(QRectF((W - nameWidth) / 2, avatar->bottom() + 20, nameWidth, fit.height()));
  addPopupView(name);
  auto sex = ui::ImageView::create(QRectF(name->left() - name->diy_height(), name->top(), name->diy_height(), name->diy_height()));
  sex->setBackgroundColor(ui::clearColor());
  const QString icon = sexIconFor(entry["gender"]);
  if (!icon.isEmpty()) sex->setImageNamed(icon);
  addPopupView(sex);

  auto line = ui::ImageView::create(QRectF((W - d(500)) / 2, name->bottom() + 20, d(500), d(4)));
  line->setImageNamed(QStringLiteral("line"));
  addPopupView(line);

  const QString titles[3] = {QStringLiteral("所在地"), QStringLiteral("学 校"), QStringLiteral("年 级")};
  const QString values[3] = {locationText(entry), schoolText(entry), gradeText(entry)};
  std::shared_ptr<ui::Button> lastRow;
  // Three rows 32 points apart: location, school and grade, each with its value to the right. The
  // last row anchors the signature box.
  for (int i = 0; i < 3; ++i) {
    auto row = ui::Button::create(QRectF(line->left(), line->bottom() + 20 + 32 * i, d(135), d(50)));
    row->setAdjustsImageWhenHighlighted(false);
    row->setUserInteractionEnabled(false);
    row->setBackgroundImageNamed(QStringLiteral("didi"), ui::ControlState::Normal);
    row->setTitle(titles[i], ui::ControlState::Normal);
    row->setTitleColor(QColor(137, 67, 0), ui::ControlState::Normal);
    row->setTitleFont(ui::Font::system(d(32)));
    addPopupView(row);
    auto value = KMLabel894000_2::create(QRectF(row->right() + 10, row->top(), 160, row->diy_height()));
    value->setTextColor(ui::white());
    value->setFont(ui::Font::system(d(32)));
    value->setTextAlignment(ui::TextAlignment::Left);
    value->setText(values[i]);
    addPopupView(value);
    lastRow = row;
  }
  auto signBg = ui::ImageView::create(QRectF(lastRow->left(), lastRow->bottom() + 20, line->right() - lastRow->left(), 60));
  signBg->setImageNamed(QStringLiteral("ku"));
  addPopupView(signBg);
  auto sign = ui::Label::create(signBg->frame());
  sign->setFont(ui::Font::system(d(32)));
  sign->setTextColor(QColor(182, 127, 45));
  sign->setTextAlignment(ui::TextAlignment::Left);
  sign->setNumberOfLines(0);
  // A missing or empty signature shows the fixed "lazy" text; the leading spaces indent either
  // one.
  const QString psign = entry["psign"].isText() ? entry["psign"].text() : QString();
  sign->setText(QStringLiteral("   %1").arg(psign.isEmpty() ? QStringLiteral("这个家伙很懒，什么都没留下") : psign));
  addPopupView(sign);
  addPopupView(close);
}

void RankViewController::closeView() {
  // Removes every recorded popup view and drops the web view. The loop below also removes any
  // KMLabel894000_2 that sits directly on the page's view.
  for (const auto& v : popupViews_) v->removeFromSuperview();
  popupViews_.clear();
  ruleWebView_.reset();
  // The rule lines lie on the board's own view.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(view()->subviews()))
    if (std::dynamic_pointer_cast<KMLabel894000_2>(v)) v->removeFromSuperview();
}
