/*
 * Builds the "更多" page for one account, iddd_. A row holds a switch showing whether that account
 * is on the IM blacklist, read once at load. When tagId_ is 1 the page also shows a "删除好友" button.
 * Each action sets busy_ and calls IMClient. In its callback it clears busy_ and calls returnWith,
 * which gives the result text to a DetialInfoViewController just below and pops to it. All
 * callbacks hold the page weakly, so late answers after the page is gone are dropped.
 */
#include "social/JoinBlackListViewController.h"

#include "platform/core/Log.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/Alert.h"
#include "social/DetialInfoViewController.h"

#include <algorithm>

using ui::d;

void JoinBlackListViewController::viewDidLoad() {
  setTitleString(QStringLiteral("更多"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<JoinBlackListViewController> weakSelf = weakSelfAs<JoinBlackListViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  platform::log(QStringLiteral("blacklist test: %1").arg(iddd_));
  // Read only here. joinBLAction picks add or remove from this value, not from the switch, and
  // nothing updates it afterwards.
  isInBlackList_ = services::IMClient::shared().isInBlacklist(iddd_);

  auto row = ui::ImageView::create(QRectF((ui::screenWidth() - d(664)) / 2, d(156) + 20, d(664), d(126)));
  row->setImageNamed(QStringLiteral("bg01_register"));
  row->setUserInteractionEnabled(true);
  view()->addSubview(row);
  auto label = ui::Label::create(QRectF(d(32), 0, d(300), row->diy_height()));
  label->setText(QStringLiteral("加入黑名单"));
  label->setTextColor(ui::palette::brown());
  label->setFont(ui::Font::system(d(32)));
  row->addSubview(label);

  // Right-aligned with a d(40) inset, and vertically centred in the row: (row height − d(52)) / 2.
  switch_ = ui::Button::create(
      QRectF(row->diy_width() - d(40) - d(125), (row->diy_height() - d(52)) / 2, d(125), d(52)));
  switch_->setImageNamed(QStringLiteral("barrages_off"), ui::ControlState::Normal);
  switch_->setImageNamed(QStringLiteral("barrages_on"), ui::ControlState::Selected);
  switch_->setSelected(isInBlackList_);
  switch_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->joinBLAction();
  });
  row->addSubview(switch_);

  // Only tag 1 gets the delete button; any other value shows the switch alone.
  if (tagId_ == 1) {
    deleteBt_ = ComButtom::initWithFrame(QRectF((ui::screenWidth() - d(685)) / 2, d(900), d(685), d(127)), QString(),
                                         QString(), QStringLiteral("kit_1"), QStringLiteral("kit_click_1"),
                                         QStringLiteral("删除好友"), d(32), true, false, Qt::white,
                                         ui::palette::brown());
    deleteBt_->onTouchUpInside([weakSelf] {
      if (auto self = weakSelf.lock()) self->deleteFriendAction();
    });
    view()->addSubview(deleteBt_);
  }
}

void JoinBlackListViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JoinBlackListViewController::returnWith(const QString& result) {
  auto nav = navigationController();
  const auto stack = nav ? nav->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>();
  // Compares raw pointers with this, because a member function has no shared_ptr to itself at
  // hand.
  const auto mine = std::find_if(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
  if (mine == stack.end() || mine == stack.begin()) {
    busy_ = false;  // left the stack meanwhile
    return;
  }
  // The page is leaving: busy_ stays set, so no action goes out during the slide.
  busy_ = true;
  auto below = *(mine - 1);
  if (auto detail = std::dynamic_pointer_cast<DetialInfoViewController>(below)) detail->setString(result);
  nav->popToViewController(below, true);
}

void JoinBlackListViewController::joinBLAction() {
  if (busy_) return;  // one change at a time
  busy_ = true;
  // The switch flips before the answer comes. It only matters for a failed removal, since every
  // other outcome leaves the page.
  switch_->setSelected(!switch_->isSelected());
  std::weak_ptr<JoinBlackListViewController> weakSelf = weakSelfAs<JoinBlackListViewController>();
  auto& im = services::IMClient::shared();
  if (isInBlackList_) {
    im.removeFromBlacklist(iddd_, [weakSelf](const QString& error) {
      auto self = weakSelf.lock();
      if (!self) return;
      // Cleared before returnWith, so the failure branch below leaves the page usable for a retry.
      self->busy_ = false;
      if (error.isEmpty()) {
        self->returnWith(QStringLiteral("取消拉黑成功"));
        return;
      }
      // Still on the blacklist: the switch says so again.
      platform::log(QStringLiteral("blacklist removal: %1").arg(error));
      // isInBlackList_ was true to reach this branch, so selected is set back to true.
      self->switch_->setSelected(true);
      Alert::showHintMessageView(*self, QStringLiteral("取消拉黑失败，请重试"));
    });
    return;
  }
  im.addToBlacklist(iddd_, [weakSelf](const QString& error) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->busy_ = false;
    if (!error.isEmpty()) platform::log(QStringLiteral("blacklist: %1").arg(error));
    // Success and failure both return to the page below. A failed add is reported there, not here.
    self->returnWith(error.isEmpty() ? QStringLiteral("拉黑成功") : QStringLiteral("拉黑失败"));
  });
}

void JoinBlackListViewController::deleteFriendAction() {
  if (busy_) return;
  busy_ = true;
  std::weak_ptr<JoinBlackListViewController> weakSelf = weakSelfAs<JoinBlackListViewController>();
  // Same busy_ and returnWith sequence as the blacklist switch; the switch itself is left
  // untouched.
  services::IMClient::shared().deleteFriend(iddd_, [weakSelf](const QString& error) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->busy_ = false;
    if (!error.isEmpty()) platform::log(QStringLiteral("delete friend: %1").arg(error));
    self->returnWith(error.isEmpty() ? QStringLiteral("删除成功") : QStringLiteral("删除失败"));
  });
}
