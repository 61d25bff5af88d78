/*
 * Exercises the shared notification center, where observers register under a name with an owner
 * held only weakly and a post calls that name's observers at once, in the order they were added.
 * Owners that have expired are neither called nor counted, and an owner that is already gone when
 * added is never registered. Removals and owner releases made by a handler during delivery take
 * effect for the same post, while an observer added during delivery first hears the next post. The
 * fixture resets the one shared instance before and after each test, so no registration leaks from
 * one test into another.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/core/NotificationCenter.h"

using platform::NotificationCenter;
using platform::Value;

namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  // The center is process-wide, so without this reset observers left by an earlier test would
  // still be heard here.
  void SetUp() override { center.reset(); }
  void TearDown() override { center.reset(); }
  // Bound once when the fixture is built; every test works on this same instance, which SetUp and
  // TearDown clear.
  NotificationCenter& center = NotificationCenter::shared();
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInTheOrderAdded) {
  auto a = std::make_shared<int>(0);
  auto b = std::make_shared<int>(0);
  std::vector<QString> heard;
  // The owners only need lifetimes; the observer of "Other" added below shows that a post reaches
  // only the observers of its own name.
  center.addObserver("AAAAAA", a, [&](const Value& info) { heard.push_back("a:" + info["state"].text()); });
  center.addObserver("AAAAAA", b, [&](const Value& info) { heard.push_back("b:" + info["state"].text()); });
  center.addObserver("Other", a, [&](const Value&) { heard.push_back("other"); });
  center.post("AAAAAA", Value{{"state", "active"}});
  EXPECT_EQ(heard, (std::vector<QString>{"a:active", "b:active"}));
}

TEST_F(NotificationCenterTest, ObserverOfAGoneOwnerIsSkippedAndDropped) {
  auto owner = std::make_shared<int>(0);
  int calls = 0;
  center.addObserver("RefreashRedNumber", owner, [&](const Value&) { ++calls; });
  EXPECT_EQ(center.observerCount("RefreashRedNumber"), 1);
  owner.reset();
  // The count drops as soon as the owner expires, with no post in between, so expired observers
  // are excluded when counting.
  EXPECT_EQ(center.observerCount("RefreashRedNumber"), 0);
  center.post("RefreashRedNumber");
  EXPECT_EQ(calls, 0);
}

TEST_F(NotificationCenterTest, RemoveByOwnerForOneNameOrAll) {
  auto owner = std::make_shared<int>(0);
  int x = 0;
  int y = 0;
  center.addObserver("x", owner, [&](const Value&) { ++x; });
  center.addObserver("y", owner, [&](const Value&) { ++y; });
  // With a name, only this owner's registration for "x" goes; the call without a name at 256
  // removes the rest.
  center.removeObserver(owner.get(), "x");
  center.post("x");
  center.post("y");
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  center.removeObserver(owner.get());
  center.post("y");
  EXPECT_EQ(y, 1);
}

TEST_F(NotificationCenterTest, HandlerMayRemoveAnotherObserverDuringDelivery) {
  auto first = std::make_shared<int>(0);
  auto second = std::make_shared<int>(0);
  int secondCalls = 0;
  // The first observer runs first and removes the second before its turn, so this post skips it
  // and only one registration is left.
  center.addObserver("n", first, [&](const Value&) { center.removeObserver(second.get()); });
  center.addObserver("n", second, [&](const Value&) { ++secondCalls; });
  center.post("n");
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(center.observerCount("n"), 1);
}

TEST_F(NotificationCenterTest, HandlerMayRemoveItselfAddOthersAndPostAgain) {
  auto owner = std::make_shared<int>(0);
  std::vector<QString> heard;
  center.addObserver("n", owner, [&](const Value&) {
    heard.push_back("self");
    center.removeObserver(owner.get(), "n");
    // Added now: first hears the next post, not this one.
    center.addObserver("n", owner, [&](const Value&) { heard.push_back("added"); });
    // The nested post of "m" runs inside this handler, so "m" is heard before the outer post
    // returns, while "added" waits for the next post of "n".
    center.post("m");
  });
  center.addObserver("m", owner, [&](const Value&) { heard.push_back("m"); });
  center.post("n");
  EXPECT_EQ(heard, (std::vector<QString>{"self", "m"}));
  center.post("n");
  EXPECT_EQ(heard, (std::vector<QString>{"self", "m", "added"}));
}

TEST_F(NotificationCenterTest, OwnerReleasedInsideAHandlerStopsItsLaterObservers) {
  auto owner = std::make_shared<int>(0);
  auto killer = std::make_shared<int>(0);
  int later = 0;
  // Drops the only strong reference to owner, so by the second observer's turn its owner has
  // expired and it is skipped and dropped.
  center.addObserver("n", killer, [&](const Value&) { owner.reset(); });
  center.addObserver("n", owner, [&](const Value&) { ++later; });
  center.post("n");
  EXPECT_EQ(later, 0);
  EXPECT_EQ(center.observerCount("n"), 1);
}

TEST_F(NotificationCenterTest, AnOwnerAlreadyGoneIsNotAdded) {
  std::weak_ptr<int> gone;
  {
    auto owner = std::make_shared<int>(0);
    gone = owner;
  }
  // The weak pointer has already expired, so nothing is registered; if the post at 308 reached
  // this handler, FAIL would trip.
  center.addObserver("n", gone, [](const Value&) { FAIL(); });
  EXPECT_EQ(center.observerCount("n"), 0);
  center.post("n");
}

}  // namespace
