/*
 * Deletes the stored "fk" mark after a reload and flushes the store.
 */
#include "profile/SelectWenliViewController.h"

#include "platform/core/UserDefaults.h"

void SelectWenliViewController::afterReload() {
  auto& store = platform::UserDefaults::standard();
  store.remove(QStringLiteral("fk"));
  store.synchronize();
}
