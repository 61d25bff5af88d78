#include "FakeHttp.h"

#include "platform/core/Scheduler.h"

#include <QUrl>
#include <QUrlQuery>

using platform::Value;

// --- Request ----------------------------------------------------------------

QString FakeHttp::Request::header(const QString& name) const {
  // QMap keeps its keys in sorted order, not sent order, so if two keys differ only in case, the
  // first in that order wins.
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
  }
  return {};
}

// Relies on header() returning a null QString for a missing header.
bool FakeHttp::Request::hasHeader(const QString& name) const { return !header(name).isNull(); }

QString FakeHttp::Request::path() const { return QUrl(url).path(); }

QString FakeHttp::Request::queryItem(const QString& key) const {
  // Parses the encoded query and decodes only the value, so a key must be given as it appears in
  // the encoded URL.
  const QUrlQuery query(QUrl(url).query(QUrl::FullyEncoded));
  if (!query.hasQueryItem(key)) return {};
  return query.queryItemValue(key, QUrl::FullyDecoded);
}

const net::MultipartPart* FakeHttp::Request::part(const QString& name) const {
  for (const auto& p : multipart) {
    // The pointer points into this record's multipart list and lasts as long as the record does.
    if (p.name == name) return &p;
  }
  return nullptr;
}

// --- Reply ------------------------------------------------------------------

FakeHttp::Reply FakeHttp::Reply::json(const Value& body, int status) {
  Reply r;
  r.status = status;
  // The content type keeps the Reply default, application/json.
  r.body = body.toJson();
  return r;
}

FakeHttp::Reply FakeHttp::Reply::text(const QString& body, const QString& contentType, int status) {
  Reply r;
  r.status = status;
  r.contentType = contentType;
  r.body = body.toUtf8();
  return r;
}

FakeHttp::Reply FakeHttp::Reply::withStatus(int status, const Value& body) {
  Reply r;
  r.status = status;
  // Text goes out as raw UTF-8, a map or list as JSON, and an absent body leaves it empty; the
  // content type stays application/json in every case.
  if (body.isText()) {
    r.body = body.text().toUtf8();
  } else if (!body.isAbsent()) {
    r.body = body.toJson();
  }
  return r;
}

FakeHttp::Reply FakeHttp::Reply::timedOut() {
  Reply r;
  // Status 0 with no content type; `transport` sends it to the failure handler without a response.
  r.status = 0;
  r.contentType.clear();
  r.transport = true;
  r.transportText = net::timedOutErrorText();
  return r;
}

FakeHttp::Reply FakeHttp::Reply::unreachable() {
  // Differs from timedOut() only in its error text.
  Reply r = timedOut();
  r.transportText = net::cannotConnectErrorText();
  return r;
}

// --- Rule -------------------------------------------------------------------

