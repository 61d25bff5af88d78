#include "platform/ui/AppearanceQueue.h"

#include "platform/core/Scheduler.h"

namespace ui {

AppearanceQueue& AppearanceQueue::shared() {
  static AppearanceQueue* queue = new AppearanceQueue();  // lives as long as the process
  return *queue;
}

void AppearanceQueue::runNow(std::vector<Step> steps) {
  for (auto& s : steps) queue_.push_back(std::move(s));
  drain();
}

void AppearanceQueue::defer(std::vector<Step> steps) {
  for (auto& s : steps) queue_.push_back(std::move(s));
  if (running_) return;  // the running drain takes them after the current callback
  schedule();
}

void AppearanceQueue::schedule() {
  // One post per deferred batch: a drain that finds nothing left is harmless,
  // and a test clock installed in between (which drops posted blocks) cannot
  // leave the queue believing a drain is still on its way.
  std::weak_ptr<int> alive = alive_;
  platform::Scheduler::main().post([this, alive] {
    if (alive.expired()) return;
    drain();
  });
}

void AppearanceQueue::flush() { drain(); }

bool AppearanceQueue::isEmpty() const { return next_ >= queue_.size(); }

void AppearanceQueue::drain() {
  if (running_) return;
  running_ = true;
  while (next_ < queue_.size()) {
    Step step = std::move(queue_[next_]);
    ++next_;
    if (step) step();
  }
  queue_.clear();
  next_ = 0;
  running_ = false;
}

void AppearanceQueue::reset() {
  queue_.clear();
  next_ = 0;
  running_ = false;
  alive_ = std::make_shared<int>(0);  // a block posted earlier finds its queue gone
}

}  // namespace ui
