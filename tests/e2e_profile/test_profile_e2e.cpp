// The profile screens against the stand-in over loopback HTTP, with the
// program's own HTTP client: from the me tab a student changes the nickname,
// the signature, the avatar (a picked picture), sex, track, preference, grade
// (the study list reloads), school, binds a phone number and logs out.
// Snapshots of the me tab, the personal centre and settings.
#include "StandinRoad.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/ChooserViewController.h"
#include "profile/ClassViewController.h"
#include "profile/FixNicknameViewController.h"
#include "profile/FixSignatrueViewController.h"
#include "profile/MyViewController.h"
#include "profile/RegionListViewController.h"
#include "profile/SetViewController.h"
#include "profile/UserViewController.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "study/StudyViewController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>

namespace {

using platform::Value;

class ProfileRoad : public StandinRoad<> {
 protected:
  qint64 uid = 0;
  QString token;

  void SetUp() override {
    ui::WebView::setDefaultEngine(ui::WebView::Engine::Test);
    ASSERT_TRUE(startStandin("e2e-profile-key-0123456789abcdef"));

    // A student who signed in on an earlier launch and has bound no phone yet.
    standin::World& world = server->api()->world();
    // createStudent takes the password as a lowercase hex MD5 digest, which is computed here from
    // the plain text.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex());
    // The empty mobilenumber leaves the phone unbound for the binding step, and grade 7 is the
    // value the grade step later steps over.
    uid = world.createStudent("13900001111", md5, QJsonObject{{"mobilenumber", ""}, {"realname", "小明"}, {"grade", 7}});
    token = world.newSessionToken(uid);
    auto& store = platform::UserDefaults::standard();
    // setObject takes the value first and the key second; together these entries stand for a
    // session left by an earlier launch.
    store.setObject(token, "token");
    store.setObject(QString::number(uid), "uid");
    store.setObject("小明", "realname");
    store.setObject("7", "grade");
    store.setObject("", "mobilenumber");
    store.synchronize();
    UserInfo::resetSharedForTesting();
    UserInfo::shareUserInfo().setGrades(
        Value::fromJson(QJsonDocument(world.content().grades).toJson(QJsonDocument::Compact)));
  }
  void TearDown() override {
    ui::ImagePicker::setChooserForTesting({});
    StandinRoad::TearDown();
  }

