#pragma once
// Social: the student's messages (notices).
#include "Area.h"
#include "World.h"

namespace standin {

class SocialArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;
  void studentCreated(qint64 uid) override;

  // Messages not read yet (the tab's badge).
  static int unreadMessages(World& w, qint64 uid);

 private:
  Reply messages(const Request& r);
};

}  // namespace standin
