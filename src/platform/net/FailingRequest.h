#pragma once
// Which request failed, for code a failure handler calls.
//
// Every request sent through HttpClient::shared() has its failure handler
// run with the request recorded: while that handler runs, failingRequest()
// gives the request's method, URL and headers (not its body); at any other
// moment nullptr. Handlers run one at a time on the main loop (a handler that
// sends a request which fails at once nests, and the outer one comes back).
//
//   if (const net::HttpRequest* refused = net::failingRequest())
//     ... refused->headers ...
#include "platform/net/HttpClient.h"

namespace net {

const HttpRequest* failingRequest();

}  // namespace net
