// StudyViewController, part: the header's figures, the polls and the mailbox behind them, and the guides.
#include "study/StudyViewController.h"

#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/UserViewController.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ServiceRequest.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/ColorButton.h"
#include "shell/KMTabBarController.h"
#include "shell/RequestFailure.h"
#include "social/NoticeViewController.h"
#include "study/ShuoMingViewController.h"
#include "study/StudyViewControllerShared.h"

#include <algorithm>
#include <cmath>

using platform::Value;
using ui::d;

namespace {

// Gives the web service base used by the activity request below; the other requests in this file
// start from apiBase() instead.
QString webBase() { return ServiceRequest::web(); }

}  // namespace

// ---------------------------------------------------------------- bands

StudyViewController::Band StudyViewController::bandOf(float rate) {
  // The band edges are the same 0.45 and 0.75 marks drawn on both tracks: 0.44 is Low, both 0.45
  // and 0.75 are Medium, and 0.76 is High.
  if (rate < 0.45f) return Band::Low;
  if (rate <= 0.75f) return Band::Medium;
  return Band::High;
}

QString StudyViewController::bandWord(Band band) {
  // Maps a band to the one-character word shown at the end of a rate bar; only an enum value
  // outside the three cases reaches the empty string below.
  switch (band) {
    case Band::Low: return QStringLiteral("低");
    case Band::Medium: return QStringLiteral("中");
    case Band::High: return QStringLiteral("高");
  }
  return QString();
}

QString StudyViewController::bandFillPicture(Band band) {
  // Picks the fill picture for a bar from its band, so the fill's look changes exactly where
  // bandOf changes its answer.
  switch (band) {
    case Band::Low: return QStringLiteral("home_jinyan_progress1");
    case Band::Medium: return QStringLiteral("home_jinyan_progress2");
    case Band::High: return QStringLiteral("home_jinyan_progress3");
  }
  return QString();
}

QString StudyViewController::activityDropTip(Band before, Band after) {
  // Only a fall gives a tip. High to Medium gives the second picture; any fall into Low, from High
  // or from Medium, gives the first; rises and same-band results give a null string, which
  // dropGuides takes as no guide.
  if (before == Band::High && after == Band::Medium) return QStringLiteral("guide_tip_activity2");
  if (after == Band::Low && before != Band::Low) return QStringLiteral("guide_tip_activity1");
  return QString();
}

QString StudyViewController::accuracyDropTip(Band before, Band after) {
  // Same rule as the activity tip, with accuracy pictures: High to Medium, or any band into Low,
  // yields a name; anything else is null.
  if (before == Band::High && after == Band::Medium) return QStringLiteral("guide_tip_accuracy");
  if (after == Band::Low && before != Band::Low) return QStringLiteral("guide_tip_accuracy1");
  return QString();
}

// ---------------------------------------------------------------- polls

void StudyViewController::quietGet(const QString& url, QuietAnswer answered) {
  // Shared path for the header's silent GETs. The reply is parsed into a Value and handed to the
  // callback with a live owning pointer; if the controller is gone, nothing runs.
  log(url);
  // Weak captures keep an in-flight request from holding the controller alive.
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, answered = std::move(answered)](const net::HttpResponse& response) {
        // The callback gets the parsed body even when it is not the expected shape, so each answer
        // checks its own keys.
        if (auto self = weakSelf.lock()) answered(self, Alert::getDict(response.bodyText()));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        // At once, inside the handler: the re-login reads the failing request.
        if (auto self = weakSelf.lock())
          RequestFailure::reLoginOrLog(*self, error, QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

// Like quietGet, but the reply is logged and passed to ServiceRequest::keepItip before the answer
// runs, and a failure is only logged: no re-login and no hint.
void StudyViewController::getReminders(const QString& url, QuietAnswer answered) {
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, answered = std::move(answered)](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        ServiceRequest::keepItip(reply);
        answered(self, reply);
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        log(QStringLiteral("Error: %1").arg(error.text));
      },
      lifetime());
}

