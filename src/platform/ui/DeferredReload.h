#pragma once
// A table or collection view asks its data source for cells and counts; a
// reload asked for meanwhile (a data source calling reloadData from inside
// cellForRow) would pull the rows from under the cell being made, so it is
// put off to the next loop turn, once however often it is asked.
#include <functional>
#include <memory>

namespace ui {

class View;

class DeferredReload {
 public:
  // Marks a stretch in which the data source is being asked.
  class Producing {
   public:
    explicit Producing(DeferredReload& owner) : owner_(owner) { ++owner_.producing_; }
    ~Producing() { --owner_.producing_; }
    Producing(const Producing&) = delete;
    Producing& operator=(const Producing&) = delete;

   private:
    DeferredReload& owner_;
  };
  Producing producing() { return Producing(*this); }
  bool isProducing() const { return producing_ > 0; }
  bool isPending() const { return posted_; }

  // True when the data source is being asked: `reload` is then posted to the
  // next loop turn (once), to run if `view` still lives; the caller returns.
  bool deferWhileProducing(View& view, std::function<void()> reload);

 private:
  int producing_ = 0;
  bool posted_ = false;
};

}  // namespace ui
