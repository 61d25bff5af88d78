/*
 * Writes each diagnostic, unquoted, as an info message of the "kemora" logging category.
 */
#include "platform/core/Log.h"

#include <QLoggingCategory>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcKemora, "kemora")
}

void log(const QString& message) { qCInfo(lcKemora).noquote() << message; }

}  // namespace platform
