/*
 * Keeps the mailbox list in step with the API. Each time the view appears it fetches the first
 * page and replaces `msgArray_` with the map entries of that page. If the page holds none, it
 * hides the panel and shows a welcome label instead. The table footer then fetches further pages
 * after the cursor `lastId_` until a page adds nothing. A tapped row first goes through `markread`
 * when it is unread, and then the message is pushed on a `MessageChuliViewController`. The flags
 * `loadingMore_`, `ended_` and `marking_` keep requests from overlapping, and every callback holds
 * only a weak pointer.
 */
#include "social/MessagesViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"
#include "shell/RequestFailure.h"
#include "social/MessageCellView.h"
#include "social/MessageChuliViewController.h"
#include "social/SocialViews.h"

using platform::Value;
using ui::d;

namespace {

// The row comes straight from the table, so it is in range only while `numberOfRows` and
// `msgArray_` agree, which each `reloadData` after a change keeps.
const Value& messageAt(const Value& list, int row) { return list.at(row); }

}  // namespace

void MessagesViewController::viewDidLoad() {
  setTitleString(QStringLiteral("信箱"));
  BaseViewController::viewDidLoad();
  // This one height sizes the table's rows, `heightForRow` and the frames of each new cell, so a
  // change here moves all three together.
  row_height_ = d(142);
  std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  const qreal w = ui::screenWidth();
  // The panel is centred horizontally: x = (w - d(704)) / 2, so a screen as wide as d(750) gives x
  // = d(23). It stays at alpha 0 until a first page with messages arrives.
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(190), d(704), d(1110)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  bgButton_->setBackgroundImage(SocialViews::stretched(QStringLiteral("kuang"), 10, 10, 10, 10),
                                ui::ControlState::Normal);
  bgButton_->setAlpha(0);
  view()->addSubview(bgButton_);

  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  // The table is inset by d(32) on the left, top and right, and its height is reduced by only that
  // top inset, so it reaches the panel's bottom: it runs from d(32) to d(32) + d(1078) = d(1110).
  table_->setFrame(QRectF(d(32), d(32), bgButton_->diy_width() - d(64), bgButton_->diy_height() - d(32)));
  table_->setRowHeight(row_height_);
  // The controller serves as its own data source and delegate, which needs it to be owned by a
  // shared pointer by the time the view loads.
  auto self = sharedSelfAs<MessagesViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  bgButton_->addSubview(table_);
}

void MessagesViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Each appearance, including the return from a message page, starts a new first-page request
  // whose answer replaces the whole list.
  getJsonData();
}

bool MessagesViewController::isTop() const {
  auto nav = navigationController();
  return nav && nav->topViewController().get() == this;
}

// ---- First page ----

void MessagesViewController::getJsonData() {
  const QString url = ServiceRequest::api(QStringLiteral("/users/messages"));
  platform::log(url);
  std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        // An answer that arrives after the controller is gone finds no object and is dropped.
        if (auto self = weakSelf.lock()) self->firstPageAnswered(response);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        RequestFailure::logThenReLogin(*self, QStringLiteral("/users/messages"), error, response);
        // Otherwise the mailbox keeps what it showed.
      },
      lifetime());
}

void MessagesViewController::firstPageAnswered(const net::HttpResponse& response) {
  // Only a JSON list is taken as a page; any other answer leaves the current rows, panel and
  // footer as they were.
  const Value page = Alert::getDict(response.bodyText());
  if (!page.isList()) {
    // A refusal in a map, or no JSON: no page; what shows stays.
    platform::log(QStringLiteral("/users/messages: the answer is not a list"));
    return;
  }
  Value messages = Value::List{};
  // Entries that are not maps are dropped, so rows hold only maps, and their indices may differ
  // from the server's list.
  for (const Value& message : page.list())
    if (message.isMap()) messages.append(message);
  // An empty page clears the rows, hides the panel and shows the welcome text; the old footer and
  // `ended_` are left untouched.
  if (messages.size() == 0) {
    msgArray_ = Value::List{};
    table_->reloadData();
    bgButton_->setAlpha(0);
    showWelcome();
    return;
  }
  bgButton_->setAlpha(1);
  if (welcomeLab_) welcomeLab_->removeFromSuperview();
  welcomeLab_.reset();
  msgArray_ = messages;
  // A fresh first page reopens paging, so a footer that said the end was reached works again.
  ended_ = false;
  loadingMore_ = false;
  table_->reloadData();
  lastId_ = cursorOf();
  // A new footer replaces the old one each time, so any end-of-list text it showed is gone.
  initFootview();
}

