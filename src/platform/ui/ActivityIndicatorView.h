#pragma once
// A spinning activity indicator (white, large: 37 points; or gray, small: 20).
// It turns on the main scheduler while animating.
#include "platform/ui/View.h"

namespace platform {
class Timer;
}

namespace ui {

class ActivityIndicatorView : public View {
 public:
  enum class Style { WhiteLarge, White, Gray };
  explicit ActivityIndicatorView(Style style = Style::WhiteLarge);
  ~ActivityIndicatorView() override;
  static std::shared_ptr<ActivityIndicatorView> create(Style style = Style::WhiteLarge);
  QString className() const override { return QStringLiteral("ActivityIndicatorView"); }

  Style style() const { return style_; }
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return timer_ != nullptr; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  int step() const { return step_; }  // which of the 12 spokes leads

  void draw(QPainter& painter, const QRectF& rect) override;

 private:
  Style style_;
  QColor color_;
  bool hidesWhenStopped_ = true;
  int step_ = 0;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace ui
