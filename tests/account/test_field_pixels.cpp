// The titled form fields of the login and registration screens in a real
// window, at the three phone widths: the title label's frame lies over the
// start of the field, yet the field's first character (of the placeholder,
// of typed text, a one-character password's dot) shows. Read on the
// window's own pixels, where the native line edit draws.
#include "AccountTestSupport.h"
#include "account/LoginViewController.h"
#include "account/RegViewController.h"
#include "platform/ui/Window.h"

#include <QLineEdit>

using namespace account_test;

namespace {

class FieldPixels : public AccountScreens {
 protected:
  QSize savedScreen = platform::Settings::current().screen;
  void TearDown() override {
    AccountScreens::TearDown();
    platform::Settings::current().screen = savedScreen;
  }

  QImage grab() { return screen.windowPixels(1.0); }

  // Pixels that change in the first character's place when the field shows
  // its text (or placeholder) against when it shows nothing.
  int firstCharacterPixels(ui::TextField& field) {
    auto* edit = qobject_cast<QLineEdit*>(field.nativeWidget());
    if (!edit || !edit->isVisible()) return -1;
    const QString shown = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
    if (shown.isEmpty()) return -1;
    // Where the first character lies: from the cursor before it, one
    // character's width on (in the window's pixels).
    const int cursor = edit->cursorPosition();
    edit->setCursorPosition(0);
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    edit->setCursorPosition(cursor);
    const int width = QFontMetrics(edit->font()).horizontalAdvance(shown.left(1));
    const QRect place = QRect(caret.center().x(), 0, width, edit->height()).translated(edit->pos());

    const QImage with = grab();
    const QString text = edit->text(), placeholder = edit->placeholderText();
    edit->setPlaceholderText(QString());
    edit->setText(QString());
    const QImage without = screen.windowPixels(1.0);
    edit->setText(text);
    edit->setPlaceholderText(placeholder);

    int changed = 0;
    for (int y = place.top(); y <= place.bottom(); ++y) {
      for (int x = place.left(); x <= place.right(); ++x) {
        const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
        if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60)
          ++changed;
      }
    }
    return changed;
  }
};

TEST_F(FieldPixels, TheFirstCharacterOfATitledFieldShowsAtEveryWidth) {
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    SCOPED_TRACE(size.width());
    platform::Settings::current().screen = size;
    screen.restart();

    auto login = std::make_shared<LoginViewController>();
    screen.showInNavigation(login);
    ASSERT_EQ(screen.window().width(), size.width());
    EXPECT_GT(firstCharacterPixels(*login->mobileTf()), 20) << "the placeholder's first character";
    ASSERT_TRUE(screen.replaceText(login->mobileTf(), "13800000000"));
    EXPECT_GT(firstCharacterPixels(*login->mobileTf()), 20) << "the first typed digit";
    ASSERT_TRUE(screen.replaceText(login->passwordTf(), "1"));
    EXPECT_GT(firstCharacterPixels(*login->passwordTf()), 20) << "a one-character password's dot";
    ui::TextField::endEditing(*login->view());

    auto reg = std::make_shared<RegViewController>();
    screen.showInNavigation(reg);
    EXPECT_GT(firstCharacterPixels(*reg->mobileTf()), 20) << "请输入手机号";
    EXPECT_GT(firstCharacterPixels(*reg->passwordTf()), 20) << "请设置密码";
  }
}

// The hint of a refused registration lies over the password field: it
// shows there, on the window's own pixels, as it fades in, while it stays
// and as it fades out; the field keeps what was typed.
TEST_F(FieldPixels, TheRegistrationHintShowsOverThePasswordField) {
  auto reg = std::make_shared<RegViewController>();
  screen.showInNavigation(reg);
  ASSERT_TRUE(screen.replaceText(reg->passwordTf(), "123"));
  ui::TextField::endEditing(*reg->view());
  ASSERT_TRUE(screen.tap(reg->regBt()));
  ASSERT_EQ(hintOn(*reg), "手机号码不能为空");
  expectHintOverFieldAsItFades(screen, *reg, *reg->passwordTf());
  screen.advance(1);
  EXPECT_TRUE(hintOn(*reg).isNull());
  auto* edit = qobject_cast<QLineEdit*>(reg->passwordTf()->nativeWidget());
  ASSERT_TRUE(edit && edit->isVisible());
  EXPECT_EQ(edit->text(), "123");
}

}  // namespace
