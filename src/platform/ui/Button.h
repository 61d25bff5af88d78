#pragma once
// A button: per-state title, title colour, attributed title, image and
// background image. A state without a value of its own falls back to the
// normal state's. The image and the title sit side by side, centred as a
// group in the content area, then each is shifted by its edge insets.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include <map>
#include <optional>

namespace ui {

class Button : public Control {
 public:
  explicit Button(const QRectF& frame = QRectF());
  static std::shared_ptr<Button> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("Button"); }

  void setTitle(const QString& title, ControlState state = ControlState::Normal);
  QString title(ControlState state = ControlState::Normal) const;
  void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);
  QColor titleColor(ControlState state = ControlState::Normal) const;
  void setAttributedTitle(const AttributedString& title, ControlState state = ControlState::Normal);
  std::optional<AttributedString> attributedTitle(ControlState state = ControlState::Normal) const;
  void setImage(const Image& image, ControlState state = ControlState::Normal);
  Image image(ControlState state = ControlState::Normal) const;
  void setBackgroundImage(const Image& image, ControlState state = ControlState::Normal);
  Image backgroundImage(ControlState state = ControlState::Normal) const;
  // Conveniences by name.
  void setImageNamed(const QString& name, ControlState state = ControlState::Normal);
  void setBackgroundImageNamed(const QString& name, ControlState state = ControlState::Normal);

  // The values for the current state (with fallback).
  QString currentTitle() const;
  QColor currentTitleColor() const;
  std::optional<AttributedString> currentAttributedTitle() const;
  Image currentImage() const;
  Image currentBackgroundImage() const;
  QString currentImageName() const { return currentImage().name(); }
  QString currentBackgroundImageName() const { return currentBackgroundImage().name(); }

  // The title label holds the title font, alignment, lines and line break;
  // the button draws it (it is not among the subviews).
  Label& titleLabel() { return titleLabel_; }
  const Label& titleLabel() const { return titleLabel_; }
  QFont titleFont() const { return titleLabel_.font(); }
  void setTitleFont(const QFont& font);

  // Darkens the image and background while highlighted (on by default).
  bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool on);
  bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool on);

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  // Where the image and the title go in the button's bounds (current state).
  QRectF imageRect() const;
  QRectF titleRect() const;

  // Hit-area extension: margins around the bounds that also take touches.
  // With all four set, a point inside enlargedRect() hits the button and any
  // other point misses it; without them the plain test decides.
  void setEnlargeEdge(qreal top, qreal right, qreal bottom, qreal left);
  bool hasEnlargeEdge() const { return enlarge_.has_value(); }
  QRectF enlargedRect() const;
  std::shared_ptr<View> hitTest(const QPointF& point) override;

  QSizeF sizeThatFits(const QSizeF& size) const override;
  void draw(QPainter& painter, const QRectF& rect) override;
  QRectF drawingRect() const override;  // the bounds, the image's and the title's rectangles

 protected:
  void stateDidChange() override;

 private:
  struct StateValues {
    std::optional<QString> title;
    std::optional<QColor> titleColor;
    std::optional<AttributedString> attributedTitle;
    std::optional<Image> image;
    std::optional<Image> background;
  };
  template <class F>
  auto lookup(unsigned state, F field) const -> std::remove_reference_t<decltype(field(std::declval<const StateValues&>()))>;
  void layoutContent(QRectF* imageRect, QRectF* titleRect) const;
  QSizeF titleSize() const;
  // The current title and its look as drawn, laid out in a room.
  const PreparedText& preparedTitle(const QSizeF& room) const;
  std::map<unsigned, StateValues> states_;
  Label titleLabel_;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  std::optional<EdgeInsets> enlarge_;  // top, left, bottom, right
  // The title as measured and as drawn, laid out again only when it changes.
  mutable PreparedText measuredTitle_, drawnTitle_;
};

}  // namespace ui
