#pragma once
// The answer review "查看解析": one horizontal page per question of a finished
// session, each with the question, its four options, the right answer, the
// student's answer, whether it was right, and the explanation. The opener
// fetches the session's segments and hands the parsed reply over with
// setArray() before the push; the review sends no request of its own.
//
// Every question the reply holds gets its page. The pages of a question are
// built one under another, each placed under the measured height of the one
// before, and show together once the explanation, the last, is placed. The
// web pages of three questions are held: the one shown and its neighbours on
// either side (at the first and the last question, the two beside it on its
// one side), so that a swipe either way, or one given up halfway, shows
// pages already laid out; those of every other question are released, so
// that a long session never holds all its pages at once.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

class LookResultViewController : public BaseViewController,
                                 public ui::WebViewDelegate,
                                 public ui::ScrollViewDelegate {
 public:
  static constexpr const char* kRight = "回答正确!";
  static constexpr const char* kWrong = "回答错误";
  static constexpr const char* kUnanswered = "未做答";
  // How many questions have their pages held at once: the one shown and one
  // on either side; every other question gives its pages up.
  static constexpr int kHeldQuestions = 3;

  // The views of one question's page.
  struct QuestionPage {
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::WebView> webView;                 // the question
    std::array<std::shared_ptr<ui::WebView>, 4> options;  // A to D
    std::array<std::shared_ptr<ui::Button>, 4> letters;   // A to D
    std::array<std::shared_ptr<ui::Label>, 3> captions;   // the answer row
    std::array<std::shared_ptr<ui::Label>, 3> values;
    std::shared_ptr<ui::WebView> explanation;
    bool complete = false;  // every page placed and shown
  };

  QString className() const override { return QStringLiteral("LookResultViewController"); }

  // The segments reply: a list with one entry per question, in the order asked.
  const platform::Value& array() const { return array_; }
  void setArray(const platform::Value& array) { array_ = array; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Pops the screen, animated (the back button's action).
  void back();

  void initBgView();
  // Starts the page of question `tag` (its question page first).
  void initScrollViewWithTag(int tag, const QString& content);
  // Builds the answer row of question `question` at y and starts its explanation page.
  void initViewWithY(qreal y, int question);
  // Creates option page `slot` (1 to 4, A to D) or the explanation page (5) of question `question` at y.
  void initxuanxiangViewWithY(qreal y, int question, int slot);
  // Shows the first question's page and hides the loading indicator.
  void showViewInS1();

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;
  // ui::ScrollViewDelegate (the pager)
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

  // What was derived from the reply, one entry per question.
  const QStringList& rightAnswerArray() const { return rightAnswerArray_; }
  const QStringList& myAnswerArray() const { return myAnswerArray_; }
  const QStringList& resultArray() const { return resultArray_; }
  const QStringList& jiexiArray() const { return jiexiArray_; }
  // The option pages' HTML of question q (four entries).
  const QStringList& contentArray(int question) const { return contentArrays_.at(std::size_t(question)); }

  std::shared_ptr<ui::Button> titleBt() const { return titleBt_; }
  std::shared_ptr<KMlabel> titleLab() const { return titleLab_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  int questionCount() const { return int(pages_.size()); }
  const QuestionPage& page(int question) const { return pages_.at(std::size_t(question)); }
  // The question shown (from 0): the one most of the pager shows.
  int currentQuestion() const { return current_; }
  // Web pages alive now (made and not released).
  int livePageCount() const;
  qreal webHeight() const { return web_height_; }

 private:
  enum Slot { kQuestion = 0, kExplanation = 5 };
  void derive();
  void pagerMoved();
  std::pair<int, int> heldAround(int question) const;
  void holdPagesAround(int question);
  void startQuestion(int question);
  void releaseQuestion(int question);
  std::shared_ptr<ui::WebView> makePage(int question, const QRectF& frame, const QString& html);
  void pageLoaded(ui::WebView& webView, bool measured);
  void placePage(int question, int slot, const std::shared_ptr<ui::WebView>& page, QSizeF size);
  void showQuestion(int question);
  void markLetters(int question);

  platform::Value array_;
  std::shared_ptr<ui::Button> titleBt_;
  std::shared_ptr<KMlabel> titleLab_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<QuestionPage> pages_;
  std::vector<int> generations_;  // bumped when a question's pages are released
  QStringList rightAnswerArray_, myAnswerArray_, resultArray_, jiexiArray_, questionArray_;
  std::vector<QStringList> contentArrays_;
  std::vector<int> rightIndex_, myIndex_;
  qreal web_height_ = 0;
  qreal button_height_ = 0;
  qreal shuipingpianyiliang_ = 0;
  qreal chuizhipianyiliang_ = 0;
  int current_ = 0;
  int heldAround_ = 0;  // the question whose neighbours are held with it
  bool firstShown_ = false;
};
