/*
 * Keeps a table's layout, its cells on screen and its touches in step with a data source and a
 * delegate. rebuildGeometry turns section counts and heights into cumulative content y positions
 * in sections_, and every rect query, hit test and tiling pass reads those positions. tile() works
 * out the rows inside the view plus a margin, returns cells of departed rows to pool_, produces
 * the missing cells through produceCell, then places section views, the header and footer views
 * and the index bar. reloadData clears cells, section views, selection and press state before
 * rebuilding and tiling. Touches go through press_, and a press that ends on a row becomes tapRow.
 */
#include "platform/ui/TableView.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/TableViewIndexBar.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

// press_ gets two callbacks: a hit test from point to index path, and a highlight toggle that
// reaches only rows with a cell in visible_. alive_ expires with the table, which lets tile() stop
// after a callout that destroyed it.
TableView::TableView(const QRectF& frame, Style style)
    : ScrollView(frame),
      style_(style),
      press_(
          *this, [this](const QPointF& p) { return indexPathForRowAtPoint(p); },
          [this](const IndexPath& ip, bool on) {
            if (auto c = cellForRow(ip)) c->setHighlighted(on);
          }),
      alive_(std::make_shared<int>(0)) {
  // These defaults are stored before any load, so a later setter or a delegate height still
  // overrides them.
  if (style == Style::Grouped) {
    sectionHeaderHeight_ = 10;
    sectionFooterHeight_ = 10;
    setBackgroundColor(QColor(239, 239, 244));
  } else {
    setBackgroundColor(Qt::white);
  }
}

TableView::~TableView() = default;

std::shared_ptr<TableView> TableView::create(const QRectF& frame, Style style) {
  return std::make_shared<TableView>(frame, style);
}

// The scroll view gets its weak pointer from a lock taken now, so an already expired delegate
// leaves the scroll view with none.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  tableDelegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

// An unchanged height returns early, with no reload. Before the first load the value is only
// stored, and the first reloadData reads it.
void TableView::setRowHeight(qreal h) {
  if (h == rowHeight_) return;
  rowHeight_ = h;
  if (loaded_) reloadData();
}

void TableView::setSectionHeaderHeight(qreal h) {
  if (h == sectionHeaderHeight_) return;
  sectionHeaderHeight_ = h;
  if (loaded_) reloadData();
}

void TableView::setSectionFooterHeight(qreal h) {
  if (h == sectionFooterHeight_) return;
  sectionFooterHeight_ = h;
  if (loaded_) reloadData();
}

// The old view is removed only when a different view replaces it. Index 0 puts the new one beneath
// cells and section views. rebuildGeometry starts the first section below its height: a 100-tall
// header makes section 0 start at y 100.
void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
  if (tableHeaderView_ && tableHeaderView_ != view) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = view;
  if (view) {
    view->setFrame(QRectF(0, 0, size().width(), view->frame().height()));
    insertSubview(view, 0);
  }
  if (loaded_) {
    rebuildGeometry();
    tile();
  }
}

// The footer keeps its own y for now; relayoutFixedViews moves it below the last section once the
// table is loaded.
void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
  if (tableFooterView_ && tableFooterView_ != view) tableFooterView_->removeFromSuperview();
  tableFooterView_ = view;
  if (view) {
    view->setFrame(QRectF(0, view->frame().y(), size().width(), view->frame().height()));
    insertSubview(view, 0);
  }
  if (loaded_) {
    rebuildGeometry();
    tile();
  }
}

// Only cells in visible_ are updated here; cells shown later get the style in placeCell.
void TableView::setSeparatorStyle(SeparatorStyle style) {
  separatorStyle_ = style;
  for (const auto& [ip, cell] : visible_) cell->setSeparator(style == SeparatorStyle::SingleLine, separatorColor_);
}

void TableView::setSeparatorColor(const QColor& color) {
  separatorColor_ = color;
  for (const auto& [ip, cell] : visible_) cell->setSeparator(separatorStyle_ == SeparatorStyle::SingleLine, color);
}

// ---- Data ----

