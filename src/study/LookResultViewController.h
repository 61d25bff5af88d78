#pragma once
// The answer review "查看解析": one horizontal page per question of a finished
// session, each with the question, its four options, the right answer, the
// student's answer, whether it was right, and the explanation. The opener
// fetches the session's segments and hands the parsed reply over with
// setArray() before the push; the review sends no request of its own.
#include "platform/core/Value.h"
#include "shell/BaseViewController.h"

class LookResultViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("LookResultViewController"); }

  // The segments reply: a list with one entry per question, in the order asked.
  const platform::Value& array() const { return array_; }
  void setArray(const platform::Value& array) { array_ = array; }

 private:
  platform::Value array_;
};