// Sets the mailbox badge from two counts: server messages plus the IM client's unread total. For
// example, 2 messages and 3 unread chats show "5"; both at zero hide the badge.
void StudyViewController::getRedPointJsonData() {
  if (!signedIn()) return;
  getReminders(ServiceRequest::remindUrl(), [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    const long long m = reply["messages"].integerValue();
    const long long u = services::IMClient::shared().totalUnreadCount();
    log(QStringLiteral("未读消息:%1").arg(u));
    if (m > 0 || u > 0) {
      self->xinNoBt_->setTitle(QString::number(m + u), ui::ControlState::Normal);
      self->xinNoBt_->setHidden(false);
    } else {
      self->xinNoBt_->setHidden(true);
    }
  });
}

// Reads the same reminder endpoint as the mailbox badge, but only to mark the tab bar.
void StudyViewController::getTaskRedPointJsonData() {
  if (!signedIn()) return;
  const QString url = ServiceRequest::remindUrl();
  log(url);
  getReminders(url, [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    auto t = self->tabs();
    if (!t) return;
    // Either reward count above zero sends 2 to the tab bar, otherwise -2.
    if (reply["jobRewards"].integerValue() > 0 || reply["messageBonus"].integerValue() > 0)
      t->setNoForRed(2);
    else
      t->setNoForRed(-2);
  });
}

void StudyViewController::getActiveInfo() {
  if (!signedIn()) return;
  // The app version goes in the query so the server can answer for this build.
  const QString url = QStringLiteral("%1/active/?version=%2").arg(webBase(), ToolUtils::getNeiBuAppVersion());
  quietGet(url, [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    log(QString::fromUtf8(reply.toJson()));
    // A reply without coins keeps the figure shown.
    const QString points = reply["points"].isNumber() || reply["points"].isText() ? reply["points"].text() : QString();
    if (!points.isNull()) {
      self->jinbiLabel_->setText(points);
      fitLabel(*self->jinbiLabel_, 100);
    }
    // The charm icon is moved after the coin label's right edge on every reply, even one that left
    // the label unchanged, so the row stays packed after the label's width changes.
    self->meiliImage_->setDiy_x(self->jinbiLabel_->right() + d(9));
    if (auto t = self->tabs()) {
      // The tab bar gets -4 only when signing is off in this reply and the stored itip is zero;
      // any other case sends 4.
      if (reply["sign_enabled"].integerValue() == 0 && UserInfo::shareUserInfo().itip().integerValue() == 0)
        t->setNoForRed(-4);
      else
        t->setNoForRed(4);
    }
    // The learning figures are fetched only after the coin reply arrives, so the charm and stamina
    // layout below starts from the coin label's final width.
    self->getUserLearnInfo();
  });
}

// ---------------------------------------------------------------- mailbox

void StudyViewController::openMail() { getMailData(); }

// Opens the mailbox by fetching it first; the notices page is pushed only with a list in hand.
void StudyViewController::getMailData() {
  // The flag drops repeated taps while a fetch is in flight; both handlers clear it, so the next
  // tap after any answer fetches again.
  if (mailLoading_ || !signedIn()) return;
  mailLoading_ = true;
  const QString url = apiBase() + QStringLiteral("/users/messages");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->mailLoading_ = false;
        const Value reply = Alert::getDict(response.bodyText());
        // A list is the mailbox; any other shape is read for its message, with kNetworkFailure as
        // the fallback text.
        if (!reply.isList()) {
          // A refusal in a map is no mailbox.
          Alert::showHintMessageView(*self, messageOf(reply, kNetworkFailure));
          return;
        }
        auto notices = std::make_shared<NoticeViewController>();
        notices->setTitleImageW(d(364.8));
        notices->setTitleImageH(d(100));
        notices->setKmArray(reply);
        // Without a navigation controller the fetched list is dropped and nothing is shown.
        if (auto nav = self->navigationController()) nav->pushViewController(notices, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->mailLoading_ = false;
        const Value body = Alert::getDict(response.bodyText());
        log(QStringLiteral("获取到的数据为Error：%1").arg(bodyForLog(error, response)));
        // reLoginOrHint chooses between a re-login and a hint using the error and the parsed error
        // body.
        reLoginOrHint(*self, error, body);
      },
      lifetime());
}

