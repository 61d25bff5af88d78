/*
 * Calls the stored callback, if set, with the session record's token.
 */
#include "account/ReturnTextOwner.h"

#include "session/UserInfo.h"

void ReturnTextOwner::sendReturnText() const {
  if (returnTextBlock_) returnTextBlock_(UserInfo::shareUserInfo().token().text());
}
