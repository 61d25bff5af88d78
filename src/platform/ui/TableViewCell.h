#pragma once
// A row of a table. Screens put their views into contentView() (or use the
// built-in textLabel() and imageView(), made on first use); the table sets the
// cell's frame. A cell taken back for reuse keeps its views: the screen sets
// every row's contents again, so a reused cell shows only its own row's data.
#include "platform/ui/View.h"

#include <QString>
#include <memory>

namespace ui {

class Label;
class ImageView;

class TableViewCell : public View {
 public:
  enum class Style { Default, Value1, Value2, Subtitle };
  enum class SelectionStyle { None, Blue, Gray, Default };

  explicit TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());
  ~TableViewCell() override;
  static std::shared_ptr<TableViewCell> create(Style style, const QString& reuseIdentifier);
  QString className() const override { return QStringLiteral("TableViewCell"); }

  QString reuseIdentifier() const { return reuseIdentifier_; }
  Style style() const { return style_; }

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use and placed in the content view.
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();
  bool hasTextLabel() const { return textLabel_ != nullptr; }

  // Views behind the content (the selected one shows while selected or
  // highlighted, unless the selection style is None).
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<View>& view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<View>& view);

  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted, bool animated = false);
  // Whether the selected look shows right now.
  bool showsSelection() const;

  // The thin line under the row (the table sets it from its separator style).
  void setSeparator(bool visible, const QColor& color);
  bool showsSeparator() const { return separatorVisible_; }
  void draw(QPainter& painter, const QRectF& rect) override;

  // Called by the table before it hands the cell out again.
  virtual void prepareForReuse();

  // Puts the background views and the content view in place (the table calls
  // it before showing the cell; a cell built in a constructor is not yet
  // owned and cannot hold subviews of its own until then).
  void arrange();
  // Frames of the content view and the built-in views for the cell's size.
  void layoutBuiltIns();

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void updateSelectionLook();
  std::size_t indexOf(const std::shared_ptr<View>& v) const;
  Style style_;
  QString reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> defaultSelectedBackground_;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  bool selected_ = false;
  bool highlighted_ = false;
  bool separatorVisible_ = false;
  QColor separatorColor_;
};

}  // namespace ui
