/*
 * Runs a one-to-one conversation page. viewDidLoad registers a message listener, loads recent
 * history into resultArray_, and builds the text field, the send button and the table. Every
 * message sent or received afterwards passes through append, which grows resultArray_, reloads the
 * table and scrolls to the bottom. Rows are built fresh on each request and sized by measuring
 * their text in the same font that draws it. While the field is edited the whole page slides up; a
 * counter in lowering_ lets a new edit cancel a pending slide down, and sending_ allows only one
 * send at a time.
 */
#include "social/ChatViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTableView.h"
#include "social/SocialViews.h"

#include <cmath>

using ui::d;

namespace {

// Used both to measure and to draw message text; if the two fonts differed, row heights would stop
// fitting the labels.
QFont textFont() { return ui::Font::system(d(24)); }

// Timestamps are floored before they are compared: 100.9 and 400.2 become 100 and 400, a gap of
// exactly 300, which shows a time line.
long long wholeSeconds(double seconds) { return (long long)std::floor(seconds); }

}  // namespace

// Removes the listener registration made in viewDidLoad, keyed by this object.
ChatViewController::~ChatViewController() { services::IMClient::shared().removeMessageListener(this); }

bool ChatViewController::isOwn(const services::IMMessage& message, const QString& currentAccount) {
  // With no account logged in, no message counts as own, so every message is drawn on the
  // partner's side.
  return !currentAccount.isEmpty() && message.from == currentAccount;
}

void ChatViewController::viewDidLoad() {
  auto& im = services::IMClient::shared();
  std::weak_ptr<ChatViewController> weakSelf = weakSelfAs<ChatViewController>();
  im.addMessageListener(lifetime(), [weakSelf](const services::IMMessage& message) {
    if (auto self = weakSelf.lock()) self->messageReceived(message);
  });
  // At most kHistory messages with the partner.
  resultArray_ = im.messages(faccid_, kHistory);
  user_ = im.user(faccid_);
  setTitleString(user_.nickname.isEmpty() ? QStringLiteral("没有名字") : user_.nickname);
  BaseBgViewViewController::viewDidLoad();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  auto panel = bgButton();
  // The panel gives up 50 points at the bottom to make room for the field and the send button
  // below it.
  panel->setDiy_height(panel->diy_height() - 50);
  panel->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearJianpan();
  }));

  contentTf_ = Alert::DIYTextfieldWithY(*this, 0, QString(), 0, false);
  // The field's own clear button empties it.
  if (auto container = contentTf_->superview()) {
    for (const auto& button : container->subviewsOfType<ui::Button>()) {
      if (button->currentImageName() != QLatin1String("clear")) continue;
      std::weak_ptr<ui::TextField> weakField = contentTf_;
      button->onTouchUpInside([weakField] {
        if (auto field = weakField.lock()) field->setText(QString());
      });
    }
  }

  // The button sits d(50) below the shortened panel's bottom edge.
  sendBt_ = ComButtom::initWithFrame(QRectF(d(595), panel->bottom() + d(50), d(116), d(65)), QStringLiteral("jieshou"),
                                     QStringLiteral("jieshou_c"), QString(), QString(), QStringLiteral("发送"), d(30),
                                     true, false, Qt::white, ui::palette::brown());
  sendBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->sendAction();
  });
  view()->addSubview(sendBt_);

  // d(32) inset on both sides, hence d(64) off the width; textWidth is derived from the same panel
  // width.
  table_ = KMTableView::initWithFrame(QRectF(d(32), d(50), panel->diy_width() - d(64), d(870)));
  auto self = sharedSelfAs<ChatViewController>();
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  panel->addSubview(table_);
}

void ChatViewController::viewWillAppear(bool animated) {
  BaseBgViewViewController::viewWillAppear(animated);
  // What the student sees here counts as read.
  services::IMClient::shared().markAllMessagesRead(faccid_);
  // Scrolls only with two or more messages; a single row is already in view.
  if (resultArray_.size() >= 2) scrollToLast(animated);
}

void ChatViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ChatViewController::clearJianpan() { ui::TextField::endEditing(*view()); }

// ---- Sending and receiving ----

