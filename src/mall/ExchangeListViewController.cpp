/*
 * Shows the student's exchange records. Each row shows the product, its price, time and status,
 * plus an envelope button for records that carry one. resultArray_ holds the rows; it is handed in
 * and grows page by page when the footer is tapped. lastId_, taken from the last record, is the
 * cursor for the next request. loading_ and ended_ gate the paging. A row tap opens the exchange
 * detail. The envelope flow is clickShare, then initHongbaoView, then tanchuShareView, which both
 * requests the share data (guarded by taking_) and opens the share panel. clearViewAnamotion
 * closes the offer and the panel.
 */
#include "mall/ExchangeListViewController.h"

#include "mall/ExchangeDetialViewController.h"
#include "mall/ExchangeSuccessViewController.h"
#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/ComButtom.h"
#include "shell/ExplainViewController.h"
#include "shell/KMlabel.h"

using platform::Value;
using ui::d;

namespace {

// The record's id as the text that goes into a query.
QString idText(const Value& record) {
  // Only a text or number id yields text; any other id gives an empty string.
  const Value& id = record["id"];
  return id.isText() || id.isNumber() ? id.text() : QString();
}

}  // namespace

// A "ptype" of 1 selects the top-up wording. For ptype 1, status 0 reads "兑换成功", 1 reads "充值中",
// and any other value reads "充值失败". Goods use the second wording in each pair.
QString ExchangeListViewController::statusText(const Value& record) {
  const bool topUp = record["ptype"].integerValue() == 1;
  switch (record["status"].integerValue()) {
    case 0: return topUp ? QStringLiteral("兑换成功") : QStringLiteral("已发货");
    case 1: return topUp ? QStringLiteral("充值中") : QStringLiteral("等待发货");
    default: return topUp ? QStringLiteral("充值失败") : QStringLiteral("已取消");
  }
}

// Status 0 gets one colour; every other status gets the red one.
QColor ExchangeListViewController::statusColor(const Value& record) {
  return record["status"].integerValue() == 0 ? QColor(137, 64, 0) : QColor(255, 56, 56);
}

void ExchangeListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ShareRecord::setUpShareClients();
  permissions_ = ShareRecord::qqPermissions();
  // The row height must be set before initBgView, which hands it to the table.
  row_height_ = d(270);
  titleLab()->setText(QString());
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  // The inherited left button is hidden; the header draws its own back button, which calls the
  // same method.
  leftButton()->setHidden(true);
  platform::log(QStringLiteral("兑换记录: %1 records").arg(resultArray_.size()));
  // With no records the cursor is empty.
  lastId_ = resultArray_.size() > 0 ? idText(resultArray_.at(resultArray_.size() - 1)) : QString();
  // The order matters: initFootview reads the width of table_, which initBgView creates.
  initHeader();
  initBgView();
  initFootview();
}

void ExchangeListViewController::initHeader() {
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  const qreal w = ui::screenWidth();
  auto head = ui::ImageView::create(QRectF(0, 0, w, d(166)));
  head->setImageNamed(QStringLiteral("exchange_list_title"));
  view()->addSubview(head);

  auto band = ui::View::create(QRectF(0, 0, w, ui::kStatusBarHeight));
  band->setBackgroundColor(Qt::black);
  band->setAlpha(0.4);
  view()->addSubview(band);

  auto backButton = ui::Button::create(QRectF(d(32), d(60), d(76), d(76)));
  backButton->setImageNamed(QStringLiteral("back"), ui::ControlState::Normal);
  backButton->setImageNamed(QStringLiteral("back_click"), ui::ControlState::Highlighted);
  backButton->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  view()->addSubview(backButton);

  const QRectF titleFrame((w - d(170)) / 2, d(64), d(170), d(62));
  auto titleButton = ui::Button::create(titleFrame);
  titleButton->setBackgroundImageNamed(QStringLiteral("duihuanjilu"), ui::ControlState::Normal);
  titleButton->setBackgroundImageNamed(QStringLiteral("duihuanjilu_click"), ui::ControlState::Highlighted);
  view()->addSubview(titleButton);
  // The title label lies over the title button in the same frame.
  auto title = KMlabel::initWithFrame(titleFrame, Qt::white, d(30), true, false, false, 1, QStringLiteral("兑换记录"));
  title->setColor(QColor(28, 107, 101));
  title->setFontFloat(2);
  view()->addSubview(title);

  auto explain = ComButtom::initWithFrame(QRectF(d(615), backButton->top() + 5, d(101), d(52)), QString(), QString(),
                                          QStringLiteral("common_small_bg_bt"), QStringLiteral("common_small_bg_bt_c"),
                                          QStringLiteral("说明"), d(30), true, false, Qt::white, QColor(137, 64, 0));
  explain->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->shuoming();
  });
  view()->addSubview(explain);
}

