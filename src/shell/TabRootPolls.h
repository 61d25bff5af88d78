#pragma once
// The two polls every tab root but the study tab sends each time it comes on
// screen (the rewards, exchange, discovery and me roots), kept in one place:
//
//   void MyViewController::viewWillAppear(bool animated) {
//     ...
//     TabRootPolls::poll(*this);  // promotions state ("/promos/active/"), then reminders ("/users/remind")
//   }
//
// poll() sends nothing while the student is signed out; every root polls
// through it.
//
// The reminder poll stores "itip" in the session record (its decimal text, or
// nothing when the reply has none) and lights the rewards tab's dot when
// "jobRewards" or "messageBonus" is above 0, clearing it otherwise. A failed
// reminder poll only logs: it never signs the student out.
//
// The promotions poll hides the discovery tab's dot only when "sign_enabled"
// is 0 and the stored itip counts 0; otherwise it lights it. The discovery
// root passes a hook that receives the promotions reply before that rule
// (its entries depend on the reply's flags). A promotions failure whose text
// contains "forbidden" runs the shared re-login.
//
// Replies that are not a JSON object count as empty ones. Callbacks hold the
// screen weakly and do nothing once it is gone.
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

#include <functional>

class TabRootPolls {
 public:
  // Receives the promotions reply (always a map, empty for a reply that was
  // not one) before the discovery dot is decided.
  using ActiveHook = std::function<void(const platform::Value& reply)>;

  static void getTaskRedPointJsonData(ui::ViewController& screen);
  static void getActiveInfo(ui::ViewController& screen, ActiveHook hook = {});
  // Both, promotions first, as the roots send them.
  static void poll(ui::ViewController& screen, ActiveHook hook = {});

  // The pending-tip count as every screen compares it: the integer value of
  // the stored itip; an empty or unparsable value counts 0.
  static long long itipCount(const platform::Value& itip);
  static long long storedItipCount();

  // The dot rules on their own: whether the rewards dot shows for a reminder
  // reply, and whether the discovery dot shows for a promotions reply and a
  // tip count.
  static bool rewardsDotShows(const platform::Value& reminder);
  static bool discoveryDotShows(const platform::Value& promotions, long long itip);
};
