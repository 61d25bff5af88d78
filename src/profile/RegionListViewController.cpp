/*
 * Shared base of the region pickers: it builds the title, back button, prompt, framed panel and
 * table, and shows a list of region records as rows whose taps call the subclass's pick.
 * Subclasses supply the texts, the geometry, the name key, and the pick and back behaviour through
 * virtual hooks. fetchList is the network path shown here: it sets loading_ while a GET runs, and
 * rows ignore taps until the flag clears. Replies reach the callers only while the screen still
 * exists.
 */
#include "profile/RegionListViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileRequest.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"

using platform::Value;
using ui::d;

namespace {
// The tag used to find a row's label again when a reused cell is refilled.
constexpr int kRegionLabelTag = 2;
constexpr int kRegionButtonTag = 3;
}  // namespace

void RegionListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The row height is set before the table and cells are built, because both read it.
  rowHeight_ = d(88);
  titleLab()->setText(titleText());
  std::weak_ptr<RegionListViewController> weakSelf = weakSelfAs<RegionListViewController>();
  leftButton()->setHidden(false);
  // Back goes through the virtual back(), so each subclass decides how far the page goes up.
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  prompt_ = KMlabel::initWithFrame(QRectF(d(50), d(160), d(promptWidth()), d(60)), ui::white(), d(32), true, false,
                                   false, 0, promptText());
  prompt_->setColor(ui::rgb(14, 43, 46));
  prompt_->setFontFloat(2);
  view()->addSubview(prompt_);

  const qreal w = ui::screenWidth();
  panel_ = ui::ImageView::create(QRectF((w - d(704)) / 2, d(230), d(704), d(1070)));
  panel_->setImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  panel_->setUserInteractionEnabled(true);
  view()->addSubview(panel_);

  // The table fills the panel less a margin of 30 units on each side, so it is sized from the
  // panel after the panel exists.
  table_ = Alert::DIYSimpleTableView();
  table_->setFrame(QRectF(d(30), d(30), panel_->diy_width() - d(60), panel_->diy_height() - d(60)));
  table_->setRowHeight(rowHeight_);
  // The screen serves as both data source and delegate, through a shared pointer to itself.
  table_->setDataSource(sharedSelfAs<RegionListViewController>());
  table_->setDelegate(sharedSelfAs<RegionListViewController>());
  panel_->addSubview(table_);
}

void RegionListViewController::setResultArray(const Value& list) {
  // Only map records are kept. A non-list gives an empty table and other elements are dropped, so
  // row numbers always index resultArray_.
  resultArray_ = Value(Value::List{});
  if (list.isList())
    for (const Value& record : list.list())
      if (record.isMap()) resultArray_.append(record);
  if (table_) {
    table_->reloadData();
    // Scrolls back to the top, so a new list does not open at the old offset.
    table_->setContentOffset(QPointF(0, 0));
  }
}

QString RegionListViewController::nameOf(int row) const {
  const Value& name = resultArray_.at(row)[nameKey()];
  // A name given as a number becomes text. A missing name, or one of another type, shows an empty
  // label.
  return name.isText() || name.isNumber() ? name.text() : QString();
}

int RegionListViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

std::shared_ptr<ui::TableViewCell> RegionListViewController::cellForRow(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
  const QString identifier = QStringLiteral("region");
  auto cell = tableView.dequeueReusableCell(identifier);
  // Subviews are built only for a new cell. A reused cell keeps them and only receives a new tag
  // and a new text.
  if (!cell) {
    const qreal rowW = tableView.diy_width();
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(ui::clearColor());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto background = ui::ImageView::create(QRectF(0, 0, rowW, rowHeight_));
    background->setImage(ui::Image::named(QStringLiteral("school_cell")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
    cell->contentView()->addSubview(background);
    auto label = KMlabel::initWithFrame(QRectF(labelLeft(), 0, 220, rowHeight_), ui::white(), d(30), false, false,
                                        false, 0, QString());
    label->setColor(ui::rgb(137, 64, 0));
    label->setFontFloat(1);
    label->setTag(kRegionLabelTag);
    cell->contentView()->addSubview(label);
    auto button = ui::Button::create(QRectF(0, 0, rowW, rowHeight_));
    button->setTag(kRegionButtonTag);
    button->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
    button->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
    button->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -d(563)));
    std::weak_ptr<RegionListViewController> weakSelf = weakSelfAs<RegionListViewController>();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    // The button covers the whole row. The row number is read from the cell's tag at tap time,
    // because a reused cell's tag changes each time it is refilled.
    button->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      // Taps that come while a list is loading are dropped.
      if (self && c && !self->loading_) self->pick(c->tag());
    });
    cell->contentView()->addSubview(button);
  }
  cell->setTag(indexPath.row);
  if (auto label = std::dynamic_pointer_cast<KMlabel>(cell->contentView()->viewWithTag(kRegionLabelTag)))
    label->setText(nameOf(indexPath.row));
  return cell;
}

void RegionListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Selecting a row does nothing else; picks come only from the row's button.
  tableView.deselectRow(indexPath, false);
}

void RegionListViewController::fetchList(const QString& url, std::function<void(const Value&)> done,
                                         std::function<void()> failed) {
  // loading_ is cleared in both callbacks before done or failed runs, so a request started from
  // them begins with the flag freshly set.
  loading_ = true;
  std::weak_ptr<RegionListViewController> weakSelf = weakSelfAs<RegionListViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, done, failed](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->loading_ = false;
        const Value list = ProfileRequest::parse(response);
        // A reply that is not a JSON list counts as a failure: it is logged and failed runs, but
        // done does not.
        if (!list.isList()) {
          platform::log(QStringLiteral("报错数据:%1").arg(response.bodyText().left(200)));
          if (failed) failed();
          return;
        }
        if (done) done(list);
      },
      [weakSelf, failed](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->loading_ = false;
        // failed runs before handleFailure logs the error and, on "forbidden", starts the
        // re-login.
        if (failed) failed();
        ProfileRequest::handleFailure(*self, error, response);
      },
      lifetime());
}
