/*
 * Lists the cities of the province pId_ and, on a pick, opens the school picker with both ids and
 * both names.
 */
#include "profile/CityViewController.h"

#include "platform/ui/NavigationController.h"
#include "profile/ProfileRequest.h"
#include "profile/SchoolViewController.h"
#include "session/ToolUtils.h"

using platform::Value;

void CityViewController::viewDidLoad() {
  RegionListViewController::viewDidLoad();
  std::weak_ptr<CityViewController> weakSelf = weakSelfAs<CityViewController>();
  // pId_ must be set before the view loads, since the URL is built here. The reply reaches
  // setResultArray only while the screen still exists.
  fetchList(ProfileRequest::api(QStringLiteral("/provinces/")) + ToolUtils::encodingUTF8(pId_) +
                QStringLiteral("/citys"),
            [weakSelf](const Value& list) {
              if (auto self = weakSelf.lock()) self->setResultArray(list);
            });
}

void CityViewController::pick(int row) {
  const Value& id = resultArray().at(row)["id"];
  // The id may be a number or text; a missing id leaves it empty and nothing opens.
  const QString cId = id.isNumber() || id.isText() ? id.text() : QString();
  if (cId.isEmpty()) return;
  auto school = std::make_shared<SchoolViewController>();
  school->setPId(pId_);
  school->setCId(cId);
  school->setProvinceName(provinceName_);
  school->setCityName(nameOf(row));
  // Pushed without animation, like back()'s pop.
  if (auto nav = navigationController()) nav->pushViewController(school, false);
}

void CityViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}
