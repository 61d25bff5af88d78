/*
 * Builds the answer review from the session reply: derive() turns each entry into per-question
 * letters, marks and HTML, initBgView() lays out one empty horizontal page per question, and
 * holdPagesAround() starts the web pages of the held questions. Each question's pages are built as
 * a chain: a finished load is measured and placed by pageLoaded() and placePage(), and each
 * placement creates the next page under it, from question to options A to D to answer row and
 * explanation. The pager's scroll callbacks go through pagerMoved(), which moves the held window
 * and releases the rest. generations_ lets delayed callbacks recognise a question released since
 * they were scheduled.
 */
#include "study/LookResultViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "study/ExerciseViewController.h"
#include "study/QuestionPageMeasure.h"

#include <algorithm>
#include <cmath>

using platform::Value;
using ui::d;

namespace {

// The letter of an answer record by its position: A, B, C, and D for any later one.
QString letterAt(int position) {
  static const QString letters[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D")};
  return letters[std::clamp(position, 0, 3)];
}

}  // namespace

void LookResultViewController::viewDidLoad() {
  // derive() must run before holdPagesAround(), which reads questionArray_, and initBgView() must
  // size pages_ before anything indexes it.
  BaseViewController::viewDidLoad();
  button_height_ = d(32);
  shuipingpianyiliang_ = d(22);
  chuizhipianyiliang_ = d(12);
  web_height_ = d(66);
  leftButton()->setHidden(false);
  // A weak pointer keeps the button's handler from holding the controller alive.
  std::weak_ptr<LookResultViewController> weak = weakSelfAs<LookResultViewController>();
  leftButton()->onTouchUpInside([weak] {
    if (auto self = weak.lock()) self->back();
  });
  // Qualified because this class's own titleLab() returns the "n/count" counter label, not the
  // navigation title.
  BaseViewController::titleLab()->setText(QStringLiteral("查看解析"));
  derive();
  initBgView();
  holdPagesAround(0);
}

void LookResultViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The swipe-to-go-back gesture is turned off here, so back() through the left button is the way
  // out.
  if (auto nav = navigationController()) nav->setInteractivePopGestureEnabled(false);
  // Only while there is a first question still to show.
  if (!firstShown_ && !pages_.empty()) Alert::showLoadingView(*this, QStringLiteral("加载中..."));
}

void LookResultViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Only the first answer with correctAnswer 1 counts as right. For example, with answer ids 11 to
// 14 and id 13 right, "12" gives right C, mine B, wrong; "99" matches no option, so it shows as
// unanswered but is marked wrong; an empty answer gives no index and wrong.
void LookResultViewController::derive() {
  // One entry per question in every array, whatever the entry holds, so that
  // each question's letters and marks are its own.
  for (const Value& entry : array_.list()) {
    const Value& exercise = entry["exercise"];
    const Value::List& answers = exercise["answers"].list();
    int right = -1;
    qint64 rightId = 0;
    for (int i = 0; i < int(answers.size()); ++i) {
      const Value& a = answers[std::size_t(i)];
      if (a.isMap() && a["correctAnswer"].integerValue() == 1) {
        right = i;
        rightId = a["id"].integerValue();
        break;
      }
    }
    const QString given = entry["results"]["userAnswers"].textOr(QString()).trimmed();
    int mine = -1;
    bool correct = false;
    if (given == QLatin1String("-1")) {
      // "-1" is what the automatic-correct card sends: the right answer, given for the student.
      mine = right;
      correct = right >= 0;
    } else if (!given.isEmpty()) {
      const qint64 id = Value(given).integerValue();
      for (int i = 0; i < int(answers.size()) && mine < 0; ++i) {
        const Value& a = answers[std::size_t(i)];
        if (a.isMap() && !a["id"].isNothing() && a["id"].integerValue() == id) mine = i;
      }
      correct = right >= 0 && rightId == id;
    }
    rightIndex_.push_back(right);
    myIndex_.push_back(mine);
    rightAnswerArray_ << (right >= 0 ? letterAt(right) : QString());
    // A recorded answer that is none of the options counts as no answer.
    myAnswerArray_ << (mine >= 0 ? letterAt(mine) : QString::fromUtf8(kUnanswered));
    resultArray_ << QString::fromUtf8(correct ? kRight : kWrong);
    jiexiArray_ << ToolUtils::getHtmlString(exercise["analysis"].textOr(QString()));
    QStringList options;
    // Always four option texts, whatever the exercise holds, so contentArrays_ entries have
    // exactly four.
    for (int i = 0; i < 4; ++i) {
      options << ToolUtils::getHtmlString(ExerciseViewController::withoutLetterPrefix(
          exercise["options"].at(i)["content"].textOr(QString()), i));
    }
    contentArrays_.push_back(options);
    questionArray_ << ToolUtils::getHtmlString(exercise["content"].textOr(QString()));
  }
}

