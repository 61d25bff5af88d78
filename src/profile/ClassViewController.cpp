#include "profile/ClassViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMlabel.h"

using ui::d;

namespace {
QString apiBase() { return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1"); }
}  // namespace

void ClassViewController::viewDidLoad() {
  setTitleString(QStringLiteral("你现在的年级"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(false);
  });
  getData();

  const qreal w = ui::screenWidth();
  const qreal rowH = d(88);
  qreal y = d(175) + d(30);
  for (int i = 0; i < int(grades_.size()); ++i) {
    const platform::Value& grade = grades_.at(i);
    auto button = ui::Button::create(QRectF((w - d(644)) / 2, y, d(644), rowH));
    button->setTag(i);
    button->setBackgroundImageNamed(QStringLiteral("kuang"));
    const QString name = grade["name"].textOr(QString());
    auto label = KMlabel::initWithFrame(QRectF(10, 0, 220, rowH), ui::white(), d(30), true, false, false, 0, name);
    label->setColor(ui::palette::brown());
    label->setFontFloat(1);
    button->addSubview(label);
    if (name == gradeString_) {
      auto tick = ui::Label::create(QRectF(button->diy_width() - d(90), 0, d(60), rowH));
      tick->setText(QStringLiteral("✓"));
      tick->setFont(ui::Font::house(d(36)));
      tick->setTextColor(ui::palette::gold());
      button->addSubview(tick);
    }
    button->onTouchUpInside([weakSelf, i] {
      if (auto self = weakSelf.lock()) self->clickAction(i);
    });
    view()->addSubview(button);
    rows_.push_back(button);
    y += rowH + d(10);
  }
}

void ClassViewController::getData() {
  const platform::Value grades = UserInfo::shareUserInfo().grades();
  grades_ = grades.isList() ? grades : platform::Value(platform::Value::List{});
}

void ClassViewController::clickAction(int row) {
  platform::log(QStringLiteral("%1").arg(row));
  const platform::Value& grade = grades_.at(row);
  if (!grade.isMap()) return;
  putJsonData(grade["id"]);
}

void ClassViewController::putJsonData(const platform::Value& gradeId) {
  const QString url = apiBase() + QStringLiteral("/users/") + UserInfo::shareUserInfo().uid().textOr(QString());
  platform::Value body = platform::Value::Map{};
  body.set(QStringLiteral("grade"), platform::Value(gradeId.integerValue()));
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  ServerClient::manager()->put(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const platform::Value reply = Alert::getDict(response.bodyText());
        if (reply["code"].text() == QLatin1String("0")) {
          self->getStudentInfoData();
          platform::NotificationCenter::shared().post(QStringLiteral("rfereash_study_list"));
        } else {
          Alert::showHintMessageView(*self, reply["msg"].text().isEmpty() ? QStringLiteral("修改失败，请稍后再试")
                                                                           : reply["msg"].text());
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (error.text.contains(QLatin1String("forbidden"))) Alert::reLogin(*self);
        const platform::Value body = Alert::getDict(response.bodyText());
        platform::log(QStringLiteral("%1 %2").arg(body["detail"].textOr(QString()), body["msg"].textOr(QString())));
      },
      lifetime());
}

void ClassViewController::getStudentInfoData() {
  const QString url = apiBase() + QStringLiteral("/users/") + UserInfo::shareUserInfo().uid().textOr(QString());
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        const platform::Value reply = Alert::getDict(response.bodyText());
        UserInfo& user = UserInfo::shareUserInfo();
        if (reply.contains(QStringLiteral("grade"))) user.setGrade(reply["grade"]);
        user.saveData();
        auto self = weakSelf.lock();
        if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        if (self && error.text.contains(QLatin1String("forbidden"))) Alert::reLogin(*self);
      },
      lifetime());
}