FakeHttp::Rule& FakeHttp::Rule::reply(const Reply& reply) {
  // Replaces the whole reply, its delay included, unlike the setters below.
  reply_ = reply;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::json(const Value& body, int status) {
  // Keeps any delay set earlier, so after(2).json(...) and json(...).after(2) give the same rule.
  const double delay = reply_.delay;
  reply_ = Reply::json(body, status);
  reply_.delay = delay;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::text(const QString& body, const QString& contentType, int status) {
  const double delay = reply_.delay;
  reply_ = Reply::text(body, contentType, status);
  reply_.delay = delay;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::status(int status, const Value& body) {
  const double delay = reply_.delay;
  reply_ = Reply::withStatus(status, body);
  reply_.delay = delay;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::timedOut() {
  const double delay = reply_.delay;
  reply_ = Reply::timedOut();
  reply_.delay = delay;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::unreachable() {
  const double delay = reply_.delay;
  reply_ = Reply::unreachable();
  reply_.delay = delay;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::after(double seconds) {
  reply_.delay = seconds;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::always() {
  // A negative limit makes spent() false forever; times(0) makes the rule spent from the start.
  limit_ = -1;
  return *this;
}

FakeHttp::Rule& FakeHttp::Rule::times(int count) {
  limit_ = count;
  return *this;
}

namespace {
bool methodMatches(const QString& wanted, const QString& method) {
  // An empty method or "*" matches any method; recorded methods are upper-cased, so "get" still
  // matches.
  return wanted.isEmpty() || wanted == "*" || wanted.compare(method, Qt::CaseInsensitive) == 0;
}
}  // namespace

bool FakeHttp::Rule::matches(const QString& method, const QString& url) const {
  if (spent() || !methodMatches(method_, method)) return false;
  switch (match_) {
    case Match::Exact:
      // The whole URL, query included, must be equal; Path below ignores the host and the query.
      return url == pattern_;
    case Match::Prefix:
      return url.startsWith(pattern_);
    case Match::Regex:
      // An unanchored search: the pattern may match anywhere in the URL.
      return regex_.match(url).hasMatch();
    case Match::Path:
      return QUrl(url).path() == pattern_;
  }
  return false;
}

// --- FakeHttp ---------------------------------------------------------------

std::shared_ptr<FakeHttp> FakeHttp::install() {
  auto fake = std::make_shared<FakeHttp>();
  // The client's shared pointer and the returned one own the same fake.
  net::HttpClient::setShared(fake);
  return fake;
}

void FakeHttp::uninstall() { net::HttpClient::setShared(nullptr); }

FakeHttp::Rule& FakeHttp::addRule(const QString& method, const QString& pattern, Match match) {
  // A deque keeps earlier rules in place, so a Rule& from an earlier call stays valid while
  // chaining.
  Rule& rule = rules_.emplace_back();
  rule.method_ = method;
  rule.pattern_ = pattern;
  rule.match_ = match;
  if (match == Match::Regex) {
    rule.regex_ = QRegularExpression(pattern);
    // Checked only in builds with asserts; otherwise an invalid pattern simply never matches.
    Q_ASSERT_X(rule.regex_.isValid(), "FakeHttp::onMatch", qPrintable(rule.regex_.errorString()));
  }
  return rule;
}

FakeHttp::Rule& FakeHttp::on(const QString& method, const QString& url) { return addRule(method, url, Match::Exact); }
FakeHttp::Rule& FakeHttp::onPrefix(const QString& method, const QString& urlPrefix) {
  return addRule(method, urlPrefix, Match::Prefix);
}
FakeHttp::Rule& FakeHttp::onMatch(const QString& method, const QString& regex) {
  return addRule(method, regex, Match::Regex);
}
FakeHttp::Rule& FakeHttp::onPath(const QString& method, const QString& path) {
  return addRule(method, path, Match::Path);
}

void FakeHttp::clearRules() { rules_.clear(); }

void FakeHttp::send(const net::HttpRequest& request, net::SuccessHandler ok, net::FailureHandler fail,
                    std::weak_ptr<const void> owner) {
  Request& recorded = requests_.emplace_back();
  // The index equals the record's position in requests_ and in handlers_, which grow together.
  recorded.index = int(requests_.size()) - 1;
  recorded.method = request.method.toUpper();
  recorded.url = request.url;
  recorded.headers = request.headers;
  recorded.jsonBody = request.jsonBody;
  recorded.multipart = request.multipart;
  recorded.timeout = request.timeout;
  recorded.acceptedContentTypes = request.acceptedContentTypes;
  handlers_.push_back(Handlers{std::move(ok), std::move(fail), std::move(owner)});

  // Rules are tried in the order they were added, so an earlier `always()` rule shadows any later
  // rule for the same URL.
  for (Rule& rule : rules_) {
    if (!rule.matches(recorded.method, recorded.url)) continue;
    // Counted before delivery, so a once-only rule is spent even while its answer is still
    // scheduled.
    ++rule.uses_;
    answer(recorded.index, rule.reply_, Timing::Loop);
    return;
  }
}

void FakeHttp::answer(int index, const Reply& given, Timing timing) {
  Request& request = requests_[size_t(index)];
  // Set before delivery, even a delayed one, so the request leaves pending() at once and cannot be
  // answered twice.
  request.answered = true;
  // The filter sees the reply when it is chosen, not when it is delivered.
  const Reply reply = filter_ ? filter_(request, given) : given;
  // The handlers leave the record, so whatever they hold is released once
  // they have run.
  Handlers handlers = std::move(handlers_[size_t(index)]);
  handlers_[size_t(index)] = Handlers{};

  // The closure owns the handlers, so a later reset() does not cancel a delivery that is already
  // scheduled.
  auto deliver = [handlers = std::move(handlers), reply, accepted = request.acceptedContentTypes] {
    if (net::ownerIsGone(handlers.owner)) return;
    net::HttpResponse response;
    if (reply.transport) {
      if (handlers.fail) handlers.fail(net::HttpError{reply.transportText, 0, true}, response);
      return;
    }
    response.status = reply.status;
    // response.contentType drops any parameters, while the content-type header below keeps the
    // full value, e.g. "text/html; charset=utf-8".
    response.contentType = net::bareContentType(reply.contentType);
    for (auto it = reply.headers.begin(); it != reply.headers.end(); ++it) {
      response.headers.insert(it.key().toLower(), it.value());
    }
    if (!reply.contentType.isEmpty()) response.headers.insert("content-type", reply.contentType);
    response.body = reply.body;
    // Status and content type decide between the success and failure handlers, the same way as for
    // real replies.
    if (auto failure = net::classifyReply(response.status, response.contentType, accepted)) {
      if (handlers.fail) handlers.fail(*failure, response);
    } else if (handlers.ok) {
      handlers.ok(response);
    }
  };

  // A delay wins over timing: even an answer from respond() waits for the scheduler.
  if (reply.delay > 0) {
    platform::Scheduler::main().after(reply.delay, std::move(deliver));
  } else if (timing == Timing::Loop) {
    platform::Scheduler::main().post(std::move(deliver));
  } else {
    // Only respond() gets here, so its callbacks run before respond() returns.
    deliver();
  }
}

const FakeHttp::Request& FakeHttp::at(int index) const {
  // Returned for any index out of range, and by last() when nothing was sent (at(-1)); its
  // isValid() is false.
  static const Request none;
  if (index < 0 || index >= int(requests_.size())) return none;
  return requests_[size_t(index)];
}

const FakeHttp::Request& FakeHttp::last() const { return at(int(requests_.size()) - 1); }

std::vector<const FakeHttp::Request*> FakeHttp::findAll(const QString& method, const QString& urlPart) const {
  std::vector<const Request*> found;
  for (const Request& r : requests_) {
    // A case-sensitive substring test, oldest request first.
    if (methodMatches(method, r.method) && r.url.contains(urlPart)) found.push_back(&r);
  }
  return found;
}

const FakeHttp::Request* FakeHttp::find(const QString& method, const QString& urlPart) const {
  const auto all = findAll(method, urlPart);
  return all.empty() ? nullptr : all.front();
}

const FakeHttp::Request* FakeHttp::findLast(const QString& method, const QString& urlPart) const {
  const auto all = findAll(method, urlPart);
  return all.empty() ? nullptr : all.back();
}

int FakeHttp::count(const QString& method, const QString& urlPart) const {
  return int(findAll(method, urlPart).size());
}

std::vector<int> FakeHttp::pending() const {
  std::vector<int> indexes;
  for (const Request& r : requests_) {
    if (!r.answered) indexes.push_back(r.index);
  }
  return indexes;
}

bool FakeHttp::isPending(int index) const {
  return index >= 0 && index < int(requests_.size()) && !requests_[size_t(index)].answered;
}

bool FakeHttp::respond(int index, const Reply& reply) {
  if (!isPending(index)) return false;
  answer(index, reply, Timing::Now);
  return true;
}

bool FakeHttp::respondJson(int index, const Value& body, int status) {
  return respond(index, Reply::json(body, status));
}

bool FakeHttp::respond(const QString& method, const QString& urlPart, const Reply& reply) {
  for (const Request& r : requests_) {
    // Answers the oldest pending match and stops there.
    if (!r.answered && methodMatches(method, r.method) && r.url.contains(urlPart)) return respond(r.index, reply);
  }
  return false;
}

int FakeHttp::respondAll(const Reply& reply) {
  int answered = 0;
  // The pending list is taken before answering, so requests sent by the callbacks are not answered
  // here.
  for (int index : pending()) answered += respond(index, reply) ? 1 : 0;
  return answered;
}

void FakeHttp::reset() {
  requests_.clear();
  // Handlers of pending requests are dropped without being called.
  handlers_.clear();
  rules_.clear();
}

QString FakeHttp::describe() const {
  QString text;
  for (const Request& r : requests_) {
    // One line such as "#3 POST <url> (pending)", followed by the JSON body or the number of
    // parts.
    text += QStringLiteral("#%1 %2 %3%4").arg(r.index).arg(r.method, r.url, r.answered ? "" : " (pending)");
    if (!r.jsonBody.isAbsent()) text += " " + QString::fromUtf8(r.jsonBody.toJson());
    if (!r.multipart.isEmpty()) text += QStringLiteral(" [%1 parts]").arg(r.multipart.size());
    text += '\n';
  }
  return text.isEmpty() ? QStringLiteral("(no requests)\n") : text;
}
