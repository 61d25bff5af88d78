#pragma once
// The answering screen: one answering session, question by question. Each
// question and its four options are HTML pages placed one under another in a
// scroll view; the student chooses an option and confirms it, lets the
// countdown run out, or spends an item card. Every answer goes to the service
// at once; when no next question comes back the result screen is pushed.
//
// The creator sets the answering-session record (the reply of the session
// start) with setDict() and the unit id with setUnitid() before the push; the
// result screen's study-again action sets both again and pops back here. A
// session set with setDict() starts when the screen next comes on screen.
//
// There is no back button and no swipe-back: the screen never holds the
// student without a question. A record or a next question that cannot be
// asked ends in a message whose button leads back to the study tab; a failed
// answer offers to send it again or to leave the session.
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"
#include "shell/KmButton.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace ui {
class AlertController;
}

class ExerciseViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  // Where a question stands (what the student can do with it).
  enum class State {
    Idle,        // no session started yet, or the session was left
    Loading,     // the pages of the question load, hidden
    Running,     // the countdown runs; no option chosen
    Selected,    // an option is chosen, OK can be tapped
    Answering,   // the automatic-correct card's right option shakes
    Submitting,  // the answer is on its way; no question shows
    Failed,      // the answer could not be sent: send again or leave
    Ended        // the result screen was pushed, or the session cannot go on
  };
  // The card kinds, by their "id".
  static constexpr int kAutoCardId = 1;
  static constexpr int kExtendCardId = 3;
  // Tags of the card buttons: 1000 + position.
  static constexpr int kCardTagBase = 1000;
  // How long the pages of one question may take to load and be measured
  // before those not yet measured keep their first size and the question
  // shows.
  static constexpr double kQuestionWait = 10.0;
  // The renderer group of options A and C (the others use the shared one).
  static constexpr int kSecondRenderer = 1;

  QString className() const override { return QStringLiteral("ExerciseViewController"); }

  // The answering-session record ("id", "ecount", "items", "segments").
  const platform::Value& dict() const { return dict_; }
  void setDict(const platform::Value& dict);
  // The unit id text, "-1" for the smart set; handed on to the result screen.
  QString unitid() const { return unitid_; }
  void setUnitid(const QString& unitid) { unitid_ = unitid; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Building ----
  void initBgView();
  void initQuerenBt();
  // The row of four card buttons from itemsArray(), replacing an earlier row.
  void initSelectView();
  // Creates the question page of exerciseDict() and starts loading it.
  void loadUrlToWebView();
  // Creates option page and letter button number `tag` (0 to 3) at height y.
  void initxuanxiangViewWithY(qreal y, int tag);
  // Shows every view in the scroll view (the question appears).
  void showViewInScrollview();

  // ---- The student's actions ----
  void clickWebViewA();
  void clickWebViewB();
  void clickWebViewC();
  void clickWebViewD();
  // Selects the option of that letter button.
  void clickBt(const std::shared_ptr<KmButton>& bt);
  // Spends the card of that card button.
  void daojuBtClick(const std::shared_ptr<ui::Button>& bt);
  // Confirms the selected option.
  void okBtClick();

  // ---- Time ----
  // One tick of the countdown.
  void daojishi();
  // One tick of the fast count-up while an extend-time card is applied.
  void zengjishi();

  // ---- Requests ----
  // Sends the card request for the card id text.
  void useDaojuJsonData(const QString& cardId);
  // Submits the answer to the current segment (no answer id: the time ran
  // out). The first argument is not used.
  void getJsonData(const QString& unitid, const std::optional<QString>& selectAnswerId);

  // Shakes a view (the automatic-correct card's right option).
  static void earthquake(const std::shared_ptr<ui::View>& view);

  // ui::WebViewDelegate
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;

  // The countdown's text: "m:0s" below ten seconds, "m:ss" otherwise.
  static QString timeText(qint64 seconds);
  // An option's text without its own letter's prefix ("B. 12" -> "12" for B).
  static QString withoutLetterPrefix(const QString& content, int index);
  // Whether a segment record holds a question that can be asked: an "id", an
  // "exercise" object and exactly four option objects.
  static bool isAskable(const platform::Value& segment);

  // ---- What the screen shows and holds (tests read these) ----
  State state() const { return state_; }
  std::shared_ptr<ui::Button> titleBt() const { return titleBt_; }
  std::shared_ptr<KMlabel> titleLab() const { return titleLab_; }
  std::shared_ptr<ui::Button> timerBt() const { return timerBt_; }
  std::shared_ptr<KMlabel> timerLab() const { return timerLab_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  // The option page of letter 0 to 3 (null until created).
  std::shared_ptr<ui::WebView> optionWebView(int index) const { return optionWebViews_.at(std::size_t(index)); }
  std::shared_ptr<KmButton> letterButton(int index) const { return letterButtons_.at(std::size_t(index)); }
  std::shared_ptr<ui::Button> tapArea(int index) const { return tapAreas_.at(std::size_t(index)); }
  std::shared_ptr<ui::Button> daojuButton(int index) const { return daojuButtons_.at(std::size_t(index)); }
  std::shared_ptr<KMlabel> numLabel(int index) const { return numLabels_.at(std::size_t(index)); }
  std::shared_ptr<ui::Button> querenBt() const { return querenBt_; }
  const platform::Value& itemsArray() const { return itemsArray_; }
  const platform::Value& exerciseDict() const { return exerciseDict_; }
  QString selectAnswerId() const { return selectAnswerId_; }
  QString dmeid() const { return dmeid_; }
  QString segmentid() const { return segmentid_; }
  QString ecount() const { return ecount_; }
  qint64 limitSecs() const { return limitSecs_; }
  qint64 addTime() const { return addTime_; }
  qreal webHeight() const { return web_height_; }
  // The running timer (countdown or count-up), null when none.
  std::shared_ptr<platform::Timer> timer() const { return timer_; }
  // The number of the question shown, from 1.
  int questionNumber() const { return questionNumber_; }

 private:
  // Starts the session held in dict(): fields, progress, card row, first question.
  void startSession();
  // Makes `segment` the current question and starts laying it out.
  void startSegment(const platform::Value& segment);
  // Drops every view of the question and releases its pages.
  void clearQuestion();
  // The question cannot be asked: a message whose button leads back.
  void endWithMessage(const QString& message);
  void backToStudyTab();
  // Measures a loaded page, resizes it and creates the next one.
  void pageDidLoad(const std::shared_ptr<ui::WebView>& page);
  void placePage(const std::shared_ptr<ui::WebView>& page, QSizeF size);
  std::shared_ptr<ui::WebView> makePage(const QRectF& frame, const QString& html, int rendererGroup = 0);
  // Places the question kQuestionWait seconds after its pages started
  // loading, whatever pages have not been measured by then.
  void watchPages();
  void addTapArea(int index);
  void startCountdown(platform::RunLoopMode mode);
  void stopTimer();
  void pauseTimer();
  void resumeCountdown();
  void timeOut();
  void setOkEnabled(bool enabled);
  void showProgress();
  void showTime();
  // The card record of that id in itemsArray(), absent when none.
  platform::Value cardRecord(int id) const;
  bool cardRowLive() const;
  void cardReply(const platform::Value& reply, int generation, int cardId);
  void cardFailed(int generation, int cardId, const QString& message);
  void applyDelay(qint64 seconds);
  void applyAutoAnswer(const platform::Value& correctAnswer);
  void answerReply(const platform::Value& reply);
  void answerFailed(const net::HttpError& error, const platform::Value& body, bool resend);
  void answerRecordedAlready(const platform::Value& body);
  void offerResend(const QString& message);
  void pushResult();

  platform::Value dict_;
  QString unitid_;
  int dictGeneration_ = 0;     // bumped by setDict()
  int startedGeneration_ = -1;  // the dict() generation that was started

  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::Button> titleBt_;
  std::shared_ptr<KMlabel> titleLab_;
  std::shared_ptr<ui::Button> timerBt_;
  std::shared_ptr<KMlabel> timerLab_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  platform::Value itemsArray_;
  std::shared_ptr<ui::WebView> webView_;
  std::array<std::shared_ptr<ui::WebView>, 4> optionWebViews_;
  std::array<std::shared_ptr<KmButton>, 4> letterButtons_;
  std::array<std::shared_ptr<ui::Button>, 4> tapAreas_;
  // The measured sizes of the question page and its four options, as each
  // one is measured (an empty size: the page keeps its first one).
  std::array<std::optional<QSizeF>, 5> measured_;
  // The options' answer ids, as text: ids may exceed a view tag's range.
  std::array<QString, 4> optionIds_;
  std::array<std::shared_ptr<ui::Button>, 4> daojuButtons_;
  std::array<std::shared_ptr<KMlabel>, 4> numLabels_;
  platform::Value exerciseDict_;
  std::shared_ptr<ui::Button> querenBt_;
  std::shared_ptr<KmButton> previousBtn_;
  QString selectAnswerId_;
  QString dmeid_;
  QString segmentid_;
  QString ecount_;
  qint64 limitSecs_ = 0;
  std::shared_ptr<platform::Timer> timer_;
  qint64 addTime_ = 0;
  qint64 countUpTicks_ = 0;
  qreal web_height_ = 0;

  State state_ = State::Idle;
  int questionNumber_ = 0;
  int questionGeneration_ = 0;  // bumped for every question laid out or dropped
  bool cardBusy_ = false;       // a card request or its count-up is under way
  // The answer last sent (to send it again after a failure).
  std::optional<QString> sentAnswer_;
  // The next getJsonData() sends the last answer again ("重新提交").
  bool resendNext_ = false;
  std::weak_ptr<ui::AlertController> alert_;
  // The last question's page, out of the view tree, kept only until the next
  // question's first page has loaded: the page engine's process stays up
  // between two questions instead of starting again for each.
  std::shared_ptr<ui::WebView> lastPage_;
  // Keeps the second renderer (options A and C) started from one question
  // to the next; let go when the session ends, so that the result screen and
  // the review run with one renderer.
  std::shared_ptr<void> secondRenderer_;
};
