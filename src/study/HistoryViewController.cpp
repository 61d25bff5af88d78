/*
 * Shows the student's past answering sessions as a paged table inside a framed background and
 * opens a review of one when its row is tapped. viewDidLoad asks for the first page, then builds
 * the frame, the table and a tappable footer. pageAnswered appends the records, remembers the last
 * id and sets the footer either to offer more or to show the end; loadMore asks for the page after
 * that id. loading_ allows one page request at a time, ended_ stops loadMore once an empty page
 * arrives, and reviewRunning_ allows one review opening at a time.
 */
#include "study/HistoryViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"
#include "study/ReviewRequest.h"


using platform::Value;
using ui::d;

namespace {

// The footer's three texts: kLoadMore goes with a tappable footer, kLoading shows while a page is
// on its way, and kEnd shows once a page brings no records.
const QString kLoadMore = QStringLiteral("点击加载更多");
const QString kLoading = QStringLiteral("正在加载中...");
const QString kEnd = QStringLiteral("已经到底了~");

// Callers treat an empty result as a record with no usable id.
QString idText(const Value& record) { return record["id"].textOr(QString()); }

}  // namespace

// Splits a "yyyy-MM-dd HH:mm:ss" text into a month-day text and a time text for the two labels of
// a row.
std::pair<QString, QString> HistoryViewController::dateAndTime(const QString& createTime) {
  // Read in the device's time zone, as the service writes it.
  const QDateTime when = QDateTime::fromString(createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Unparsable or empty text yields two empty texts, so a reused cell's labels go blank instead of
  // keeping another row's date.
  if (!when.isValid()) return {};
  // The 24-hour clock: a session at 15:30 reads 15:30:00.
  return {when.toString(QStringLiteral("MM月dd日")), when.toString(QStringLiteral("HH:mm:ss"))};
}

// Star counts 0, 1 and 2 get their own image; anything else, negative or above 2, uses image 3.
// For example, achv 5 gives "my_history_item_3".
QString HistoryViewController::starsImageName(const Value& achv) {
  const long long stars = achv.integerValue();
  return QStringLiteral("my_history_item_%1").arg(stars >= 0 && stars <= 2 ? stars : 3);
}

void HistoryViewController::viewDidLoad() {
  setTitleString(QStringLiteral("做题历史"));
  BaseViewController::viewDidLoad();
  // The row height is 142 out of 750 screen-width units; on a 375-wide screen that is 375 * 142 /
  // 750 = 71.
  row_height_ = ui::screenWidth() * 142 / 750;
  std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  // The page request starts before the table and footer exist. pageAnswered and setFooter both
  // check for null views, so an early reply does no harm.
  getJsonData();
  initBgView();
  initFootview();
}

void HistoryViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void HistoryViewController::initBgView() {
  bgButton_ = ui::Button::create(QRectF((ui::screenWidth() - d(704)) / 2, d(190), d(704), d(1100)));
  bgButton_->setBackgroundImage(
      ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
      ui::ControlState::Normal);
  bgButton_->setAdjustsImageWhenHighlighted(false);
  view()->addSubview(bgButton_);

  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  // The table sits 32 units in from the frame's left and top edges and 32 units short on the
  // right. At the bottom it stops 32 units plus 12 points short.
  table_->setFrame(
      QRectF(d(32), d(32), bgButton_->diy_width() - d(64), bgButton_->diy_height() - d(32) - 12));
  table_->setRowHeight(row_height_);
  auto self = sharedSelfAs<HistoryViewController>();
  // The controller serves as both data source and delegate, so the row count and the cells come
  // from historyArray_.
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  bgButton_->addSubview(table_);
}

void HistoryViewController::initFootview() {
  std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
  alertLab_ = Alert::DIYLabelWithFrame(QRectF(0, 0, table_->diy_width(), d(80)), kLoadMore);
  alertLab_->setFont(ui::Font::system(d(30)));
  alertLab_->setTextColor(ui::rgb(167, 110, 45));
  alertLab_->setUserInteractionEnabled(true);
  // The tap holds only a weak pointer, so the footer does not keep the controller alive.
  alertLab_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->loadMore();
  }));
  table_->setTableFooterView(alertLab_);
}

