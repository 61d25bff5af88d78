#pragma once
// The province picker, in one of two modes set before the push:
//  - profile mode ("1", from the personal centre's school row): the API's
//    provinces; a province opens the city picker, a city the school picker,
//    and a saved school returns to the personal centre;
//  - delivery mode ("2", from the delivery-address form): the mall's address
//    regions, walked level by level in this one page until a region has no
//    children; the names chosen, each followed by one blank, go back to the
//    address form (setZoneString) and the page returns to it.
// In delivery mode a level changes only once its list has arrived: a failed
// request leaves the path and the list as they were. Back goes up one level
// at once, showing the list seen on the way down until the level's list,
// asked again, arrives; at the top it leaves the page. Back never waits for
// a request: one still on its way is given up.
#include "profile/RegionListViewController.h"

#include <QStringList>
#include <vector>

class ProvinceViewController : public RegionListViewController {
 public:
  static inline const QString kProfileMode = QStringLiteral("1");
  static inline const QString kDeliveryMode = QStringLiteral("2");

  QString className() const override { return QStringLiteral("ProvinceViewController"); }

  QString from() const { return from_; }
  void setFrom(const QString& from) { from_ = from; }
  bool isDeliveryMode() const { return from_ == kDeliveryMode; }

  void viewDidLoad() override;
  void back() override;

  // Delivery mode: the region whose children are listed, the ids of the
  // path (from "0"), the prompts of the path (from "请选择城市") and the
  // region text so far.
  QString id() const { return IdArray_.isEmpty() ? QString() : IdArray_.last(); }
  QStringList IdArray() const { return IdArray_; }
  QStringList titleArray() const { return titleArray_; }
  QString zoneString() const;

 protected:
  QString titleText() const override;
  QString promptText() const override;
  qreal promptWidth() const override { return 400; }
  qreal labelLeft() const override { return 5; }
  QString nameKey() const override;
  void pick(int row) override;

 private:
  void requestRegions(const QString& parent, std::function<void(const platform::Value&)> done,
                      std::function<void()> failed = {});
  void returnRegion();

  QString from_ = kProfileMode;
  QStringList IdArray_;
  QStringList titleArray_;
  QStringList names_;                          // the chosen names, in order
  std::vector<platform::Value> levelLists_;    // the list shown at each level of the path
  int generation_ = 0;                         // answers of older requests are ignored
};