void ExchangeListViewController::initBgView() {
  bgButton_ = MallViews::panelButton(QRectF((ui::screenWidth() - d(704)) / 2, d(160) + 20, d(704), d(1100)));
  view()->addSubview(bgButton_);
  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  table_->setFrame(QRectF(d(32), d(32), bgButton_->diy_width() - d(64), bgButton_->diy_height() - d(64)));
  table_->setRowHeight(row_height_);
  auto self = sharedSelfAs<ExchangeListViewController>();
  // The controller is both the data source and the delegate, so rows come from resultArray_.
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  bgButton_->addSubview(table_);
}

void ExchangeListViewController::initFootview() {
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  // The footer label is the only way to load more: tapping it calls loadMore.
  alertLab_ = Alert::DIYLabelWithFrame(QRectF(0, 0, table_->diy_width(), d(80)), QStringLiteral("点击加载更多"));
  alertLab_->setFont(ui::Font::system(d(30)));
  alertLab_->setTextColor(QColor(167, 110, 45));
  alertLab_->setUserInteractionEnabled(true);
  alertLab_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->loadMore();
  }));
  table_->setTableFooterView(alertLab_);
}

// Taps are switched off while a page is loading and after the list has ended, so the footer text
// is then just a message.
void ExchangeListViewController::setFooter(const QString& text, bool taps) {
  alertLab_->setText(text);
  alertLab_->setUserInteractionEnabled(taps);
}

// ---- Rows ----

int ExchangeListViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

// This returns the same height the table was given at creation.
std::optional<qreal> ExchangeListViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return row_height_;
}

// Selection is only cleared; opening a record is done by the full-row button.
void ExchangeListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

std::shared_ptr<ui::TableViewCell> ExchangeListViewController::cellForRow(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
  // Cells are built once with tagged subviews; a reused cell is found again by those tags and
  // refilled below.
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  const qreal tw = tableView.diy_width();
  if (!cell) {
    std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    auto content = cell->contentView();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;

    auto bg = ui::ImageView::create(QRectF(0, 0, tw, row_height_));
    bg->setImage(MallViews::stretched(QStringLiteral("bg_3"), 25, 10, 25, 10));
    content->addSubview(bg);

    // The button covers the whole row background, so a tap anywhere on the row opens the detail.
    auto rowButton = ui::Button::create(bg->frame());
    rowButton->setTag(kRowButton);
    rowButton->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
    rowButton->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
    // The negative right inset shifts the arrow image within the row-wide button.
    rowButton->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -d(563)));
    // The row is read from the cell's tag when the tap happens, not captured at creation, so a
    // reused cell opens its current record.
    rowButton->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      if (self && c) self->clickAction(c->tag());
    });
    content->addSubview(rowButton);

    auto line = ui::ImageView::create(QRectF(0, d(180), d(659), d(7)));
    line->setImageNamed(QStringLiteral("xian_icon"));
    content->addSubview(line);

    auto name = ui::Label::create(QRectF(d(42), 0, d(600), d(50)));
    name->setTag(kName);
    name->setTextColor(QColor(137, 64, 0));
    name->setFont(ui::Font::system(d(28)));
    content->addSubview(name);

    auto picture = ui::ImageView::create(QRectF(d(42), name->bottom(), d(116), d(116)));
    picture->setTag(kPicture);
    content->addSubview(picture);

    auto price = ui::Label::create(QRectF(picture->right() + d(30), d(88), d(200), d(30)));
    price->setTag(kPrice);
    price->setTextColor(QColor(182, 127, 45));
    price->setFont(ui::Font::system(d(24)));
    content->addSubview(price);

    auto time = ui::Label::create(QRectF(price->left(), price->bottom(), d(400), price->diy_height()));
    time->setTag(kTime);
    time->setTextColor(QColor(182, 127, 45));
    time->setFont(ui::Font::system(d(24)));
    content->addSubview(time);

    auto status = ui::Label::create(QRectF(d(42), line->bottom(), d(300), row_height_ - line->bottom()));
    status->setTag(kStatus);
    status->setFont(ui::Font::system(d(28)));
    content->addSubview(status);

    // The height left under the line; the envelope button is centred vertically in that strip.
    const qreal strip = row_height_ - line->bottom();
    auto envelope = ComButtom::initWithFrame(QRectF(d(490), line->bottom() + (strip - d(58)) / 2, d(139), d(58)),
                                             QStringLiteral("qianghongbao"), QStringLiteral("qianghongbao_c"),
                                             QString(), QString(), QString(), 0, false, false, Qt::white, QColor());
    envelope->setTag(kEnvelope);
    envelope->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      if (self && c) self->clickShare(c->tag());
    });
    content->addSubview(envelope);
  }

  const int row = indexPath.row;
  const Value& record = resultArray_.at(row);
  const Value& product = record["product"];
  // The tag is set on every fill, which keeps the button actions pointing at this row.
  cell->setTag(row);
  auto content = cell->contentView();
  std::static_pointer_cast<ui::Label>(content->viewWithTag(kName))->setText(product["name"].textOr(QString()));
  std::static_pointer_cast<ui::ImageView>(content->viewWithTag(kPicture))
      ->setImageUrl(product["icon"].isText() ? product["icon"].text() : QString());
  std::static_pointer_cast<ui::Label>(content->viewWithTag(kPrice))
      ->setText(QStringLiteral("%1金币").arg(product["points"].textOr(QString())));
  std::static_pointer_cast<ui::Label>(content->viewWithTag(kTime))->setText(product["create_time"].textOr(QString()));
  auto status = std::static_pointer_cast<ui::Label>(content->viewWithTag(kStatus));
  status->setText(statusText(record));
  status->setTextColor(statusColor(record));
  auto envelope = content->viewWithTag(kEnvelope);
  // Both alpha and interaction follow the record, so an invisible envelope cannot be tapped. Only
  // a map under "redEnvelopes" counts.
  const bool hasEnvelope = record["redEnvelopes"].isMap();
  envelope->setAlpha(hasEnvelope ? 1 : 0);
  envelope->setUserInteractionEnabled(hasEnvelope);
  return cell;
}

