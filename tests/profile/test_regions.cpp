// The province, city and school pickers: the profile chain (names stored only
// with an accepted school), and the delivery mode's region path and text
// (a level changes only once its list has arrived).
#include "ProfileFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "mall/AddArdessViewController.h"
#include "profile/CityViewController.h"
#include "profile/ProvinceViewController.h"
#include "profile/SchoolViewController.h"
#include "profile/UserViewController.h"

using namespace profile_test;

namespace {

// The fixture adds three helpers that work on whatever RegionListViewController is on top: pick
// taps a row by its name, names reads the rows in order, and regions builds the fake reply lists
// the pickers load.
class RegionTest : public ProfileTest {
 protected:
  // Taps the row showing `name` in the top picker.
  ::testing::AssertionResult pick(const QString& name) {
    // When the top screen is not a region list the cast gives null, and an assertion failure is
    // returned instead of a crash.
    auto list = std::dynamic_pointer_cast<RegionListViewController>(top());
    if (!list) return ::testing::AssertionFailure() << "no picker on top";
    // Only section 0 is scanned. The first matching row with a loaded cell is tapped through its
    // first Button, and settle runs before returning so the next level's request is answered
    // first. A matching row whose cell has no button falls through to the next match, then to the
    // failure below.
    for (int i = 0; i < list->table()->numberOfRows(0); ++i)
      if (list->nameOf(i) == name)
        if (auto cell = list->table()->cellForRow(ui::IndexPath{0, i}))
          for (const auto& b : cell->descendantsOfType<ui::Button>()) {
            auto tapped = screen.tap(b);
            screen.settle();
            return tapped;
          }
    return ::testing::AssertionFailure() << "no row " << name.toStdString();
  }
  // Gives an empty list when no picker is on top, so a comparison against expected names fails
  // rather than crashing.
  QStringList names() {
    QStringList out;
    auto list = std::dynamic_pointer_cast<RegionListViewController>(top());
    for (int i = 0; list && i < list->table()->numberOfRows(0); ++i) out << list->nameOf(i);
    return out;
  }
  // Each row becomes a map of "id" plus one name field, and key picks that field. The province,
  // city and school replies use "province", "city" or "school", and the delivery replies use
  // "name". For example, regions({{33, "浙江"}}, "province") gives [{id: 33, province: "浙江"}].
  static Value regions(std::initializer_list<std::pair<int, const char*>> rows, const char* key = "name") {
    Value list = Value::List{};
    for (const auto& r : rows) list.append(Value::Map{{"id", r.first}, {key, r.second}});
    return list;
  }
};

TEST_F(RegionTest, TheSchoolChainStoresTheThreeNamesOnlyWithAnAcceptedSchool) {
  // The personal centre asks for its QQ number when it opens, so that request is answered up
  // front.
  screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
  screen.http().onPath("GET", "/kemoraapi/v1/provinces").always().json(regions({{33, "浙江"}, {11, "北京"}}, "province"));
  screen.http().onPath("GET", "/kemoraapi/v1/provinces/33/citys").always().json(regions({{571, "杭州"}}, "city"));
  screen.http().onPath("GET", "/kemoraapi/v1/provinces/33/citys/571/schools")
      .always()
      .json(Value::List{Value::Map{{"id", 1}, {"school", "杭州一中"}}, Value::Map{{"id", 2}, {"school", "学军中学"}}});
  // Both names start as "上海", so storing a name early shows up as a changed value in the checks
  // that follow.
  user().setProvince("上海");
  user().setCity("上海");
  auto centre = std::make_shared<UserViewController>();
  open(centre);
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kSchool)));
  screen.settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<ProvinceViewController>(top()));
  EXPECT_TRUE(screen.isShowing("请选择省份"));
  EXPECT_EQ(names(), (QStringList{"浙江", "北京"}));
  ASSERT_TRUE(pick("浙江"));
  EXPECT_TRUE(screen.isShowing("请选择城市"));
  ASSERT_TRUE(pick("杭州"));
  EXPECT_TRUE(screen.isShowing("请选择学校"));
  EXPECT_EQ(user().province(), Value("上海")) << "nothing is stored before a school is saved";

  // The refusal carries code 4 and a msg, and the test expects that msg as the hint on the school
  // picker, which stays on top.
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 4}, {"msg", "学校不存在"}});
  ASSERT_TRUE(pick("学军中学"));
  EXPECT_EQ(hintOn(*top()), "学校不存在");
  EXPECT_TRUE(std::dynamic_pointer_cast<SchoolViewController>(top()));
  EXPECT_EQ(user().city(), Value("上海"));

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  ASSERT_TRUE(pick("杭州一中"));
  // Only the school goes in the body. Province and city are stored locally, and only once the
  // reply carries code 0.
  EXPECT_EQ(screen.http().findLast("PUT", "/users/101")->jsonBody, Value(Value::Map{{"school", "杭州一中"}}));
  EXPECT_EQ(user().province(), Value("浙江"));
  EXPECT_EQ(user().city(), Value("杭州"));
  EXPECT_EQ(user().school(), Value("杭州一中"));
  EXPECT_EQ(top(), centre);
  EXPECT_EQ(centre->schoolLab()->text(), "杭州一中");
}