// ---------------------------------------------------------------- header

void StudyViewController::addTap(const std::shared_ptr<ui::View>& view, void (StudyViewController::*tap)()) {
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  view->setUserInteractionEnabled(true);
  view->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, tap] {
    if (auto self = weakSelf.lock()) (self.get()->*tap)();
  }));
}

// Builds a header icon inside navView_, so its frame is in navView_ coordinates, not the view's.
std::shared_ptr<ui::ImageView> StudyViewController::headerImage(const QRectF& frame, const QString& name,
                                                                void (StudyViewController::*tap)()) {
  auto image = ui::ImageView::create(frame);
  image->setImageNamed(name);
  addTap(image, tap);
  navView_->addSubview(image);
  return image;
}

void StudyViewController::initNavgationView() {
  const qreal W = ui::screenWidth();
  // The header sits 20 points below the view's top; every header frame below is relative to
  // navView_ and needs that 20 added to land in view coordinates, as the bullet rows' tap areas
  // do.
  navView_ = ui::View::create(QRectF(0, 20, W, d(220)));
  view()->addSubview(navView_);

  auto background = ColorButton::initWithFrame(QRectF(0, 0, W, d(220)), {ui::rgb(56, 94, 97), ui::rgb(13, 42, 45)}, 0);
  navView_->addSubview(background);

  // The head view is built with the stored grade; layoutGradeCaption later resizes its caption for
  // that grade.
  headView_ = HeadView::initWithFrame(QRectF(d(20), 0, d(144), d(144)), d(20), ui::white(), ui::rgb(137, 64, 0),
                                      Alert::getGrade());
  addTap(headView_, &StudyViewController::toUser);
  navView_->addSubview(headView_);

  nickNameLabel_ = ui::Label::create(QRectF(d(172), d(26), d(100), d(34)));
  nickNameLabel_->setFont(ui::Font::system(d(32)));
  nickNameLabel_->setTextColor(ui::white());
  navView_->addSubview(nickNameLabel_);

  // Zero-sized at first and sized by fitLabel below; its y centres a d(22)-high label on the
  // nickname line.
  levelXBLabel_ = KMlabel::initWithFrame(
      QRectF(nickNameLabel_->right() + d(5), nickNameLabel_->diy_y() + (nickNameLabel_->diy_height() - d(22)) / 2, 0, 0),
      ui::white(), d(20), false, false, false, 1, QString());
  levelXBLabel_->setColor(ui::rgb(137, 64, 0));
  levelXBLabel_->setFontFloat(1);
  levelXBLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  // Caps the level label at d(70) until getLevelAndXuefenData lays it out again over its
  // background.
  fitLabel(*levelXBLabel_, d(70));
  addTap(levelXBLabel_, &StudyViewController::clickDengliButton);
  navView_->addSubview(levelXBLabel_);

  xinButton_ = ui::Button::create(QRectF(W - d(72) - d(30), d(27), d(72), d(75)));
  xinButton_->setImageNamed(QStringLiteral("xinfeng"), ui::ControlState::Normal);
  xinButton_->setImageNamed(QStringLiteral("xinfeng_c"), ui::ControlState::Highlighted);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  xinButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->openMail();
  });
  navView_->addSubview(xinButton_);

  // A 14-point square over the envelope's top-right corner, overlapping it by 9 points across and
  // 3 points up; a 7-point corner radius with clipping makes it a circle.
  xinNoBt_ = Alert::DIYButtonWithFrame(QRectF(xinButton_->right() - 9, xinButton_->diy_y() - 3, 14, 14), QString(), 9);
  xinNoBt_->setBackgroundColor(QColor(Qt::red));
  xinNoBt_->setCornerRadius(7);
  xinNoBt_->setClipsToBounds(true);
  xinNoBt_->setTitleColor(ui::white(), ui::ControlState::Normal);
  xinNoBt_->setUserInteractionEnabled(false);  // a count, not a button: taps go to the mailbox
  xinNoBt_->setHidden(true);
  navView_->addSubview(xinNoBt_);

  // The divider is a stretchable strip along the header's bottom 18 points; the 2-point side
  // insets keep its ends from stretching.
  auto divider = ui::ImageView::create(QRectF(0, d(220) - d(18), W, d(18)));
  divider->setImage(ui::Image::named(QStringLiteral("shouyexian")).resizableImage(ui::EdgeInsets(0, 2, 0, 2)));
  navView_->addSubview(divider);

  // The coin icon starts d(5) left of the nickname and d(10) below it; the rest of the figure row
  // hangs off this frame.
  jinbiImage_ = headerImage(QRectF(nickNameLabel_->diy_x() - d(5), nickNameLabel_->bottom() + d(10), d(44), d(44)),
                            QStringLiteral("icon_jinbi"), &StudyViewController::clickJinBiLogo);

  // Every figure label is tappable, starts zero-sized, and takes its width from fitLabel once its
  // text is known.
  auto figure = [this](const QPointF& origin, void (StudyViewController::*tap)()) {
    auto label = KMlabel::initWithFrame(QRectF(origin, QSizeF(0, 0)), ui::white(), d(20), false, false, true, 1,
                                        QStringLiteral("  "));
    label->setColor(ui::rgb(14, 43, 46));
    label->setFontFloat(2);
    addTap(label, tap);
    navView_->addSubview(label);
    return label;
  };
  jinbiLabel_ = figure(QPointF(jinbiImage_->right() + d(9), jinbiImage_->diy_y() + d(10)),
                       &StudyViewController::clickJinBiLabel);
  fitLabel(*jinbiLabel_, 100);

  meiliImage_ = headerImage(QRectF(jinbiLabel_->right() + d(9), jinbiImage_->diy_y(), d(44), d(44)),
                            QStringLiteral("icon_meili"), &StudyViewController::clickMeiliLogo);
  meiliLabel_ = figure(QPointF(meiliImage_->right() + d(9), meiliImage_->diy_y() + d(10)),
                       &StudyViewController::clickMeiliLabel);
  // Charm keeps a fixed d(30) width until getUserLearnInfo sets its text and fits it.
  meiliLabel_->setFrame(QRectF(meiliLabel_->frame().topLeft(), QSizeF(d(30), 0)));

  tiliImage_ = headerImage(QRectF(meiliLabel_->right() + d(9), meiliImage_->diy_y(), d(44), d(44)),
                           QStringLiteral("icon_tili"), &StudyViewController::clickTiliLogo);

  // The two d(334) tracks are centred as a pair with a d(20) gap: the left one starts half the
  // leftover width in, and the right one starts a track width plus the gap after it.
  huoyueduImage_ = headerImage(QRectF((W - 2 * d(334) - d(20)) / 2, d(145), d(334), d(50)),
                               QStringLiteral("huoyuedu"), &StudyViewController::clickHuoyueduLogo);
  rightLvImage_ = headerImage(QRectF(huoyueduImage_->diy_x() + d(334) + d(20), d(145), d(334), d(50)),
                              QStringLiteral("zhunquelv"), &StudyViewController::clickZhunquelvLogo);

  for (const auto& track : {huoyueduImage_, rightLvImage_}) {
    const qreal tw = track->diy_width(), th = track->diy_height();
    // Two marks per track at the band edges. The bar's usable length starts 35 points in, so a
    // mark sits at 35 + (tw − 35) × edge, less d(7); for tw = 335 the 0.45 mark is at 170 − d(7).
    for (const qreal at : {0.45, 0.75}) {
      auto mark = ui::View::create(QRectF((tw - 35) * at + 35 - d(7), d(7), d(2), th - d(14)));
      mark->setBackgroundColor(ui::rgb(125, 71, 18, 0.8));
      // The marks take no touches, so a tap on them still reaches the track's explanation page.
      mark->setUserInteractionEnabled(false);
      track->addSubview(mark);
    }
  }
}

