/*
 * Serves two fixed lookup trees from constant tables. One is the school tree, walked province,
 * city, school by the path ids; the other is the delivery regions, listed one level at a time
 * under a parent id. provinceOf and cityOf resolve a path segment to a table entry, and each
 * handler builds a JSON array from that entry's children. A failed lookup ends in a not-found
 * reply. Nothing is written, so the answers depend only on the tables and the request.
 */
#include "RegionsArea.h"

#include <vector>

namespace standin {

using namespace util;

namespace {

// The school tree: provinces, each with cities, each with schools.
struct SchoolCity {
  qint64 id;
  const char* name;
  // Order matters: a school's id is derived from its position in this list.
  std::vector<const char*> schools;
};
struct SchoolProvince {
  qint64 id;
  const char* name;
  std::vector<SchoolCity> cities;
};
// City ids are searched only within their own province, so a city id given under the wrong
// province is not found.
const SchoolProvince kSchoolTree[] = {
    {11, "北京", {{1101, "北京", {"北京四中", "北京八中", "人大附中", "北师大实验中学", "清华附中"}}}},
    {31, "上海", {{3101, "上海", {"上海中学", "华东师大二附中", "复旦附中", "交大附中"}}}},
    {33,
     "浙江",
     {{3301,
       "杭州",
       {"杭州市第一中学", "杭州市第二中学", "杭州学军中学", "杭州第十四中学", "杭州外国语学校", "杭州高级中学"}},
      {3302, "宁波", {"宁波镇海中学", "效实中学", "宁波中学"}},
      {3303, "温州", {"温州中学", "温州第二高级中学"}}}},
    {32,
     "江苏",
     {{3201, "南京", {"南京外国语学校", "金陵中学", "南京师范大学附属中学"}},
      {3205, "苏州", {"苏州中学", "苏州第十中学"}}}},
    {44,
     "广东",
     {{4401, "广州", {"华南师范大学附属中学", "广东实验中学", "广州执信中学"}},
      {4403, "深圳", {"深圳中学", "深圳实验学校", "深圳外国语学校"}}}},
    {51, "四川", {{5101, "成都", {"成都七中", "成都石室中学", "成都树德中学"}}, {5107, "绵阳", {"绵阳中学", "南山中学"}}}},
};

// The delivery regions: province, city, district (a district has no children).
struct Region {
  qint64 id;
  // 0 marks a province at the top; otherwise this is the id of the entry one level up.
  qint64 parent;
  const char* name;
};
const Region kRegions[] = {
    {110000, 0, "北京市"},     {110100, 110000, "北京市"},  {110101, 110100, "东城区"},  {110102, 110100, "西城区"},
    {110105, 110100, "朝阳区"}, {110108, 110100, "海淀区"},
    {310000, 0, "上海市"},     {310100, 310000, "上海市"},  {310101, 310100, "黄浦区"},  {310104, 310100, "徐汇区"},
    {310115, 310100, "浦东新区"},
    {330000, 0, "浙江省"},     {330100, 330000, "杭州市"},  {330102, 330100, "上城区"},  {330106, 330100, "西湖区"},
    {330108, 330100, "滨江区"}, {330110, 330100, "余杭区"},  {330200, 330000, "宁波市"},  {330203, 330200, "海曙区"},
    {330212, 330200, "鄞州区"}, {330300, 330000, "温州市"},  {330302, 330300, "鹿城区"},
    {320000, 0, "江苏省"},     {320100, 320000, "南京市"},  {320102, 320100, "玄武区"},  {320106, 320100, "鼓楼区"},
    {320500, 320000, "苏州市"}, {320505, 320500, "虎丘区"},  {320508, 320500, "姑苏区"},
    {440000, 0, "广东省"},     {440100, 440000, "广州市"},  {440104, 440100, "越秀区"},  {440106, 440100, "天河区"},
    {440300, 440000, "深圳市"}, {440304, 440300, "福田区"},  {440305, 440300, "南山区"},
    {510000, 0, "四川省"},     {510100, 510000, "成都市"},  {510104, 510100, "锦江区"},  {510107, 510100, "武侯区"},
};

const SchoolProvince* provinceOf(const QString& idText) {
  qint64 id = 0;
  // Returns a pointer into the static table, valid for the whole run; a text that does not parse
  // gives null before any search.
  if (!parseId(idText, &id)) return nullptr;
  for (const SchoolProvince& p : kSchoolTree)
    if (p.id == id) return &p;
  return nullptr;
}

const SchoolCity* cityOf(const SchoolProvince& province, const QString& idText) {
  qint64 id = 0;
  if (!parseId(idText, &id)) return nullptr;
  for (const SchoolCity& c : province.cities)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

void RegionsArea::addRoutes(Routes& routes) {
  using A = Routes::Access;
  auto bind = [this](Reply (RegionsArea::*h)(const Request&)) { return [this, h](const Request& r) { return (this->*h)(r); }; };
  routes.add("GET", kApiBase + "/provinces", A::Student, bind(&RegionsArea::provinces));
  routes.add("GET", kApiBase + "/provinces/*/citys", A::Student, bind(&RegionsArea::cities));
  routes.add("GET", kApiBase + "/provinces/*/citys/*/schools", A::Student, bind(&RegionsArea::schools));
  routes.add("GET", kWebBase + "/points/mall/address", A::Student, bind(&RegionsArea::addressRegions));
}

Reply RegionsArea::provinces(const Request&) {
  QJsonArray list;
  for (const SchoolProvince& p : kSchoolTree) list.append(QJsonObject{{"id", p.id}, {"province", p.name}});
  return Reply::json(list);
}

Reply RegionsArea::cities(const Request& r) {
  const SchoolProvince* province = provinceOf(r.args.value(0));
  if (!province) return notFound("没有这个省份", "unknown province id");
  QJsonArray list;
  for (const SchoolCity& c : province->cities) list.append(QJsonObject{{"id", c.id}, {"city", c.name}});
  return Reply::json(list);
}

Reply RegionsArea::schools(const Request& r) {
  const SchoolProvince* province = provinceOf(r.args.value(0));
  // A missing province skips the city lookup, so both failures share the same reply.
  const SchoolCity* city = province ? cityOf(*province, r.args.value(1)) : nullptr;
  if (!city) return notFound("没有这个城市", "unknown province or city id");
  QJsonArray list;
  qint64 n = 0;
  // The id is the city id times 100 plus the 1-based position: the third school of city 3301 gets
  // 330103.
  for (const char* school : city->schools) list.append(QJsonObject{{"id", city->id * 100 + ++n}, {"school", school}});
  return Reply::json(list);
}

Reply RegionsArea::addressRegions(const Request& r) {
  qint64 parent = 0;
  if (!parseId(r.queryValue("parent"), &parent)) return badRequest("parent must be a region id (0 for the top)");
  // Parent 0 is known from the start; any other parent must appear as an id somewhere in the
  // table.
  bool known = parent == 0;
  QJsonArray list;
  for (const Region& region : kRegions) {
    known = known || region.id == parent;
    if (region.parent == parent) list.append(QJsonObject{{"id", region.id}, {"name", region.name}});
  }
  // A known district has no children and passes with an empty list; only an id absent from the
  // table is refused.
  if (!known) return notFound("没有这个地区", "unknown parent region");
  return Reply::json(list);
}

}  // namespace standin
