// StudyViewController, part: the zone splash, the profile reload of its go button, the first run's end.
#include "study/StudyViewController.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "profile/ChangeZoneViewController.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTabBarController.h"
#include "study/StudyViewControllerShared.h"

using platform::Value;
using ui::d;

// ---------------------------------------------------------------- first run: zone splash

void StudyViewController::zhezhaoView() {
  // Makes the controller's view visible again before the splash is drawn into it.
  view()->setHidden(false);
  if (auto t = tabs()) t->setIsShowKMTabbar(true);
  // Clears any splash from an earlier call before blackView_ is replaced below.
  removeBlackView();

  const qreal W = ui::screenWidth(), H = ui::screenHeight();
  blackView_ = ui::View::create(QRectF(0, 0, W, H));
  // The splash covers the whole screen and is fully opaque, so nothing of the study screen shows
  // until it is removed.
  blackView_->setBackgroundColor(ui::rgb(45, 92, 93));
  blackView_->setAlpha(1);
  view()->addSubview(blackView_);

  auto board = ui::ImageView::create(QRectF(0, d(170), d(750), d(598)));
  board->setImageNamed(QStringLiteral("heiban"));
  blackView_->addSubview(board);

  auto title = ui::ImageView::create(QRectF((W - d(276)) / 2, d(135), d(276), d(76)));
  title->setImageNamed(QStringLiteral("kemora_title"));
  blackView_->addSubview(title);

  const QString lines[] = {QStringLiteral("边学习，边赚零花钱！"), QStringLiteral("做任务，赚金币！"),
                           QStringLiteral("Q币，话费，iPhone任性兑换哦~")};
  for (int i = 0; i < 3; ++i) {
    // The three lines stack 44 apart inside the board, each spanning the full width W: the third
    // line (i = 2) sits at y = 50 + 88 = 138.
    auto line = KMlabel::initWithFrame(QRectF(0, 50 + 44 * i, W, 44), ui::white(), d(34), true, false, false, 1, lines[i]);
    line->setColor(ui::rgb(28, 107, 101));
    line->setFontFloat(2);
    board->addSubview(line);
  }

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // The zone button is centred and 230 wide, so its x is (W - 230) / 2, and it sits 20 below the
  // board.
  huanquBt_ = ui::Button::create(QRectF((W - 230) / 2, board->bottom() + 20, 230, d(60)));
  huanquBt_->setBackgroundImageNamed(QStringLiteral("dikaung"), ui::ControlState::Normal);
  // The handlers hold the controller weakly, so a button inside the controller's own view does not
  // keep the controller alive.
  huanquBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->huanQuFu();
  });
  blackView_->addSubview(huanquBt_);

  // The caption is inset 10 from the button's left edge and is as tall as the button. It starts
  // from huanqu_default_name until the zone list comes back.
  huanquLab_ = KMlabel::initWithFrame(QRectF(10, 0, huanquBt_->diy_width() - 10, huanquBt_->diy_height()),
                                      ui::rgb(110, 180, 182), d(32), false, false, false, 0, huanqu_default_name);
  huanquLab_->setColor(ui::rgb(4, 112, 116));
  huanquLab_->setFontFloat(2);
  huanquLab_->setUserInteractionEnabled(false);
  // Shortens a long default name so the tap words stay inside the button. A caption not ending in
  // kZoneSuffix is shown as it is.
  showZoneCaption(*huanquLab_, huanqu_default_name);
  huanquBt_->addSubview(huanquLab_);

  goButton_ = ui::Button::create(QRectF((W - 200) / 2, huanquBt_->bottom() + 20, 200, 44));
  goButton_->setImageNamed(QStringLiteral("zhenlaile"), ui::ControlState::Normal);
  goButton_->setImageNamed(QStringLiteral("zhenlaile_c"), ui::ControlState::Highlighted);
  goButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->deleteBlackView();
  });
  blackView_->addSubview(goButton_);
  (void)H;

  // Signed out, no zone list is asked for: the caption keeps its default, and choiceService_ and
  // serversArray_ keep their current values for huanQuFu.
  if (!signedIn()) return;
  const QString url = apiBase() + QStringLiteral("/users/servers");
  quietGet(url, [](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    const QString suggest = reply["suggestServer"].text();
    for (const Value& zone : reply["servers"].list()) {
      // A reply without suggestServer gives a null text, which matches no zone. If several zones
      // carry the suggested id, the last one read sets the default.
      if (!suggest.isNull() && zone["id"].text() == suggest) {
        self->huanqu_default_name = zone["name"].textOr(QString()) + kZoneSuffix;
        // A zone the student has chosen stays on the caption: the
        // suggestion must not take its place again.
        if (self->huanquLab_ && self->zoneName_.isEmpty()) showZoneCaption(*self->huanquLab_, self->huanqu_default_name);
      }
    }
    // A choiceService_ of "1" makes huanQuFu refuse to open the zone screen.
    self->choiceService_ = reply["choiceService"].text();
    // serversArray_ is only replaced by a real list, so a reply without one keeps the list held
    // before.
    if (reply["servers"].isList()) self->serversArray_ = reply["servers"];
  });
}

