#pragma once
// The base of the one-tap choosers of the personal centre (sex, track,
// friend preference, self-evaluation): a framed panel of rows, a tick at the
// row of the text the personal centre shows, and a tap that sends the row's
// code at once (PUT "/users/<uid>" with one member, the code as a number),
// then reloads the profile into the session record and returns.
//
// Taps are ignored while a change is on its way. A refusal shows its "msg"
// and the tick stays; an accepted change moves the tick, and the chosen
// value stays in the session record even when the reload fails.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/BaseViewController.h"

#include <vector>

class ChooserViewController : public BaseViewController {
 public:
  struct Choice {
    QString title;
    int code;
  };

  void viewDidLoad() override;

  void initBgView();
  void initViewToBgView();
  // A tap on row `tag`.
  void click(int tag);
  // The profile reload after an accepted change.
  void getStudentInfoData();
  void back();

  std::shared_ptr<ui::Button> panel() const { return panel_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& rows() const { return rows_; }
  // The row that carries the tick, or -1.
  int tickedRow() const { return ticked_; }
  bool isSending() const { return sending_; }

 protected:
  virtual QString titleText() const = 0;
  // The prompt line under the navigation bar (none when empty).
  virtual QString promptText() const { return QString(); }
  virtual std::vector<Choice> choices() const = 0;
  // The member of the PUT body.
  virtual QString key() const = 0;
  virtual qreal panelTop() const { return 230; }  // design units
  virtual qreal panelHeight() const = 0;          // design units
  // The row ticked for the text the opener handed in, or -1.
  virtual int rowForHandedText() const = 0;
  // After the reload has been stored.
  virtual void afterReload() {}
  // Where an accepted change returns: the screen directly below.
  virtual void leave();
  virtual bool animatesBack() const { return true; }

  // Sends the code of a row.
  void sendCode(int code);

 private:
  void tick(int row);
  std::shared_ptr<ui::Button> panel_;
  std::vector<std::shared_ptr<ui::ImageView>> rows_;
  std::vector<std::shared_ptr<ui::ImageView>> ticks_;
  int ticked_ = -1;
  int sentCode_ = 0;
  bool sending_ = false;
};