int TableView::numberOfRows(int section) const {
  // A section out of range counts as empty.
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[section].rowHeights.size());
}

void TableView::reloadData() {
  // Rebuilding now would pull the rows from under the cell being made.
  if (reload_.deferWhileProducing(*this, [this] { reloadData(); })) return;
  // A strong reference keeps the table alive if a callout below drops its last owner. It is null
  // when the table has no shared owner.
  auto keep = weak_from_this().lock();
  // Every cell in visible_ goes back to the reuse pool. The loop walks a copy, and visible_ is
  // emptied afterwards.
  for (auto& [ip, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_)) enqueue(cell);
  visible_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  headers_.clear();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  footers_.clear();
  // Row-based state is dropped because the same index paths may name different rows after the
  // reload.
  selected_.reset();
  press_.forget();
  // Set before rebuildGeometry and tile, because tile() returns at once while loaded_ is false.
  loaded_ = true;
  rebuildGeometry();
  updateIndexBar();
  // Content that shrank below the offset: come back inside.
  if (!isDragging()) {
    const QPointF here = contentOffset();
    const QPointF hi = maximumContentOffset();
    if (here.y() > hi.y()) {
      setContentOffset(QPointF(here.x(), hi.y()));
    }
  }
  tile();
}

// Sections are stacked end to end. With no header view and one section of header 10, two rows of
// 44 and footer 10: top 0, rowTops {10, 54}, bottom 108, content height 108.
void TableView::rebuildGeometry() {
  auto ds = dataSource_.lock();
  auto dl = tableDelegate_.lock();
  // A reload asked for while the counts and heights are read waits too.
  const auto producing = reload_.producing();
  sections_.clear();
  qreal y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  // A negative count means no sections. With no data source the loop never runs, so ds is
  // dereferenced below only when it exists.
  const int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  sections_.reserve(std::size_t(count));
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    // A nullopt answer falls back to the table default, and a negative height is clamped to 0.
    sec.headerHeight = std::max<qreal>(0, (dl ? dl->heightForHeader(*this, s) : std::nullopt).value_or(sectionHeaderHeight_));
    y += sec.headerHeight;
    const int rows = std::max(0, ds->numberOfRows(*this, s));
    sec.rowTops.reserve(std::size_t(rows));
    sec.rowHeights.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
      const qreal h = std::max<qreal>(0, (dl ? dl->heightForRow(*this, IndexPath{s, r}) : std::nullopt).value_or(rowHeight_));
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(h);
      y += h;
    }
    sec.footerHeight = std::max<qreal>(0, (dl ? dl->heightForFooter(*this, s) : std::nullopt).value_or(sectionFooterHeight_));
    y += sec.footerHeight;
    sec.bottom = y;
    sections_.push_back(std::move(sec));
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  // Content width follows the view width, so the table never scrolls sideways.
  setContentSize(QSizeF(size().width(), y));
  relayoutFixedViews();
}

void TableView::relayoutFixedViews() {
  const qreal w = size().width();
  if (tableHeaderView_) tableHeaderView_->setFrame(QRectF(0, 0, w, tableHeaderView_->frame().height()));
  if (tableFooterView_) {
    // With no sections the footer goes right under the header view, or at 0 when there is none.
    const qreal y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom;
    tableFooterView_->setFrame(QRectF(0, y, w, tableFooterView_->frame().height()));
  }
}

// A pooled cell is returned as is. Otherwise pool_.make builds one, and a new cell gets arrange()
// just as a produced cell does.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const QString& identifier) {
  if (auto reused = pool_.reuse(identifier)) return reused;
  auto cell = pool_.make(identifier);
  if (cell) cell->arrange();
  return cell;
}

void TableView::registerCellFactory(const QString& identifier,
                                    std::function<std::shared_ptr<TableViewCell>()> factory) {
  pool_.registerFactory(identifier, std::move(factory));
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  pool_.put(cell);
}

// ---- Geometry ----

