// Reading success from a reply: "code" is a success only as the number 0 or
// the text "0"; a missing "code" only where the caller allows it.
#include "session/ServiceReply.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

// Only the number 0 (0.0 from JSON included) and the exact text "0" succeed. "00", " 0", "",
// booleans, null, lists and maps fail. MissingCode::Succeeds changes only the missing-code case. A
// list body or no body fails in both modes.
TEST(ServiceReplyTest, OnlyZeroReadsAsSuccess) {
  const struct {
    const char* name;
    Value reply;
    bool strict;   // MissingCode::Fails
    bool lenient;  // MissingCode::Succeeds
  } cases[] = {
      {"0", Value::Map{{"code", 0}}, true, true},
      {"0.0", Value::fromJson(QByteArray("{\"code\":0.0}")), true, true},
      {"\"0\"", Value::Map{{"code", "0"}}, true, true},
      {"1", Value::Map{{"code", 1}}, false, false},
      {"0.5", Value::Map{{"code", 0.5}}, false, false},
      {"\"00\"", Value::Map{{"code", "00"}}, false, false},
      {"\" 0\"", Value::Map{{"code", " 0"}}, false, false},
      {"\"\"", Value::Map{{"code", ""}}, false, false},
      {"false", Value::Map{{"code", false}}, false, false},
      {"true", Value::Map{{"code", true}}, false, false},
      {"[]", Value::Map{{"code", Value::List{}}}, false, false},
      {"[0]", Value::Map{{"code", Value::List{Value(0)}}}, false, false},
      {"{}", Value::Map{{"code", Value::Map{}}}, false, false},
      {"null", Value::Map{{"code", Value::null()}}, false, false},
      {"missing", Value::Map{{"msg", "好"}}, false, true},
      {"a list body", Value::List{Value::Map{{"code", 0}}}, false, false},
      {"no body", Value(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServiceReply::succeeded(c.reply), c.strict) << c.name;
    // The lenient mode is checked on the same cases, so any difference between the modes shows up
    // only in the "missing" row.
    EXPECT_EQ(ServiceReply::succeeded(c.reply, ServiceReply::MissingCode::Succeeds), c.lenient) << c.name;
  }
}

}  // namespace
