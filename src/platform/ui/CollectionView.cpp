/*
 * Lays out equal-sized items in rows inside vertically stacked sections, taking counts and cells
 * from a data source, and holds cells only for items near the visible area. rebuildGeometry turns
 * the counts and the FlowLayout into a table of section tops, columns and spacing; frameForItem,
 * indexPathForItemAtPoint and tile all compute from it. Nothing is tiled until reloadData has run,
 * which layoutSubviews does by itself once a data source is set. tile returns cells that leave the
 * wanted band to the pool and asks the data source for new ones. Touches go through a CellPress
 * whose lift on the same cell selects it via tapItem.
 */
#include "platform/ui/CollectionView.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

CollectionView::CollectionView(const QRectF& frame, const FlowLayout& layout)
    : ScrollView(frame),
      layout_(layout),
      press_(
          *this, [this](const QPointF& p) { return indexPathForItemAtPoint(p); },
          [this](const IndexPath& ip, bool on) {
            // Only a cell currently held is lit or dimmed; a path without one is ignored.
            if (auto c = cellForItem(ip)) c->setHighlighted(on);
          }) {
  setBackgroundColor(Qt::black);  // the phone platform's default; screens set theirs
}

CollectionView::~CollectionView() = default;

std::shared_ptr<CollectionView> CollectionView::create(const QRectF& frame, const FlowLayout& layout) {
  return std::make_shared<CollectionView>(frame, layout);
}

void CollectionView::setLayout(const FlowLayout& layout) {
  layout_ = layout;
  // Before the first reload nothing is built; the new layout is used when that reload happens.
  if (loaded_) {
    rebuildGeometry();
    tile();
  }
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  collectionDelegate_ = delegate;
  // The same object also serves as scroll delegate; an already expired pointer leaves that empty.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::registerCellFactory(const QString& identifier,
                                         std::function<std::shared_ptr<CollectionViewCell>()> factory) {
  pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const QString& identifier,
                                                                        const IndexPath& indexPath) {
  if (auto reused = pool_.reuse(identifier)) return reused;
  if (!pool_.hasFactory(identifier)) {
    platform::log(QStringLiteral("collection view: no cell class for the identifier %1").arg(identifier));
    // An unregistered identifier logs and yields nullptr, which tile skips.
    return nullptr;
  }
  auto cell = pool_.make(identifier);
  if (cell) {
    cell->setReuseIdentifier(identifier);
    cell->arrange();
  }
  return cell;
}

int CollectionView::numberOfItems(int section) const {
  if (section < 0 || section >= int(sections_.size())) return 0;
  return sections_[section].count;
}

int CollectionView::columns() const {
  const qreal available = size().width() - layout_.sectionInset.left - layout_.sectionInset.right;
  const qreal w = layout_.itemSize.width();
  if (w <= 0) return 1;
  // Negative spacing counts as zero. Example: width 320, no insets, item 155, spacing 10: (320 +
  // 10) / 165 = 2 columns; never fewer than one.
  const qreal spacing = std::max<qreal>(0, layout_.minimumInteritemSpacing);
  // A hair of tolerance: (W/2 - 5) x 2 + 10 must count as fitting in W.
  return std::max(1, int(std::floor((available + spacing + 1e-6) / (w + spacing))));
}

void CollectionView::reloadData() {
  // While the data source is counting or building a cell, the reload is deferred and this call
  // returns.
  if (reload_.deferWhileProducing(*this, [this] { reloadData(); })) return;
  // Keeps the view alive while data-source callbacks run.
  auto keep = weak_from_this().lock();
  // Walks a copy of the map, so every shown cell reaches the pool before visible_ is cleared.
  for (auto& [ip, cell] : std::map<IndexPath, std::shared_ptr<CollectionViewCell>>(visible_)) enqueue(cell);
  visible_.clear();
  selected_.reset();
  press_.forget();
  loaded_ = true;
  rebuildGeometry();
  // After a shrink the vertical offset is pulled back to the new bottom; a drag in progress is
  // left alone.
  if (!isDragging()) {
    const QPointF here = contentOffset();
    const QPointF hi = maximumContentOffset();
    if (here.y() > hi.y()) setContentOffset(QPointF(here.x(), hi.y()));
  }
  tile();
}

