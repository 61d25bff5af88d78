#pragma once
// File-local helpers shared by the parts of ResultViewController's definition
// (ResultViewController*.cpp); no other file includes this.

#include "platform/core/Value.h"
#include "platform/ui/Color.h"

using platform::Value;

namespace {

inline QColor figureColor() { return ui::rgb(251, 203, 38); }

// "+<value>", with 0 for a value the reply left out.
inline QString plus(const Value& v) { return QStringLiteral("+") + v.textOr(QStringLiteral("0")); }

inline const Value& firstItem(const Value& chests) { return chests["items"].at(0); }
inline bool hasItems(const Value& chests) { return chests["items"].isList() && chests["items"].size() > 0; }

}  // namespace
