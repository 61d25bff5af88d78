/*
 * Saves and loads question items as JSON in one archive file, wrapped with a marker and a version,
 * and filters loaded items by group and chapter. Every write goes through write, which wraps the
 * root. Every read goes through readObj, which checks the marker before decoding.
 */
#include "shell/FileManager.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr const char* kArchiver = "kemora-archive";
constexpr int kVersion = 1;
}  // namespace

FileManager& FileManager::shareFileManager() {
  // Created on the first call; a function-local static is initialised only once, even with
  // concurrent callers.
  static FileManager manager;
  return manager;
}

FileManager::FileManager() { createFolder(); }

QString FileManager::documentPath() const { return platform::Settings::current().dataDir + QStringLiteral("/Documents"); }

QString FileManager::documentAchiverPath() const { return documentPath() + QStringLiteral("/Achiver"); }

QString FileManager::archivePath() const { return documentAchiverPath() + QStringLiteral("/itemObj.achiver"); }

void FileManager::createFolder() const {
  const QString path = documentAchiverPath();
  if (!QFileInfo::exists(path)) QDir().mkpath(path);
}

bool FileManager::write(const platform::Value& root) const {
  // The folder is made again in case it has been removed since the store was created.
  createFolder();
  // QSaveFile writes to a temporary file and replaces the archive only on commit, so a failed
  // write leaves the old archive in place.
  QSaveFile file(archivePath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  const platform::Value archive{{"$archiver", kArchiver}, {"$version", kVersion}, {"root", root}};
  file.write(archive.toJson(false));
  return file.commit();
}

bool FileManager::storgaeObject(const ItemObj& object) const { return write(object.encode()); }

bool FileManager::storgaeObjects(const Items& objects) const {
  platform::Value::List list;
  // Null entries are dropped rather than written.
  for (const auto& item : objects)
    if (item) list.push_back(item->encode());
  return write(platform::Value(std::move(list)));
}

FileManager::Root FileManager::readObj() const {
  QFile file(archivePath());
  if (!file.open(QIODevice::ReadOnly)) return std::monostate{};
  const platform::Value archive = platform::Value::fromJson(file.readAll());
  // Anything that does not parse to a map carrying this marker reads as nothing.
  if (!archive.isMap() || archive["$archiver"].text() != QLatin1String(kArchiver)) {
    platform::log(QStringLiteral("item archive: not an archive of ours"));
    return std::monostate{};
  }
  const platform::Value& root = archive["root"];
  // A list decodes all or nothing: one bad entry discards the whole list.
  if (root.isList()) {
    Items items;
    for (const platform::Value& v : root.list()) {
      auto item = ItemObj::decode(v);
      // A list with anything but items in it is not what was written.
      if (!item) {
        platform::log(QStringLiteral("item archive: the list holds something else"));
        return std::monostate{};
      }
      items.push_back(std::move(item));
    }
    return items;
  }
  if (auto item = ItemObj::decode(root)) return item;
  platform::log(QStringLiteral("item archive: the root is neither an item nor a list"));
  return std::monostate{};
}

FileManager::Items FileManager::readObjsBy(const QString& superName, const QString& zhangStr) const {
  const Root root = readObj();
  Items all;
  // A single item becomes a list of one and an empty archive becomes an empty list, so the filter
  // below handles every case.
  if (auto* items = std::get_if<Items>(&root))
    all = *items;
  else if (auto* item = std::get_if<std::shared_ptr<ItemObj>>(&root))
    all.push_back(*item);
  Items out;
  for (const auto& item : all)
    if (item->superName() == superName && item->zhangStr() == zhangStr) out.push_back(item);
  return out;
}