void LookResultViewController::initBgView() {
  const qreal w = ui::screenWidth();
  const int count = int(array_.list().size());
  auto root = view();
  // Frames mix design units through d() with a fixed 20-point offset below the status bar.
  auto bg = ui::ImageView::create(QRectF(0, d(150) + 20, d(750), d(1140)));
  bg->setImageNamed(QStringLiteral("zuotibg"));
  root->addSubview(bg);

  titleBt_ = ui::Button::create(QRectF(d(285), d(123) + 20, d(180), d(55)));
  titleBt_->setBackgroundImageNamed(QStringLiteral("titlebg"), ui::ControlState::Normal);
  titleBt_->setAdjustsImageWhenHighlighted(false);
  titleLab_ = KMlabel::initWithFrame(titleBt_->bounds(), Qt::white, 15, true, false, false, 1,
                                     QStringLiteral("%1/%2").arg(count > 0 ? 1 : 0).arg(count));
  titleLab_->setColor(QColor(33, 88, 0));
  titleLab_->setFontFloat(2);
  titleBt_->addSubview(titleLab_);
  root->addSubview(titleBt_);

  scrollView_ = ui::ScrollView::create(QRectF(0, d(210) + 20, d(750), d(1030)));
  scrollView_->setBackgroundColor(Qt::transparent);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // The content height of 0 leaves the pager scrolling only sideways; page q sits at x = w * q.
  scrollView_->setContentSize(QSizeF(w * count, 0));
  scrollView_->setDelegate(
      std::shared_ptr<ui::ScrollViewDelegate>(shared_from_this(), static_cast<ui::ScrollViewDelegate*>(this)));
  root->addSubview(scrollView_);

  pages_.resize(std::size_t(count));
  generations_.assign(std::size_t(count), 0);
  for (int q = 0; q < count; ++q) {
    auto page = ui::ScrollView::create(QRectF(w * q, 0, d(750), d(1030)));
    page->setBackgroundColor(Qt::transparent);
    page->setPagingEnabled(true);
    page->setBounces(false);
    page->setShowsHorizontalScrollIndicator(false);
    page->setShowsVerticalScrollIndicator(false);
    // Each page starts one screen wide and zero high; placePage() sets its height once the
    // explanation is placed.
    page->setContentSize(QSizeF(w, 0));
    scrollView_->addSubview(page);
    pages_[std::size_t(q)].scrollView = page;
  }
}

std::pair<int, int> LookResultViewController::heldAround(int question) const {
  // At the first and the last question the held ones all lie on its one
  // side, so that a session of three has all three held from the start.
  const int first = std::clamp(question - kHeldQuestions / 2, 0, std::max(questionCount() - kHeldQuestions, 0));
  return {first, std::min(first + kHeldQuestions, questionCount()) - 1};
}

void LookResultViewController::holdPagesAround(int question) {
  heldAround_ = question;
  const auto [first, last] = heldAround(question);
  // Every question's pages cost the web engine memory (a formula page holds
  // its own MathJax), so the questions beyond the held ones give theirs up.
  // Given up first, then made, so that the two never add up.
  for (int q = 0; q < questionCount(); ++q)
    if (q < first || q > last) releaseQuestion(q);
  // The one shown first, then outwards, so that its pages load before its neighbours'.
  for (int distance = 0; distance < kHeldQuestions; ++distance) {
    // At distance 0 both values are the same question; the webView check stops it being started
    // twice, since initScrollViewWithTag sets webView at once.
    for (int q : {question - distance, question + distance})
      if (q >= first && q <= last && !pages_[std::size_t(q)].webView) initScrollViewWithTag(q, questionArray_.value(q));
  }
}

