#pragma once
// The cells a table or collection view keeps for reuse, by identifier, and
// the factories that make new ones when an identifier's pool is empty.
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

template <class Cell>
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<Cell>()>;

  void registerFactory(const QString& identifier, Factory factory) { factories_[identifier] = std::move(factory); }
  bool hasFactory(const QString& identifier) const {
    auto f = factories_.find(identifier);
    return f != factories_.end() && f->second;
  }

  // A pooled cell, prepared for reuse; null when the pool is empty.
  std::shared_ptr<Cell> reuse(const QString& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }

  // A new cell from the identifier's factory (null without one).
  std::shared_ptr<Cell> make(const QString& identifier) const {
    auto f = factories_.find(identifier);
    return (f != factories_.end() && f->second) ? f->second() : nullptr;
  }

  // A cell leaving the view waits here, unhighlighted and detached.
  void put(const std::shared_ptr<Cell>& cell) {
    if (!cell) return;
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    auto& list = pool_[cell->reuseIdentifier()];
    if (std::find(list.begin(), list.end(), cell) == list.end()) list.push_back(cell);
  }

 private:
  std::map<QString, std::vector<std::shared_ptr<Cell>>> pool_;
  std::map<QString, Factory> factories_;
};

}  // namespace ui
