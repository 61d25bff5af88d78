#pragma once
// The school picker of the profile: the schools of the city handed in (GET
// "/provinces/<pId>/citys/<cId>/schools"). A tap sends PUT "/users/<uid>"
// {"school": name}; on "code" 0 the session record takes the province, the
// city and the school together and the personal centre comes back.
#include "profile/RegionListViewController.h"

class SchoolViewController : public RegionListViewController {
 public:
  QString className() const override { return QStringLiteral("SchoolViewController"); }

  QString pId() const { return pId_; }
  void setPId(const QString& id) { pId_ = id; }
  QString cId() const { return cId_; }
  void setCId(const QString& id) { cId_ = id; }
  QString provinceName() const { return provinceName_; }
  void setProvinceName(const QString& name) { provinceName_ = name; }
  QString cityName() const { return cityName_; }
  void setCityName(const QString& name) { cityName_ = name; }

  void viewDidLoad() override;
  void back() override;

 protected:
  QString titleText() const override { return QStringLiteral("编辑资料"); }
  QString promptText() const override { return QStringLiteral("请选择学校"); }
  QString nameKey() const override { return QStringLiteral("school"); }
  void pick(int row) override;

 private:
  QString pId_, cId_, provinceName_, cityName_;
};
