#pragma once
// A grid of items on a scroll view, laid out by a flow layout: items of one
// size go left to right in lines, as many to a line as fit (with at least the
// item spacing between them, spread to fill the line), lines top to bottom
// with the line spacing, each section inside its insets. Cells are made only
// for the items in view (plus half a screen) and reused by identifier; a
// factory registered for an identifier makes new ones when the pool is empty.
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/DeferredReload.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"  // IndexPath

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class CollectionView;

struct FlowLayout {
  QSizeF itemSize{50, 50};
  qreal minimumInteritemSpacing = 10;
  qreal minimumLineSpacing = 10;
  EdgeInsets sectionInset;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSections(CollectionView& collectionView) { return 1; }
  virtual int numberOfItems(CollectionView& collectionView, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView, const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {}
};

class CollectionView : public ScrollView {
 public:
  explicit CollectionView(const QRectF& frame = QRectF(), const FlowLayout& layout = FlowLayout());
  ~CollectionView() override;
  static std::shared_ptr<CollectionView> create(const QRectF& frame, const FlowLayout& layout);
  QString className() const override { return QStringLiteral("CollectionView"); }

  const FlowLayout& layout() const { return layout_; }
  void setLayout(const FlowLayout& layout);

  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }

  // The factory for an identifier's new cells.
  void registerCellFactory(const QString& identifier, std::function<std::shared_ptr<CollectionViewCell>()> factory);
  template <class Cell>
  void registerClass(const QString& identifier) {
    registerCellFactory(identifier, [] { return std::make_shared<Cell>(); });
  }
  // A cell from the pool, else a new one from the factory; null (and logged)
  // when the identifier has neither.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const QString& identifier, const IndexPath& indexPath);

  // Asks the data source again; put off to the next loop turn while cells are
  // being made.
  void reloadData();
  int numberOfSections() const { return int(sections_.size()); }
  int numberOfItems(int section) const;
  // Items per line for the layout at the current width.
  int columns() const;

  QRectF frameForItem(const IndexPath& indexPath) const;  // content coordinates
  std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& contentPoint) const;
  std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;

  void scrollToItem(const IndexPath& indexPath, bool animated);
  // A tap on an item, as the student's.
  void tapItem(const IndexPath& indexPath);
  void deselectItem(const IndexPath& indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    qreal top = 0;      // where the section's inset begins
    qreal itemsTop = 0;  // first line
    int count = 0;
    int columns = 1;
    qreal spacing = 0;  // between items of a line
    qreal bottom = 0;
  };
  void rebuildGeometry();
  void tile();
  void enqueue(const std::shared_ptr<CollectionViewCell>& cell);

  FlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  std::vector<Section> sections_;
  bool loaded_ = false;
  DeferredReload reload_;
  bool tiling_ = false;
  qreal laidOutWidth_ = -1;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  ReusePool<CollectionViewCell> pool_;
  std::optional<IndexPath> selected_;
  CellPress<IndexPath> press_;
};

}  // namespace ui
