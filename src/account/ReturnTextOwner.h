#pragma once
// The return callback (`returnText:`) of the screens that hand the session
// token back as they leave: the welcome pager and the two sign-in screens.
#include "account/ReturnTextBlock.h"

class ReturnTextOwner {
 public:
  void returnText(ReturnTextBlock block) { returnTextBlock_ = std::move(block); }
  void setReturnTextBlock(ReturnTextBlock block) { returnTextBlock_ = std::move(block); }
  const ReturnTextBlock& returnTextBlock() const { return returnTextBlock_; }

 protected:
  ~ReturnTextOwner() = default;
  // Calls the callback, when there is one, with the current session token (a
  // null text when signed out).
  void sendReturnText() const;

 private:
  ReturnTextBlock returnTextBlock_;
};