TEST_F(RegionTest, LeavingWithoutASchoolChangesNothing) {
  screen.http().onPath("GET", "/kemoraapi/v1/provinces").always().json(regions({{33, "浙江"}}, "province"));
  screen.http().onPath("GET", "/kemoraapi/v1/provinces/33/citys").always().json(regions({{571, "杭州"}}, "city"));
  // onMatch on "/schools" covers any school path. The empty list leaves the school picker with no
  // rows to accept.
  screen.http().onMatch("GET", "/schools").always().json(Value::List{});
  auto province = std::make_shared<ProvinceViewController>();
  open(province);
  ASSERT_TRUE(pick("浙江"));
  ASSERT_TRUE(pick("杭州"));
  // Three taps leave the school, city and province pickers in turn. Each tap goes through the top
  // controller's leftButton, so every picker here is cast to BaseViewController.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(screen.tap(std::dynamic_pointer_cast<BaseViewController>(top())->leftButton()));
    screen.settle();
  }
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(user().province().isNothing());
  EXPECT_TRUE(user().city().isNothing());
}

// Regions are served by parent id: 0 gives two provinces, 1 gives two cities and 12 gives one
// district. Every other parent gets an empty list, which the picker treats as a region without
// children. Each test starts with the picker in delivery mode, directly above root.
class DeliveryTest : public RegionTest {
 protected:
  // A screen below the picker that takes the region text as the address form does.
  void SetUp() override {
    RegionTest::SetUp();
    auto& http = screen.http();
    auto at = [&](int parent, const Value& list) {
      http.on("GET", web(QString("/points/mall/address?parent=%1").arg(parent))).always().json(list);
    };
    at(0, regions({{1, "浙江省"}, {2, "江苏省"}}));
    at(1, regions({{11, "杭州市"}, {12, "宁波市"}}));
    at(12, regions({{121, "海曙区"}}));
    http.onPath("GET", "/promos/points/mall/address").always().json(Value::List{});  // any other: no children
    picker = std::make_shared<ProvinceViewController>();
    picker->setFrom(ProvinceViewController::kDeliveryMode);
    open(picker);
  }
  // Taps the picker's own left button. The tests show this goes up one level, or leaves when
  // already at the provinces.
  void back() {
    ASSERT_TRUE(screen.tap(picker->leftButton()));
    screen.settle();
  }
  std::shared_ptr<ProvinceViewController> picker;
};

// Picking 浙江省 (id 1) loads the parent=1 cities. Picking 杭州市 (id 11) gets the empty fallback list,
// so the picker pops to root with each picked name followed by a space.
TEST_F(DeliveryTest, ThePathGoesDownAndUpAndEndsAtARegionWithoutChildren) {
  EXPECT_TRUE(screen.isShowing("请选择收货地址"));
  EXPECT_EQ(picker->promptLabel()->text(), "请选择城市");
  EXPECT_EQ(names(), (QStringList{"浙江省", "江苏省"}));
  ASSERT_TRUE(pick("浙江省"));
  ASSERT_TRUE(pick("杭州市"));  // no children: the text goes back
  EXPECT_EQ(top(), root);
  EXPECT_EQ(picker->zoneString(), "浙江省 杭州市 ");
}