// When taps is false, a tap on the footer cannot reach loadMore; this is the case while a page
// loads and after the end.
void HistoryViewController::setFooter(const QString& text, bool taps) {
  if (!alertLab_) return;
  alertLab_->setText(text);
  alertLab_->setUserInteractionEnabled(taps);
}

void HistoryViewController::showLoadingFooter() {
  setFooter(kLoading, false);
  // The spinner is created only once; while it exists, a second call changes only the text.
  if (!alertLab_ || refreash_) return;
  refreash_ = ui::ImageView::create(QRectF(d(180), (alertLab_->diy_height() - d(38)) / 2, d(37), d(38)));
  refreash_->setImageNamed(QStringLiteral("refreash"));
  alertLab_->addSubview(refreash_);
}

void HistoryViewController::endLoadingFooter() {
  if (refreash_) {
    refreash_->setHidden(true);
    refreash_->removeFromSuperview();
  }
  // Resetting here lets the next showLoadingFooter create a fresh spinner.
  refreash_.reset();
}

// ---------------------------------------------------------------- pages

void HistoryViewController::getJsonData() {
  // A request already under way swallows the call, so taps during loading cannot send a duplicate
  // page request.
  if (loading_) return;
  loading_ = true;
  std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
  ReviewRequest::send(
      ReviewRequest::handBuiltGet(ReviewRequest::api(QStringLiteral("/users/dmes/history"))),
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->pageAnswered(response, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->pageFailed(error, response);
      },
      lifetime());
}

void HistoryViewController::loadMore() {
  // Nothing is asked once the end has been reached or while a page is still loading.
  if (loading_ || ended_) return;
  showLoadingFooter();
  // No page has arrived yet (the first one failed): there is no last id to
  // continue from, so the first page is asked for again.
  if (!firstPageShown_) {
    getJsonData();
    return;
  }
  // This path sets loading_ itself; the first-page path above leaves that to getJsonData.
  loading_ = true;
  // The next page starts after lastId_, URL-encoded, and asks for kPageSize records.
  const QString url = ReviewRequest::api(QStringLiteral("/users/dmes/history/more?lastid=%1&n=%2")
                                             .arg(ToolUtils::encodingUTF8(lastId_))
                                             .arg(kPageSize));
  std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->pageAnswered(response, false);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->pageFailed(error, response);
      },
      lifetime());
}

void HistoryViewController::pageAnswered(const net::HttpResponse& response, bool firstPage) {
  loading_ = false;
  endLoadingFooter();
  // Whatever the body holds, loading_ is cleared and the spinner goes first, so the footer can be
  // tapped again.
  const Value page = Alert::getDict(response.bodyText());
  if (!page.isList()) {
    // Not a page of records (an error page, a truncated body): the footer
    // offers the same page again.
    platform::log(QStringLiteral("做题历史: the reply is not a list"));
    setFooter(kLoadMore, true);
    return;
  }
  // Only map entries count as records. A reply such as [1, 2] adds nothing and counts as an empty
  // page.
  Value::List records;
  for (const Value& record : page.list())
    if (record.isMap()) records.push_back(record);
  // A first page replaces the list, so asking for the first page again after a failure does not
  // duplicate rows.
  if (firstPage) {
    historyArray_ = Value::List{};
    firstPageShown_ = true;
  }
  for (const Value& record : records) historyArray_.append(record);
  if (table_) table_->reloadData();
  // The last record that carries an id is where the next page starts.
  for (qsizetype i = historyArray_.size() - 1; i >= 0; --i) {
    const QString id = idText(historyArray_.at(i));
    if (!id.isEmpty()) {
      lastId_ = id;
      break;
    }
  }
  // An empty page, including one with only non-map entries, ends paging for good: ended_ blocks
  // loadMore and the footer stops taking taps.
  if (records.empty()) {
    ended_ = true;
    setFooter(kEnd, false);
    return;
  }
  setFooter(kLoadMore, true);
}

// A failed page keeps the rows already shown and offers the same request again through the footer.
void HistoryViewController::pageFailed(const net::HttpError& error, const net::HttpResponse& response) {
  loading_ = false;
  endLoadingFooter();
  ReviewRequest::logFailure(error, response);
  setFooter(kLoadMore, true);
  // A forbidden reply also sends the student to log in again.
  if (ReviewRequest::isForbidden(error)) Alert::reLogin(*this);
}

// ---------------------------------------------------------------- review

