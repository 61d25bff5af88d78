/*
 * Shows this week's sign-in slots in a one-section table. Each slot has its coin amount and a
 * control whose look follows the slot's "status", and tapping the control claims the open slot.
 * viewDidLoad sets the row metrics, builds the frame, the title and the table, and fetches the
 * week into resultArray_; cellForRow then reads resultArray_ by row. signing_ guards each claim.
 * On success, signedIn marks the tapped row locally and fetches the week again, and the service's
 * answer then replaces the local mark.
 */
#include "rewards/QianDaoViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "rewards/RewardRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"

using platform::Value;
using ui::d;

void QianDaoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Both sizes are set here, before the table or any cell uses them; they stay 0 until viewDidLoad
  // runs.
  rowHeight_ = d(100);
  ft30_ = d(30);
  const qreal w = ui::screenWidth();
  std::weak_ptr<QianDaoViewController> weakSelf = weakSelfAs<QianDaoViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // The frame and the title sit 20 below their scaled offsets, clearing the status bar.
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(130) + 20, d(704), d(900)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)),
                                ui::ControlState::Normal);
  view()->addSubview(bgButton_);

  titleButton_ = ui::Button::create(QRectF((w - d(496)) / 2, d(70) + 20, d(496), d(126)));
  titleButton_->setAdjustsImageWhenHighlighted(false);
  titleButton_->setBackgroundImageNamed(QStringLiteral("find_qiandao_title"), ui::ControlState::Normal);
  view()->addSubview(titleButton_);

  auto reset = KMLabelb67f2d::create(QRectF(0, titleButton_->bottom() + 5, w, 30));
  reset->setText(QStringLiteral("每周一5:00重新计算"));
  reset->setTextColor(QColor(248, 232, 175));
  reset->setFont(ui::Font::house(d(30)));
  reset->setTextAlignment(ui::TextAlignment::Center);
  view()->addSubview(reset);

  table_ = ui::TableView::create(QRectF((w - d(630)) / 2, reset->bottom() + 5, d(630), d(700)));
  table_->setBackgroundColor(ui::clearColor());
  table_->setShowsVerticalScrollIndicator(false);
  table_->setShowsHorizontalScrollIndicator(false);
  table_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  table_->setBounces(false);
  table_->setRowHeight(rowHeight_);
  auto self = sharedSelfAs<QianDaoViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table_);

  // Fetched last, once the table exists, because the answer reloads it.
  getJsonData();
}

void QianDaoViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QianDaoViewController::getJsonData() {
  std::weak_ptr<QianDaoViewController> weakSelf = weakSelfAs<QianDaoViewController>();
  RewardRequest::manager()->get(
      RewardRequest::web(QStringLiteral("/sign/week")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A week is a list of slot records; anything else shows no rows.
        Value::List week;
        const Value answer = RewardRequest::parse(response);
        for (const Value& slot : answer.list())
          if (slot.isMap()) week.push_back(slot);
        // Replaced whole on each answer, so a mark set by signedIn gives way to the service's own
        // status.
        self->resultArray_ = Value(week);
        self->table_->reloadData();
      },
      RewardRequest::failureFor(weakSelf),
      lifetime());
}

void QianDaoViewController::click(int row) {
  // A tap while a claim is on its way sends nothing. Both callbacks clear signing_, so the next
  // tap works after either answer.
  if (signing_) return;
  signing_ = true;
  std::weak_ptr<QianDaoViewController> weakSelf = weakSelfAs<QianDaoViewController>();
  RewardRequest::manager()->get(
      RewardRequest::web(QStringLiteral("/sign/signin1")),
      [weakSelf, row](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->signing_ = false;
        const Value reply = RewardRequest::parse(response);
        platform::log(QStringLiteral("签到:%1").arg(QString::fromUtf8(reply.toJson())));
        // A map without "code" counts as signed, as the service answers it.
        if (!ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds)) return;
        self->signedIn(row);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->signing_ = false;
        // Every failure is logged. A forbidden error leads to a new login, and a body with "code"
        // "3" shows the too-late hint; any other failure shows nothing.
        RewardRequest::logFailure(error, response);
        if (RewardRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        const Value body = RewardRequest::parse(response);
        if (body.isMap() && body["code"].text() == QLatin1String("3"))
          Alert::showHintMessageView(*self, QStringLiteral("太晚啦，该睡觉了！每天5:00开始签到哦~"));
      },
      lifetime());
}