void ChatViewController::sendAction() {
  if (sending_) return;  // one message at a time
  // The text is read before editing ends, so exactly what was typed is sent.
  const QString text = contentTf_->text();
  ui::TextField::endEditing(*view());
  // Whitespace-only text is not sent. Editing has already ended, and the field keeps its contents.
  if (text.trimmed().isEmpty()) return;  // nothing to say
  sending_ = true;
  std::weak_ptr<ChatViewController> weakSelf = weakSelfAs<ChatViewController>();
  services::IMClient::shared().sendText(faccid_, text,
                                        [weakSelf, text](const QString& error, const services::IMMessage& message) {
                                          auto self = weakSelf.lock();
                                          if (!self) return;
                                          self->sending_ = false;
                                          // Sent: the field empties, unless the student typed on meanwhile.
                                          if (error.isEmpty() && self->contentTf_->text() == text)
                                            self->contentTf_->setText(QString());
                                          // Failures and successes both go through messageSent,
                                          // which chooses between the retry hint and appending the
                                          // message.
                                          self->messageSent(error, message);
                                        });
}

void ChatViewController::messageSent(const QString& error, const services::IMMessage& message) {
  // With no account logged in, the re-login prompt shows and nothing is appended.
  if (services::IMClient::shared().currentAccount().isEmpty()) {
    Alert::reLogin(*this);
    return;
  }
  if (!error.isEmpty()) {
    platform::log(QStringLiteral("text:%1").arg(error));
    // The text stays in the field for another try.
    Alert::showHintMessageView(*this, QStringLiteral("发送失败，请重试"));
    return;
  }
  append(message);
}

void ChatViewController::messageReceived(const services::IMMessage& message) {
  if (services::IMClient::shared().currentAccount().isEmpty()) {
    Alert::reLogin(*this);
    return;
  }
  // Messages from other conversations are ignored.
  if (message.peer() != faccid_) return;
  append(message);
  // Messages are marked read only while the page is on screen; those arriving while it is covered
  // stay unread.
  if (isOnScreen()) services::IMClient::shared().markAllMessagesRead(faccid_);
}

void ChatViewController::append(const services::IMMessage& message) {
  resultArray_.append(message);
  // The whole table is reloaded because cells are never reused.
  table_->reloadData();
  scrollToLast(true);
}

void ChatViewController::scrollToLast(bool animated) {
  if (resultArray_.isEmpty() || !table_) return;
  table_->scrollToRow(ui::IndexPath::forRow(int(resultArray_.size()) - 1, 0), ui::TableView::ScrollPosition::Bottom,
                      animated);
}

// ---- Keyboard ----

void ChatViewController::slideBy(qreal dy) {
  auto root = view();
  // Moves the controller's root view, so the field, the button and the table slide together over
  // 0.5 s.
  ui::animate(0.5, [root, dy] { root->setDiy_y(root->diy_y() + dy); });
}

void ChatViewController::textFieldDidBeginEditing(ui::TextField&) {
  ++lowering_;  // a lowering still to come is called off: the page stays up
  // raised_ stops repeated begin-editing calls from sliding the page up twice.
  if (raised_) return;
  raised_ = true;
  slideBy(-d(550));
}

void ChatViewController::textFieldDidEndEditing(ui::TextField&) {
  if (!raised_) return;
  // On the desktop a press on "发送" takes the keyboard from the field before
  // the button is released: the page comes down a moment later, so that the
  // release still finds the button where it was pressed.
  const quint64 lowering = ++lowering_;
  std::weak_ptr<ChatViewController> weakSelf = weakSelfAs<ChatViewController>();
  platform::Scheduler::main().after(
      kLowerDelay,
      [weakSelf, lowering] {
        auto self = weakSelf.lock();
        // Also returns if the page is already down, so two end events never lower it twice.
        if (!self || self->lowering_ != lowering || !self->raised_) return;
        self->raised_ = false;
        self->slideBy(d(550));
      },
      lifetime());
}

// ---- Rows ----

bool ChatViewController::showsTime(int row) const {
  // The first row always shows its time; a row past the end shows none.
  if (row <= 0) return true;
  if (row >= resultArray_.size()) return false;
  return wholeSeconds(resultArray_.at(row).timestamp) - wholeSeconds(resultArray_.at(row - 1).timestamp) >= kTimeGap;
}

// This equals the table width less d(100) on each side, the d(68) avatar plus its d(32) gap to the
// text.
qreal ChatViewController::textWidth() const { return bgButton()->diy_width() - 2 * d(100) - d(64); }

QSizeF ChatViewController::textSize(const QString& text) const {
  auto probe = ui::Label::create(QRectF(0, 0, textWidth(), 0));
  probe->setFont(textFont());
  probe->setNumberOfLines(0);
  probe->setText(text);
  // The height bound is effectively unlimited, so the label wraps within textWidth and reports its
  // full height; the width is then capped at textWidth.
  const QSizeF fit = probe->sizeThatFits(QSizeF(textWidth(), 100000));
  return QSizeF(std::min(fit.width(), textWidth()), fit.height());
}

int ChatViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

std::optional<qreal> ChatViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row >= resultArray_.size()) return 0.0;
  const qreal text = textSize(resultArray_.at(indexPath.row).text).height();
  // Matches cellForRow's layout. Avatar and text start d(56) down with a time line (d(8) top plus
  // d(40) line plus d(8)), or d(16) without one. The d(80) adds the text's d(20) offset and d(60)
  // below the text.
  return text + (showsTime(indexPath.row) ? d(56) : d(16)) + d(80);
}

void ChatViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  // Rows differ in height and side: a new cell for every row.
  auto cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QString());
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell->setBackgroundColor(Qt::transparent);
  const int row = indexPath.row;
  // A row past the end comes back as an empty transparent cell.
  if (row >= resultArray_.size()) return cell;
  const services::IMMessage& message = resultArray_.at(row);
  auto content = cell->contentView();
  const qreal tw = tableView.diy_width();

  auto timeLine = ui::Button::create(QRectF((tw - d(173)) / 2, d(8), d(173), d(40)));
  timeLine->setTag(kTimeLine);
  timeLine->setBackgroundImageNamed(QStringLiteral("bg_6"), ui::ControlState::Normal);
  timeLine->setTitleFont(ui::Font::system(d(24)));
  timeLine->setTitleColor(ui::rgb(248, 232, 176), ui::ControlState::Normal);
  timeLine->setTitle(SocialViews::chatTime(message.timestamp), ui::ControlState::Normal);
  timeLine->setUserInteractionEnabled(false);
  if (!showsTime(row)) {
    // The hidden line is also collapsed to zero height, so avatarY, which reads its bottom, drops
    // to d(16).
    timeLine->setDiy_height(0);
    timeLine->setHidden(true);
  }
  content->addSubview(timeLine);

  const qreal avatarY = d(8) + timeLine->bottom();
  auto left = SocialViews::roundAvatar(QRectF(0, avatarY, d(68), d(68)));
  left->setTag(kLeftAvatar);
  content->addSubview(left);
  auto right = SocialViews::roundAvatar(QRectF(tw - d(68), avatarY, d(68), d(68)));
  right->setTag(kRightAvatar);
  content->addSubview(right);

  const QSizeF size = textSize(message.text);
  // The label is placed on the partner's side first, after the d(68) avatar and a d(32) gap; own
  // messages move it further down.
  auto text = ui::Label::create(QRectF(left->right() + d(32), avatarY + d(20), size.width(), size.height()));
  text->setTag(kText);
  text->setNumberOfLines(0);
  text->setFont(textFont());
  text->setTextColor(ui::palette::brown());
  text->setText(message.text);

  const bool own = isOwn(message, services::IMClient::shared().currentAccount());
  if (own) {
    left->setHidden(true);
    const UserInfo& me = UserInfo::shareUserInfo();
    // A stored avatar path is appended to the image server address; an empty path falls back to a
    // gender icon.
    const QString avatar = me.avatar().text();
    if (!avatar.isEmpty()) {
      right->setImageUrl(ToolUtils::imageServerAddress() + avatar);
    } else {
      // The student's own gender (0 boy, 1 girl, else neither) picks the icon.
      const QString gender = me.gender().text();
      right->setImageNamed(gender == QLatin1String("0")   ? QStringLiteral("male_icon")
                           : gender == QLatin1String("1") ? QStringLiteral("female_icon")
                                                          : QStringLiteral("dandan_icon"));
    }
    // Right-aligned so that it ends d(32) left of the own avatar.
    text->setDiy_x(right->left() - d(32) - text->diy_width());
  } else {
    right->setHidden(true);
    const services::IMUser partner = services::IMClient::shared().user(message.peer());
    // An invalid partner record falls back to the girl avatar.
    SocialViews::showAvatar(*left, partner.avatarUrl, partner.isValid() ? partner.gender : services::IMGenderGirl);
  }
  // The bubble reaches 7 points beyond the text on every side.
  auto bubble = ui::ImageView::create(text->frame().adjusted(-7, -7, 7, 7));
  bubble->setTag(kBubble);
  bubble->setImage(SocialViews::stretched(own ? QStringLiteral("bg_4") : QStringLiteral("bg_5"), 10, 10, 10, 10));
  // The bubble is added before the text so the text draws on top of it.
  content->addSubview(bubble);
  content->addSubview(text);
  return cell;
}