QRectF TableView::rectForRow(const IndexPath& ip) const {
  // An invalid path yields a null QRectF, and scrollToRow tests for it.
  if (ip.section < 0 || ip.section >= int(sections_.size())) return {};
  const auto& sec = sections_[ip.section];
  if (ip.row < 0 || ip.row >= int(sec.rowTops.size())) return {};
  return QRectF(0, sec.rowTops[ip.row], size().width(), sec.rowHeights[ip.row]);
}

QRectF TableView::rectForSection(int section) const {
  if (section < 0 || section >= int(sections_.size())) return {};
  const auto& sec = sections_[section];
  return QRectF(0, sec.top, size().width(), sec.bottom - sec.top);
}

QRectF TableView::rectForHeader(int section) const {
  if (section < 0 || section >= int(sections_.size())) return {};
  const auto& sec = sections_[section];
  return QRectF(0, sec.top, size().width(), sec.headerHeight);
}

QRectF TableView::rectForFooter(int section) const {
  if (section < 0 || section >= int(sections_.size())) return {};
  const auto& sec = sections_[section];
  return QRectF(0, sec.bottom - sec.footerHeight, size().width(), sec.footerHeight);
}

// Sections are scanned in order; inside one, upper_bound finds the first row starting below p.
// With rowTops {10, 54}, heights 44 and bottom 108: y 60 gives row 1, y 5 the header, and y 100
// the footer.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& p) const {
  for (int s = 0; s < int(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    if (p.y() < sec.top || p.y() >= sec.bottom) continue;
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y());
    if (it == sec.rowTops.begin()) return std::nullopt;  // on the header
    const int r = int(it - sec.rowTops.begin()) - 1;
    if (p.y() < sec.rowTops[r] + sec.rowHeights[r]) return IndexPath{s, r};
    return std::nullopt;  // on the footer
  }
  return std::nullopt;
}

// A linear search by pointer, over cells in visible_ only.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

// visible_ also holds margin rows, so only cells meeting the actual view rect are kept. Map order
// gives row order.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  const QRectF view(contentOffset(), size());
  for (const auto& [ip, c] : visible_)
    if (rectForRow(ip).intersects(view)) out.push_back(c);
  return out;
}

