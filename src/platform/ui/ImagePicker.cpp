/*
 * Presents a picture chooser (a Qt file dialog, a camera path that cancels at once, or a test
 * chooser) and turns its answer into a delegate call. present() adds the picker to a static list
 * that owns it until dismiss() removes it. Callbacks from the dialog and the scheduler hold only
 * weak pointers, so a picker that is gone is skipped. Every answer passes through pickFile,
 * pickImage or cancel, each ignored unless presented; these close the dialog before telling the
 * delegate, and without a delegate the picker dismisses itself.
 */
#include "platform/ui/ImagePicker.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/ImageCodec.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Presented pickers are kept alive here until they are dismissed, as a
// presented screen is kept by its presenter.
std::vector<std::shared_ptr<ImagePicker>>& presentedPickers() {
  static std::vector<std::shared_ptr<ImagePicker>> list;
  return list;
}

// The test chooser is process-wide: once set it answers for every later present() until an empty
// function is set.
std::function<void(ImagePicker&)>& testChooser() {
  static std::function<void(ImagePicker&)> chooser;
  return chooser;
}

// The delay before present() and dismiss() completions when animated; 0 otherwise.
constexpr double kTransitionSeconds = 0.3;

}  // namespace

// A QPointer goes null once the dialog deletes itself on close, so closeDialog never reaches a
// freed dialog.
struct ImagePicker::Dialog {
  QPointer<QFileDialog> dialog;
};

void ImagePickerDelegate::imagePickerDidCancel(ImagePicker& picker) { picker.dismiss(true); }

std::shared_ptr<ImagePicker> ImagePicker::create() {
  return std::shared_ptr<ImagePicker>(new ImagePicker());
}

ImagePicker::~ImagePicker() { closeDialog(); }

bool ImagePicker::isSourceTypeAvailable(SourceType source) {
  return source != SourceType::Camera;
}

void ImagePicker::setChooserForTesting(std::function<void(ImagePicker&)> chooser) {
  testChooser() = std::move(chooser);
}

void ImagePicker::present(bool animated, std::function<void()> completion) {
  // A second present() while shown does nothing, so the picker is never listed twice.
  if (presented_) return;
  presented_ = true;
  auto self = shared_from_this();
  presentedPickers().push_back(self);
  std::weak_ptr<ImagePicker> weak = self;
  auto& scheduler = platform::Scheduler::main();
  // The completion is scheduled before the source check, so it still runs when the camera path
  // cancels.
  if (completion) scheduler.after(animated ? kTransitionSeconds : 0, std::move(completion));
  if (!isSourceTypeAvailable(source_)) {
    platform::log(QStringLiteral("image picker: the camera is not available on this device"));
    scheduler.post([weak] {
      if (auto p = weak.lock()) p->cancel();
    });
    return;
  }
  if (testChooser()) {
    // Let present() return first, as the real dialog answers later.
    scheduler.post([weak] {
      auto p = weak.lock();
      // Presented state and chooser are checked again: the picker may have been dismissed, or the
      // chooser cleared, before this turn.
      if (p && p->presented_ && testChooser()) testChooser()(*p);
    });
    return;
  }
  openDialog();
}

void ImagePicker::openDialog() {
  dialog_ = std::make_unique<Dialog>();
  auto* dlg = new QFileDialog(QApplication::activeWindow(), QStringLiteral("选择图片"));
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->setFileMode(QFileDialog::ExistingFile);
  dlg->setAcceptMode(QFileDialog::AcceptOpen);
  dlg->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
  // The student's pictures, or home where the machine has no such folder:
  // never the folder the program happened to be started from.
  QString start = QDir::homePath();
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation)) {
    if (QFileInfo(folder).isDir()) {
      start = folder;
      break;
    }
  }
  dlg->setDirectory(start);
  std::weak_ptr<ImagePicker> weak = shared_from_this();
  // The dialog is the connection context, so the connections end with it; the weak pointer lets a
  // dropped picker ignore a late answer.
  QObject::connect(dlg, &QFileDialog::fileSelected, dlg, [weak](const QString& path) {
    if (auto p = weak.lock()) p->pickFile(path);
  });
  QObject::connect(dlg, &QFileDialog::rejected, dlg, [weak] {
    if (auto p = weak.lock()) p->cancel();
  });
  dialog_->dialog = dlg;
  dlg->open();
}

void ImagePicker::closeDialog() {
  if (!dialog_) return;
  QPointer<QFileDialog> dlg = dialog_->dialog;
  dialog_.reset();
  if (dlg) {
    // Disconnecting first means closing the dialog cannot call back into cancel() while the picker
    // is already closing.
    QObject::disconnect(dlg, nullptr, nullptr, nullptr);
    dlg->close();  // deletes itself (WA_DeleteOnClose)
  }
}

void ImagePicker::dismiss(bool animated, std::function<void()> completion) {
  closeDialog();
  const bool wasPresented = presented_;
  presented_ = false;
  // Keep this picker alive until the completion has run: the delegate that
  // dismisses it may be the only other thing holding it.
  std::shared_ptr<ImagePicker> keep = shared_from_this();
  auto& list = presentedPickers();
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // A picker that was not shown and has no completion has nothing to wait for; otherwise the
  // lambda's copy of keep holds it until the completion runs.
  if (!completion && !wasPresented) return;
  platform::Scheduler::main().after(animated ? kTransitionSeconds : 0,
                                    [keep, completion = std::move(completion)] {
                                      if (completion) completion();
                                    });
}

void ImagePicker::pickFile(const QString& path) {
  if (!presented_) return;
  QImage image = ImageCodec::imageWithContentsOfFile(path);
  if (image.isNull()) {
    platform::log(QStringLiteral("image picker: the chosen file is not a readable picture"));
    cancel();
    return;
  }
  // The original and the edited image are both the loaded picture, since there is no cropping; the
  // path goes along for the delegate.
  deliver(PickedMedia{QString::fromLatin1(kMediaTypeImage), image, image, path});
}

void ImagePicker::pickImage(const QImage& image) {
  if (!presented_) return;
  if (image.isNull()) {
    cancel();
    return;
  }
  deliver(PickedMedia{QString::fromLatin1(kMediaTypeImage), image, image, QString()});
}

void ImagePicker::deliver(const PickedMedia& media) {
  closeDialog();
  // keep holds the picker through the delegate call, which may dismiss it and so drop the list's
  // reference.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) {
    d->imagePickerDidFinishPicking(*this, media);
  } else {
    dismiss(true);  // nobody to tell: close as the platform would
  }
}

void ImagePicker::cancel() {
  // Answers after a dismissal, such as a late dialog rejection, are ignored.
  if (!presented_) return;
  closeDialog();
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) {
    d->imagePickerDidCancel(*this);
  } else {
    dismiss(true);
  }
}

}  // namespace ui