void StudyViewController::huanQuFu() {
  if (choiceService_ == QLatin1String("1")) {
    Alert::showHintMessageView(*this, QStringLiteral("暂时不能换区O(∩_∩)O~~"));
    return;
  }
  auto zones = std::make_shared<ChangeZoneViewController>();
  zones->setResultArray(serversArray_);
  // Without a navigation controller, the tap does nothing.
  if (auto nav = navigationController()) nav->pushViewController(zones, false);
}

void StudyViewController::deleteBlackView() {
  // The splash stays until the profile (and, after a registration, the task
  // list) has come back; meanwhile the go button takes no second tap.
  if (firstRunEnding_) return;
  // firstRunEnding_ is only set when the student is signed in and has a user path. Otherwise a
  // second tap runs every request below again.
  getStudentInfoData();
  if (auto t = tabs()) t->setIsShowKMTabbar(false);
  refreshIdentityRow(1000);
  getLevelAndXuefenData();
  getRedPointJsonData();
  getTaskRedPointJsonData();
  getActiveInfo();
  getBestScoreWithNewUser(QStringLiteral("newxasxsasa"));
  // Synchronized at once, so the mark is written out even if the application ends before the
  // replies come back.
  store().setObject(QStringLiteral("YES"), QStringLiteral("YESorNo"));
  store().synchronize();
  getDanmu();
}

