#pragma once
// One ordered queue for the appearance callbacks of every container (navigation
// stacks, tab switches, presentations, child transitions).
//
// Why a queue: a callback often starts another transition (the study tab
// presents the welcome stack from viewWillAppear; a screen being popped
// dismisses the presented stack from viewWillDisappear). Running the new
// transition's callbacks in the middle of the old one's would interleave them
// (a "did appear" after a "will disappear"). Every batch therefore waits for
// the batches queued before it.
//
// Two ways in:
//  - runNow(): push, present and tab switches. The batch runs before the call
//    returns, unless a batch is already running (we are inside a callback), in
//    which case it runs as soon as that one is done, still within the outer call.
//  - defer(): pop and dismiss. The batch runs from the main loop on its next
//    turn, so the caller (typically a request's reply handler) finishes first.
// A runNow() after a defer() first runs the deferred batch, so the order of
// calls is the order of transitions.
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class AppearanceQueue {
 public:
  using Step = std::function<void()>;

  static AppearanceQueue& shared();

  void runNow(std::vector<Step> steps);
  void defer(std::vector<Step> steps);
  // Runs everything queued (tests and the driver use it; the loop does it too).
  void flush();
  bool isEmpty() const;
  bool isRunning() const { return running_; }
  // Drops every queued step (a test tearing its screens down).
  void reset();

 private:
  AppearanceQueue() = default;
  void drain();
  void schedule();

  std::vector<Step> queue_;
  size_t next_ = 0;
  bool running_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ui
