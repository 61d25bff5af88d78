#pragma once
// The return callback that the welcome pager and the two sign-in screens take
// (`returnText:`): each calls it, whenever it is about to disappear, with the
// current session token, a null text when signed out.
#include <QString>
#include <functional>

using ReturnTextBlock = std::function<void(const QString& token)>;
