/*
 * Builds the personal centre: three framed panels inside a scroll view. Each row is a tagged
 * button; clickZone1 routes a tap to an editor or picker, which is pushed with the label's current
 * text. refresh() copies the shared UserInfo record into the value labels after loading and on
 * every appearance, so values the editors saved show on return. getQQ() fills the QQ row from the
 * web service each time as well. The avatar row leads through an action sheet and an image picker
 * to a JPEG upload and then a PUT of the returned path; uploading_ and a dim layer mark that chain
 * until finishUpload().
 */
#include "profile/UserViewController.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/ClassViewController.h"
#include "profile/FixNicknameViewController.h"
#include "profile/FixSignatrueViewController.h"
#include "profile/LevelViewController.h"
#include "profile/ProfileRequest.h"
#include "profile/ProvinceViewController.h"
#include "profile/SelectAihaoViewController.h"
#include "profile/SelectSexViewController.h"
#include "profile/SelectWenliViewController.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/HeadView.h"
#include "shell/KMLabel894000_2.h"

#include <QDateTime>
#include <QRegularExpression>

using platform::Value;
using ui::d;

namespace {
const QColor kValueColor(149, 93, 37);  // #955d25
constexpr qreal kRow = 95;              // row height, design units
// The picked avatar is kept in the documents folder under this name.
const char* const kAvatarFile = "/image.png";
// JPEG quality of the uploaded avatar: small enough for a quick upload,
// without visible loss at the sizes the avatar is shown.
constexpr double kAvatarQuality = 0.8;

// One row of a panel: its button tag and its title. A row's place in its array sets its vertical
// position.
struct RowSpec {
  int tag;
  const char* title;
};
const RowSpec kPanel1[] = {{UserViewController::kPicture, "头像"},
                           {UserViewController::kNick, "昵称"},
                           {UserViewController::kSex, "性别"},
                           {UserViewController::kLovely, "交友偏好"},
                           {UserViewController::kSignature, "签名"}};
const RowSpec kPanel2[] = {{UserViewController::kKemoraId, "知岛号"},
                           {UserViewController::kMobile, "手机"},
                           {UserViewController::kQQ, "QQ"},
                           {UserViewController::kSchool, "学校"}};
const RowSpec kPanel3[] = {{UserViewController::kLevel, "水平"},
                           {UserViewController::kClass, "年级"},
                           {UserViewController::kWenli, "文理"}};
}  // namespace

void UserViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  titleLab()->setText(QStringLiteral("个人中心"));
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  const qreal top = navigationBarView()->bottom();
  scrollView_ = ui::ScrollView::create(QRectF(0, top, w, h - top - 8));
  scrollView_->setBackgroundColor(ui::clearColor());
  scrollView_->setBounces(false);
  view()->addSubview(scrollView_);

  // The row count in each entry must equal the length of its RowSpec array, because the inner loop
  // indexes rows by it.
  const struct {
    const char* image;
    qreal height;
    const RowSpec* rows;
    int count;
  } panels[] = {{"user_item1", 595, kPanel1, 5}, {"user_item2", 407, kPanel2, 4}, {"user_item3", 310, kPanel3, 3}};
  const qreal R = d(kRow);
  qreal y = d(20);
  // Panels stack downward: y moves to the previous panel's bottom plus d(24).
  for (int p = 0; p < 3; ++p) {
    auto panel = ui::ImageView::create(QRectF((w - d(682)) / 2, y, d(682), d(panels[p].height)));
    panel->setImageNamed(QString::fromUtf8(panels[p].image));
    panel->setUserInteractionEnabled(true);
    scrollView_->addSubview(panel);
    panels_[p] = panel;
    y = panel->bottom() + d(24);

    for (int i = 0; i < panels[p].count; ++i) {
      const RowSpec& spec = panels[p].rows[i];
      // R is already scaled, while the 6 is in points. For example, the third row is at 2 * R + 6.
      const qreal rowY = i * R + 6;
      const qreal bx = p == 0 ? d(13) : d(16), bw = p == 0 ? d(660) : d(666);
      // The signature row is 40 points taller than the others, leaving room for a wrapped
      // signature.
      auto button = ui::Button::create(QRectF(bx, rowY, bw, spec.tag == kSignature ? R + 40 : R));
      button->setTag(spec.tag);
      // The avatar row gets no arrow; its picture image fills that place.
      if (spec.tag != kPicture) {
        button->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
        button->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
        button->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -d(580)));
      }
      // Every row sends its tap to clickZone1, which picks the action by the button's tag.
      button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
        if (auto self = weakSelf.lock()) self->clickZone1(static_cast<ui::Button&>(sender));
      });
      panel->addSubview(button);
      rowButtons_.push_back(button);

      auto title = KMLabel894000_2::create();
      title->setTextColor(ui::white());
      title->setFont(ui::Font::house(d(36)));
      title->setText(QString::fromUtf8(spec.title));
      // In the second panel the titles sit on the panel, not on the button. They therefore stay
      // visible when the button is hidden, as for a bound mobile or QQ, or made transparent, as
      // for the id row.
      if (p == 1) {
        title->setFrame(QRectF(d(49), d(8) + i * R, d(300), R));
        panel->addSubview(title);
      } else {
        title->setFrame(QRectF(d(39), 0, d(300), spec.tag == kSignature ? d(70) : button->diy_height()));
        button->addSubview(title);
      }

      // One value label is made for every row, and the switch below keeps it in the member for
      // that row's tag.
      auto value = ui::Label::create(QRectF(d(220), rowY, d(380), R));
      value->setTextAlignment(ui::TextAlignment::Right);
      value->setFont(ui::Font::system(d(36)));
      value->setTextColor(kValueColor);
      value->setBackgroundColor(ui::clearColor());
      panel->addSubview(value);

      switch (spec.tag) {
        case kPicture: {
          // The avatar row's value label is made fully transparent, and the round picture is
          // placed just inside that label's right edge.
          value->setAlpha(0);
          pictureImage_ = ui::ImageView::create(
              QRectF(value->right() - 15, (R - d(70)) / 2 + 5, d(70), d(70)));
          pictureImage_->setCornerRadius(d(70) / 2);
          pictureImage_->setClipsToBounds(true);
          panel->addSubview(pictureImage_);
          break;
        }
        case kNick: nickLab_ = value; break;
        case kSex: sexLab_ = value; break;
        case kLovely: lovlyLab_ = value; break;
        case kSignature:
          value->setNumberOfLines(0);
          value->setTextAlignment(ui::TextAlignment::Left);
          qianmingLab_ = value;
          break;
        case kKemoraId: {
          // The id row's button is made transparent. The copy button and its own label stand in
          // for the value label, which is hidden.
          button->setAlpha(0);
          auto copy = ui::Button::create(QRectF(d(550), d(25), d(110), d(61)));
          copy->setImageNamed(QStringLiteral("fuzhi"), ui::ControlState::Normal);
          copy->setImageNamed(QStringLiteral("fuzhi_c"), ui::ControlState::Highlighted);
          copy->onTouchUpInside([weakSelf] {
            if (auto self = weakSelf.lock()) self->fuzhiAction();
          });
          panel->addSubview(copy);
          // This frame is in raw points: the label sits 100 points left of the copy button and is
          // 90 points wide.
          kemoraIdLabel_ = ui::Label::create(QRectF(copy->left() - 100, copy->top(), 90, copy->diy_height()));
          kemoraIdLabel_->setTextAlignment(ui::TextAlignment::Right);
          kemoraIdLabel_->setFont(ui::Font::system(d(36)));
          kemoraIdLabel_->setTextColor(kValueColor);
          kemoraIdLabel_->setText(Alert::getKemoraNo());
          panel->addSubview(kemoraIdLabel_);
          value->setHidden(true);
          break;
        }
        case kMobile: mobileLab_ = value; mobileBttt_ = button; break;
        case kQQ: qqLab_ = value; qqBttt_ = button; break;
        case kSchool: schoolLab_ = value; break;
        case kLevel: levelLab_ = value; break;
        case kClass: classLab_ = value; break;
        case kWenli: wenliLab_ = value; break;
        default: break;
      }
    }
  }
  // The scroll content ends at the bottom of the third panel.
  scrollView_->setContentSize(QSizeF(w, panels_[2]->bottom()));
  // Both the avatar and the labels are filled once here, after every label exists.
  setAvatarThumbnail();
  refresh();
}

void UserViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The QQ binding is fetched again on every appearance, because the QQ editor may have changed
  // it.
  getQQ();
  // The binding's message is news once: later returns from other editors
  // do not repeat it.
  if (!bindingInfo_.isEmpty()) {
    Alert::showHintMessageView(*this, bindingInfo_);
    bindingInfo_.clear();
  }
  refresh();
}

std::shared_ptr<ui::Button> UserViewController::rowButton(int tag) const {
  for (const auto& b : rowButtons_)
    if (b->tag() == tag) return b;
  return nullptr;
}

void UserViewController::refresh() {
  // Before viewDidLoad has built the labels there is nothing to fill.
  if (!nickLab_) return;
  UserInfo& user = UserInfo::shareUserInfo();
  const QString name = user.realname().textOr(QString());
  // An empty name keeps the previous text, and the noName placeholder shows as blank.
  if (!name.isEmpty()) nickLab_->setText(name == ProfileRequest::noName() ? QString() : name);

  const QString signature = user.signature().textOr(QString());
  if (!signature.isEmpty()) {
    qianmingLab_->setFont(ui::Font::system(d(36)));
    qianmingLab_->setText(signature);
    const QSizeF fitted = qianmingLab_->sizeThatFits(QSizeF(d(550), 9999));
    // The signature label is resized to its wrapped height, and never shorter than the font's
    // point size.
    qianmingLab_->setFrame(QRectF(d(50), d(460), d(550), std::max(fitted.height(), qianmingLab_->font().pointSizeF())));
  }

  // An empty number is no binding: the row stays open.
  const QString mobile = user.mobilenumber().textOr(QString());
  // A bound mobile hides and disables the row's button, so it cannot be edited again from here.
  if (!mobile.isEmpty()) {
    mobileLab_->setText(mobile);
    mobileBttt_->setHidden(true);
    mobileBttt_->setEnabled(false);
  } else {
    mobileBttt_->setHidden(false);
    mobileBttt_->setEnabled(true);
  }

  const QString school = user.school().textOr(QString());
  if (!school.isEmpty()) schoolLab_->setText(school);

  const QString level = ProfileRequest::achievementText(user.achievement());
  // A null text leaves the label unchanged, while an empty non-null text would clear it.
  if (!level.isNull()) levelLab_->setText(level);

  if (!user.grade().textOr(QString()).isEmpty()) classLab_->setText(Alert::getGrade());

  const QString sex = ProfileRequest::genderText(user.gender());
  if (!sex.isNull()) sexLab_->setText(sex);

  // The tendency label is always set, even when the stored value is unknown.
  lovlyLab_->setText(ProfileRequest::tendencyText(user.tendency()));

  // An astype code other than 0, 1 or 2 leaves the track label unchanged.
  switch (ProfileRequest::codeOf(user.astype())) {
    case 2: wenliLab_->setText(QStringLiteral("理科")); break;
    case 1: wenliLab_->setText(QStringLiteral("文科")); break;
    case 0: {
      // Right after registration ("fk" set) an undecided track shows nothing.
      auto& store = platform::UserDefaults::standard();
      wenliLab_->setText(store.contains(QStringLiteral("fk")) ? QString() : QStringLiteral("不确定"));
      store.synchronize();
      break;
    }
    default: break;
  }
  kemoraIdLabel_->setText(Alert::getKemoraNo());
}

