#pragma once
// The system alert and the action sheet, drawn in the house style (a teal
// panel, RGB 41, 92, 93, with white text) over everything in the window.
//
//   ui::AlertController::alert(notice)->show();        // message and one "确定"
//
//   auto sheet = ui::AlertController::actionSheet({}, "取消", "拍照", {"从手机相册上传"},
//       [weakSelf](int index) { ... });               // 0 拍照, 1 相册, 2 取消
//   sheet->showInView(view());
//
// Button indexes follow the phone platform: the alert's single button is 0;
// the sheet's destructive entry comes first, then the others in order, then
// the cancel entry. A tap closes the panel, then reports the index chosen.
// A shown panel keeps itself alive until it is closed.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;
class Button;
class Label;
class Window;

class AlertController : public std::enable_shared_from_this<AlertController> {
 public:
  enum class Style { Alert, ActionSheet };
  using Handler = std::function<void(int buttonIndex)>;

  AlertController(Style style, const QString& title, const QString& message, const QString& cancelTitle,
                  const QString& destructiveTitle, const QStringList& otherTitles, Handler handler);
  ~AlertController();

  // A system alert: the message (and a title when given), one button "确定".
  static std::shared_ptr<AlertController> alert(const QString& message, Handler handler = {},
                                                const QString& title = QString());
  // An action sheet; empty titles leave their entries out.
  static std::shared_ptr<AlertController> actionSheet(const QString& title, const QString& cancelTitle,
                                                      const QString& destructiveTitle, const QStringList& otherTitles,
                                                      Handler handler);

  // Over the key window.
  void show();
  // Over the window that holds `view` (the key window when it is in none).
  void showInView(const std::shared_ptr<View>& view);
  void showInWindow(Window& window);
  // Closes the panel as if the button had been tapped (reports the index).
  void chooseButtonAtIndex(int index);
  // Closes the panel without reporting anything.
  void close();

  bool isVisible() const { return visible_; }
  Style style() const { return style_; }
  QString title() const { return title_; }
  QString message() const { return message_; }
  QStringList buttonTitles() const { return titles_; }  // in index order
  int numberOfButtons() const { return int(titles_.size()); }
  int cancelButtonIndex() const { return cancelIndex_; }          // -1 when none
  int destructiveButtonIndex() const { return destructiveIndex_; }  // -1 when none
  int firstOtherButtonIndex() const { return firstOtherIndex_; }    // -1 when none
  std::shared_ptr<View> overlay() const { return overlay_; }
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  // What is on screen now, oldest first (tests, the screen driver).
  static std::vector<std::shared_ptr<AlertController>> visibleAlerts();
  static std::shared_ptr<AlertController> topAlert();
  static void closeAll();

 private:
  void build(const QSizeF& area);
  void buildAlert(const QSizeF& area);
  void buildSheet(const QSizeF& area);

  Style style_;
  QString title_, message_;
  QStringList titles_;
  int cancelIndex_ = -1, destructiveIndex_ = -1, firstOtherIndex_ = -1;
  Handler handler_;
  bool visible_ = false;
  std::shared_ptr<View> overlay_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