void StudyViewController::getStudentInfoData() {
  const QString path = RequestSession::userPath();
  if (!signedIn() || path.isNull()) return;
  // Set before the request goes out, so taps made while it is in flight return early. Every
  // failure path clears it. On success it is cleared either here or by getIdData.
  firstRunEnding_ = true;
  const QString url = apiBase() + path;
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        // Only a profile ends the first run: anything else leaves the splash
        // and its go button for another try.
        if (!ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds)) {
          self->firstRunEnding_ = false;
          Alert::showHintMessageView(*self, messageOf(reply, kNetworkFailure));
          return;
        }
        // This flag picks who ends the first run. When it is set, the splash and the guard stay
        // until the task list's reply. Otherwise both go now, and "0" is stored under "show".
        if (self->kongzhi_xinshou_donghua_show) {
          // The splash goes, and the guard with it, when the task list is in.
          self->getIdData();
        } else {
          self->removeBlackView();
          self->profilePagesDone_ = false;
          self->firstRunEnding_ = false;
          store().setObject(QStringLiteral("0"), QStringLiteral("show"));
          store().synchronize();
        }

        // Copied in: a key the reply leaves out keeps its value, a JSON null
        // removes it; the codes are kept as their text.
        UserInfo& info = UserInfo::shareUserInfo();
        using Setter = void (UserInfo::*)(const Value&);
        // One profile key, the UserInfo setter that takes it, and whether the value is stored as
        // its text.
        struct Field {
          const char* key;
          Setter set;
          bool asText;
        };
        const Field fields[] = {
            {"achievement", &UserInfo::setAchievement, true}, {"astype", &UserInfo::setAstype, true},
            {"avatar", &UserInfo::setAvatar, false},           {"birthdate", &UserInfo::setBirthdate, false},
            {"city", &UserInfo::setCity, false},               {"creationdate", &UserInfo::setCreationdate, false},
            {"email", &UserInfo::setEmail, false},             {"gender", &UserInfo::setGender, false},
            {"grade", &UserInfo::setGrade, true},              {"groupid", &UserInfo::setGroupid, true},
            {"mobilenumber", &UserInfo::setMobilenumber, false}, {"modificationdate", &UserInfo::setModificationdate, false},
            {"nceetime", &UserInfo::setNceetime, false},       {"province", &UserInfo::setProvince, false},
            {"qq", &UserInfo::setQq, false},                   {"realname", &UserInfo::setRealname, false},
            {"school", &UserInfo::setSchool, false},           {"serverid", &UserInfo::setServerid, true},
            {"signature", &UserInfo::setSignature, false},     {"teachmaterial", &UserInfo::setTeachmaterial, true},
            {"tendency", &UserInfo::setTendency, true},        {"username", &UserInfo::setUsername, false},
            {"usertype", &UserInfo::setUsertype, true},
        };
        for (const Field& f : fields) {
          const QString key = QString::fromLatin1(f.key);
          // A key missing from the reply leaves the stored value untouched, unlike a null.
          if (!reply.contains(key)) continue;
          const Value& v = reply[key];
          Value stored = v;
          if (v.isNothing()) stored = Value();
          else if (f.asText) stored = Value(v.textOr(QString()));
          // An empty nickname is stored as the placeholder. A null nickname still clears the
          // stored value, and the label below then shows the placeholder.
          if (key == QLatin1String("realname") && v.isText() && v.text().isEmpty()) stored = Value(QStringLiteral("没有名字"));
          (info.*f.set)(stored);
        }
        // Saved once, after every field has been set.
        info.saveData();

        const QString name = info.realname().textOr(QString());
        self->nickNameLabel_->setText(name.isEmpty() ? QStringLiteral("没有名字") : name);
        // Width 1000 gives the name room while keeping the label's origin.
        fitLabel(*self->nickNameLabel_, 1000);
        auto head = self->headView_->headImageView();
        if (!info.avatar().textOr(QString()).isEmpty()) {
          HeadView::loadAvatar(*head);
        } else {
          // The gender is read from this reply, not from UserInfo. "0" gives the male icon, "1"
          // the female one, and anything else, absent included, the third icon.
          const QString gender = reply["gender"].text();
          head->setImageNamed(gender == QLatin1String("0")   ? QStringLiteral("male_icon")
                              : gender == QLatin1String("1") ? QStringLiteral("female_icon")
                                                             : QStringLiteral("dandan_icon"));
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // With the guard cleared, the go button can try again after a hint or a re-login.
        self->firstRunEnding_ = false;
        const Value body = Alert::getDict(response.bodyText());
        reLoginOrHint(*self, error, body);
      },
      lifetime());
}

void StudyViewController::getIdData() {
  const QString url = apiBase() + QStringLiteral("/users/jobs/v2");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // Used by both the success and the failure handler, so the splash goes whatever the reply is.
  auto endFirstRun = [](StudyViewController& self) {
    self.removeBlackView();
    self.profilePagesDone_ = false;
    self.firstRunEnding_ = false;
    store().setObject(QStringLiteral("0"), QStringLiteral("show"));
    store().synchronize();
  };
  ServerClient::manager()->get(
      url,
      [weakSelf, endFirstRun](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        // The first run ends before the jobs are read, so a reply without jobgroups just shows no
        // guide.
        endFirstRun(*self);
        // Only the first job group is looked at.
        const Value& jobs = reply["jobgroups"].at(0)["jobs"];
        // One guide, however many jobs of the first group carry the id.
        for (const Value& job : jobs.list()) {
          if (job["id"].integerValue() == 1) {
            std::weak_ptr<StudyViewController> weak = self;
            // The guide is queued rather than shown here, and it holds the controller weakly
            // because it may run after this reply handler has returned.
            self->enqueueGuide([weak] {
              if (auto s = weak.lock()) s->showFirstGuide();
            });
            break;
          }
        }
      },
      [weakSelf, endFirstRun](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        log(QStringLiteral("Error: %1").arg(error.text));
        endFirstRun(*self);
      },
      lifetime());
}