// A stored avatar path loads from the image server with ".s" appended. Without one, HeadView
// supplies the picture.
void UserViewController::setAvatarThumbnail() {
  const UserInfo& user = UserInfo::shareUserInfo();
  const QString avatar = user.avatar().textOr(QString());
  if (!avatar.isEmpty()) {
    pictureImage_->setImageUrl(ToolUtils::imageServerAddress() + avatar + QStringLiteral(".s"));
    return;
  }
  HeadView::loadAvatar(*pictureImage_);
}

void UserViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void UserViewController::clickZone1(ui::Button& sender) {
  // The id row has no case here, because its taps go through the separate copy button.
  switch (sender.tag()) {
    case kPicture: clickPicture(); break;
    case kNick: clickNick(); break;
    case kSex: clickSex(); break;
    case kLovely: clickLovely(); break;
    case kSignature: clickSignature(); break;
    case kMobile: clickMobile(); break;
    case kQQ: clickQQ(); break;
    case kSchool: clickSchool(); break;
    case kLevel: clickLevel(); break;
    case kClass: clickClass(); break;
    case kWenli: clickWenli(); break;
    default: break;
  }
}

template <class Editor>
void UserViewController::push(const std::shared_ptr<Editor>& editor) {
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void UserViewController::clickPicture() { toOpenCamera(); }

void UserViewController::clickNick() {
  auto editor = std::make_shared<FixNicknameViewController>();
  // Each editor starts from the text the label shows now, which refresh() or getQQ() filled.
  editor->setNickname(nickLab_->text());
  push(editor);
}

void UserViewController::clickSex() {
  auto editor = std::make_shared<SelectSexViewController>();
  editor->setSexString(sexLab_->text());
  push(editor);
}

void UserViewController::clickLovely() {
  auto editor = std::make_shared<SelectAihaoViewController>();
  editor->setSexString(lovlyLab_->text());
  push(editor);
}

void UserViewController::clickSignature() {
  auto editor = std::make_shared<FixSignatrueViewController>();
  editor->setSignature(qianmingLab_->text());
  push(editor);
}

void UserViewController::clickMobile() {
  auto editor = std::make_shared<AddQQMobileViewController>();
  editor->setType(AddQQMobileViewController::kMobile);
  push(editor);
}

void UserViewController::clickQQ() {
  auto editor = std::make_shared<AddQQMobileViewController>();
  editor->setType(AddQQMobileViewController::kQQ);
  push(editor);
}

void UserViewController::clickSchool() {
  auto picker = std::make_shared<ProvinceViewController>();
  picker->setFrom(ProvinceViewController::kProfileMode);
  push(picker);
}

void UserViewController::clickLevel() {
  auto picker = std::make_shared<LevelViewController>();
  picker->setLevelString(levelLab_->text());
  push(picker);
}

void UserViewController::clickClass() {
  auto picker = std::make_shared<ClassViewController>();
  picker->setGradeString(classLab_->text());
  push(picker);
}

void UserViewController::clickWenli() {
  auto picker = std::make_shared<SelectWenliViewController>();
  picker->setWenliString(wenliLab_->text());
  push(picker);
}

// The hint reports whether Pasteboard::setString succeeded.
void UserViewController::fuzhiAction() {
  Alert::showHintMessageView(*this, ui::Pasteboard::setString(kemoraIdLabel_->text()) ? QStringLiteral("复制成功")
                                                                                      : QStringLiteral("复制失败"));
}

void UserViewController::getQQ() {
  // The app version is added to the query string.
  const QString url = ProfileRequest::web(QStringLiteral("/points/mall/direct/qq?version=")) +
                      ToolUtils::getNeiBuAppVersion();
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = ProfileRequest::parse(response);
        // Only an object says whether a number is bound; anything else
        // leaves the row as it was.
        if (!reply.isMap()) return;
        // A bound number comes as a text; anything else is no binding.
        const Value& qq = reply["qq"];
        const QString number = qq.isText() ? qq.text().trimmed() : QString();
        // An empty number clears the label and shows the button again, reopening the binding.
        self->qqLab_->setText(number);
        self->qqBttt_->setHidden(!number.isEmpty());
        // The button takes touches only while no number is bound.
        self->qqBttt_->setUserInteractionEnabled(number.isEmpty());
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) ProfileRequest::handleFailure(*self, error, response);
      },
      lifetime());
}