// Read from geometry rather than visible_, so this includes rows whose data source gave a null
// cell.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  const QRectF view(contentOffset(), size());
  for (int s = 0; s < int(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    if (sec.bottom <= view.top() || sec.top >= view.bottom()) continue;
    for (int r = 0; r < int(sec.rowTops.size()); ++r) {
      const qreal top = sec.rowTops[r], bottom = top + sec.rowHeights[r];
      if (bottom > view.top() && top < view.bottom()) out.push_back(IndexPath{s, r});
    }
  }
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// For a 600-tall view, tile() keeps rows between offset - 300 and offset + 900.
qreal TableView::tilingMargin() const { return size().height() / 2; }

// ---- Tiling ----

std::shared_ptr<TableViewCell> TableView::produceCell(const IndexPath& ip) {
  auto ds = dataSource_.lock();
  if (!ds) return nullptr;
  std::shared_ptr<TableViewCell> cell;
  {
    // The guard covers only the data source call, so a reloadData from inside cellForRow is put
    // off. arrange() runs after the guard ends.
    const auto producing = reload_.producing();
    cell = ds->cellForRow(*this, ip);
  }
  if (cell) cell->arrange();
  return cell;
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& ip) {
  // The frame is set before the built-ins are laid out, so they lay out against the row's current
  // rect and width.
  cell.setFrame(rectForRow(ip));
  cell.setSeparator(separatorStyle_ == SeparatorStyle::SingleLine, separatorColor_);
  cell.layoutBuiltIns();
}

void TableView::tile() {
  // tiling_ blocks reentry. A data source that moves the offset while cells are made triggers
  // contentOffsetDidChange, and the outer loop then runs another pass instead.
  if (!loaded_ || tiling_) return;
  auto keep = weak_from_this().lock();
  std::weak_ptr<int> alive = alive_;
  tiling_ = true;
  // At most four passes. Each pass reads the offset again and stops once a pass leaves the offset
  // unchanged.
  for (int pass = 0; pass < 4; ++pass) {
    const qreal margin = tilingMargin();
    const QRectF want(0, contentOffset().y() - margin, size().width(), size().height() + 2 * margin);
    const QPointF offsetBefore = contentOffset();

    std::vector<IndexPath> needed;
    for (int s = 0; s < int(sections_.size()); ++s) {
      const auto& sec = sections_[s];
      if (sec.bottom <= want.top() || sec.top >= want.bottom()) continue;
      auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), want.top());
      // Starts from the row just before the first row whose top lies below the want rect's top,
      // since that row may reach into the rect.
      int r = first == sec.rowTops.begin() ? 0 : int(first - sec.rowTops.begin()) - 1;
      for (; r < int(sec.rowTops.size()) && sec.rowTops[r] < want.bottom(); ++r) {
        // Rows ending above the rect are skipped, but zero-height rows at the edge are still kept.
        if (sec.rowTops[r] + sec.rowHeights[r] <= want.top() && sec.rowHeights[r] > 0) continue;
        // needed is filled in section then row order, so it is already sorted for the
        // binary_search below.
        needed.push_back(IndexPath{s, r});
      }
    }
    // Rows that left the view give their cells back first, so that the
    // rows coming in can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
        enqueue(it->second);
        it = visible_.erase(it);
      } else {
        ++it;
      }
    }
    auto dl = tableDelegate_.lock();
    for (const auto& ip : needed) {
      auto found = visible_.find(ip);
      if (found != visible_.end()) {
        placeCell(*found->second, ip);
        continue;
      }
      auto cell = produceCell(ip);
      // The table was destroyed inside cellForRow, so no member may be touched.
      if (alive.expired()) return;
      // When the geometry changed or loaded_ was cleared during the call, the remaining paths may
      // be stale. This pass places no more cells but still places section views.
      if (!loaded_ || ip.section >= int(sections_.size()) || ip.row >= numberOfRows(ip.section)) break;
      // A null cell leaves the row empty and absent from visible_, so the next tile asks for it
      // again.
      if (!cell) continue;
      // The data source may hand out a cell that is still showing another
      // row (it kept a reference): move it here.
      for (auto it = visible_.begin(); it != visible_.end(); ++it) {
        if (it->second == cell) {
          visible_.erase(it);
          break;
        }
      }
      visible_[ip] = cell;
      // Selection is applied anew because a reused cell may still carry the state of the row it
      // showed before.
      cell->setSelected(selected_ && *selected_ == ip);
      placeCell(*cell, ip);
      if (cell->superview().get() != this) insertSubview(cell, 0);  // under headers and the index
      // willDisplayCell fires only for cells newly added here, not for rows that already had one.
      if (dl) dl->willDisplayCell(*this, *cell, ip);
      if (alive.expired()) return;
    }
    placeSectionViews(want);
    relayoutFixedViews();
    placeIndexBar();
    // A data source that scrolled the table while making cells: tile again.
    if (contentOffset() == offsetBefore) break;
  }
  // Reached only when no callout destroyed the table; the early returns above leave the flag set.
  tiling_ = false;
}

// Plain tables pin the header inside its section. With top 100, bottom 400, header 20 and inset 0:
// at offset 150 the header sits at 150, and at offset 390 it stops at 380.
qreal TableView::floatingHeaderY(int section) const {
  const auto& sec = sections_[section];
  if (style_ != Style::Plain) return sec.top;
  const qreal top = contentOffset().y() + contentInset().top;
  return std::max(sec.top, std::min(top, sec.bottom - sec.headerHeight));
}

