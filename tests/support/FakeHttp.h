#pragma once
// A scripted HTTP client for tests. It records every request in order and
// answers from rules the test sets up; a request that no rule matches stays
// pending until the test answers it by hand, so a test can look at the screen
// while a request is in flight.
//
//   auto http = FakeHttp::install();              // HttpClient::shared() is now the fake
//   http->onPath("GET", "/kemoraapi/v1/users/remind").always().json({{"code", 0}});
//   http->on("POST", apiHost + "/kemoraapi/v1/auth").status(403, "denied");
//   http->onMatch("*", "/points/mall/.*").after(2.0).json({{"code", 0}});
//   ... drive the screen; clock.runPending() / clock.advance(2.0) delivers ...
//   EXPECT_EQ(http->last().header("Authorization"), "Token abc");
//   http->respond("GET", "/users/learning", FakeHttp::Reply::json(...));   // a pending one, now
//   FakeHttp::uninstall();                        // the Qt client again
//
// Rule answers arrive asynchronously through platform::Scheduler::main(): with
// no delay on the next turn (post), with a delay after that many seconds
// (after), so a TestClock controls them. Answers given by hand with respond()
// run at once (or after their delay). Success and failure follow the real
// client exactly (net::classifyReply): status first, then the content type
// against the request's accepted types. Callbacks whose owner is gone by then
// do not run. Remote pictures (net::ImageLoader) come through here as well:
// GET requests with no accepted types, pending unless a rule answers them.
#include "platform/net/HttpClient.h"

#include <QRegularExpression>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class FakeHttp : public net::HttpClient {
 public:
  // A request as the client sent it.
  struct Request {
    int index = -1;  // position in requests(); -1 for "none"
    QString method;
    QString url;
    QMap<QString, QString> headers;
    platform::Value jsonBody;  // absent when none was given
    QList<net::MultipartPart> multipart;
    double timeout = 0;
    QStringList acceptedContentTypes;
    bool answered = false;  // an answer was delivered or is on its way

    bool isValid() const { return index >= 0; }
    QString header(const QString& name) const;  // case-insensitive; null when missing
    bool hasHeader(const QString& name) const;
    QString path() const;                         // the URL's path ("/kemoraapi/v1/auth")
    QString queryItem(const QString& key) const;  // decoded; null when missing
    const net::MultipartPart* part(const QString& name) const;  // nullptr when missing
  };

  // An answer.
  struct Reply {
    int status = 200;
    QString contentType = "application/json";
    QByteArray body;
    QMap<QString, QString> headers;  // extra reply headers
    double delay = 0;                // seconds
    bool transport = false;          // no HTTP reply at all
    QString transportText;

    static Reply json(const platform::Value& body, int status = 200);
    static Reply text(const QString& body, const QString& contentType = "text/plain", int status = 200);
    // A reply with that status; the body is JSON when given as a map or list,
    // as is when given as text.
    static Reply withStatus(int status, const platform::Value& body = platform::Value());
    static Reply timedOut();     // transport failure "The request timed out."
    static Reply unreachable();  // transport failure "Could not connect to the server."
    Reply& after(double seconds) {
      delay = seconds;
      return *this;
    }
  };

  enum class Match { Exact, Prefix, Regex, Path };

  // A rule: method ("*" for any) and a URL pattern. It answers once unless
  // always() or times(n) says otherwise; the first live matching rule wins.
  class Rule {
   public:
    Rule& reply(const Reply& reply);
    Rule& json(const platform::Value& body, int status = 200);
    Rule& text(const QString& body, const QString& contentType = "text/html", int status = 200);
    Rule& status(int status, const platform::Value& body = platform::Value());
    Rule& timedOut();
    Rule& unreachable();
    Rule& after(double seconds);
    Rule& always();
    Rule& times(int count);
    int uses() const { return uses_; }
    bool spent() const { return limit_ >= 0 && uses_ >= limit_; }

   private:
    friend class FakeHttp;
    bool matches(const QString& method, const QString& url) const;
    QString method_;
    QString pattern_;
    Match match_ = Match::Exact;
    QRegularExpression regex_;
    Reply reply_ = Reply::json(platform::Value::Map{});
    int limit_ = 1;  // -1: always
    int uses_ = 0;
  };

  // Installs a new fake as HttpClient::shared(); uninstall() puts the Qt client back.
  static std::shared_ptr<FakeHttp> install();
  static void uninstall();

  void send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
            std::weak_ptr<const void> owner = {}) override;

  // Rules.
  Rule& on(const QString& method, const QString& url);                // the whole URL, query included
  Rule& onPrefix(const QString& method, const QString& urlPrefix);
  Rule& onMatch(const QString& method, const QString& regex);         // anywhere in the URL
  Rule& onPath(const QString& method, const QString& path);           // the URL's path, any host and query
  void clearRules();

  // Requests.
  const std::deque<Request>& requests() const { return requests_; }
  int count() const { return int(requests_.size()); }
  const Request& at(int index) const;  // an invalid request when out of range
  const Request& last() const;         // an invalid request when none
  // The first / last request whose method matches ("*" for any) and whose URL
  // contains `urlPart`; nullptr when none.
  const Request* find(const QString& method, const QString& urlPart) const;
  const Request* findLast(const QString& method, const QString& urlPart) const;
  std::vector<const Request*> findAll(const QString& method, const QString& urlPart) const;
  int count(const QString& method, const QString& urlPart) const;

  // Pending requests, answered by hand.
  std::vector<int> pending() const;  // indexes, oldest first
  int pendingCount() const { return int(pending().size()); }
  bool isPending(int index) const;
  // Answers the request at `index` (false when it is not pending).
  bool respond(int index, const Reply& reply);
  bool respondJson(int index, const platform::Value& body, int status = 200);
  // Answers the oldest pending request of that method whose URL contains
  // `urlPart` (false when there is none).
  bool respond(const QString& method, const QString& urlPart, const Reply& reply);
  int respondAll(const Reply& reply);  // every pending request; gives how many

  // Every answer passes through the filter just before it is delivered (rule
  // answers and respond() alike), which may give another reply in its place.
  // The reply checks (ReplyChecks.h) mutate one reply of a run this way.
  using ReplyFilter = std::function<Reply(const Request& request, const Reply& reply)>;
  void setReplyFilter(ReplyFilter filter) { filter_ = std::move(filter); }

  // Forgets requests (pending ones are never answered) and rules.
  void reset();
  // Every request, one line each, for failure messages.
  QString describe() const;

 private:
  struct Handlers {
    net::SuccessHandler ok;
    net::FailureHandler fail;
    std::weak_ptr<const void> owner;
  };
  enum class Timing { Now, Loop };
  Rule& addRule(const QString& method, const QString& pattern, Match match);
  void answer(int index, const Reply& reply, Timing timing);

  std::deque<Request> requests_;
  std::deque<Handlers> handlers_;
  std::deque<Rule> rules_;
  ReplyFilter filter_;
};