// ---- The avatar ----

void UserViewController::toOpenCamera() {
  // While an upload runs, a tap on the avatar shows only the progress hint.
  if (uploading_) {
    Alert::showHintMessageView(*this, QStringLiteral("正在上传图片中..."));
    return;
  }
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  auto sheet = ui::AlertController::actionSheet(QString(), QStringLiteral("取消"), QStringLiteral("拍照"),
                                                {QStringLiteral("从手机相册上传")}, [weakSelf](int index) {
                                                  if (auto self = weakSelf.lock())
                                                    self->actionSheetClickedButtonAtIndex(index);
                                                });
  sheet->showInView(view());
}

void UserViewController::actionSheetClickedButtonAtIndex(int index) {
  // Index 0 opens the camera and index 1 the library; any other index, such as cancel, does
  // nothing.
  if (index == 0)
    takePhoto();
  else if (index == 1)
    LocalPhoto();
}

void UserViewController::takePhoto() {
  // Without a camera, the student is pointed to the photo library instead.
  if (!ui::ImagePicker::isSourceTypeAvailable(ui::ImagePicker::SourceType::Camera)) {
    platform::log(QStringLiteral("模拟其中无法打开照相机,请在真机中使用"));
    Alert::showHintMessageView(*this, QStringLiteral("没有可用的相机，请从手机相册上传"));
    return;
  }
  picker_ = ui::ImagePicker::create();
  picker_->setSourceType(ui::ImagePicker::SourceType::Camera);
  picker_->setAllowsEditing(true);
  // This page is the picker's delegate, so imagePickerDidFinishPicking receives the picked media.
  picker_->setDelegate(std::static_pointer_cast<ui::ImagePickerDelegate>(sharedSelfAs<UserViewController>()));
  picker_->present(true);
}

void UserViewController::LocalPhoto() {
  picker_ = ui::ImagePicker::create();
  picker_->setSourceType(ui::ImagePicker::SourceType::PhotoLibrary);
  picker_->setAllowsEditing(true);
  picker_->setDelegate(std::static_pointer_cast<ui::ImagePickerDelegate>(sharedSelfAs<UserViewController>()));
  picker_->present(true);
}

void UserViewController::imagePickerDidFinishPicking(ui::ImagePicker& picker, const ui::PickedMedia& media) {
  // Only still images continue to the upload.
  if (media.mediaType != QLatin1String(ui::ImagePicker::kMediaTypeImage)) return;
  // The student's crop is what becomes the avatar.
  const QImage picture = media.editedImage.isNull() ? media.originalImage : media.editedImage;
  const QByteArray jpeg = ui::ImageCodec::jpegData(picture, kAvatarQuality);
  // The local copy is written only when the documents folder is available; the upload goes ahead
  // either way.
  if (ui::ImageCodec::ensureDocumentsFolder())
    ui::ImageCodec::writeFile(ui::ImageCodec::documentsFolder() + QLatin1String(kAvatarFile), jpeg);
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  // The JPEG is captured by value, and the upload starts only after the picker has finished
  // dismissing.
  picker.dismiss(true, [weakSelf, jpeg] {
    if (auto self = weakSelf.lock()) self->uploadImage(jpeg);
  });
  // The page drops its own reference to the picker once picking is done.
  picker_.reset();
}

