/*
 * Shows the coin balance and a day-grouped ledger of coin entries, and pages in further entries
 * when the footer is tapped. The first page arrives through setArray before the view loads.
 * viewDidLoad derives the paging cursor (takeLastId) and the day groups (chuliArray) from that
 * page, then builds the head, the balance plate and the table, and asks for the balance. Each
 * later page is appended to array_, after which the cursor and all groups are rebuilt from the
 * whole list and the table reloads. loading_ and ended_ gate loadMore, and the footer label shows
 * which of its three states holds.
 */
#include "rewards/MyGoldenViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"

using platform::Value;
using ui::d;

namespace {

// The footer's three texts: tappable to load more, loading (not tappable), and the end of the
// ledger (not tappable).
const QString kLoadMore = QStringLiteral("点击加载更多");
const QString kLoading = QStringLiteral("正在加载中...");
const QString kEnd = QStringLiteral("已经到底了~");
// Entries that carry no time are listed together under this day.
const QString kNoDate = QStringLiteral("未知日期");
// Added to top offsets so the head's controls sit below the status bar; the dark strip built in
// viewDidLoad is exactly this tall.
constexpr qreal kStatusBar = 20;

}  // namespace

QString MyGoldenViewController::dateKey(const Value& entry) {
  // A non-text or blank "cdate" falls to kNoDate. Otherwise the text before the first space is the
  // day, and a value with no space is used whole, so "<day> <time>" and "<day>" share one section.
  const QString cdate = entry["cdate"].isText() ? entry["cdate"].text().trimmed() : QString();
  if (cdate.isEmpty()) return kNoDate;
  const int space = int(cdate.indexOf(QLatin1Char(' ')));
  return space < 0 ? cdate : cdate.left(space);
}

QString MyGoldenViewController::amountText(const Value& points) {
  const QString text = points.textOr(QString());
  // Only values whose integer is at least 1 get a plus sign; 0 stays "0" and -5 stays "-5", as the
  // service wrote them.
  return points.integerValue() >= 1 ? QStringLiteral("+%1").arg(text) : text;
}

// Keeps only the map entries and replaces any earlier list. It does not regroup, so the groups
// reflect this list only once viewDidLoad (or a later page) runs chuliArray.
void MyGoldenViewController::setArray(const Value& array) {
  Value entries = Value::List{};
  for (const Value& entry : array.list())
    if (entry.isMap()) entries.append(entry);
  array_ = entries;
}

void MyGoldenViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The picture head takes the place of the navigation bar.
  if (auto bar = navigationBarView()) bar->removeFromSuperview();
  // The cursor and the groups are derived before the table exists, so the table's first load
  // already sees the given page.
  takeLastId();
  chuliArray();

  const qreal w = ui::screenWidth();
  // Callbacks hold only a weak reference, so taps and answers that arrive after the page is gone
  // do nothing.
  std::weak_ptr<MyGoldenViewController> weakSelf = weakSelfAs<MyGoldenViewController>();
  auto head = ui::ImageView::create(QRectF(0, 0, w, d(266)));
  head->setImageNamed(QStringLiteral("my_golder_head_image"));
  view()->addSubview(head);

  backButton_ = ui::Button::create(QRectF(d(30), d(44) + kStatusBar, d(76), d(75)));
  backButton_->setImageNamed(QStringLiteral("back"), ui::ControlState::Normal);
  backButton_->setImageNamed(QStringLiteral("back_click"), ui::ControlState::Highlighted);
  backButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  view()->addSubview(backButton_);

  auto plate = ui::Button::create(QRectF((w - d(340)) / 2, d(26) + kStatusBar, d(340), d(120)));
  plate->setUserInteractionEnabled(false);
  plate->setBackgroundImageNamed(QStringLiteral("bg_my_money"), ui::ControlState::Normal);
  plate->setImageNamed(QStringLiteral("icon_jinbi"), ui::ControlState::Normal);
  // Shifts the coin icon d(260) to the left inside the plate; the balance label sits on the plate
  // from x d(65).
  plate->setImageEdgeInsets(ui::EdgeInsets(0, -d(260), 0, 0));
  view()->addSubview(plate);
  balanceLab_ = KMlabel::initWithFrame(QRectF(d(65), 0, d(260), plate->diy_height()), ui::white(), d(40), true, false,
                                       false, 1, QString());
  balanceLab_->setColor(QColor(171, 168, 130));
  balanceLab_->setFontFloat(2);
  plate->addSubview(balanceLab_);

  auto strip = ui::View::create(QRectF(0, 0, w, kStatusBar));
  strip->setBackgroundColor(ui::black());
  strip->setAlpha(0.4);
  view()->addSubview(strip);

  // The balance is requested only after balanceLab_ exists, because the answer writes into it.
  getJsonData();

  panel_ = ui::Button::create(QRectF((w - d(704)) / 2, d(300), d(704), d(1000)));
  panel_->setAdjustsImageWhenHighlighted(false);
  panel_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
                             ui::ControlState::Normal);
  view()->addSubview(panel_);

  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  // The table is inset 10 from the panel's top and bottom, so its height is the panel's height
  // minus 20.
  table_->setFrame(QRectF(0, 10, panel_->diy_width(), panel_->diy_height() - 20));
  table_->setBackgroundColor(ui::clearColor());
  auto self = sharedSelfAs<MyGoldenViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel_->addSubview(table_);

  alertLab_ = Alert::DIYLabelWithFrame(QRectF(0, 0, table_->diy_width(), d(124)), kLoadMore);
  alertLab_->setFont(ui::Font::system(d(28)));
  alertLab_->setTextColor(QColor(167, 110, 45));
  alertLab_->setUserInteractionEnabled(true);
  // The footer label itself is the load-more control; setFooter turns its taps off while a page
  // loads and after the end.
  alertLab_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->loadMore();
  }));
  table_->setTableFooterView(alertLab_);
}

void MyGoldenViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MyGoldenViewController::takeLastId() {
  // Walks back from the newest entry to the last one with a non-empty "id". If no entry has one,
  // lastid_ keeps its earlier value, which is empty before any page.
  for (qsizetype i = array_.size() - 1; i >= 0; --i) {
    const QString id = array_.at(i)["id"].textOr(QString());
    if (!id.isEmpty()) {
      lastid_ = id;
      return;
    }
  }
}

void MyGoldenViewController::chuliArray() {
  // Rebuilt from scratch over every entry each time, so sections follow the first appearance of
  // each day in load order. Example: entries of days A, B, A give sections [A, B] and rows [[1st,
  // 3rd], [2nd]].
  sectionArray_.clear();
  rowArray_.clear();
  tmpArray_.clear();
  for (const Value& entry : array_.list()) {
    const QString key = dateKey(entry);
    // tmpArray_ gets the day of each entry in load order, one per entry, with duplicates kept.
    tmpArray_ << key;
    // Entries of one day, however far apart the pages brought them.
    qsizetype section = sectionArray_.indexOf(key);
    if (section < 0) {
      sectionArray_ << key;
      rowArray_.emplace_back();
      section = sectionArray_.size() - 1;
    }
    // rowArray_ grows in step with sectionArray_, so one section index names the same day in both.
    rowArray_[size_t(section)].push_back(entry);
  }
}

void MyGoldenViewController::getJsonData() {
  std::weak_ptr<MyGoldenViewController> weakSelf = weakSelfAs<MyGoldenViewController>();
  ServerClient::manager()->get(
      RewardRequest::web(QStringLiteral("/points/point")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A missing, null or empty-text value leaves the label as it was.
        const Value points = RewardRequest::object(response)["points"];
        // Only a figure is a balance.
        if (points.isNumber() || (points.isText() && !points.text().isEmpty()))
          self->balanceLab_->setText(QStringLiteral("%1金币").arg(points.text()));
      },
      RewardRequest::failureFor(weakSelf),
      lifetime());
}