// IdArray starts as {"0"} and gains the picked id once that level's list arrives. The prompt shows
// the last picked name. 宁波市 (id 12) has a district, so the path grows again, and each back drops
// one id and one name.
TEST_F(DeliveryTest, BackDropsTheLastLevelAndItsName) {
  ASSERT_TRUE(pick("浙江省"));
  EXPECT_EQ(picker->IdArray(), (QStringList{"0", "1"}));
  EXPECT_EQ(picker->promptLabel()->text(), "浙江省");
  ASSERT_TRUE(pick("宁波市"));
  EXPECT_EQ(picker->zoneString(), "浙江省 宁波市 ");
  back();
  EXPECT_EQ(names(), (QStringList{"杭州市", "宁波市"}));
  EXPECT_EQ(picker->zoneString(), "浙江省 ");
  EXPECT_EQ(picker->promptLabel()->text(), "浙江省");
  back();
  EXPECT_EQ(picker->IdArray(), QStringList{"0"});
  EXPECT_EQ(picker->promptLabel()->text(), "请选择城市");
  EXPECT_EQ(names(), (QStringList{"浙江省", "江苏省"}));
  back();
  EXPECT_EQ(top(), root);
}

TEST_F(DeliveryTest, AFailedLevelLeavesPathAndListAsTheyWere) {
  ASSERT_TRUE(pick("浙江省"));
  // With the rules cleared, every address request gets a 500, so the next level never arrives.
  screen.http().clearRules();
  screen.http().onMatch("GET", "/points/mall/address").always().status(500);
  ASSERT_TRUE(pick("宁波市"));
  EXPECT_EQ(picker->IdArray(), (QStringList{"0", "1"}));
  EXPECT_EQ(picker->zoneString(), "浙江省 ");
  EXPECT_EQ(names(), (QStringList{"杭州市", "宁波市"}));
  // Back still leads up: the level seen before stands in.
  back();
  EXPECT_EQ(picker->IdArray(), QStringList{"0"});
  EXPECT_EQ(names(), (QStringList{"浙江省", "江苏省"}));
  EXPECT_TRUE(picker->zoneString().isEmpty());
}

// The picker sits above an address form. 江苏省 has id 2, and parent=2 falls to the empty list, so
// the picker returns at once. The second picker goes down, back up, then down to 海曙区 (id 121, no
// children) before returning with three names.
TEST_F(DeliveryTest, TheRegionTextGoesToTheAddressFormBelow) {
  auto form = std::make_shared<AddArdessViewController>();
  root = std::make_shared<ui::ViewController>();
  nav = screen.showInNavigation(root);
  nav->pushViewController(form, false);
  picker = std::make_shared<ProvinceViewController>();
  picker->setFrom(ProvinceViewController::kDeliveryMode);
  nav->pushViewController(picker, false);
  screen.settle();
  ASSERT_TRUE(pick("江苏省"));  // no cities here: straight back with that name
  EXPECT_EQ(top(), form);
  EXPECT_EQ(form->zoneString(), "江苏省 ");
  picker = std::make_shared<ProvinceViewController>();
  picker->setFrom(ProvinceViewController::kDeliveryMode);
  nav->pushViewController(picker, false);
  screen.settle();
  ASSERT_TRUE(pick("浙江省"));
  back();  // up to the provinces again
  ASSERT_TRUE(pick("浙江省"));
  ASSERT_TRUE(pick("宁波市"));
  ASSERT_TRUE(pick("海曙区"));
  EXPECT_EQ(top(), form);
  EXPECT_EQ(form->zoneString(), "浙江省 宁波市 海曙区 ");
}

TEST_F(DeliveryTest, AnEmptyTopLevelHandsBackAnEmptyRegion) {
  screen.http().clearRules();
  // Even the top level is empty, so the picker pops right after opening and hands back no text.
  screen.http().onMatch("GET", "/points/mall/address").always().json(Value::List{});
  auto fresh = std::make_shared<ProvinceViewController>();
  fresh->setFrom(ProvinceViewController::kDeliveryMode);
  open(fresh);
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(fresh->zoneString().isEmpty());
}

}  // namespace