// Reshapes the grade caption under the avatar. Without a caption button nothing changes.
void StudyViewController::layoutGradeCaption() {
  auto button = headView_->belowButton();
  if (!button) return;
  const QString grade = Alert::getGrade();
  const QRectF head = headView_->headImageView()->frame();
  QRectF frame = button->frame();
  // The caption's width follows the grade name, as the head view lays it out.
  if (grade.size() < 4) {
    frame.setX(head.right() - d(50));
    frame.setWidth(d(64));
  } else {
    frame.setX((headView_->diy_width() - d(120)) / 2);
    frame.setWidth(d(120));
  }
  button->setFrame(frame);
  if (auto caption = button->kmlabel()) {
    // The caption label fills the resized button from its origin.
    caption->setFrame(QRectF(0, 0, frame.width(), frame.height()));
    caption->setText(grade);
  }
}

// Reloads the avatar and the nickname. The grade caption is laid out again only when signed in;
// the nickname width cap comes from the caller.
void StudyViewController::refreshIdentityRow(qreal nicknameFitWidth) {
  HeadView::loadAvatar(*headView_->headImageView());
  if (signedIn()) layoutGradeCaption();
  const QString name = UserInfo::shareUserInfo().realname().textOr(QString());
  // An empty or missing real name shows the placeholder instead of a blank label.
  nickNameLabel_->setText(name.isEmpty() ? QStringLiteral("没有名字") : name);
  fitLabel(*nickNameLabel_, nicknameFitWidth);
}

