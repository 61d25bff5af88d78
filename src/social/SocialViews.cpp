/*
 * Builds the views and texts the notices and friends screens share, as static functions that keep
 * no state. The cell builders (cardCell, roundAvatar, badge, cellRowButton) run once when a cell
 * is created; the fillers (showAvatar, setBadgeTitle, fitFont) run on every fill of a reused cell.
 * Times arrive either as mailbox text or as seconds since 1970.
 */
#include "social/SocialViews.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"

#include <QRegularExpression>
#include <algorithm>

ui::Image SocialViews::stretched(const QString& name, qreal top, qreal left, qreal bottom, qreal right) {
  return ui::Image::named(name).resizableImage(ui::EdgeInsets(top, left, bottom, right),
                                               ui::Image::ResizingMode::Stretch);
}

std::shared_ptr<ui::Button> SocialViews::rowButton(const QRectF& frame, std::function<void()> tap) {
  auto button = ui::Button::create(frame);
  button->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
  button->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
  // The negative right inset pushes the arrow image towards the button's right end.
  button->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -ui::d(563)));
  button->onTouchUpInside(std::move(tap));
  return button;
}

std::shared_ptr<ui::Button> SocialViews::cellRowButton(const std::shared_ptr<ui::TableViewCell>& cell,
                                                       const QRectF& frame, int tag, std::function<void(int row)> tap) {
  // Held weakly so the button inside the cell does not keep the cell alive.
  std::weak_ptr<ui::TableViewCell> weakCell = cell;
  auto button = rowButton(frame, [weakCell, tap = std::move(tap)] {
    // The tag is read at tap time, not when the button was made, so it follows the cell's reuse.
    if (auto c = weakCell.lock()) tap(c->tag());
  });
  button->setTag(tag);
  cell->contentView()->addSubview(button);
  return button;
}

std::shared_ptr<ui::TableViewCell> SocialViews::cardCell(const QString& identifier, const QRectF& cardFrame,
                                                        const ui::Image& card) {
  auto cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell->setBackgroundColor(Qt::transparent);
  auto bg = ui::ImageView::create(cardFrame);
  bg->setImage(card);
  cell->contentView()->addSubview(bg);
  return cell;
}

std::shared_ptr<ui::Label> SocialViews::loadMoreFooter(qreal width, std::function<void()> tap) {
  auto footer = Alert::DIYLabelWithFrame(QRectF(0, 0, width, ui::d(80)), QStringLiteral("点击加载更多"));
  footer->setFont(ui::Font::system(ui::d(30)));
  footer->setTextColor(ui::rgb(167, 110, 45));
  footer->setUserInteractionEnabled(true);
  footer->addGestureRecognizer(ui::TapGestureRecognizer::create(std::move(tap)));
  return footer;
}

std::shared_ptr<ui::ImageView> SocialViews::roundAvatar(const QRectF& frame) {
  auto avatar = ui::ImageView::create(frame);
  avatar->setBorderWidth(1);
  avatar->setBorderColor(ui::palette::gold());
  // Half the width makes a circle for a square frame.
  avatar->setCornerRadius(frame.width() / 2);
  avatar->setClipsToBounds(true);
  return avatar;
}

void SocialViews::showAvatar(ui::ImageView& view, const QString& path, int gender) {
  if (!path.isEmpty()) {
    // No placeholder: a reused row shows nothing of the person before it.
    view.setImageUrl(ToolUtils::imageServerAddress() + path);
    return;
  }
  // The URL is cleared before the named icon is set, so the icon is the last thing set on a reused
  // view.
  view.setImageUrl(QString());
  view.setImageNamed(gender != 0 ? QStringLiteral("male_icon") : QStringLiteral("female_icon"));
}

std::shared_ptr<ui::Button> SocialViews::badge(const QRectF& frame, qreal cornerRadius) {
  auto badge = Alert::DIYButtonWithFrame(frame, QString(), 9);
  badge->setBackgroundColor(Qt::red);
  badge->setCornerRadius(cornerRadius);
  badge->setClipsToBounds(true);
  badge->setTitleColor(Qt::white, ui::ControlState::Normal);
  badge->setUserInteractionEnabled(false);
  badge->setHidden(true);
  return badge;
}

QString SocialViews::badgeText(long long count) {
  // 99 gives "99" and 100 gives "99+"; counts below 100, negative ones included, print as they
  // are.
  return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void SocialViews::setBadgeTitle(ui::Button& badge, const QString& title, qreal minWidth) {
  badge.setTitle(title, ui::ControlState::Normal);
  // Four extra points beyond the text width; e.g. a right edge of 100, a minimum of 14 and a
  // needed width of 24 give width 24 at x 76.
  const qreal needed = ui::Font::width(title, badge.titleFont()) + 4;
  // A wider count ("99+") grows the badge leftwards, over the avatar: its
  // right edge stays, so it does not run into the name beside the avatar.
  const qreal right = badge.right();
  badge.setDiy_width(std::max(minWidth, needed));
  badge.setDiy_x(right - badge.diy_width());
}

void SocialViews::fitFont(ui::Label& label, qreal size) {
  QFont font = label.font();
  // Sizes go down in steps of 0.5 and are rounded, so 11.5 repeats 12; if nothing fits, the last
  // tried is 6.5, which rounds to 7. A start of 6 or less leaves the font unchanged.
  for (; size > 6; size -= 0.5) {
    font.setPixelSize(qRound(size));
    // The outline adds a little on either side.
    if (ui::Font::width(label.text(), font) + 4 <= label.diy_width()) break;
  }
  label.setFont(font);
}

QDateTime SocialViews::mailMoment(const QString& mtime) {
  return QDateTime::fromString(mtime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SocialViews::mailTime(const QString& mtime) {
  const QDateTime t = mailMoment(mtime);
  // Empty or otherwise unparseable text is returned unchanged.
  if (!t.isValid()) return mtime;
  return t.toString(QStringLiteral("MM月dd日 HH:mm"));
}

QString SocialViews::chatTime(double seconds) {
  // Fractions of a second below a millisecond are cut off by the conversion to whole milliseconds.
  return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime().toString(QStringLiteral("MM/dd HH:mm"));
}

QString SocialViews::textOf(const platform::Value& value) {
  // A number comes back as its text; anything else is a null text, which callers can tell apart
  // from an empty one.
  return value.isText() || value.isNumber() ? value.text() : QString();
}

bool SocialViews::isImAccount(const QString& account) {
  // Compiled once; "kmim" alone and more than 19 digits do not match.
  static const QRegularExpression pattern(QStringLiteral("^kmim[0-9]{1,19}$"));
  return pattern.match(account).hasMatch();
}
