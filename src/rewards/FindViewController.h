#pragma once
// The discovery tab's root ("发现"): the framed tab-root look with its title
// picture "discovery_tittle" and a list of entries on the panel: the rank
// board, the daily sign-in, the friendship gold mine and, while the
// promotions state allows it, tipping. The sign-in entry carries a dot while
// a sign-in is open, the tipping entry while a tip is pending. Each time it
// comes on screen it sends the two tab-root polls; the promotions answer
// rebuilds the entries.
//
// It takes the tab controller's guide-tap slot when its view loads; the tab
// controller hands it the rank guide's tap (clickToRank) in any case.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "shell/CommonViewController.h"
#include "shell/KMTabBarControllerDelegate.h"

#include <QStringList>
#include <vector>

class FindViewController : public CommonViewController, public KMTabBarControllerDelegate {
 public:
  // Entry tags: 200 + position.
  enum Entry { kRank = 200, kQiandao = 201, kGoldMine = 202, kDashang = 203 };

  QString className() const override { return QStringLiteral("FindViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The promotions answer: keeps the three flags and rebuilds the entries.
  void takeActiveInfo(const platform::Value& reply);
  // Builds the entries from the flags (three, or four with tipping).
  void initBodyView();
  void click(int tag);
  void getRankJsonData();
  void getFriendJsonData();
  void getDashangJsonData();

  // The rank guide's spotlight was tapped: closes the guide and pushes the
  // rank board with its own arrival guide.
  void clickToRank() override;
  // Not this root's guide.
  void lingquJinbi() override {}
  void clearBlackBgView();

  long long signEnabled() const { return sign_enabled_; }
  long long itipEnabled() const { return itip_enabled_; }
  long long appsEnabled() const { return apps_enabled_; }
  const QStringList& nomalArray() const { return nomalArray_; }
  const QStringList& imageArray() const { return imageArray_; }
  std::shared_ptr<ui::Button> entryButton(int tag) const;
  std::shared_ptr<ui::View> qiandaoRedImage() const { return qiandaoRedImage_; }
  std::shared_ptr<ui::View> qiudashangRedImage() const { return qiudashangRedImage_; }

 private:
  bool pushOnce(const std::shared_ptr<ui::ViewController>& screen);

  long long sign_enabled_ = 0;
  long long itip_enabled_ = 0;
  long long apps_enabled_ = 0;
  QStringList nomalArray_;
  QStringList imageArray_;
  qreal row_height_ = 0;
  std::vector<std::shared_ptr<ui::View>> entryViews_;
  std::shared_ptr<ui::View> qiandaoRedImage_;
  std::shared_ptr<ui::View> qiudashangRedImage_;
  // Requests of the entries on their way (a second tap sends nothing).
  bool rankLoading_ = false;
  bool friendLoading_ = false;
  bool dashangLoading_ = false;
};