void LookResultViewController::pagerMoved() {
  const qreal width = scrollView_->frame().width();
  if (pages_.empty() || width <= 0) return;
  const qreal at = scrollView_->contentOffset().x() / width;  // in pages
  const int count = questionCount();
  // The page under the student's finger counts as soon as half of it shows.
  current_ = std::clamp(int(std::lround(at)), 0, count - 1);
  if (current_ != 0 && !firstShown_) {
    // The student went on before the first question showed: its delayed
    // showing no longer holds the loading indicator up, nor the question
    // itself, which a swipe back would otherwise find empty.
    firstShown_ = true;
    Alert::hideLoadingView(*this, true);
    if (pages_[0].complete) showQuestion(0);
  }
  // A tolerance so that an offset a fraction of a point off a page boundary still counts as
  // resting on that page.
  constexpr qreal kOnAPage = 1e-3;  // of a page: under half a point
  const bool atRest = !scrollView_->isDragging() && !scrollView_->isDecelerating() &&
                      !scrollView_->isAnimatingOffset() && std::abs(at - std::round(at)) < kOnAPage;
  if (atRest) {
    if (current_ != heldAround_) holdPagesAround(current_);
    return;
  }
  // On the move the held questions stay, so that a swipe given up halfway
  // releases and reloads nothing. They follow only when the pager shows a
  // question beyond them (a second swipe before the first has settled).
  const auto [first, last] = heldAround(heldAround_);
  // At 2.4 pages the pager shows questions 2 and 3; held around 2 (1 to 3), nothing changes, but a
  // second swipe reaching 4.3 shows 5, beyond 3, so the window moves.
  const int firstSeen = std::clamp(int(std::floor(at + kOnAPage)), 0, count - 1);
  const int lastSeen = std::clamp(int(std::ceil(at - kOnAPage)), 0, count - 1);
  if (firstSeen < first || lastSeen > last) holdPagesAround(current_);
}

void LookResultViewController::releaseQuestion(int question) {
  QuestionPage& p = pages_[std::size_t(question)];
  if (!p.webView) return;
  // Bumping the generation makes any pending measurement or delayed show for this question drop
  // its result.
  ++generations_[std::size_t(question)];
  // Iterates over a copy, because removing a view changes the subviews list being walked.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(p.scrollView->subviews())) v->removeFromSuperview();
  auto scroll = p.scrollView;
  // Resets everything, including complete, but keeps the page's scroll view, which stays in the
  // pager for a later rebuild.
  p = QuestionPage();
  p.scrollView = scroll;
  scroll->setContentOffset(QPointF(0, 0));
  scroll->setContentSize(QSizeF(ui::screenWidth(), 0));
}

int LookResultViewController::livePageCount() const {
  int n = 0;
  for (const auto& p : pages_) {
    // Up to six per question: question, explanation and four options; letters and labels are not
    // counted.
    n += p.webView ? 1 : 0;
    n += p.explanation ? 1 : 0;
    for (const auto& o : p.options) n += o ? 1 : 0;
  }
  return n;
}

std::shared_ptr<ui::WebView> LookResultViewController::makePage(int question, const QRectF& frame,
                                                               const QString& html) {
  return QuestionPageMeasure::makePage(
      frame, html, std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)),
      *pages_[std::size_t(question)].scrollView);
}

void LookResultViewController::initScrollViewWithTag(int tag, const QString& content) {
  // Out-of-range questions are ignored; the question page starts at the default height and is
  // resized when it loads.
  if (tag < 0 || tag >= questionCount()) return;
  pages_[std::size_t(tag)].webView = makePage(tag, QRectF(d(30), 5, d(690), web_height_), content);
}

void LookResultViewController::initxuanxiangViewWithY(qreal y, int question, int slot) {
  QuestionPage& p = pages_[std::size_t(question)];
  // Options and explanation are placed relative to the question page, so nothing is built without
  // it.
  if (!p.webView) return;
  const QRectF q = p.webView->frame();
  if (slot == kExplanation) {
    p.explanation = makePage(question, QRectF(q.x(), y, q.width(), web_height_), jiexiArray_.value(question));
    return;
  }
  if (slot < 1 || slot > 4) return;
  const int i = slot - 1;
  // Option pages are shifted right by shuipingpianyiliang_ plus d(66), leaving room at the left
  // for the letter button of side web_height_.
  p.options[std::size_t(i)] =
      makePage(question, QRectF(q.x() + shuipingpianyiliang_ + d(66), y, q.width() - d(66), web_height_),
               contentArrays_[std::size_t(question)].value(i));
  auto bt = ui::Button::create(QRectF(q.x() + shuipingpianyiliang_, y + chuizhipianyiliang_, web_height_, web_height_));
  bt->setBackgroundImageNamed(QStringLiteral("bt_nomal"), ui::ControlState::Normal);
  bt->setTitle(letterAt(i), ui::ControlState::Normal);
  bt->setTitleFont(ui::Font::house(button_height_));
  bt->setAdjustsImageWhenHighlighted(false);
  // Hidden like every other view of the page until showQuestion() reveals the completed question
  // together.
  bt->setHidden(true);
  p.scrollView->addSubview(bt);
  p.letters[std::size_t(i)] = bt;
}