void CollectionView::rebuildGeometry() {
  // Held through the whole count, so a reload the data source asks for waits until it ends.
  const auto producing = reload_.producing();  // a reload asked for while counting waits for the next turn
  sections_.clear();
  // Recorded so layoutSubviews can tell when the width has changed.
  laidOutWidth_ = size().width();
  auto ds = dataSource_.lock();
  // Without a data source there are no sections and the content height becomes zero; negative
  // counts count as zero.
  const int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  const EdgeInsets& in = layout_.sectionInset;
  const qreal itemW = layout_.itemSize.width(), itemH = layout_.itemSize.height();
  const qreal available = size().width() - in.left - in.right;
  qreal y = 0;
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    sec.itemsTop = y + in.top;
    sec.count = std::max(0, ds->numberOfItems(*this, s));
    sec.columns = columns();
    // Leftover width is spread evenly, so spacing may exceed minimumInteritemSpacing: 320
    // available with 2 columns of 150 gives 20.
    sec.spacing = sec.columns > 1 ? (available - sec.columns * itemW) / (sec.columns - 1) : 0;
    // Rounded up: 5 items in 2 columns take 3 lines, 3 item heights plus 2 line spacings.
    const int lines = sec.count == 0 ? 0 : (sec.count + sec.columns - 1) / sec.columns;
    const qreal itemsHeight = lines == 0 ? 0 : lines * itemH + (lines - 1) * layout_.minimumLineSpacing;
    // An empty section still takes its top and bottom insets.
    sec.bottom = sec.itemsTop + itemsHeight + in.bottom;
    y = sec.bottom;
    sections_.push_back(sec);
  }
  setContentSize(QSizeF(size().width(), y));
}

