#pragma once
// The city picker of the profile's school choice: the cities of the province
// handed in (GET "/provinces/<pId>/citys"); a city opens the school picker.
#include "profile/RegionListViewController.h"

class CityViewController : public RegionListViewController {
 public:
  QString className() const override { return QStringLiteral("CityViewController"); }

  QString pId() const { return pId_; }
  void setPId(const QString& id) { pId_ = id; }
  // The province's name, kept until a school is saved.
  QString provinceName() const { return provinceName_; }
  void setProvinceName(const QString& name) { provinceName_ = name; }

  void viewDidLoad() override;
  void back() override;

 protected:
  QString titleText() const override { return QStringLiteral("编辑资料"); }
  QString promptText() const override { return QStringLiteral("请选择城市"); }
  QString nameKey() const override { return QStringLiteral("city"); }
  void pick(int row) override;

 private:
  QString pId_;
  QString provinceName_;
};