void MessagesViewController::showWelcome() {
  // At most one welcome label exists; a second empty page adds no copy.
  if (welcomeLab_) return;
  const qreal w = ui::screenWidth();
  welcomeLab_ = ui::Label::create(QRectF(0, ui::screenHeight() / 2 - 20, w, 30));
  welcomeLab_->setText(QStringLiteral("欢迎来到知岛课堂"));
  welcomeLab_->setTextAlignment(ui::TextAlignment::Center);
  welcomeLab_->setFont(ui::Font::system(d(32)));
  welcomeLab_->setTextColor(ui::rgb(134, 134, 134));
  view()->addSubview(welcomeLab_);
}

QString MessagesViewController::cursorOf() const {
  // The id of the last message that has one.
  for (qsizetype i = msgArray_.size() - 1; i >= 0; --i) {
    const QString id = SocialViews::textOf(msgArray_.at(i)["id"]);
    if (!id.isEmpty()) return id;
  }
  return lastId_;
}

// ---- Footer and further pages ----

void MessagesViewController::initFootview() {
  std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
  alertLab_ = SocialViews::loadMoreFooter(table_->diy_width(), [weakSelf] {
    if (auto self = weakSelf.lock()) self->loadMore();
  });
  table_->setTableFooterView(alertLab_);
}

void MessagesViewController::setFooter(const QString& text, bool taps) {
  if (!alertLab_) return;
  alertLab_->setText(text);
  alertLab_->setUserInteractionEnabled(taps);
}

void MessagesViewController::loadMore() {
  // Only one further page is requested at a time, and none after the end was found.
  if (loadingMore_ || ended_) return;
  loadingMore_ = true;
  const QString url =
      ServiceRequest::api(QStringLiteral("/users/messages/more?lastid=%1&n=30").arg(ToolUtils::encodingUTF8(lastId_)));
  platform::log(url);
  std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->moreAnswered(response);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Clearing the flag on failure lets a later footer tap try again.
        self->loadingMore_ = false;
        RequestFailure::logThenReLogin(*self, QStringLiteral("/users/messages/more"), error, response);
      },
      lifetime());
}

void MessagesViewController::moreAnswered(const net::HttpResponse& response) {
  // The flag is cleared before parsing, so even an answer that is not a list allows another try.
  loadingMore_ = false;
  const Value page = Alert::getDict(response.bodyText());
  if (!page.isList()) {
    // No page at all: the footer stays, for another try.
    platform::log(QStringLiteral("/users/messages/more: the answer is not a list"));
    return;
  }
  int added = 0;
  for (const Value& message : page.list()) {
    if (!message.isMap()) continue;
    msgArray_.append(message);
    ++added;
  }
  // A page that yields no maps (empty, or holding only non-maps) ends paging. The footer then
  // shows the end text and stops taking taps until the next first page.
  if (added == 0) {
    ended_ = true;
    setFooter(QStringLiteral("已经到底了~"), false);
    return;
  }
  table_->reloadData();
  // The cursor advances to the last id in the whole list, not only in this page.
  lastId_ = cursorOf();
}

// ---- Rows ----

bool MessagesViewController::showsUnreadDot(const Value& message) const {
  // Only status 0 counts as unread. Message "7" with status 0 shows the dot until a successful
  // mark puts "7" into `readIds_`. A message without an id always shows it, since it can never be
  // recorded.
  if (message["status"].integerValue() != 0) return false;
  const QString id = SocialViews::textOf(message["id"]);
  return id.isEmpty() || !readIds_.contains(id);
}

int MessagesViewController::numberOfRows(ui::TableView&, int) { return int(msgArray_.size()); }

std::optional<qreal> MessagesViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return row_height_;
}

void MessagesViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Selection only flashes; opening a message goes through the row button's callback.
  tableView.deselectRow(indexPath, true);
}

