#pragma once
// The heads-up display of the screen helpers: a dark rounded panel (black at
// opacity 0.8, margin 20, corner radius 10) centred over the view it covers,
// holding either a large white spinner with a main label (loading indicator)
// or text alone (a hint: detail text over several lines, white, centred).
// It shows and hides with a fade; it can hide after a delay and remove itself
// from its superview when hidden. A hint takes no touches; the loading
// indicator covers its view and swallows them.
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class HUD : public View {
 public:
  enum class Mode { Indeterminate, Text };
  static constexpr double kFadeDuration = 0.3;

  explicit HUD(const QRectF& frame = QRectF());
  // A HUD covering the view (its bounds), added to it, not yet shown.
  static std::shared_ptr<HUD> create(const std::shared_ptr<View>& view);
  // Adds a HUD to the view and shows it.
  static std::shared_ptr<HUD> showOn(const std::shared_ptr<View>& view, bool animated);
  // The topmost HUD among the view's subviews, or null.
  static std::shared_ptr<HUD> hudForView(const std::shared_ptr<View>& view);
  QString className() const override { return QStringLiteral("HUD"); }

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  QString labelText() const { return label_->text(); }
  void setLabelText(const QString& text);
  QFont labelFont() const { return label_->font(); }
  void setLabelFont(const QFont& font);
  QString detailsLabelText() const { return details_->text(); }
  void setDetailsLabelText(const QString& text);
  QFont detailsLabelFont() const { return details_->font(); }
  void setDetailsLabelFont(const QFont& font);
  qreal margin() const { return margin_; }
  void setMargin(qreal margin);
  qreal panelOpacity() const { return opacity_; }
  void setPanelOpacity(qreal opacity);
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  bool isShowing() const { return showing_; }
  // The panel's rectangle in the HUD's coordinates (after layout).
  QRectF panelRect() const;

  std::shared_ptr<Label> label() const { return label_; }
  std::shared_ptr<Label> detailsLabel() const { return details_; }
  std::shared_ptr<ActivityIndicatorView> indicator() const { return indicator_; }

  void layoutSubviews() override;
  void draw(QPainter& painter, const QRectF& rect) override;
  QRectF drawingRect() const override { return presentedBounds() | panel_; }

 private:
  void done();
  Mode mode_ = Mode::Indeterminate;
  std::shared_ptr<Label> label_, details_;
  std::shared_ptr<ActivityIndicatorView> indicator_;
  qreal margin_ = 20;
  qreal opacity_ = 0.8;
  bool removeOnHide_ = false;
  bool showing_ = false;
  int hideGeneration_ = 0;
  QRectF panel_;
};

}  // namespace ui
