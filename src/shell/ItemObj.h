#pragma once
// A question item kept in the item archive: five texts.
#include "platform/core/Value.h"

#include <QString>
#include <memory>
#include <optional>

class ItemObj {
 public:
  QString superName() const { return superName_; }  // group name
  void setSuperName(const QString& v) { superName_ = v; }
  QString picture() const { return picture_; }
  void setPicture(const QString& v) { picture_ = v; }
  QString pictureResult() const { return pictureResult_; }
  void setPictureResult(const QString& v) { pictureResult_ = v; }
  QString answer() const { return answer_; }
  void setAnswer(const QString& v) { answer_ = v; }
  QString zhangStr() const { return zhangStr_; }  // chapter
  void setZhangStr(const QString& v) { zhangStr_ = v; }

  // "superName = %@,pictureResult = %@,zhang = %@"
  QString description() const;

  // The archived form: a map with the class name and the five keys.
  platform::Value encode() const;
  // An item from its archived form; none when `v` is not an archived item.
  static std::shared_ptr<ItemObj> decode(const platform::Value& v);

  bool operator==(const ItemObj& other) const;

 private:
  QString superName_, picture_, pictureResult_, answer_, zhangStr_;
};