void StudyViewController::getLevelAndXuefenData() {
  const QString path = RequestSession::userPath(QStringLiteral("/learning"));
  // Without a sign-in or a user path there is no learning endpoint, and the header keeps its
  // level.
  if (!signedIn() || path.isNull()) return;
  quietGet(apiBase() + path, [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    const Value& level = reply["level"];
    if (!level.isNumber() && !level.isText()) return;  // nothing to show: the header keeps its level
    auto label = self->levelXBLabel_;
    label->setText(QStringLiteral("lv.%1").arg(level.text()));
    label->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // Measures the text against a 100-point width, with height unbounded, to size the background
    // picture.
    const QSizeF s = label->sizeThatFits(QSizeF(100, 9999));
    // The old background is released before a new one is made, so repeated replies never stack
    // pictures.
    if (self->levelImage_) Alert::releaseView(self->levelImage_);
    // The background starts at the nickname's right edge and is 4 points wider and 3 taller than
    // the text, starting 1 point above the label.
    self->levelImage_ = ui::ImageView::create(QRectF(self->nickNameLabel_->right(), label->diy_y() - 1,
                                                     s.width() + 4, s.height() + 3));
    self->levelImage_->setImageNamed(QStringLiteral("lv_bg"));
    self->addTap(self->levelImage_, &StudyViewController::clickDengliButton);
    self->navView_->addSubview(self->levelImage_);
    // The label moves 2 points inside the picture and comes to the front, because the picture was
    // added after it.
    label->setFrame(QRectF(self->levelImage_->diy_x() + 2, label->diy_y(), s.width(), s.height()));
    self->navView_->bringSubviewToFront(label);
  });
}

