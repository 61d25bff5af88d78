/*
 * Converts items to and from a map that carries a class-name tag, so decode accepts only maps that
 * have that exact tag. Equality compares all five texts.
 */
#include "shell/ItemObj.h"

namespace {
constexpr const char* kClassKey = "$class";
constexpr const char* kClassName = "ItemObj";
}  // namespace

QString ItemObj::description() const {
  // Picture and answer are left out of the description.
  return QStringLiteral("superName = %1,pictureResult = %2,zhang = %3").arg(superName_, pictureResult_, zhangStr_);
}

platform::Value ItemObj::encode() const {
  return platform::Value{{QString::fromLatin1(kClassKey), QString::fromLatin1(kClassName)},
                         {"superName", superName_},
                         {"picture", picture_},
                         {"pictureResult", pictureResult_},
                         {"answer", answer_},
                         {"zhangStr", zhangStr_}};
}

std::shared_ptr<ItemObj> ItemObj::decode(const platform::Value& v) {
  // A non-map, or a map with a different tag, yields null rather than an empty item.
  if (!v.isMap() || v[QString::fromLatin1(kClassKey)].text() != QLatin1String(kClassName)) return nullptr;
  auto item = std::make_shared<ItemObj>();
  // A key that is missing or not a text decodes as empty.
  auto text = [&](const char* key) { return v[key].isText() ? v[key].text() : QString(); };
  item->superName_ = text("superName");
  item->picture_ = text("picture");
  item->pictureResult_ = text("pictureResult");
  item->answer_ = text("answer");
  item->zhangStr_ = text("zhangStr");
  return item;
}

bool ItemObj::operator==(const ItemObj& o) const {
  return superName_ == o.superName_ && picture_ == o.picture_ && pictureResult_ == o.pictureResult_ &&
         answer_ == o.answer_ && zhangStr_ == o.zhangStr_;
}