QRectF CollectionView::frameForItem(const IndexPath& ip) const {
  if (ip.section < 0 || ip.section >= int(sections_.size())) return {};
  const Section& sec = sections_[ip.section];
  if (ip.row < 0 || ip.row >= sec.count) return {};
  const int line = ip.row / sec.columns, column = ip.row % sec.columns;
  const qreal itemW = layout_.itemSize.width(), itemH = layout_.itemSize.height();
  qreal x = layout_.sectionInset.left + column * (itemW + sec.spacing);
  if (sec.columns == 1) x = layout_.sectionInset.left + (size().width() - layout_.sectionInset.left - layout_.sectionInset.right - itemW) / 2;
  const qreal y = sec.itemsTop + line * (itemH + layout_.minimumLineSpacing);
  return QRectF(x, y, itemW, itemH);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF& p) const {
  for (int s = 0; s < int(sections_.size()); ++s) {
    const Section& sec = sections_[s];
    // Only the band holding items counts; insets hit nothing.
    if (p.y() < sec.itemsTop || p.y() >= sec.bottom) continue;
    const qreal lineHeight = layout_.itemSize.height() + layout_.minimumLineSpacing;
    const int line = lineHeight > 0 ? int((p.y() - sec.itemsTop) / lineHeight) : 0;
    // Only the columns of the computed line are tried; a point in a gap between items or lines
    // matches no frame.
    for (int c = 0; c < sec.columns; ++c) {
      const IndexPath ip{s, line * sec.columns + c};
      if (ip.row >= sec.count) break;
      if (frameForItem(ip).contains(p)) return ip;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  const QRectF view(contentOffset(), size());
  // visible_ also holds cells in the margin outside the view; only those crossing the viewport are
  // returned.
  for (const auto& [ip, c] : visible_)
    if (frameForItem(ip).intersects(view)) out.push_back(c);
  return out;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
  pool_.put(cell);
}

void CollectionView::tile() {
  // tiling_ stops a nested call from tiling while a pass is running.
  if (!loaded_ || tiling_) return;
  auto keep = weak_from_this().lock();
  tiling_ = true;
  // Example: a 600-high view at offset 1000 keeps cells for 700 to 1900.
  const qreal margin = size().height() / 2;
  const QRectF want(0, contentOffset().y() - margin, size().width(), size().height() + 2 * margin);
  std::vector<IndexPath> needed;
  const qreal lineHeight = layout_.itemSize.height() + layout_.minimumLineSpacing;
  for (int s = 0; s < int(sections_.size()); ++s) {
    const Section& sec = sections_[s];
    if (sec.bottom <= want.top() || sec.top >= want.bottom() || sec.count == 0) continue;
    int firstLine = lineHeight > 0 ? std::max(0, int(std::floor((want.top() - sec.itemsTop) / lineHeight))) : 0;
    for (int i = firstLine * sec.columns; i < sec.count; ++i) {
      const IndexPath ip{s, i};
      const QRectF f = frameForItem(ip);
      if (f.top() >= want.bottom()) break;
      if (f.bottom() > want.top()) needed.push_back(ip);
    }
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    // needed is filled section by section, row by row; binary_search relies on it being sorted.
    if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  auto ds = dataSource_.lock();
  for (const auto& ip : needed) {
    auto found = visible_.find(ip);
    if (found != visible_.end()) {
      // A cell already shown gets its frame again, since width or spacing may have changed.
      found->second->setFrame(frameForItem(ip));
      continue;
    }
    if (!ds) break;
    std::shared_ptr<CollectionViewCell> cell;
    {
      const auto producing = reload_.producing();
      cell = ds->cellForItem(*this, ip);
    }
    if (!cell) continue;
    // A cell the data source returns while it is still shown under another path loses that entry,
    // so it is never keyed twice.
    for (auto it = visible_.begin(); it != visible_.end(); ++it) {
      if (it->second == cell) {
        visible_.erase(it);
        break;
      }
    }
    visible_[ip] = cell;
    // Selection is set from selected_, since a reused cell may carry another item's state.
    cell->setSelected(selected_ && *selected_ == ip);
    cell->setFrame(frameForItem(ip));
    cell->arrange();
    // New cells go to the back, below the view's other subviews.
    if (cell->superview().get() != this) insertSubview(cell, 0);
  }
  tiling_ = false;
}

void CollectionView::contentOffsetDidChange() {
  if (loaded_) tile();
}

void CollectionView::layoutSubviews() {
  if (!loaded_) {
    if (!dataSource_.expired()) reloadData();
    return;
  }
  // Columns and spacing depend on the width, so a width change rebuilds the table first.
  if (std::abs(laidOutWidth_ - size().width()) > 1e-9) rebuildGeometry();
  tile();
}

void CollectionView::scrollToItem(const IndexPath& ip, bool animated) {
  const QRectF f = frameForItem(ip);
  if (f.isNull()) return;
  scrollRectToVisible(f, animated);
}

void CollectionView::tapItem(const IndexPath& ip) {
  // Paths outside the current counts are ignored, with no delegate call.
  if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfItems(ip.section)) return;
  auto keep = weak_from_this().lock();
  if (selected_ && *selected_ != ip) {
    if (auto c = cellForItem(*selected_)) c->setSelected(false);
  }
  selected_ = ip;
  if (auto c = cellForItem(ip)) c->setSelected(true);
  // The delegate is told even when the selected item is tapped again.
  if (auto d = collectionDelegate_.lock()) d->didSelectItem(*this, ip);
}

void CollectionView::deselectItem(const IndexPath& ip, bool animated) {
  if (auto c = cellForItem(ip)) c->setSelected(false);
  if (selected_ && *selected_ == ip) selected_.reset();
}

void CollectionView::touchesBegan(const TouchSet& touches, const TouchEvent& event) { press_.began(touches); }

void CollectionView::touchesMoved(const TouchSet& touches, const TouchEvent& event) { press_.moved(touches); }

void CollectionView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (const auto ip = press_.ended(touches)) tapItem(*ip);
}

void CollectionView::touchesCancelled(const TouchSet& touches, const TouchEvent& event) { press_.clear(); }

}  // namespace ui