void StudyViewController::getUserLearnInfo() {
  const QString path = RequestSession::userPath(QStringLiteral("/learning"));
  if (!signedIn() || path.isNull()) return;
  quietGet(apiBase() + path, [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    log(QString::fromUtf8(reply.toJson()));
    // A reply that is not a map, such as an error list, leaves every figure as it was.
    if (!reply.isMap()) return;  // no figures: the header keeps what it showed

    // Charm, then the stamina icon after it.
    const Value& usercp = reply["usercp"];
    if (usercp.isNumber() || usercp.isText()) self->meiliLabel_->setText(usercp.text());
    // Fitting and moving happen even when usercp is absent, so the stamina icon still follows
    // charm's current width.
    fitLabel(*self->meiliLabel_, 100);
    self->meiliLabel_->setDiy_x(self->meiliImage_->right() + d(9));
    self->tiliImage_->setDiy_x(self->meiliLabel_->right() + d(9));

    // Stamina: rebuilt only when its texts change.
    const QString hp = reply["hp"].textOr(QString()), max = QStringLiteral("/%1").arg(reply["hpMax"].textOr(QString()));
    // The labels are rebuilt when missing or when either text differs, then placed after the
    // stamina icon's current position.
    if (!self->tiliLabel_ || !self->tiliMaxLabel_ || self->tiliLabel_->text() != hp ||
        self->tiliMaxLabel_->text() != max) {
      if (self->tiliLabel_) Alert::releaseView(self->tiliLabel_);
      if (self->tiliMaxLabel_) Alert::releaseView(self->tiliMaxLabel_);
      const QRectF icon = self->tiliImage_->frame();
      // A value above its maximum is tinted in a different colour from the plain white.
      const bool over = reply["hp"].integerValue() > reply["hpMax"].integerValue();
      auto make = [&self](const QPointF& origin, const QString& text, const QColor& color) {
        auto label = KMlabel::initWithFrame(QRectF(origin, QSizeF(0, 0)), color, d(20), false, false, true, 1, text);
        label->setColor(ui::rgb(14, 43, 46));
        label->setFontFloat(2);
        fitLabel(*label, 100);
        self->addTap(label, &StudyViewController::clickTiliLabel);
        self->navView_->addSubview(label);
        return label;
      };
      // The value sits d(9) after the icon and d(10) below its top; the max label starts at the
      // value's right edge on the same line.
      self->tiliLabel_ = make(QPointF(icon.right() + d(9), icon.top() + d(10)), hp,
                              over ? ui::rgb(147, 252, 255) : ui::white());
      self->tiliMaxLabel_ = make(QPointF(self->tiliLabel_->right(), self->tiliLabel_->diy_y()), max, ui::white());
    }

    // Rates: read in single precision and kept within 0-1. A rate the
    // reply does not carry is drawn empty and neither compared nor kept.
    auto rate = [&reply](const char* key, bool* present) {
      const Value& v = reply[key];
      *present = v.isNumber() || v.isText();
      const float r = v.floatValue();
      // NaN or infinity becomes 0, and other values are clamped: 1.3 draws as 1 and −0.2 as 0.
      return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
    };
    bool hasA = false, hasC = false;
    const float a = rate("activityRate", &hasA), c = rate("accuracyRate", &hasC);
    UserInfo& user = UserInfo::shareUserInfo();
    // The stored rates from the last load are the 'before' side of the comparison.
    const float pa = float(user.activityRate()), pc = float(user.accuracyRate());
    log(QStringLiteral("activityRate:%1 accuracyRate:%2").arg(a).arg(c));
    // A rate missing from the reply is compared with itself, so its band cannot change and no
    // guide comes from it.
    self->dropGuides(hasA ? pa : a, a, hasC ? pc : c, c);
    // Only rates the reply carried are stored, so a missing key does not wipe the stored value.
    if (hasA) user.setActivityRate(a);
    if (hasC) user.setAccuracyRate(c);
    // Both bars are drawn every time, with a missing rate drawn as an empty fill.
    self->showRateBar(a, true);
    self->showRateBar(c, false);
  });
}

// Replaces the fill on one track. The fill starts 35 points in (35.3 on accuracy) and spans rate ×
// (tw − 38); with rate 0.5 and tw 338 it is 150 wide.
void StudyViewController::showRateBar(float rate, bool activity) {
  auto track = activity ? huoyueduImage_ : rightLvImage_;
  auto& fill = activity ? huoyueduBt_ : rightLvBt_;
  // The previous fill and its word go first, so only one fill stays on a track.
  if (fill) Alert::releaseView(fill);
  const Band band = bandOf(rate);
  const qreal tw = track->diy_width();
  fill = ui::Button::create(QRectF(activity ? 35 : 35.3, 2.5, qreal(rate) * (tw - 38), 16.4));
  fill->setTitleFont(ui::Font::system(10));
  fill->setUserInteractionEnabled(false);
  fill->setAdjustsImageWhenHighlighted(false);
  fill->setBackgroundImage(ui::Image::named(bandFillPicture(band)).resizableImage(ui::EdgeInsets(5, 10, 5, 10)),
                           ui::ControlState::Normal);
  track->addSubview(fill);

  struct Look {
    QColor text, outline;
    float width;
    qreal activityW, accuracyW;
  };
  // Each band fixes the word's colour, outline, outline width and label width. The label width
  // differs by bar for Low and High, and is the same on both bars for Medium.
  const Look look = band == Band::Low      ? Look{ui::rgb(210, 210, 210), ui::rgb(63, 63, 63), 2, 34, 36}
                    : band == Band::Medium ? Look{ui::rgb(255, 247, 122), ui::rgb(137, 64, 0), 1, 34, 34}
                                           : Look{ui::rgb(221, 244, 148), ui::rgb(28, 107, 101), 1, 36, 34};
  const qreal w = d(activity ? look.activityW : look.accuracyW);
  // At the fill's right end; a fill narrower than the word keeps it inside the track.
  auto word = KMlabel::initWithFrame(QRectF(std::max<qreal>(0, fill->diy_width() - w), 0, w, fill->diy_height() - d(2)),
                                     look.text, d(24), false, false, true, 1, bandWord(band));
  word->setColor(look.outline);
  word->setFontFloat(look.width);
  fill->addSubview(word);
}