std::shared_ptr<ui::TableViewCell> MessagesViewController::cellForRow(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
  const QString identifier = QString::fromLatin1(kCellId);
  auto cell = tableView.dequeueReusableCell(identifier);
  const qreal tw = tableView.diy_width();
  if (!cell) {
    cell = SocialViews::cardCell(identifier, QRectF(0, 0, tw, row_height_),
                                 SocialViews::stretched(QStringLiteral("bg_2"), 10, 10, 10, 10));
    auto content = cell->contentView();

    // The row view is inset by 6 on each side and takes no touches, so taps fall through to the
    // row button below it.
    auto rowView = MessageCellView::initWithFrame(QRectF(6, 0, tw - 12, row_height_));
    rowView->setTag(kCellView);
    rowView->setUserInteractionEnabled(false);
    content->addSubview(rowView);

    std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
    // Buttons and views are built once per new cell; a reused cell keeps them and only its
    // contents change below.
    SocialViews::cellRowButton(cell, QRectF(0, 0, tw, row_height_), kRowButton, [weakSelf](int row) {
      if (auto self = weakSelf.lock()) self->clickAction(row);
    });
  }
  const int row = indexPath.row;
  // A recycled cell may have shown another row, so its tag is reset to the current row each time.
  cell->setTag(row);
  const Value& message = messageAt(msgArray_, row);
  auto rowView = std::static_pointer_cast<MessageCellView>(cell->contentView()->viewWithTag(kCellView));
  rowView->showMessage(message);
  // The dot's alpha is set on every pass, so a reused cell never keeps the dot of the row it
  // showed before.
  rowView->redImage()->setAlpha(showsUnreadDot(message) ? 1 : 0);
  return cell;
}

// ---- Opening a message ----

void MessagesViewController::clickAction(int row) {
  // A tapped row index can be stale after a reload, so it is checked against the current list.
  if (row < 0 || row >= int(msgArray_.size())) return;
  // One mark at a time: a second tap while it runs opens nothing twice.
  if (marking_ || !isTop()) return;
  // The message is stored in `dict_`, so the asynchronous mark answer opens the one tapped;
  // `marking_` blocks other taps until then.
  dict_ = msgArray_.at(row);
  const QString id = SocialViews::textOf(dict_["id"]);
  // No request is sent for a message that is already read, has no id, or was marked read in this
  // session; it opens at once.
  if (dict_["status"].integerValue() != 0 || id.isEmpty() || readIds_.contains(id)) {
    gotoNextPage(dict_);
    return;
  }
  getJsonDataWithMarkread(id);
}

void MessagesViewController::getJsonDataWithMarkread(const QString& messageId) {
  // The flag is cleared in both the answer and the failure callback before anything else happens.
  marking_ = true;
  const QString url = ServiceRequest::api(
      QStringLiteral("/users/messages/%1/markread?stype=0").arg(ToolUtils::encodingUTF8(messageId)));
  platform::log(url);
  std::weak_ptr<MessagesViewController> weakSelf = weakSelfAs<MessagesViewController>();
  // A mark that fails still opens the message (with a word about it): the
  // message, and the coins it may carry, must stay reachable.
  auto openAnyway = [weakSelf](const QString& why) {
    auto self = weakSelf.lock();
    if (!self) return;
    // The hint goes to the new top page only if the push happened, that is, when the top page is
    // no longer this controller.
    self->gotoNextPage(self->dict_);
    if (auto nav = self->navigationController())
      if (auto top = nav->topViewController(); top && top.get() != self.get())
        Alert::showHintMessageView(*top, why);
  };
  ServerClient::manager()->get(
      url,
      [weakSelf, messageId, openAnyway](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->marking_ = false;
        const Value reply = Alert::getDict(response.bodyText());
        if (ServiceReply::succeeded(reply)) {
          // The id is recorded before the push, so the reload in `gotoNextPage` already draws this
          // row without its dot.
          self->readIds_.insert(messageId);
          self->gotoNextPage(self->dict_);
          return;
        }
        platform::log(QStringLiteral("markread: %1").arg(SocialViews::textOf(reply["msg"])));
        openAnyway(QStringLiteral("消息未能标为已读，请稍后再试"));
      },
      [weakSelf, openAnyway](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->marking_ = false;
        ServiceRequest::logFailure(QStringLiteral("markread"), error, response);
        // A forbidden answer sends the student to log in again and does not open the message.
        if (ServiceRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        openAnyway(QStringLiteral("消息未能标为已读，请稍后再试"));
      },
      lifetime());
}

void MessagesViewController::gotoNextPage(const Value& message) {
  // The mark answers asynchronously, so if another page has been pushed meanwhile, nothing is
  // pushed on top of it.
  if (!isTop()) return;
  // Reloading before the push redraws the dots after any change to `readIds_`.
  table_->reloadData();
  auto page = std::make_shared<MessageChuliViewController>();
  page->setDict(message);
  navigationController()->pushViewController(page, true);
}
