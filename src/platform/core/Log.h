#pragma once
// Diagnostics to the system log. Never pass a token, key, password or signed
// string here.
#include <QString>

namespace platform {
void log(const QString& message);
}
