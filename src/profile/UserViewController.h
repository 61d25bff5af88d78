#pragma once
// The personal centre ("个人中心"): every field of the student's profile in
// three framed panels of rows, each row opening the editor or picker of its
// field; the avatar row changes the picture (camera or photo library, then an
// upload to "/files/upload" and a profile PUT). The rows come from the session
// record, refilled each time the page comes on screen, so a value an editor
// saved shows at once; only the bound QQ number is asked of the web service.
//
// Pushed with nothing set by the me tab, the study tab's header and the tasks
// page. The binding screen leaves its message in bindingInfo, shown once.
#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "shell/BaseViewController.h"

class UserViewController : public BaseViewController, public ui::ImagePickerDelegate {
 public:
  // Row tags: panel * 100 + row.
  enum Tag {
    kPicture = 101, kNick = 102, kSex = 103, kLovely = 104, kSignature = 105,
    kKemoraId = 201, kMobile = 202, kQQ = 203, kSchool = 204,
    kLevel = 301, kClass = 302, kWenli = 303,
  };

  QString className() const override { return QStringLiteral("UserViewController"); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void back();
  void clickZone1(ui::Button& sender);
  void clickPicture();
  void clickNick();
  void clickSex();
  void clickLovely();
  void clickSignature();
  void clickMobile();
  void clickQQ();
  void clickSchool();
  void clickLevel();
  void clickClass();
  void clickWenli();
  // Copies the public number.
  void fuzhiAction();
  // GET web "/points/mall/direct/qq": the bound QQ number.
  void getQQ();

  // A message of the binding screen, shown as a hint the next time this page
  // comes on screen (once).
  QString bindingInfo() const { return bindingInfo_; }
  void setBindingInfo(const QString& info) { bindingInfo_ = info; }

  // ---- The avatar ----
  // The source choice: "拍照" (0), "从手机相册上传" (1), "取消".
  void toOpenCamera();
  void actionSheetClickedButtonAtIndex(int index);
  void takePhoto();
  void LocalPhoto();
  void imagePickerDidFinishPicking(ui::ImagePicker& picker, const ui::PickedMedia& media) override;
  // Uploads the encoded picture; the returned path goes into the avatar PUT.
  void uploadImage(const QByteArray& jpeg);
  void putJsonDataWithAvatar(const QString& path);
  void addBlackView();
  void clearView();
  // True while an avatar upload (and its PUT) runs: another pick waits.
  bool isUploading() const { return uploading_; }
  // A returned upload path is used only when it is a plain relative path.
  static bool isPlainRelativePath(const QString& path);
  // Pops `nav` back to the profile screen, animated, when it holds one;
  // false when it holds none.
  static bool popBackTo(ui::NavigationController& nav);

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::ImageView> pictureImage() const { return pictureImage_; }
  std::shared_ptr<ui::Label> nickLab() const { return nickLab_; }
  std::shared_ptr<ui::Label> sexLab() const { return sexLab_; }
  std::shared_ptr<ui::Label> lovlyLab() const { return lovlyLab_; }
  std::shared_ptr<ui::Label> qianmingLab() const { return qianmingLab_; }
  std::shared_ptr<ui::Label> kemoraIdLabel() const { return kemoraIdLabel_; }
  std::shared_ptr<ui::Label> mobileLab() const { return mobileLab_; }
  std::shared_ptr<ui::Label> qqLab() const { return qqLab_; }
  std::shared_ptr<ui::Label> schoolLab() const { return schoolLab_; }
  std::shared_ptr<ui::Label> levelLab() const { return levelLab_; }
  std::shared_ptr<ui::Label> classLab() const { return classLab_; }
  std::shared_ptr<ui::Label> wenliLab() const { return wenliLab_; }
  std::shared_ptr<ui::Button> mobileBttt() const { return mobileBttt_; }
  std::shared_ptr<ui::Button> qqBttt() const { return qqBttt_; }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  // The row button of a tag (null for an unknown tag).
  std::shared_ptr<ui::Button> rowButton(int tag) const;

 private:
  void refresh();
  void setAvatarThumbnail();
  void finishUpload();
  template <class Editor>
  void push(const std::shared_ptr<Editor>& editor);

  QString bindingInfo_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> panels_[3];
  std::shared_ptr<ui::ImageView> pictureImage_;
  std::shared_ptr<ui::Label> nickLab_, sexLab_, lovlyLab_, qianmingLab_, kemoraIdLabel_;
  std::shared_ptr<ui::Label> mobileLab_, qqLab_, schoolLab_, levelLab_, classLab_, wenliLab_;
  std::shared_ptr<ui::Button> mobileBttt_, qqBttt_;
  std::vector<std::shared_ptr<ui::Button>> rowButtons_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::ImagePicker> picker_;
  bool uploading_ = false;
};
