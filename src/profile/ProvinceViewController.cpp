/*
 * Lists regions for the province picker and, in delivery mode, walks the mall's region tree inside
 * one page. Four stacks describe the path: IdArray_ and titleArray_ start with the root "0" and
 * the top prompt, names_ starts empty, and levelLists_ holds the list shown at each level. pick
 * pushes a level only when its child list arrives, back pops a level at once and asks for it
 * again, and returnRegion hands the joined names to the address form when a level has no children.
 * generation_ numbers the requests so that stale answers are dropped.
 */
#include "profile/ProvinceViewController.h"

#include "mall/AddArdessViewController.h"
#include "platform/ui/NavigationController.h"
#include "profile/CityViewController.h"
#include "profile/ProfileRequest.h"
#include "session/ToolUtils.h"


using platform::Value;

namespace {
// Also serves as the delivery-mode prompt of the top level and as the first entry of titleArray_.
const QString kTopPrompt = QStringLiteral("请选择城市");
// An id given as a number or a text becomes text. Any other form gives a null text, which pick
// treats as a row that cannot be picked.
QString idOf(const Value& record) {
  const Value& id = record["id"];
  return id.isNumber() || id.isText() ? id.text() : QString();
}
}  // namespace

QString ProvinceViewController::titleText() const {
  return isDeliveryMode() ? QStringLiteral("请选择收货地址") : QStringLiteral("编辑资料");
}

QString ProvinceViewController::promptText() const { return isDeliveryMode() ? kTopPrompt : QStringLiteral("请选择省份"); }

QString ProvinceViewController::nameKey() const {
  return isDeliveryMode() ? QStringLiteral("name") : QStringLiteral("province");
}

QString ProvinceViewController::zoneString() const {
  // Each name is followed by one blank, the last one included: the names A and B give "A B ".
  QString text;
  for (const QString& name : names_) text += name + QLatin1Char(' ');
  return text;
}

void ProvinceViewController::viewDidLoad() {
  RegionListViewController::viewDidLoad();
  std::weak_ptr<ProvinceViewController> weakSelf = weakSelfAs<ProvinceViewController>();
  // Profile mode loads the API's province list once; any later step happens in pick.
  if (!isDeliveryMode()) {
    fetchList(ProfileRequest::api(QStringLiteral("/provinces")), [weakSelf](const Value& list) {
      if (auto self = weakSelf.lock()) self->setResultArray(list);
    });
    return;
  }
  // The root's entries on the path stacks. levelLists_ starts with an empty list, which the root
  // reply replaces.
  IdArray_ = {QStringLiteral("0")};
  titleArray_ = {kTopPrompt};
  names_.clear();
  levelLists_ = {Value(Value::List{})};
  requestRegions(QStringLiteral("0"), [weakSelf](const Value& list) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->levelLists_.back() = list;
    self->setResultArray(list);
    // A root with no children returns at once, with an empty region text.
    if (self->resultArray().size() == 0) self->returnRegion();
  });
}

void ProvinceViewController::requestRegions(const QString& parent, std::function<void(const Value&)> done,
                                            std::function<void()> failed) {
  // The parent id is encoded before it is appended to the query.
  fetchList(ProfileRequest::web(QStringLiteral("/points/mall/address?parent=")) + ToolUtils::encodingUTF8(parent),
            std::move(done), std::move(failed));
}

void ProvinceViewController::pick(int row) {
  const Value record = resultArray().at(row);
  const QString id = idOf(record);
  const QString name = nameOf(row);
  // A row without a usable id does nothing.
  if (id.isEmpty()) return;

  if (!isDeliveryMode()) {
    auto city = std::make_shared<CityViewController>();
    city->setPId(id);
    city->setProvinceName(name);
    if (auto nav = navigationController()) nav->pushViewController(city, false);
    return;
  }

  std::weak_ptr<ProvinceViewController> weakSelf = weakSelfAs<ProvinceViewController>();
  // Each pick raises generation_, so when two picks overlap only the reply to the later one
  // changes the path.
  const int generation = ++generation_;
  requestRegions(id, [weakSelf, id, name, generation](const Value& list) {
    auto self = weakSelf.lock();
    if (!self || self->generation_ != generation) return;
    // The path goes one level down only now that the level's list is here.
    self->IdArray_ << id;
    self->titleArray_ << name;
    self->names_ << name;
    self->levelLists_.push_back(list);
    self->promptLabel()->setText(name);
    self->setResultArray(list);
    // A region with no children ends the walk, and the path so far, including this name, goes back
    // to the form.
    if (self->resultArray().size() == 0) self->returnRegion();
  });
}

void ProvinceViewController::returnRegion() {
  auto nav = navigationController();
  if (!nav) return;
  const QString zone = zoneString();
  // The delivery-address form below takes the region text.
  for (const auto& screen : nav->viewControllers())
    if (auto form = std::dynamic_pointer_cast<AddArdessViewController>(screen)) {
      form->setZoneString(zone);
      nav->popToViewController(form, true);
      return;
    }
  nav->popViewControllerAnimated(true);
}

void ProvinceViewController::back() {
  auto nav = navigationController();
  if (!nav) return;
  // A level still on its way is given up: back never waits for the network.
  ++generation_;
  setLoading(false);
  // Profile mode, or a delivery path already at its root, leaves the page.
  if (!isDeliveryMode() || IdArray_.size() <= 1) {
    nav->popViewControllerAnimated(true);
    return;
  }
  // Up one level at once with the list seen on the way down; the level's
  // list is asked again and replaces it when it arrives.
  IdArray_.removeLast();
  titleArray_.removeLast();
  // names_ holds one entry fewer than IdArray_, because the root has no name, hence the guard.
  if (!names_.isEmpty()) names_.removeLast();
  levelLists_.pop_back();
  promptLabel()->setText(titleArray_.last());
  setResultArray(levelLists_.back());
  // The fresh list is applied only if no newer pick or back has happened and the depth of the path
  // is unchanged. On failure the list seen on the way down stays.
  const int generation = generation_;
  const int depth = int(IdArray_.size());
  std::weak_ptr<ProvinceViewController> weakSelf = weakSelfAs<ProvinceViewController>();
  requestRegions(IdArray_.last(), [weakSelf, generation, depth](const Value& list) {
    auto self = weakSelf.lock();
    if (!self || self->generation_ != generation || int(self->IdArray_.size()) != depth) return;
    self->levelLists_.back() = list;
    self->setResultArray(list);
  });
}
