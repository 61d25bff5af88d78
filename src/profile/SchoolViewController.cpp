/*
 * Lists the schools of the city whose ids were handed in and saves a tapped school on the user's
 * profile. viewDidLoad fetches the list into the base table. pick() sends the school name, raising
 * the busy flag for the whole request. On success it also copies the province and city names, held
 * since the page was built, into the session record.
 */
#include "profile/SchoolViewController.h"

#include "platform/ui/NavigationController.h"
#include "profile/ProfileRequest.h"
#include "profile/UserViewController.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"

using platform::Value;

void SchoolViewController::viewDidLoad() {
  RegionListViewController::viewDidLoad();
  std::weak_ptr<SchoolViewController> weakSelf = weakSelfAs<SchoolViewController>();
  // Both ids go through ToolUtils::encodingUTF8 before they are joined into the path, so an id
  // with spaces or non-ASCII text still yields a single path segment.
  fetchList(ProfileRequest::api(QStringLiteral("/provinces/")) + ToolUtils::encodingUTF8(pId_) +
                QStringLiteral("/citys/") + ToolUtils::encodingUTF8(cId_) + QStringLiteral("/schools"),
            [weakSelf](const Value& list) {
              if (auto self = weakSelf.lock()) self->setResultArray(list);
            });
}

void SchoolViewController::pick(int row) {
  const QString school = nameOf(row);
  // A row without a name, for instance a record lacking the "school" key, sends nothing and leaves
  // the busy flag down.
  if (school.isEmpty()) return;
  setLoading(true);
  std::weak_ptr<SchoolViewController> weakSelf = weakSelfAs<SchoolViewController>();
  ProfileRequest::putField(
      *this, QStringLiteral("school"), Value(school),
      [weakSelf, school](const Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The three names change together, once the school is saved.
        UserInfo& user = UserInfo::shareUserInfo();
        user.setProvince(self->provinceName_);
        user.setCity(self->cityName_);
        user.setSchool(school);
        auto nav = self->navigationController();
        // When no UserViewController is on the stack, popBackTo returns false and only this picker
        // is popped.
        if (nav && !UserViewController::popBackTo(*nav)) nav->popViewControllerAnimated(true);
      },
      [weakSelf] {
        // Only the failure path lowers the busy flag; on success the page is popped.
        if (auto self = weakSelf.lock()) self->setLoading(false);
      });
}

void SchoolViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}