void StudyViewController::dropGuides(float activityBefore, float activityAfter, float accuracyBefore,
                                     float accuracyAfter) {
  const QString activityTip = activityDropTip(bandOf(activityBefore), bandOf(activityAfter));
  const QString accuracyTip = accuracyDropTip(bandOf(accuracyBefore), bandOf(accuracyAfter));
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // Both fell in one load: the accuracy guide is the one shown (it used to
  // replace the activity guide at once).
  if (!accuracyTip.isNull()) {
    // The tip is captured by value, and the controller weakly, because the guide may run much
    // later from the queue's timer.
    enqueueGuide([weakSelf, accuracyTip] {
      if (auto self = weakSelf.lock()) self->showAccuracyGuide(accuracyTip);
    });
  } else if (!activityTip.isNull()) {
    enqueueGuide([weakSelf, activityTip] {
      if (auto self = weakSelf.lock()) self->showActivityGuide(activityTip);
    });
  }
}

void StudyViewController::pushExplanation(const QString& type) {
  // The number picks the explanation page: coins 1, level 2, charm 3, stamina 4, activity 5,
  // accuracy 6.
  auto page = std::make_shared<ShuoMingViewController>();
  page->setType(type);
  // The explanation page is pushed without animation; with no navigation controller nothing
  // happens.
  if (auto nav = navigationController()) nav->pushViewController(page, false);
}

void StudyViewController::toUser() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<UserViewController>(), true);
}
void StudyViewController::clickJinBiLogo() { pushExplanation(QStringLiteral("1")); }
void StudyViewController::clickJinBiLabel() { pushExplanation(QStringLiteral("1")); }
void StudyViewController::clickDengliButton() { pushExplanation(QStringLiteral("2")); }
void StudyViewController::clickMeiliLogo() { pushExplanation(QStringLiteral("3")); }
void StudyViewController::clickMeiliLabel() { pushExplanation(QStringLiteral("3")); }
void StudyViewController::clickTiliLogo() { pushExplanation(QStringLiteral("4")); }
void StudyViewController::clickTiliLabel() { pushExplanation(QStringLiteral("4")); }
void StudyViewController::clickHuoyueduLogo() { pushExplanation(QStringLiteral("5")); }
void StudyViewController::clickZhunquelvLogo() { pushExplanation(QStringLiteral("6")); }

// ---------------------------------------------------------------- guides

void StudyViewController::enqueueGuide(std::function<void()> show) {
  // Guides go through a FIFO queue, so a guide asked for while an overlay is up waits its turn
  // instead of stacking.
  guideQueue_.push_back(std::move(show));
  showQueuedGuide();
}

bool StudyViewController::canShowGuide() const {
  auto t = tabs();
  // The overlay before it, a first-run page or splash, another tab or screen
  // on top, a signed-out tab: the guide waits.
  return t && !t->blackBgView() && signedIn() && isShownTab() && !blueView_ && !blackView_ && isViewLoaded() &&
         !viewIfLoaded()->isHidden();
}