void LookResultViewController::initViewWithY(qreal y, int question) {
  QuestionPage& p = pages_[std::size_t(question)];
  const qreal top = y + d(30);
  const QString right = rightAnswerArray_.value(question);
  const QString mine = myAnswerArray_.value(question);
  // Unanswered is recognised by the placeholder text that derive() stores when no option matched.
  const bool unanswered = mine == QString::fromUtf8(kUnanswered);
  const QString captions[3] = {QStringLiteral("正确答案:"), QStringLiteral("我的答案:"), resultArray_.value(question)};
  const QString values[3] = {right, mine, QString()};
  const QColor green(143, 214, 63);
  const QColor red(255, 1, 13);
  for (int n = 0; n < 3; ++n) {
    // The three caption/value pairs sit side by side at x = d(60), d(305) and d(550).
    auto caption = ui::Label::create(QRectF(d(60) + d(245) * n, top, d(145), d(36)));
    caption->setFont(ui::Font::house(button_height_));
    caption->setTextColor(Qt::white);
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText(captions[n]);
    caption->setHidden(true);
    auto value = ui::Label::create(QRectF(caption->right(), top, d(100), d(36)));
    value->setFont(ui::Font::house(button_height_));
    value->setTextAlignment(ui::TextAlignment::Center);
    value->setText(values[n]);
    value->setHidden(true);
    if (n == 0) value->setTextColor(green);
    // Letters are compared, so "B" against right "B" is green; the unanswered placeholder is
    // always red.
    if (n == 1) value->setTextColor(!unanswered && mine == right ? green : red);
    if (n == 2) {
      // The third pair's value is always empty and transparent; its caption carries the
      // right-or-wrong text and is itself transparent when unanswered.
      value->setAlpha(0);
      if (unanswered) caption->setAlpha(0);
    }
    p.scrollView->addSubview(caption);
    p.scrollView->addSubview(value);
    p.captions[std::size_t(n)] = caption;
    p.values[std::size_t(n)] = value;
  }
  // Runs after all four options are placed, so every letter button exists here.
  markLetters(question);
  initxuanxiangViewWithY(top + d(36) + d(30), question, kExplanation);
}

void LookResultViewController::markLetters(int question) {
  QuestionPage& p = pages_[std::size_t(question)];
  const int mine = myIndex_[std::size_t(question)];
  const int right = rightIndex_[std::size_t(question)];
  // Red is set first and green second, so a correct answer's letter ends up green.
  if (mine >= 0) p.letters[std::size_t(std::min(mine, 3))]->setBackgroundImageNamed(QStringLiteral("hong"), ui::ControlState::Normal);
  if (right >= 0) p.letters[std::size_t(std::min(right, 3))]->setBackgroundImageNamed(QStringLiteral("lv"), ui::ControlState::Normal);
}

void LookResultViewController::webViewDidFinishLoad(ui::WebView& webView) { pageLoaded(webView, true); }

void LookResultViewController::webViewDidFailLoad(ui::WebView& webView, const QString& error) {
  // A page that cannot load keeps its first size; the rest of its question
  // is built all the same.
  platform::log(QStringLiteral("解析页面加载失败: %1").arg(error));
  pageLoaded(webView, false);
}

