// A text far longer than a label can show (a service message of a million
// characters) shows exactly what a shorter text with the same beginning
// shows: the lines that fit, the last one ending in an ellipsis.
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString& piece, qsizetype length) {
  QString text;
  text.reserve(length + piece.size());
  while (text.size() < length) text += piece;
  return text.left(length);
}

// Labels of each kind: several lines, one line, and each way of cutting.
struct LabelKind {
  const char* name;
  int lines;
  ui::LineBreakMode mode;
  QRectF frame;
};

const LabelKind kKinds[] = {
    {"four lines, tail", 4, ui::LineBreakMode::TruncateTail, QRectF(0, 0, 240, 90)},
    {"any lines in a frame", 0, ui::LineBreakMode::TruncateTail, QRectF(0, 0, 240, 120)},
    {"one line, tail", 1, ui::LineBreakMode::TruncateTail, QRectF(0, 0, 240, 24)},
    {"one line, head", 1, ui::LineBreakMode::TruncateHead, QRectF(0, 0, 240, 24)},
    {"one line, middle", 1, ui::LineBreakMode::TruncateMiddle, QRectF(0, 0, 240, 24)},
    {"clipped lines", 0, ui::LineBreakMode::WordWrap, QRectF(0, 0, 240, 120)},
};

std::shared_ptr<ui::Label> labelOf(const LabelKind& kind, const QString& text) {
  auto label = ui::Label::create(kind.frame);
  label->setFont(ui::Font::system(15));
  label->setNumberOfLines(kind.lines);
  label->setLineBreakMode(kind.mode);
  label->setText(text);
  return label;
}

TEST(LongText, AMillionCharactersShowAsTheirBeginningDoes) {
  const QString piece = QStringLiteral("用户名或密码错误，请稍后重试 abc ");
  const QString huge = repeated(piece, 1000000);
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // The same beginning, a few times longer than the label can hold (short
    // enough to be laid out whole); a head or middle cut shows the end too.
    QString shorter = repeated(piece, kind.lines == 1 ? 100 : 300);
    QString longer = huge;
    if (kind.mode == ui::LineBreakMode::TruncateHead || kind.mode == ui::LineBreakMode::TruncateMiddle) {
      shorter = piece.repeated(4) + QStringLiteral("结尾");
      longer = piece.repeated(30000) + QStringLiteral("结尾");
    }
    const QImage expected = ui::snapshot(labelOf(kind, shorter));
    const QImage shown = ui::snapshot(labelOf(kind, longer));
    EXPECT_EQ(shown, expected);
    const QSizeF bound = kind.frame.size();
    const QSizeF measured = labelOf(kind, huge)->sizeThatFits(bound);
    EXPECT_LE(measured.width(), bound.width());
    EXPECT_LE(measured.height(), bound.height() + 1);
  }
}

TEST(LongText, AHintOfAMillionCharactersStaysOnTheScreen) {
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  auto hud = ui::HUD::create(root);
  hud->setMode(ui::HUD::Mode::Text);
  hud->setDetailsLabelText(repeated(QStringLiteral("服务暂时不可用。"), 1000000));
  hud->show(false);
  hud->layoutSubviews();
  EXPECT_TRUE(root->bounds().contains(hud->panelRect())) << "the panel fits the screen";
  EXPECT_GT(hud->detailsLabel()->frame().height(), 100) << "the message fills what it can";
  EXPECT_FALSE(ui::snapshot(root).isNull());
}

}  // namespace