// Pops and shows at most one guide per call, then keeps or stops the polling timer to match what
// is left.
void StudyViewController::showQueuedGuide() {
  // With nothing queued, a running watch is stopped so the timer does not tick idly.
  if (guideQueue_.empty()) {
    if (guideWatch_) {
      guideWatch_->invalidate();
      guideWatch_.reset();
    }
    return;
  }
  if (canShowGuide()) {
    auto show = std::move(guideQueue_.front());
    guideQueue_.pop_front();
    show();
  }
  // Overlays close in many places (the tab controller's own guides, the
  // reward panel): the queue looks again twice a second while guides wait.
  if (!guideQueue_.empty() && !guideWatch_) {
    std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
    // A repeating 0.5 s timer on the common run loop mode, tied to lifetime(), with a weak capture
    // so it never keeps the controller alive.
    guideWatch_ = platform::Scheduler::main().scheduleTimer(
        0.5, true,
        [weakSelf](platform::Timer&) {
          if (auto self = weakSelf.lock()) self->showQueuedGuide();
        },
        platform::RunLoopMode::Common, lifetime());
  } else if (guideQueue_.empty() && guideWatch_) {
    guideWatch_->invalidate();
    guideWatch_.reset();
  }
}

// Hooks both taps onto the overlay the tab controller has just built; it must run after the
// add…GuideView call so imageView() and blackBgView() refer to the new overlay.
void StudyViewController::wireGuideTaps(KMTabBarController& t, void (StudyViewController::*onPicture)()) {
  // A tap on the guide's picture does what it points at; a tap beside it closes it.
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  t.imageView()->setUserInteractionEnabled(true);
  t.imageView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, onPicture] {
    if (auto self = weakSelf.lock()) (self.get()->*onPicture)();
  }));
  t.blackBgView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearBlackBgView();
  }));
}

// The first-run guide, whose picture leads to the rewards tab.
void StudyViewController::showFirstGuide() {
  auto t = tabs();
  if (!t) return;
  t->addFirstGuideView();
  wireGuideTaps(*t, &StudyViewController::clickToLingshang);
}

void StudyViewController::showActivityGuide(const QString& tip) {
  auto t = tabs();
  if (!t) return;
  t->addHuoyueduGaoToZhongGuideView();
  // The same overlay shows either activity picture; the tip name picks which.
  t->huoyueduGuideImageView()->setImageNamed(tip);
  wireGuideTaps(*t, &StudyViewController::clickHuoyueduGuideView);
}

void StudyViewController::showAccuracyGuide(const QString& tip) {
  auto t = tabs();
  if (!t) return;
  t->addZhunquelvGaoToZhongGuideView();
  t->zhunquelvGuideImageView()->setImageNamed(tip);
  wireGuideTaps(*t, &StudyViewController::clickzhunquelvGuideView);
}

// Both guide pictures only close the overlay, which also lets the next queued guide come up.
void StudyViewController::clickHuoyueduGuideView() {
  log(QStringLiteral("点击了活跃度引导"));
  clearBlackBgView();
}

void StudyViewController::clickzhunquelvGuideView() {
  log(QStringLiteral("点击了准确率引导"));
  clearBlackBgView();
}

namespace {
// Takes the overlay off screen, drops the tab controller's pointer so canShowGuide can pass, and
// stops and forgets the tab controller's timer.
void closeOverlay(KMTabBarController& t) {
  if (auto overlay = t.blackBgView()) overlay->removeFromSuperview();
  t.setBlackBgView(nullptr);
  if (auto timer = t.timer()) timer->invalidate();
  t.setTimer(nullptr);
}
}  // namespace

void StudyViewController::clearBlackBgView() {
  if (auto t = tabs()) closeOverlay(*t);
  // The queue is checked at once, so a waiting guide shows without waiting for the next tick.
  showQueuedGuide();
}

void StudyViewController::clickToLingshang() {
  auto t = tabs();
  if (!t) return;
  // Not clearBlackBgView(): a waiting guide must not come up on the way to
  // the rewards tab.
  closeOverlay(*t);
  // The index is set and the rewards button passed to changeViewController, which then gets the
  // rewards guide on top.
  t->setSelectedIndex(KMTabBarController::Rewards);
  t->changeViewController(t->barButton(KMTabBarController::Rewards));
  t->addLingshangGuideView();
}