// Finds which question and slot the loaded page belongs to, then stops at the first match; a page
// of a released question matches nothing and is ignored.
void LookResultViewController::pageLoaded(ui::WebView& webView, bool measured) {
  for (int q = 0; q < questionCount(); ++q) {
    const QuestionPage& p = pages_[std::size_t(q)];
    std::shared_ptr<ui::WebView> page;
    int slot = -1;
    if (p.webView.get() == &webView) {
      page = p.webView;
      slot = kQuestion;
    } else if (p.explanation.get() == &webView) {
      page = p.explanation;
      slot = kExplanation;
    } else {
      for (int i = 0; i < 4; ++i)
        if (p.options[std::size_t(i)].get() == &webView) {
          page = p.options[std::size_t(i)];
          slot = i + 1;
        }
    }
    if (!page) continue;
    if (!measured) {
      // A failed load is placed with an empty size, so it keeps its frame and the chain goes on.
      placePage(q, slot, page, QSizeF());
      return;
    }
    std::weak_ptr<LookResultViewController> weak = weakSelfAs<LookResultViewController>();
    std::weak_ptr<ui::WebView> weakPage = page;
    const int generation = generations_[std::size_t(q)];
    QuestionPageMeasure::measure(page, [weak, weakPage, q, slot, generation](QSizeF size) {
      auto self = weak.lock();
      auto page = weakPage.lock();
      // Dropped if the controller or page is gone, or if the question was released and rebuilt
      // since the measurement began.
      if (!self || !page || generation != self->generations_[std::size_t(q)]) return;
      self->placePage(q, slot, page, size);
    });
    return;
  }
}

void LookResultViewController::placePage(int question, int slot, const std::shared_ptr<ui::WebView>& page,
                                         QSizeF size) {
  QuestionPage& p = pages_[std::size_t(question)];
  QRectF frame = page->frame();
  // A zero width or height in the measured size leaves that side of the frame as it was.
  if (size.width() > 0) frame.setWidth(size.width());
  if (size.height() > 0) frame.setHeight(size.height());
  if (slot == kExplanation && question == 2) frame.setHeight(frame.height() + 10);
  page->setFrame(frame);
  if (slot == kQuestion) {
    // The missing-page checks keep a page that reports a load a second time from creating its
    // successor again.
    if (!p.options[0]) initxuanxiangViewWithY(page->bottom(), question, 1);
  } else if (slot >= 1 && slot <= 3) {
    if (!p.options[std::size_t(slot)]) initxuanxiangViewWithY(page->bottom(), question, slot + 1);
  } else if (slot == 4) {
    if (!p.explanation) initViewWithY(page->bottom(), question);
  } else if (slot == kExplanation && !p.complete) {
    p.complete = true;
    // The page scrolls vertically down to the bottom of the explanation, the last page placed.
    p.scrollView->setContentSize(QSizeF(0, page->bottom()));
    if (question == 0 && !firstShown_) {
      std::weak_ptr<LookResultViewController> weak = weakSelfAs<LookResultViewController>();
      const int generation = generations_[0];
      // The first question waits 1.5 seconds behind the loading indicator; the generation check
      // skips the show if it was released meanwhile, and lifetime() binds the task to the
      // controller.
      platform::Scheduler::main().after(
          1.5,
          [weak, generation] {
            auto self = weak.lock();
            if (self && generation == self->generations_[0]) self->showViewInS1();
          },
          lifetime());
    } else {
      showQuestion(question);
    }
  }
}

void LookResultViewController::showQuestion(int question) {
  // Unhides views only; the labels set to alpha 0 stay invisible.
  for (const auto& v : pages_[std::size_t(question)].scrollView->subviews()) v->setHidden(false);
}

void LookResultViewController::showViewInS1() {
  firstShown_ = true;
  // Guards against an empty reply, where no page exists.
  if (!pages_.empty()) showQuestion(0);
  Alert::hideLoadingView(*this, true);
}

void LookResultViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (&scrollView != scrollView_.get() || pages_.empty()) return;
  const qreal width = scrollView.frame().width();
  if (width <= 0) return;
  // The counter rounds down, so at 2.6 pages it still shows "3/count" while current_ already
  // rounds to question 3.
  const int page = std::clamp(int(std::floor(scrollView.contentOffset().x() / width)), 0, questionCount() - 1);
  titleLab_->setText(QStringLiteral("%1/%2").arg(page + 1).arg(questionCount()));
  pagerMoved();
}

// Where the pager comes to rest, the held questions move to those around it.
void LookResultViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
  // When the drag ends with momentum, the deceleration callback calls pagerMoved() instead.
  if (&scrollView == scrollView_.get() && !willDecelerate) pagerMoved();
}

void LookResultViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  if (&scrollView == scrollView_.get()) pagerMoved();
}

void LookResultViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
  if (&scrollView == scrollView_.get()) pagerMoved();
}