  // The profile as the stand-in keeps it.
  QJsonObject served() { return server->api()->world().profileFields(uid); }
  std::shared_ptr<ui::ViewController> top() { return screen.topViewController(); }
  // Scrolls the personal centre to a row and taps it.
  ::testing::AssertionResult tapRow(const std::shared_ptr<UserViewController>& centre, int tag) {
    auto button = centre->rowButton(tag);
    auto scroll = centre->scrollView();
    // The row's y within the scroll content is its container's top plus its own top inside that
    // container.
    const qreal y = button->superview()->top() + button->top();
    const qreal most = std::max(0.0, scroll->contentSize().height() - scroll->diy_height());
    // The offset puts the row 100 points below the top, clamped between 0 and the content height
    // minus the view height: a row at 900 in 1200 of content shown in 700 gives 500, and one at 50
    // gives 0.
    scroll->setContentOffset(QPointF(0, std::clamp(y - 100, 0.0, most)));
    screen.runPending();
    auto tapped = screen.tap(button);
    screen.settle();
    return tapped;
  }
  // Taps the list row showing `name` in the top picker.
  ::testing::AssertionResult pick(const QString& name) {
    auto list = std::dynamic_pointer_cast<RegionListViewController>(top());
    if (!list) return ::testing::AssertionFailure() << "no list on top";
    // The rows come from the service, so the first section is waited on until it has any.
    if (!waitFor([&] { return list->table()->numberOfRows(0) > 0; }, "a list")) return ::testing::AssertionFailure();
    for (int i = 0; i < list->table()->numberOfRows(0); ++i)
      if (list->nameOf(i) == name) {
        list->table()->scrollToRow(ui::IndexPath{0, i}, ui::TableView::ScrollPosition::Middle, false);
        screen.runPending();
        // The first button of the matching cell is tapped and its result returned at once, so this
        // inner loop runs its body at most once.
        for (const auto& b : list->table()->cellForRow(ui::IndexPath{0, i})->descendantsOfType<ui::Button>()) {
          auto tapped = screen.tap(b);
          screen.settle();
          return tapped;
        }
      }
    return ::testing::AssertionFailure() << "no row " << name.toStdString();
  }
  // Chooses a row in a chooser and waits for the return to the centre.
  void choose(const std::shared_ptr<UserViewController>& centre, int tag, int row) {
    ASSERT_TRUE(tapRow(centre, tag));
    auto chooser = std::dynamic_pointer_cast<ChooserViewController>(top());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(screen.tap(chooser->rows()[size_t(row)]));
    // The choice counts as done once the centre is back on top; the caller checks the saved values
    // afterwards.
    ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the chooser's return"));
  screen.settle();
  }
  QByteArray fetchPicture(const QString& url) {
    // A separate access manager and a local event loop fetch the picture synchronously, without
    // the program's client, so the image server is checked on its own.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll()
                                                                                                      : QByteArray();
    reply->deleteLater();
    return body;
  }
};

TEST_F(ProfileRoad, AStudentChangesEveryFieldAndLogsOut) {
  // The study tab, loaded, hears the grade change.
  auto study = std::make_shared<StudyViewController>();
  // Loaded but never shown, so that the grade change has a study list to reload.
  study->loadViewIfNeeded();
  auto me = std::make_shared<MyViewController>();
  auto nav = screen.showInNavigation(me);
  // Level text that starts with lv. marks the me tab's profile reply as having come.
  ASSERT_TRUE(waitFor([&] { return me->levelKMLabel()->text().startsWith("lv."); }, "the level"));
  EXPECT_EQ(me->nickNameLabel()->text(), "小明");
  screen.snapshot("profile-me-tab");

  ASSERT_TRUE(screen.tapTag(MyViewController::kCardTag));
  screen.settle();
  auto centre = std::dynamic_pointer_cast<UserViewController>(top());
  ASSERT_TRUE(centre);
  quiet(20);

  // Nickname and signature.
  ASSERT_TRUE(tapRow(centre, UserViewController::kNick));
  auto nick = std::dynamic_pointer_cast<FixNicknameViewController>(top());
  ASSERT_TRUE(nick);
  EXPECT_EQ(nick->nicknameField()->text(), "小明");
  // The emoji lies outside the Basic Multilingual Plane, so the nickname is checked to come back
  // whole from the service and on the label.
  ASSERT_TRUE(screen.replaceText(nick->nicknameField(), QString::fromUtf8("小红😀")));
  ASSERT_TRUE(screen.tap(nick->confirmButton()));
  ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the nickname"));
  screen.settle();
  EXPECT_EQ(served().value("realname").toString(), QString::fromUtf8("小红😀"));
  EXPECT_EQ(centre->nickLab()->text(), QString::fromUtf8("小红😀"));

  ASSERT_TRUE(tapRow(centre, UserViewController::kSignature));
  auto sign = std::dynamic_pointer_cast<FixSignatrueViewController>(top());
  ASSERT_TRUE(sign);
  sign->signatureView()->becomeFirstResponder();
  sign->signatureView()->insertText("每天进步一点点");
  ASSERT_TRUE(screen.tap(sign->confirmButton()));
  ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the signature"));
  screen.settle();
  EXPECT_EQ(served().value("signature").toString(), "每天进步一点点");

  // The avatar: a picked picture goes up, its path into the profile.
  QImage picture(80, 80, QImage::Format_RGB32);
  picture.fill(QColor(40, 160, 200));
  // From here on, picking from the album hands over this 80 by 80 image without showing a picker.
  ui::ImagePicker::setChooserForTesting([picture](ui::ImagePicker& p) { p.pickImage(picture); });
  ASSERT_TRUE(tapRow(centre, UserViewController::kPicture));
  ASSERT_TRUE(screen.chooseInAlert("从手机相册上传"));
  // The avatar in UserInfo turning non-empty is taken as the end of the upload and the profile
  // update.
  ASSERT_TRUE(waitFor([&] { return !UserInfo::shareUserInfo().avatar().isNothing(); }, "the avatar"));
  const QString avatar = UserInfo::shareUserInfo().avatar().text();
  // Uploads are stored under a folder named by the student's id, e.g. uploads/42/ for uid 42.
  EXPECT_TRUE(avatar.startsWith(QString("uploads/%1/").arg(uid))) << avatar.toStdString();
  EXPECT_EQ(served().value("avatar").toString(), avatar);
  EXPECT_FALSE(centre->blackView());
  // The image server's copy, fetched with the .s suffix, must begin with FF D8, the JPEG
  // start-of-image marker.
  EXPECT_TRUE(fetchPicture(ToolUtils::imageServerAddress() + avatar + ".s").startsWith("\xFF\xD8"));

  // Sex, track and preference.
  choose(centre, UserViewController::kSex, 1);
  choose(centre, UserViewController::kWenli, 1);
  choose(centre, UserViewController::kLovely, 2);
  // Rows count from 0, and each chooser maps them to stored values in its own way: row 1 of sex
  // stores gender 1, row 1 of track stores astype 2 and row 2 of preference stores tendency 2.
  EXPECT_EQ(served().value("gender").toInt(), 1);
  EXPECT_EQ(served().value("astype").toInt(), 2);
  EXPECT_EQ(served().value("tendency").toInt(), 2);
  EXPECT_EQ(centre->sexLab()->text(), "妹纸");
  EXPECT_EQ(centre->wenliLab()->text(), "理科");
  EXPECT_EQ(centre->lovlyLab()->text(), "我都要");

  // Grade: the study list reloads.
  const int listLoads = serverLog.filter("GET /kemoraapi/v1/users/dmes/entries").size();
  // listLoads counts the study-list requests so far, so the later wait sees a new one and not the
  // one from loading the study tab.
  ASSERT_TRUE(tapRow(centre, UserViewController::kClass));
  auto grade = std::dynamic_pointer_cast<ClassViewController>(top());
  ASSERT_TRUE(grade);
  const Value grades = grade->grades();
  int row = 0;
  while (row < int(grades.size()) && grades.at(row)["id"].integerValue() == 7) ++row;
  // The loop skips leading rows with id 7, the grade set in SetUp, so the first other grade is
  // chosen; this assertion fails if every row is 7.
  ASSERT_LT(row, int(grades.size()));
  const qint64 newGrade = grades.at(row)["id"].integerValue();
  grade->table()->scrollToRow(ui::IndexPath{0, row}, ui::TableView::ScrollPosition::Middle, false);
  screen.runPending();
  // The row is scrolled into view and its action is called directly; the dialog it opens is
  // confirmed with its right button.
  grade->clickAction(row);
  ASSERT_TRUE(waitFor([&] { return grade->dialog() && grade->dialog()->rightButton(); }, "the grade dialog"));
  ASSERT_TRUE(screen.tap(grade->dialog()->rightButton()));
  ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the grade"));
  screen.settle();
  EXPECT_EQ(served().value("grade").toInt(), newGrade);
  EXPECT_EQ(UserInfo::shareUserInfo().grade().integerValue(), newGrade);
  ASSERT_TRUE(waitFor([&] { return serverLog.filter("GET /kemoraapi/v1/users/dmes/entries").size() > listLoads; },
                      "the study list"));

  // School.
  ASSERT_TRUE(tapRow(centre, UserViewController::kSchool));
  ASSERT_TRUE(pick("浙江"));
  ASSERT_TRUE(pick("杭州"));
  ASSERT_TRUE(pick("杭州学军中学"));
  ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the school"));
  screen.settle();
  EXPECT_EQ(served().value("school").toString(), "杭州学军中学");
  EXPECT_EQ(UserInfo::shareUserInfo().province().text(), "浙江");
  EXPECT_EQ(UserInfo::shareUserInfo().city().text(), "杭州");
  EXPECT_EQ(centre->schoolLab()->text(), "杭州学军中学");

  // The phone number, confirmed twice.
  ASSERT_TRUE(tapRow(centre, UserViewController::kMobile));
  auto bind = std::dynamic_pointer_cast<AddQQMobileViewController>(top());
  ASSERT_TRUE(bind);
  ASSERT_TRUE(screen.replaceText(bind->numberField(), "13700002222"));
  ASSERT_TRUE(screen.tap(bind->confirmButton()));
  // The panel asks twice before binding, and both confirmations use the same tag.
  ASSERT_TRUE(screen.tap(bind->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  ASSERT_TRUE(screen.tap(bind->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  ASSERT_TRUE(waitFor([&] { return top() == centre; }, "the binding"));
  screen.settle();
  EXPECT_EQ(served().value("mobilenumber").toString(), "13700002222");
  EXPECT_TRUE(screen.isShowing("绑定成功"));
  EXPECT_TRUE(centre->mobileBttt()->isHidden());
  quiet(20);
  screen.advance(3);
  centre->scrollView()->setContentOffset(QPointF(0, 0));
  screen.runPending();
  screen.snapshot("profile-personal-centre");

  // Settings, then logout: the session ends on the service too.
  nav->popToRootViewControllerAnimated(false);
  screen.settle();
  // The new nickname on the me tab shows that the tab reread the profile after the pop.
  ASSERT_TRUE(waitFor([&] { return me->nickNameLabel()->text() == QString::fromUtf8("小红😀"); }, "the me tab"));
  ASSERT_TRUE(screen.tapTag(MyViewController::kSettingsTag));
  screen.settle();
  auto settings = std::dynamic_pointer_cast<SetViewController>(top());
  ASSERT_TRUE(settings);
  screen.snapshot("profile-settings");
  ASSERT_TRUE(screen.tap(settings->logoutButton()));
  ASSERT_TRUE(waitFor([&] { return UserInfo::shareUserInfo().token().isNothing(); }, "the logout"));
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "XYZ");
  EXPECT_EQ(platform::UserDefaults::standard().string("oldMobile"), "13700002222");
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // tokenOwner gives 0 for a token with no session, so this checks that the session ended on the
  // service and not only on the client.
  EXPECT_EQ(server->api()->world().tokenOwner(token), 0) << "the session ended on the service";
}

}  // namespace
