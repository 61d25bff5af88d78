#pragma once
// What the friends and messages screens share: stretched pictures, avatars
// (a picture on the image host, or a gender icon), the red count badge, the
// two ways they print times, the services' addresses, and how a failed
// request is read and logged.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class SocialViews {
 public:
  // ---- Pictures ----
  // The named picture stretched with caps (top, left, bottom, right) in points.
  static ui::Image stretched(const QString& name, qreal top, qreal left, qreal bottom, qreal right);
  // A round avatar frame: a 1-point border in 248, 183, 74, clipped to a circle.
  static std::shared_ptr<ui::ImageView> roundAvatar(const QRectF& frame);
  // Shows a person's avatar: the picture at the image host when there is a
  // path (no placeholder), otherwise "female_icon" for gender 0 and
  // "male_icon" for any other number.
  static void showAvatar(ui::ImageView& view, const QString& path, int gender);
  // A whole row's transparent button with the grey arrow at its right end
  // (gold while pressed); `tap` runs on a tap.
  static std::shared_ptr<ui::Button> rowButton(const QRectF& frame, std::function<void()> tap);
  // A reusable cell's row button (rowButton), tagged `tag` and added to the
  // cell's content view: a tap gives `tap` the row the cell shows then (the
  // cell's tag), while the cell lives.
  static std::shared_ptr<ui::Button> cellRowButton(const std::shared_ptr<ui::TableViewCell>& cell, const QRectF& frame,
                                                   int tag, std::function<void(int row)> tap);
  // A reusable row cell that never shows selection, transparent, with the
  // card picture filling `cardFrame` of its content view.
  static std::shared_ptr<ui::TableViewCell> cardCell(const QString& identifier, const QRectF& cardFrame,
                                                     const ui::Image& card);
  // The table footer "点击加载更多" in brown, `width` wide; `tap` runs on a tap.
  static std::shared_ptr<ui::Label> loadMoreFooter(qreal width, std::function<void()> tap);
  // A small red count badge (white bold 9-point title), hidden.
  static std::shared_ptr<ui::Button> badge(const QRectF& frame, qreal cornerRadius);
  // The text of an unread count: "%ld" below 100, "99+" from 100 on.
  static QString badgeText(long long count);
  // Sets a badge's title; a title wider than the badge widens it (to the
  // right), so that "99+" shows whole.
  static void setBadgeTitle(ui::Button& badge, const QString& title, qreal minWidth);
  // Shrinks a one-line label's font until its text fits its width (down to
  // 6 points), so that a time is never cut.
  static void fitFont(ui::Label& label, qreal size);

  // ---- Times ----
  // A mailbox time "yyyy-MM-dd HH:mm:ss" (device time zone) as "MM月dd日 HH:mm",
  // on the 24-hour clock; a text that is no such time is shown as it is.
  static QString mailTime(const QString& mtime);
  // A mailbox time as a moment; invalid when the text is none.
  static QDateTime mailMoment(const QString& mtime);
  // Seconds since 1970 as "MM/dd HH:mm" in the device's time zone.
  static QString chatTime(double seconds);

  // ---- Replies (the requests themselves go through ServiceRequest) ----
  // The text of a reply value (a text or a number), or a null text.
  static QString textOf(const platform::Value& value);
  // "kmim" followed by decimal digits: an account of the messaging service.
  static bool isImAccount(const QString& account);
};
