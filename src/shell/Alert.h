#pragma once
// The helpers every screen carries: the shared re-login, reply parsing, the
// 2-second hint and the loading indicator, builders of the house-style form
// fields, labels, buttons, overlays and tables, the grade name and the
// student's public number.
//
// They hold no state: what they build is returned to the calling screen or
// added to its root view (view()), and the screen owns it from then on. Call
// them with the screen itself:
//
//   Alert::showHintMessageView(*self, reply["msg"]);
//   if (ServiceRequest::isForbidden(error)) Alert::reLogin(*self);
//   auto phone = Alert::DIYTextfieldWithY(*this, d(300), "请输入手机号", 1);
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <memory>

class Alert {
 public:
  // Tags by which the hint and the loading indicator are found in a root view.
  static constexpr int kHintTag = 11111;
  static constexpr int kLoadingTag = 15800;
  // Heights of the form fields and the left labels, as fractions of the root view's height.
  static constexpr double kFieldHeightFactor = 52.0 / 568.0;
  static constexpr double kLeftLabelHeightFactor = 56.0 / 568.0;
  // How long a hint stays before it fades.
  static constexpr double kHintSeconds = 2.0;

  // ---- Session ----
  // The services refused the session: keeps the mobile number under
  // "oldMobile", removes "message", sets "ABC" to "ABC", clears the session
  // record and every cookie, logs the instant-messaging client out, returns
  // the calling screen's stack to its root when it is the rewards, exchange,
  // discovery or me stack, returns the study stack to its root, and selects
  // the study tab (whose root then asks the student to sign in again).
  static void reLogin(ui::ViewController& screen);
  // Posted (no object) at the end of every re-login, after the study tab was
  // selected.
  static constexpr const char* kSessionEndedNotification = "KMSessionEnded";

  // ---- Replies ----
  // The top-level object of a JSON text (map or list), or absent.
  static platform::Value getDict(const QString& text);

  // ---- Hint and loading indicator ----
  // A 2-second text hint over the screen; a newer hint replaces the shown one
  // at once. No text (null, or a null/absent value) shows nothing.
  static void showHintMessageView(ui::ViewController& screen, const QString& text);
  static void showHintMessageView(ui::ViewController& screen, const platform::Value& text);
  static void showHintMessageView(ui::ViewController& screen, const char* text) {
    showHintMessageView(screen, QString::fromUtf8(text));
  }
  // Shows the loading indicator with the text (one indicator per root view,
  // reused). A null text only hides a visible indicator.
  static void showLoadingView(ui::ViewController& screen, const QString& text);
  static void hideLoadingView(ui::ViewController& screen, bool animated);
  static void hideLoadingView(ui::ViewController& screen, bool animated, double afterDelay);

  static void releaseView(const std::shared_ptr<ui::View>& view);

  // ---- Form fields (laid out by constraints on the root view) ----
  // A form-field container: a plain button on the named image, added to the
  // root view, `left`/`right` in from its sides, `y` from its top, 52/568 of
  // its height high. With an image and `highlighted`, it darkens to
  // "kit_click_1" when touched.
  static std::shared_ptr<ui::Button> commonButtonWithY(ui::ViewController& screen, qreal y, const QString& image,
                                                       qreal left, qreal right, bool highlighted);
  // A text field in the container, `x`/`y` in from its left and right sides,
  // with a clear button ("clear", no action) beside it. keyboardType 0 gives
  // the default keyboard, any other value the number pad.
  static std::shared_ptr<ui::TextField> commonTextFieldWithX(ui::ViewController& screen, qreal x, qreal y,
                                                             const std::shared_ptr<ui::View>& superView,
                                                             int keyboardType, const QString& placeholder);
  static std::shared_ptr<ui::TextField> DIYTextfieldWithY(ui::ViewController& screen, qreal y,
                                                          const QString& placeholder, int keyboardType);
  // andShort YES: the field 50 in from the left. NO: `y` is ignored and the
  // field sits by frame 20 points above the screen's bottom edge.
  static std::shared_ptr<ui::TextField> DIYTextfieldWithY(ui::ViewController& screen, qreal y,
                                                          const QString& placeholder, int keyboardType, bool andShort);
  static std::shared_ptr<ui::TextField> DIYTextfieldWithYWithImageName(ui::ViewController& screen, qreal y,
                                                                       const QString& placeholder,
                                                                       int keyboardType, const QString& imageName);
  static std::shared_ptr<ui::TextField> DIYShortTextfieldWithY(ui::ViewController& screen, qreal y,
                                                               const QString& placeholder, int keyboardType,
                                                               float left, float right);
  // A titled form field: the title (a KMLabelb67f2d) over the left part of the container.
  static std::shared_ptr<ui::TextField> DIYTextfieldWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                          const QString& placeholder, int keyboardType,
                                                          bool highlighted);
  static std::shared_ptr<ui::Button> DIYSubmitButtonWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                          qreal left, qreal right);
  static std::shared_ptr<ui::Button> DIYSubmitButtonWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                          qreal left, qreal right, const QString& imagename);
  // The Return key: the field gives up the keyboard.
  static bool textFieldShouldReturn(ui::TextField& field);

  // ---- Labels, buttons, overlays, tables ----
  static std::shared_ptr<ui::Label> DIYLabelWithFrame(const QRectF& frame, const QString& title);
  static std::shared_ptr<ui::Label> alertLeftLabelWithY(ui::ViewController& screen, qreal y, const QString& string,
                                                        int font);
  static std::shared_ptr<ui::Label> zishiyingLabelWithX(qreal x, qreal y, const QString& content, int font);
  static std::shared_ptr<ui::Button> DIYButtonWithFrame(const QRectF& frame, const QString& name, int font,
                                                        const QString& imageName = QString());
  static std::shared_ptr<ui::ImageView> DIYTouxiangImageWithFrame(const QRectF& frame);
  static std::shared_ptr<ui::TableView> DIYSimpleTableView();
  // The explanation line under a form screen's title.
  static void initAlertViewWithNsstring(ui::ViewController& screen, const QString& text);
  // A full-screen black overlay at 0.8, added to the root view.
  static std::shared_ptr<ui::View> addBlackView(ui::ViewController& screen);

  // ---- Texts from the session record ----
  static QString getGrade();
  static QString getKemoraNo();
  static QString firstCharactor(const QString& text);

  // ---- Images ----
  static ui::Image scale(const ui::Image& image, const QSizeF& size);
  static ui::Image imageWithImage(const ui::Image& image, const QSizeF& scaledToSize) {
    return scale(image, scaledToSize);
  }

  // The root classes of the rewards, exchange, discovery and me stacks, in the
  // order the re-login looks for them.
  static const QStringList& tabRootClassNames();
};