void MyGoldenViewController::setFooter(const QString& text, bool taps) {
  // Does nothing until viewDidLoad has made the footer.
  if (!alertLab_) return;
  alertLab_->setText(text);
  alertLab_->setUserInteractionEnabled(taps);
}

void MyGoldenViewController::endLoading() {
  loading_ = false;
  // Takes the spinner out of the footer and drops it, so the next loadMore builds a fresh one.
  if (refreash_) refreash_->removeFromSuperview();
  refreash_.reset();
}

void MyGoldenViewController::loadMore() {
  // A tap while a page is on its way, or after an empty page, sends nothing.
  if (loading_ || ended_) return;
  loading_ = true;
  setFooter(kLoading, false);
  // The spinner is centred vertically in the footer. With a footer height of d(124), its top is
  // (d(124) - d(38)) / 2 = d(43).
  refreash_ = ui::ImageView::create(QRectF(d(180), (alertLab_->diy_height() - d(38)) / 2, d(37), d(38)));
  refreash_->setImageNamed(QStringLiteral("refreash"));
  alertLab_->addSubview(refreash_);

  const QString url = RewardRequest::web(
      QStringLiteral("/points/notes/more?lastid=%1&n=%2").arg(RewardRequest::encoded(lastid_)).arg(kPageSize));
  std::weak_ptr<MyGoldenViewController> weakSelf = weakSelfAs<MyGoldenViewController>();
  RewardRequest::send(
      RewardRequest::handBuiltGet(url),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Runs first on every answer, clearing loading_ and the spinner before any of the outcomes
        // below sets the footer.
        self->endLoading();
        const Value page = RewardRequest::parse(response);
        // Not a page of entries (an error page, a cut-off body): try again.
        if (!page.isList()) {
          platform::log(QStringLiteral("金币明细: the next page is not a list"));
          self->setFooter(kLoadMore, true);
          return;
        }
        // Only map entries count, so a list that holds no maps is treated like an empty one.
        int added = 0;
        for (const Value& entry : page.list()) {
          if (!entry.isMap()) continue;
          self->array_.append(entry);
          ++added;
        }
        // A page with nothing usable ends paging for good. ended_ is never reset in this class, so
        // loadMore returns at once from then on.
        if (added == 0) {
          self->ended_ = true;
          self->setFooter(kEnd, false);
          return;
        }
        // The cursor moves to the new last id and every entry, old and new, is regrouped, so a day
        // split across pages stays one section.
        self->takeLastId();
        self->chuliArray();
        self->table_->reloadData();
        self->setFooter(kLoadMore, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->endLoading();
        // A failure leaves ended_ as it is and makes the footer tappable again, so the same page
        // can be asked for again.
        self->setFooter(kLoadMore, true);
        RewardRequest::failed(*self, error, response);
      },
      lifetime());
}

// ---------------------------------------------------------------- the table

int MyGoldenViewController::numberOfSections(ui::TableView&) { return int(sectionArray_.size()); }

int MyGoldenViewController::numberOfRows(ui::TableView&, int section) {
  // A section out of range reports no rows instead of indexing past rowArray_.
  return section >= 0 && section < int(rowArray_.size()) ? int(rowArray_[size_t(section)].size()) : 0;
}

std::optional<qreal> MyGoldenViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return d(96); }

std::optional<qreal> MyGoldenViewController::heightForHeader(ui::TableView&, int) { return d(70); }