// ---- Actions ----

void ExchangeListViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ExchangeListViewController::shuoming() {
  auto nav = navigationController();
  // Only pushes when this page is on top, so fast repeated taps open one explanation.
  if (!nav || nav->topViewController().get() != this) return;
  auto page = std::make_shared<ExplainViewController>();
  page->setTitleImageName(QStringLiteral("duihuantitle"));
  page->setTitleImageW(d(304));
  page->setTitleImageH(d(84));
  page->setTitle1(QStringLiteral("实物商品兑换说明"));
  // The delivery rules are joined line by line and framed by a leading and a trailing newline.
  page->setContent1(QStringLiteral("\n") + ExchangeSuccessViewController::deliveryRules().join(u'\n') +
                    QStringLiteral("\n"));
  page->setTitle2(QStringLiteral("直充商品兑换说明"));
  page->setContent2(QStringLiteral("\n1.Q币充值仅支持账户绑定QQ号；\n2.话费和流量充值仅支持账户注册手机号；\n"
                                   "3.Q币、话费、流量是热门商品，每天限量供应；\n"
                                   "4.Q币、话费、流量一般在充值后10分钟内到账，由于部分原因可能充值失败，系统会发信件通知你。"));
  nav->pushViewController(page, true);
}

void ExchangeListViewController::clickAction(int row) {
  // The row comes from a cell tag, so it is checked against the current record count first.
  if (row < 0 || row >= int(resultArray_.size())) return;
  platform::log(QStringLiteral("cell tag :  %1").arg(row));
  auto nav = navigationController();
  if (!nav || nav->topViewController().get() != this) return;
  auto page = std::make_shared<ExchangeDetialViewController>();
  page->setDict(resultArray_.at(row));
  // The detail page is pushed without animation.
  nav->pushViewController(page, false);
}