void HistoryViewController::clickAction(int row) {
  // Taps are ignored while a review is opening and for rows outside the list.
  if (reviewRunning_ || row < 0 || row >= int(historyArray_.size())) return;
  const QString id = idText(historyArray_.at(row));
  // A record without an id cannot be reviewed, so its tap does nothing.
  if (id.isEmpty()) return;
  dmeid_ = id;
  getResultData();
}

void HistoryViewController::getResultData() {
  if (reviewRunning_) return;
  reviewRunning_ = true;
  std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
  // The completion clears reviewRunning_ through a weak pointer, which lets later rows open once
  // this review is done.
  ReviewRequest::open(shared_from_this(), dmeid_, true, [weakSelf] {
    if (auto self = weakSelf.lock()) self->reviewRunning_ = false;
  });
}

// ---------------------------------------------------------------- rows

int HistoryViewController::numberOfRows(ui::TableView&, int) { return int(historyArray_.size()); }

std::optional<qreal> HistoryViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return row_height_; }

void HistoryViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Selection is undone at once; taps act through each cell's row button instead.
  tableView.deselectRow(indexPath, false);
}

std::shared_ptr<ui::TableViewCell> HistoryViewController::cellForRow(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  // The subviews are built only for a new cell. A reused cell keeps them, and the code below finds
  // them by tag to refill them.
  if (!cell) {
    const qreal tw = tableView.diy_width();
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(ui::clearColor());
    auto content = cell->contentView();

    auto bg = ui::ImageView::create(QRectF(0, 0, tw, row_height_));
    bg->setImage(ui::Image::named(QStringLiteral("bg_2")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
    content->addSubview(bg);

    auto logo = ui::ImageView::create(QRectF(d(22), (row_height_ - d(81)) / 2, d(81), d(81)));
    logo->setImageNamed(QStringLiteral("my_history_item_logo"));
    content->addSubview(logo);
    auto badge = KMlabel::initWithFrame(logo->bounds(), ui::white(), d(36), true, false, false, 1, QString());
    badge->setColor(ui::rgb(33, 88, 0));
    badge->setFontFloat(2);
    badge->setTag(kBadge);
    logo->addSubview(badge);

    auto date = KMLabelb67f2d::create(QRectF(logo->right() + d(36), logo->top() + d(8), d(200), d(32)));
    date->setFont(ui::Font::house(d(32)));
    date->setTextColor(ui::white());
    date->setTag(kDate);
    content->addSubview(date);
    auto time = KMLabelb67f2d::create(QRectF(date->left(), date->bottom(), d(200), d(32)));
    time->setFont(ui::Font::house(d(32)));
    time->setTextColor(ui::white());
    time->setTag(kTime);
    content->addSubview(time);

    auto stars = ui::ImageView::create(QRectF(time->right() + d(30), (row_height_ - d(54)) / 2, d(189), d(54)));
    stars->setTag(kStars);
    content->addSubview(stars);

    auto rowButton = ui::Button::create(QRectF(0, 0, tw, row_height_));
    rowButton->setTag(kRowButton);
    rowButton->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
    rowButton->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
    // The negative right inset pushes the arrow image toward the row's right edge.
    rowButton->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -d(563)));
    std::weak_ptr<HistoryViewController> weakSelf = weakSelfAs<HistoryViewController>();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    rowButton->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      // The cell's tag is read at tap time, so a reused cell's button acts for the row the cell
      // shows now.
      if (self && c) self->clickAction(c->tag());
    });
    content->addSubview(rowButton);
  }

  const int row = indexPath.row;
  // The tag is set on every fill, which keeps the row button in step with the cell's current row.
  cell->setTag(row);
  const Value& record = historyArray_.at(row);
  auto content = cell->contentView();
  if (auto badge = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kBadge)))
    badge->setText(record["unitid"].integerValue() != 0 ? QStringLiteral("自") : QStringLiteral("智"));
  const auto [date, time] = dateAndTime(record["createTime"].textOr(QString()));
  if (auto label = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kDate))) label->setText(date);
  if (auto label = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kTime))) label->setText(time);
  if (auto stars = std::dynamic_pointer_cast<ui::ImageView>(content->viewWithTag(kStars)))
    stars->setImageNamed(starsImageName(record["achv"]));
  return cell;
}