std::shared_ptr<ui::View> MyGoldenViewController::viewForHeader(ui::TableView& tableView, int section) {
  const qreal tw = tableView.diy_width();
  auto header = ui::View::create(QRectF(0, 0, tw, d(70)));
  header->setBackgroundColor(ui::clearColor());
  auto band = ui::Button::create(QRectF(9, 0, tw - 18, d(70)));
  band->setAdjustsImageWhenHighlighted(false);
  band->setBackgroundImage(
      ui::Image::named(QStringLiteral("bg_money_list")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
      ui::ControlState::Normal);
  // QStringList::value gives an empty string for an out-of-range section, so the band then shows
  // no title.
  band->setTitle(sectionArray_.value(section), ui::ControlState::Normal);
  band->setTitleColor(QColor(137, 64, 0), ui::ControlState::Normal);
  band->setTitleFont(ui::Font::house(d(30)));
  band->setTitleEdgeInsets(ui::EdgeInsets(0, -175, 0, 0));
  header->addSubview(band);
  return header;
}

void MyGoldenViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // A tap is deselected at once without animation, so no row stays selected.
  tableView.deselectRow(indexPath, false);
}

std::shared_ptr<ui::TableViewCell> MyGoldenViewController::cellForRow(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  const qreal rowHeight = d(96);
  auto cell = tableView.dequeueReusableCell(identifier);
  // The row's views are built only when no reusable cell exists. They are found again by tag
  // below, so a reused cell only gets new text.
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(ui::clearColor());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto content = cell->contentView();
    auto background = ui::Button::create(QRectF(10, 0, panel_->diy_width() - 20, rowHeight));
    background->setUserInteractionEnabled(false);
    background->setBackgroundImage(
        ui::Image::named(QStringLiteral("bg_money_list_1")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
        ui::ControlState::Normal);
    background->setTag(kRowBackground);
    content->addSubview(background);

    auto name = KMLabelb67f2d::create(QRectF(22, 0, d(400), rowHeight));
    name->setTextColor(ui::white());
    name->setFont(ui::Font::house(d(30)));
    name->setTextAlignment(ui::TextAlignment::Left);
    name->setTag(kName);
    content->addSubview(name);

    auto coin = ui::ImageView::create(QRectF(name->right(), (rowHeight - d(54)) / 2 - d(4), d(54), d(54)));
    coin->setImageNamed(QStringLiteral("icon_jinbi"));
    coin->setTag(kCoin);
    content->addSubview(coin);

    auto amount = KMLabelb67f2d::create(QRectF(coin->right() + 3, 0, 70, rowHeight));
    amount->setTextColor(ui::white());
    amount->setFont(ui::Font::house(d(30)));
    amount->setTextAlignment(ui::TextAlignment::Left);
    amount->setTag(kAmount);
    content->addSubview(amount);
  }
  // An index outside rowArray_ falls back to this empty value. The row then shows an empty name
  // and the amount text of an empty value, instead of reading past the vectors.
  static const Value none;
  const Value* found = &none;
  if (indexPath.section >= 0 && indexPath.section < int(rowArray_.size())) {
    const auto& rows = rowArray_[size_t(indexPath.section)];
    if (indexPath.row >= 0 && indexPath.row < int(rows.size())) found = &rows[size_t(indexPath.row)];
  }
  const Value& entry = *found;
  auto content = cell->contentView();
  if (auto name = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kName)))
    name->setText(entry["name"].textOr(QString()));
  if (auto amount = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kAmount)))
    amount->setText(amountText(entry["points"]));
  return cell;
}

void MyGoldenViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Only this table's scrolling changes insets.
  if (&scrollView != table_.get()) return;
  const qreal y = scrollView.contentOffset().y();
  ui::EdgeInsets inset = scrollView.contentInset();
  qreal top = inset.top;
  // The top inset takes one of two values by offset: 0 while the offset is in [0, 40), and -40
  // from 40 on (at exactly 40 the second test wins). A negative offset leaves the inset as it is.
  // Example: scrolling from 10 to 55 changes the inset from 0 to -40 once, because setContentInset
  // runs only when the value changes.
  if (y >= 0 && y <= 40) top = 0;
  if (y >= 40) top = -40;
  if (top == inset.top) return;
  inset.top = top;
  scrollView.setContentInset(inset);
}