// The slot shows its mark at once; the week is asked again for the truth.
void QianDaoViewController::signedIn(int row) {
  // The local status becomes 1 only for a row inside the list. An out-of-range row skips this step
  // but still triggers the new fetch.
  if (row >= 0 && row < resultArray_.size()) {
    Value::List week = resultArray_.list();
    week[size_t(row)].set(QStringLiteral("status"), 1);
    resultArray_ = Value(week);
  }
  // Only a row on screen has a control to change. A row off screen picks up status 1 from
  // resultArray_ when it is drawn.
  if (auto control = controlOfRow(row)) {
    control->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Normal);
    control->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Highlighted);
    control->setUserInteractionEnabled(false);
  }
  getJsonData();
}

std::shared_ptr<ui::Button> QianDaoViewController::controlOfRow(int row) const {
  if (!table_) return nullptr;
  // Section 0 is the only section this data source fills, so the row alone locates the cell.
  auto cell = table_->cellForRow(ui::IndexPath{0, row});
  return cell ? std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kControl)) : nullptr;
}

// ---------------------------------------------------------------- the table

int QianDaoViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

// The same height that viewDidLoad gives the table as its rowHeight.
std::optional<qreal> QianDaoViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return rowHeight_; }

void QianDaoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, false);
}

std::shared_ptr<ui::TableViewCell> QianDaoViewController::cellForRow(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  // The row's views are built once per new cell and found again by tag when the cell is reused.
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(ui::clearColor());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto content = cell->contentView();
    auto background = ui::ImageView::create(QRectF(0, 0, tableView.diy_width(), rowHeight_));
    background->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(0, 10, 0, 10)));
    background->setTag(kBackground);
    content->addSubview(background);

    auto title = ui::Label::create(QRectF(d(32), 0, d(220), rowHeight_));
    title->setFont(ui::Font::system(ft30_));
    title->setTextColor(QColor(182, 127, 45));
    title->setTag(kSlotTitle);
    content->addSubview(title);

    auto coin = ui::ImageView::create(QRectF(title->right(), (rowHeight_ - d(76)) / 2, d(85), d(76)));
    coin->setImageNamed(QStringLiteral("shuoming_jinbilogo"));
    coin->setTag(kCoin);
    content->addSubview(coin);

    auto amount = ui::Label::create(QRectF(coin->right(), coin->top(), 36, coin->diy_height()));
    amount->setFont(ui::Font::system(ft30_));
    amount->setTextColor(QColor(159, 107, 47));
    amount->setTag(kAmount);
    content->addSubview(amount);

    // The control sits d(50) to the right of the amount and 3 below the amount's top.
    auto control = ui::Button::create(QRectF(amount->right() + d(50), amount->top() + 3, d(115), d(65)));
    control->setTag(kControl);
    std::weak_ptr<QianDaoViewController> weakSelf = weakSelfAs<QianDaoViewController>();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    // The tap reads the cell's tag when it happens, not the row at build time. cellForRow retags
    // the cell on each reuse, so a reused cell claims the row it shows now.
    control->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      if (self && c) self->click(c->tag());
    });
    content->addSubview(control);
  }
  const int row = indexPath.row;
  // The control's tap handler above depends on this tag to name the row.
  cell->setTag(row);
  const Value& slot = resultArray_.at(row);
  auto content = cell->contentView();
  if (auto title = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kSlotTitle)))
    title->setText(QStringLiteral("第%1次签到").arg(row + 1));
  if (auto amount = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kAmount)))
    amount->setText(QStringLiteral("+%1").arg(slot["points"].textOr(QString())));
  if (auto control = std::dynamic_pointer_cast<ui::Button>(content->viewWithTag(kControl))) {
    // A reused row shows only its own slot's control; an unknown state shows none.
    switch (slot["status"].isNumber() || slot["status"].isText() ? slot["status"].integerValue() : -1) {
      // Status 1 is a signed slot: the "lingqu" image with taps off.
      case 1:
        control->setHidden(false);
        control->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Normal);
        control->setImageNamed(QStringLiteral("lingqu"), ui::ControlState::Highlighted);
        control->setUserInteractionEnabled(false);
        break;
      // Status 2 is the slot open now: the claim image with taps on.
      case 2:
        control->setHidden(false);
        control->setImageNamed(QStringLiteral("lingqubt"), ui::ControlState::Normal);
        control->setImageNamed(QStringLiteral("lingqubt"), ui::ControlState::Highlighted);
        control->setUserInteractionEnabled(true);
        break;
      default:
        control->setHidden(true);
        control->setUserInteractionEnabled(false);
        break;
    }
  }
  return cell;
}
