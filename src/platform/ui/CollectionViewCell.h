#pragma once
// An item of a collection view. Screens put their views into contentView()
// (a subclass may build them in its constructor); the collection view sets
// the cell's frame and hands cells out again through its reuse pool.
#include "platform/ui/View.h"

#include <QString>
#include <memory>

namespace ui {

class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(const QRectF& frame = QRectF());
  ~CollectionViewCell() override;
  QString className() const override { return QStringLiteral("CollectionViewCell"); }

  QString reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(const QString& identifier) { reuseIdentifier_ = identifier; }

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<View>& view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<View>& view);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  virtual void prepareForReuse();
  // Puts the background and content views in place once the cell is owned.
  void arrange();
  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void updateLook();
  QString reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