void ExchangeListViewController::loadMore() {
  // Only one request runs at a time, and none runs after a page came back empty.
  if (loading_ || ended_) return;
  loading_ = true;
  setFooter(QStringLiteral("正在加载中..."), false);
  // A spinner image is placed inside the footer; both the answer path and the failure path remove
  // it.
  refreash_ = ui::ImageView::create(QRectF(d(180), (alertLab_->diy_height() - d(38)) / 2, d(37), d(38)));
  refreash_->setImageNamed(QStringLiteral("refreash"));
  alertLab_->addSubview(refreash_);

  // With lastId_ "123" the query ends in "lastid=123&n=20", so the next 20 records after that one
  // are requested.
  const QString url = QStringLiteral("%1/points/exchanges/more?lastid=%2&n=20")
                          .arg(MallRequest::web(), ToolUtils::encodingUTF8(lastId_));
  platform::log(QStringLiteral("url : %1").arg(url));
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->moreAnswered(response);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->moreFailed(error, response);
      },
      lifetime());
}

void ExchangeListViewController::moreAnswered(const net::HttpResponse& response) {
  loading_ = false;
  if (refreash_) refreash_->removeFromSuperview();
  refreash_.reset();
  const Value page = MallRequest::parse(response);
  // A non-list answer neither ends the list nor moves the cursor.
  if (!page.isList()) {
    // Not a page of records (an error page, a truncated body): the student may try again.
    platform::log(QStringLiteral("/points/exchanges/more: the answer is not a list"));
    setFooter(QStringLiteral("点击加载更多"), true);
    return;
  }
  int added = 0;
  for (const Value& record : page.list()) {
    // Entries that are not maps are skipped, so a page of three maps and one number adds 3.
    if (!record.isMap()) continue;
    resultArray_.append(record);
    ++added;
  }
  // A list holding no map, even a non-empty one, is treated as the end.
  if (added == 0) {
    ended_ = true;
    setFooter(QStringLiteral("已经到底了~"), false);
    return;
  }
  // The cursor moves to the last appended record before the table reloads.
  lastId_ = idText(resultArray_.at(resultArray_.size() - 1));
  table_->reloadData();
  setFooter(QStringLiteral("点击加载更多"), true);
}

void ExchangeListViewController::moreFailed(const net::HttpError& error, const net::HttpResponse& response) {
  loading_ = false;
  if (refreash_) refreash_->removeFromSuperview();
  refreash_.reset();
  MallRequest::logFailure(QStringLiteral("/points/exchanges/more"), error, response);
  if (MallRequest::isForbidden(error)) Alert::reLogin(*this);
  // The footer becomes tappable again even after a forbidden answer, so the request can be retried
  // after logging in.
  setFooter(QStringLiteral("点击加载更多"), true);
}

// ---- Red envelope ----

void ExchangeListViewController::clickShare(int row) {
  if (row < 0 || row >= int(resultArray_.size())) return;
  const Value& record = resultArray_.at(row);
  // A row without an envelope does nothing, although its button is also non-interactive.
  if (!record["redEnvelopes"].isMap()) return;
  if (taking_) {
    // One envelope request at a time.
    Alert::showHintMessageView(*this, "红包正在路上，请稍候");
    return;
  }
  platform::log(QStringLiteral("myDict :  %1").arg(idText(record)));
  // The id is kept for the share request that getShareData makes later.
  id_ = record["id"];
  initHongbaoView(record);
}

void ExchangeListViewController::initHongbaoView(const Value& record) {
  // An offer still on screen is removed before the new one is shown.
  if (offer_ && offer_->isShown()) offer_->remove();
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  offer_ = RedEnvelopeOffer::show(
      view(), record["redEnvelopes"], true,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->tanchuShareView();
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->clearViewAnamotion();
      });
}

void ExchangeListViewController::tanchuShareView() {
  // Acts only while the offer is visible, so a second confirmation does nothing.
  if (!offer_ || !offer_->isShown()) return;
  // The share request starts before the offer is removed and the share panel opens.
  getShareData();
  offer_->remove();
  invite();
}

void ExchangeListViewController::getShareData() {
  // A second call while a request is outstanding does nothing; the first callback clears the flag.
  if (taking_) return;
  taking_ = true;
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  MallRequest::fetchRedEnvelopeShare(
      *this, id_.isText() || id_.isNumber() ? id_.text() : QString(), record_,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->taking_ = false;
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->clearViewAnamotion();
      });
}

void ExchangeListViewController::invite() {
  std::weak_ptr<ExchangeListViewController> weakSelf = weakSelfAs<ExchangeListViewController>();
  panel_ = SharePanel::open(view(), record_, className(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->clearViewAnamotion();
  });
}

// Either one may be absent; whichever exists is closed.
void ExchangeListViewController::clearViewAnamotion() {
  if (panel_) panel_->close();
  if (offer_) offer_->close();
}