void UserViewController::uploadImage(const QByteArray& jpeg) {
  // Signed out meanwhile (a refused session): there is no profile to change.
  if (uploading_ || jpeg.isEmpty() || UserInfo::shareUserInfo().uid().textOr(QString()).isEmpty()) return;
  // The flag and the dim layer stay up until finishUpload() runs.
  uploading_ = true;
  addBlackView();
  Alert::showHintMessageView(*this, QStringLiteral("正在上传图片中..."));
  platform::log(QStringLiteral("上传图片 %1 字节").arg(jpeg.size()));

  auto manager = ServerClient::manager();
  manager->setAcceptedContentTypes({});  // the path comes back as plain bytes
  // The file store files the picture by this name and type.
  net::MultipartPart part;
  part.name = QStringLiteral("file");
  // The file name is the current time as fourteen digits, yyyyMMddHHmmss, followed by ".png".
  part.fileName = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".png");
  part.contentType = QStringLiteral("image/png");
  part.data = jpeg;
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  manager->postMultipart(
      ProfileRequest::api(QStringLiteral("/files/upload")), {part},
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The body is trimmed and checked before it goes into the PUT, so only a plain relative
        // path reaches the profile.
        const QString path = QString::fromUtf8(response.body).trimmed();
        if (!isPlainRelativePath(path)) {
          platform::log(QStringLiteral("Error: 上传结果不是图片路径"));
          self->finishUpload();
          Alert::showHintMessageView(*self, QStringLiteral("头像上传失败，请稍后再试"));
          return;
        }
        self->putJsonDataWithAvatar(path);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        self->finishUpload();
        // A forbidden error ends the upload state and asks for a new sign-in instead of showing
        // the failure hint.
        if (ProfileRequest::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        Alert::showHintMessageView(*self, QStringLiteral("头像上传失败，请稍后再试"));
      },
      lifetime());
}

bool UserViewController::popBackTo(ui::NavigationController& nav) {
  // The pop goes to the first UserViewController from the bottom of the stack, animated, and
  // returns false when there is none.
  for (const auto& screen : nav.viewControllers())
    if (std::dynamic_pointer_cast<UserViewController>(screen)) {
      nav.popToViewController(screen, true);
      return true;
    }
  return false;
}

bool UserViewController::isPlainRelativePath(const QString& path) {
  // The first character cannot be "." or "/", and the whole path is 1 to 255 characters of
  // letters, digits, "_", "-", "." and "/".
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_./-]{0,254}$"));
  if (!plain.match(path).hasMatch()) return false;
  for (const QString& segment : path.split(QLatin1Char('/')))
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) return false;
  return true;
}

void UserViewController::putJsonDataWithAvatar(const QString& path) {
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  ProfileRequest::putField(
      *this, QStringLiteral("avatar"), Value(path),
      [weakSelf, path](const Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The shared record takes the new path first, so setAvatarThumbnail() loads the uploaded
        // picture.
        UserInfo::shareUserInfo().setAvatar(path);
        self->setAvatarThumbnail();
        Alert::showHintMessageView(*self, QStringLiteral("头像上传成功"));
      },
      [weakSelf] {
        // This callback ends the upload state: it clears the flag and removes the dim layer.
        if (auto self = weakSelf.lock()) self->finishUpload();
      });
}

void UserViewController::finishUpload() {
  uploading_ = false;
  clearView();
}

void UserViewController::addBlackView() {
  // At most one dim layer exists at a time.
  if (blackView_) return;
  blackView_ = ui::View::create(ui::mainScreenBounds());
  blackView_->setBackgroundColor(ui::black(0.4));
  std::weak_ptr<UserViewController> weakSelf = weakSelfAs<UserViewController>();
  // A tap removes only the layer; uploading_ stays set until finishUpload().
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  }));
  view()->addSubview(blackView_);
}

void UserViewController::clearView() {
  // Calling this twice, or with no layer shown, does nothing.
  if (!blackView_) return;
  blackView_->removeFromSuperview();
  blackView_.reset();
}