// A header or footer view is asked for once while its section is in the want rect. It is dropped
// when the section leaves, so the delegate is asked again later. A null answer is asked again on
// every tile.
void TableView::placeSectionViews(const QRectF& want) {
  auto dl = tableDelegate_.lock();
  const qreal w = size().width();
  for (int s = 0; s < int(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    const bool inView = sec.bottom > want.top() && sec.top < want.bottom();
    // Header.
    auto h = headers_.find(s);
    if (!inView || sec.headerHeight <= 0) {
      if (h != headers_.end()) {
        h->second->removeFromSuperview();
        headers_.erase(h);
      }
    } else {
      if (h == headers_.end()) {
        auto v = dl ? dl->viewForHeader(*this, s) : nullptr;
        if (v) h = headers_.emplace(s, v).first;
      }
      if (h != headers_.end()) {
        h->second->setFrame(QRectF(0, floatingHeaderY(s), w, sec.headerHeight));
        // addSubview stacks section views above the cells, which tile inserts at index 0.
        if (h->second->superview().get() != this) addSubview(h->second);
      }
    }
    // Footer.
    auto f = footers_.find(s);
    if (!inView || sec.footerHeight <= 0) {
      if (f != footers_.end()) {
        f->second->removeFromSuperview();
        footers_.erase(f);
      }
    } else {
      if (f == footers_.end()) {
        auto v = dl ? dl->viewForFooter(*this, s) : nullptr;
        if (v) f = footers_.emplace(s, v).first;
      }
      if (f != footers_.end()) {
        f->second->setFrame(QRectF(0, sec.bottom - sec.footerHeight, w, sec.footerHeight));
        if (f->second->superview().get() != this) addSubview(f->second);
      }
    }
  }
}

void TableView::contentOffsetDidChange() {
  if (loaded_) tile();
  else placeIndexBar();
}

// The first layout runs the initial load when a data source is set; afterwards it only keeps width
// and rows in step.
void TableView::layoutSubviews() {
  if (!loaded_) {
    if (!dataSource_.expired()) reloadData();
    return;
  }
  // After a resize the content width follows. tile() then re-frames each needed cell through
  // placeCell at the new width.
  if (std::abs(contentSize().width() - size().width()) > 1e-9) {
    setContentSize(QSizeF(size().width(), contentSize().height()));
  }
  tile();
}

void TableView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  // The index bar is added again if something detached it while the table moved.
  if (indexBar_ && indexBar_->superview().get() != this) addSubview(indexBar_);
}

// ---- Scrolling ----

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
  if (!loaded_) reloadData();
  const QRectF r = rectForRow(ip);
  // isNull alone can be true for a valid zero-height row in a zero-width table, so the range check
  // decides whether the row is really missing.
  if (r.isNull() && (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRows(ip.section))) {
    platform::log(QStringLiteral("table: no row %1 in section %2 to scroll to").arg(ip.row).arg(ip.section));
    return;
  }
  const qreal h = size().height();
  qreal y = contentOffset().y();
  switch (position) {
    case ScrollPosition::Top: y = r.top(); break;
    case ScrollPosition::Middle: y = r.center().y() - h / 2; break;
    case ScrollPosition::Bottom: y = r.bottom() - h; break;
    // The offset changes only when the row is partly out of view. For a 400-tall view at offset 0
    // and a row spanning 500 to 544, y becomes 144.
    case ScrollPosition::None:
      if (r.top() < y) y = r.top();
      else if (r.bottom() > y + h) y = r.bottom() - h;
      break;
  }
  const qreal lo = minimumContentOffset().y(), hi = maximumContentOffset().y();
  // The target is clamped between the minimum and maximum content offsets.
  setContentOffset(QPointF(contentOffset().x(), std::clamp(y, lo, hi)), animated);
}

// ---- Selection ----

void TableView::selectRow(const IndexPath& ip, bool animated, ScrollPosition position) {
  // The old selected cell is cleared only if it is visible. selected_ is stored even with no cell,
  // and tile applies it when the row appears. No delegate call is made.
  if (selected_ && *selected_ != ip) {
    if (auto c = cellForRow(*selected_)) c->setSelected(false, animated);
  }
  selected_ = ip;
  if (auto c = cellForRow(ip)) c->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRow(ip, position, animated);
}

// The highlight is cleared too. selected_ is reset only when it matches ip, and didDeselectRow is
// not called here.
void TableView::deselectRow(const IndexPath& ip, bool animated) {
  if (auto c = cellForRow(ip)) {
    c->setSelected(false, animated);
    c->setHighlighted(false, animated);
  }
  if (selected_ && *selected_ == ip) selected_.reset();
}

