#pragma once
// What web pages may fetch: data and in-page content, Debian's MathJax under
// file:///usr/share/javascript/mathjax/, the local services (the hosts in the
// settings and loopback addresses), and the addresses the screens load
// themselves. The program's web engine blocks anything else.
//
// Kept apart from the engine (which is loaded only when the first page is
// needed) so that the rule is the program's own and testable without it.
#include <QUrl>

namespace ui {

class WebAddressPolicy {
 public:
  // Whether a page may fetch an address.
  static bool isAllowed(const QUrl& url);
  // A screen loads an address itself: its origin (or local file) is allowed.
  static void allow(const QUrl& url);
  // The base address given to an HTML text loaded without one: a local file
  // address, so that the page may load the local MathJax script.
  static QUrl defaultBaseUrl();
};

}  // namespace ui
