#pragma once
// Picking a picture. On the desktop the photo library is a file dialog
// filtered to pictures, and there is no camera: a screen asks
// isSourceTypeAvailable(Camera) first and says so to the student.
//
// The picker is presented over the window and stays alive while it is shown
// (the presenter need not keep it). The delegate hears of a pick or a cancel;
// it dismisses the picker itself, and the dismissal's completion runs on the
// main loop after the (short) closing animation.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace ui {

class ImagePicker;

// What a pick delivers. The media type of a picture is "public.image".
struct PickedMedia {
  QString mediaType;
  QImage originalImage;
  // With editing allowed the phone platform lets the student crop; the desktop
  // picker offers no cropping, so the edited image is the original.
  QImage editedImage;
  QString filePath;  // where the picture came from, when it came from a file
};

class ImagePickerDelegate {
 public:
  virtual ~ImagePickerDelegate() = default;
  virtual void imagePickerDidFinishPicking(ImagePicker& picker, const PickedMedia& media) = 0;
  // The student cancelled. The default closes the picker (animated).
  virtual void imagePickerDidCancel(ImagePicker& picker);
};

class ImagePicker : public std::enable_shared_from_this<ImagePicker> {
 public:
  enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
  static constexpr const char* kMediaTypeImage = "public.image";

  static std::shared_ptr<ImagePicker> create();
  ~ImagePicker();

  // Camera: never on the desktop. Photo library and saved photos: always.
  static bool isSourceTypeAvailable(SourceType source);

  void setSourceType(SourceType s) { source_ = s; }
  SourceType sourceType() const { return source_; }
  void setAllowsEditing(bool on) { allowsEditing_ = on; }
  bool allowsEditing() const { return allowsEditing_; }
  void setDelegate(std::weak_ptr<ImagePickerDelegate> d) { delegate_ = std::move(d); }

  // Shows the chooser. An unavailable source (the camera) reports a cancel on
  // the next loop turn. `completion` runs once the picker is on screen.
  void present(bool animated = true, std::function<void()> completion = {});
  // Closes the picker; `completion` runs on the main loop once it is gone.
  void dismiss(bool animated = true, std::function<void()> completion = {});
  bool isPresented() const { return presented_; }

  // What the student did, as the chooser reports it (tests and the driver call
  // these to stand in for the dialog). A file that is not a readable picture
  // counts as a cancel, so the delegate never gets an empty picture.
  void pickFile(const QString& path);
  void pickImage(const QImage& image);
  void cancel();

  // Tests: replace the file dialog. The chooser is called on present() with
  // the picker and answers through pickFile / pickImage / cancel (at once or
  // later). Pass an empty function to restore the file dialog.
  static void setChooserForTesting(std::function<void(ImagePicker&)> chooser);

 private:
  ImagePicker() = default;
  void openDialog();
  void closeDialog();
  void deliver(const PickedMedia& media);

  SourceType source_ = SourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  bool presented_ = false;
  std::weak_ptr<ImagePickerDelegate> delegate_;
  struct Dialog;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace ui
