#pragma once
// A table: sections of rows in one column, on a scroll view. The screen is
// its data source (counts and cells) and its delegate (heights, headers and
// footers, taps); both are held weakly.
//
// Cells are made only for the rows in view (plus a margin of half a screen on
// either side); a row that leaves the view gives its cell back to the reuse
// pool of its identifier, and dequeueReusableCell hands it out again. While
// the table asks for cells, a reloadData() that the data source calls (the
// study list opens its first book from inside its own cellForRow) is put off
// to the next turn of the main loop instead of rebuilding the table under
// its own feet.
//
// Plain tables keep a section's header at the top while its rows scroll
// under it; grouped tables scroll headers with the rows. A section index
// (titles at the right edge) reports press and drag to the data source and
// jumps to the chosen section.
#include "platform/ui/CellPress.h"
#include "platform/ui/DeferredReload.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TableView;
class TableViewIndexBar;

struct IndexPath {
  int section = 0;
  int row = 0;
  // Collection views call the row an item.
  int item() const { return row; }
  static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
  static IndexPath forItem(int item, int section) { return IndexPath{section, item}; }
  auto operator<=>(const IndexPath&) const = default;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView& tableView) { return 1; }
  virtual int numberOfRows(TableView& tableView, int section) = 0;
  // The cell for a row: dequeue one of the row's identifier or make a new one.
  // A null cell shows an empty row.
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;
  // Section index titles (empty: no index).
  virtual QStringList sectionIndexTitles(TableView& tableView) { return {}; }
  // The student pressed or dragged onto an index title; the answer is the
  // section to show (the index itself by default).
  virtual int sectionForSectionIndexTitle(TableView& tableView, const QString& title, int index) { return index; }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Heights: the table's rowHeight / sectionHeaderHeight / sectionFooterHeight
  // unless answered here.
  virtual std::optional<qreal> heightForRow(TableView& tableView, const IndexPath& indexPath) { return std::nullopt; }
  virtual std::optional<qreal> heightForHeader(TableView& tableView, int section) { return std::nullopt; }
  virtual std::optional<qreal> heightForFooter(TableView& tableView, int section) { return std::nullopt; }
  // Section header and footer views, sized by the table to its width and the
  // height above.
  virtual std::shared_ptr<View> viewForHeader(TableView& tableView, int section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView& tableView, int section) { return nullptr; }
  virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
  virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {}
  virtual void didDeselectRow(TableView& tableView, const IndexPath& indexPath) {}
};

class TableView : public ScrollView {
 public:
  enum class Style { Plain, Grouped };
  enum class ScrollPosition { None, Top, Middle, Bottom };
  enum class SeparatorStyle { None, SingleLine };

  explicit TableView(const QRectF& frame = QRectF(), Style style = Style::Plain);
  ~TableView() override;
  static std::shared_ptr<TableView> create(const QRectF& frame, Style style = Style::Plain);
  QString className() const override { return QStringLiteral("TableView"); }

  Style style() const { return style_; }

  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The delegate is also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

  // Defaults when the delegate gives no height (44, and 0 for headers and
  // footers of plain tables; grouped tables default to 10 for both).
  qreal rowHeight() const { return rowHeight_; }
  void setRowHeight(qreal h);
  qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(qreal h);
  qreal sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(qreal h);

  // Views above the first section and below the last. The table keeps their
  // height and gives them its width; setting one again (after a resize)
  // lays the table out anew.
  std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(const std::shared_ptr<View>& view);
  std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(const std::shared_ptr<View>& view);

  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle style);
  QColor separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const QColor& color);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }

  // ---- Data ----
  // Asks the data source and delegate again and rebuilds the rows in view.
  // Called while cells are being produced, it runs on the next loop turn.
  void reloadData();
  bool isProducingCells() const { return reload_.isProducing(); }
  bool hasPendingReload() const { return reload_.isPending(); }
  int numberOfSections() const { return int(sections_.size()); }
  int numberOfRows(int section) const;

  // A cell of that identifier from the reuse pool (made ready for reuse), or
  // null when the pool has none.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const QString& identifier);
  // A cell factory per identifier: with one, dequeueReusableCell never
  // answers null.
  void registerCellFactory(const QString& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);

  // ---- Geometry ----
  QRectF rectForRow(const IndexPath& indexPath) const;  // content coordinates
  QRectF rectForSection(int section) const;
  QRectF rectForHeader(int section) const;
  QRectF rectForFooter(int section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& contentPoint) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  // The cell showing a row, null when the row is not in view.
  std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;  // in row order
  std::vector<IndexPath> indexPathsForVisibleRows() const;             // rows in view, without the margin
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;

  // ---- Scrolling ----
  void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);

  // ---- Selection ----
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position = ScrollPosition::None);
  void deselectRow(const IndexPath& indexPath, bool animated);
  // A tap on a row, as the student's: selects it and tells the delegate.
  void tapRow(const IndexPath& indexPath);

  // ---- Section index ----
  QColor sectionIndexColor() const { return indexColor_; }
  void setSectionIndexColor(const QColor& color);
  QColor sectionIndexBackgroundColor() const { return indexBackground_; }
  void setSectionIndexBackgroundColor(const QColor& color);
  QColor sectionIndexTrackingBackgroundColor() const { return indexTrackingBackground_; }
  void setSectionIndexTrackingBackgroundColor(const QColor& color);
  QStringList sectionIndexTitles() const { return indexTitles_; }
  std::shared_ptr<TableViewIndexBar> sectionIndexBar() const { return indexBar_; }
  // The index reports a title: asks the data source for the section and
  // shows it at the top.
  void sectionIndexChose(const QString& title, int index);

  // Half a screen of rows is kept ready beyond each edge of the view.
  qreal tilingMargin() const;

  void layoutSubviews() override;
  void didMoveToSuperview() override;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  void contentOffsetDidChange() override;
  bool shouldBeginDrag(const Touch& touch) const override;

 private:
  struct Section {
    qreal top = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    std::vector<qreal> rowTops;  // content y of each row
    std::vector<qreal> rowHeights;
    qreal bottom = 0;
  };
  void rebuildGeometry();
  void relayoutFixedViews();
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<TableViewCell> produceCell(const IndexPath& indexPath);
  void placeCell(TableViewCell& cell, const IndexPath& indexPath);
  void placeSectionViews(const QRectF& visible);
  qreal floatingHeaderY(int section) const;
  void updateIndexBar();
  void placeIndexBar();

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  qreal rowHeight_ = 44;
  qreal sectionHeaderHeight_ = 0;
  qreal sectionFooterHeight_ = 0;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  QColor separatorColor_ = QColor(200, 199, 204);
  bool allowsSelection_ = true;

  std::vector<Section> sections_;
  bool loaded_ = false;  // the data source was asked at least once
  DeferredReload reload_;
  bool tiling_ = false;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  ReusePool<TableViewCell> pool_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::optional<IndexPath> selected_;
  CellPress<IndexPath> press_;

  QColor indexColor_ = QColor(0, 122, 255);
  QColor indexBackground_ = QColor(Qt::transparent);
  QColor indexTrackingBackground_ = QColor(0, 0, 0, 50);
  QStringList indexTitles_;
  std::shared_ptr<TableViewIndexBar> indexBar_;
  std::shared_ptr<int> alive_;
};

}  // namespace ui