void TableView::tapRow(const IndexPath& ip) {
  if (!allowsSelection_) return;
  // A path outside the current geometry is ignored, with no selection and no delegate call.
  if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRows(ip.section)) return;
  // Keeps the table alive through didSelectRow, which may drop its last owner.
  auto keep = weak_from_this().lock();
  selectRow(ip, false);
  if (auto d = tableDelegate_.lock()) d->didSelectRow(*this, ip);
}

void TableView::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  press_.began(touches, allowsSelection_);
}

void TableView::touchesMoved(const TouchSet& touches, const TouchEvent& event) { press_.moved(touches); }

void TableView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  // A row is tapped only when press_ answers the end of the touch with an index path.
  if (const auto ip = press_.ended(touches)) tapRow(*ip);
}

void TableView::touchesCancelled(const TouchSet& touches, const TouchEvent& event) { press_.clear(); }

// A touch inside the index bar never starts a scroll drag, so dragging on the bar picks titles
// instead.
bool TableView::shouldBeginDrag(const Touch& touch) const {
  if (!indexBar_) return true;
  auto v = touch.view();
  return !(v && v->isDescendantOfView(indexBar_.get()));
}

// ---- Section index ----

void TableView::setSectionIndexColor(const QColor& color) {
  // The color is stored for a bar made later by updateIndexBar as well as applied to the current
  // one.
  indexColor_ = color;
  if (indexBar_) indexBar_->setTitleColor(color);
}

void TableView::setSectionIndexBackgroundColor(const QColor& color) {
  indexBackground_ = color;
  if (indexBar_) indexBar_->setIdleBackgroundColor(color);
}

void TableView::setSectionIndexTrackingBackgroundColor(const QColor& color) {
  indexTrackingBackground_ = color;
  if (indexBar_) indexBar_->setTrackingBackgroundColor(color);
}

// Titles are read again at each reload, and an empty list removes the bar. The bar is made once
// and keeps a pointer to the table.
void TableView::updateIndexBar() {
  auto ds = dataSource_.lock();
  indexTitles_ = ds ? ds->sectionIndexTitles(*this) : QStringList();
  if (indexTitles_.isEmpty()) {
    if (indexBar_) indexBar_->removeFromSuperview();
    indexBar_.reset();
    return;
  }
  if (!indexBar_) {
    indexBar_ = std::make_shared<TableViewIndexBar>();
    indexBar_->setTable(std::static_pointer_cast<TableView>(weak_from_this().lock()));
  }
  indexBar_->setTitleColor(indexColor_);
  indexBar_->setIdleBackgroundColor(indexBackground_);
  indexBar_->setTrackingBackgroundColor(indexTrackingBackground_);
  placeIndexBar();
  if (indexBar_->superview().get() != this) addSubview(indexBar_);
  indexBar_->setTitles(indexTitles_);
  indexBar_->layoutSubviews();
}

void TableView::placeIndexBar() {
  if (!indexBar_) return;
  const QPointF o = contentOffset();
  const qreal w = TableViewIndexBar::kWidth;
  // The frame is in content coordinates at the current offset, so the bar stays fixed at the right
  // edge while rows scroll.
  indexBar_->setFrame(QRectF(o.x() + size().width() - w, o.y(), w, size().height()));
  indexBar_->layoutSubviews();
  // Section views added later would cover the bar, so it is brought back to the front.
  if (indexBar_->superview().get() == this && subviews().back() != indexBar_) bringSubviewToFront(indexBar_);
}

void TableView::sectionIndexChose(const QString& title, int index) {
  auto keep = weak_from_this().lock();
  int section = index;
  // Without a data source the index itself is the section. A section out of range is ignored.
  if (auto ds = dataSource_.lock()) section = ds->sectionForSectionIndexTitle(*this, title, index);
  if (section < 0 || section >= numberOfSections()) return;
  const qreal lo = minimumContentOffset().y(), hi = maximumContentOffset().y();
  // The jump has no animation, and the section's top is clamped into the scrollable range.
  setContentOffset(QPointF(contentOffset().x(), std::clamp(rectForSection(section).top(), lo, hi)), false);
}

}  // namespace ui
