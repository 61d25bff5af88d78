#pragma once
// A store of question items in one archive file, "Achiver/itemObj.achiver"
// in the documents folder (the data folder's "Documents"). The file holds one
// root: an item or a list of items. Every write replaces the whole file.
//
// Reading checks what the file holds: a missing, unreadable or foreign file,
// or a root of another kind, reads as nothing.
#include "shell/ItemObj.h"

#include <QString>
#include <memory>
#include <variant>
#include <vector>

class FileManager {
 public:
  using Items = std::vector<std::shared_ptr<ItemObj>>;
  // What the archive holds: nothing, one item, or a list of items.
  using Root = std::variant<std::monostate, std::shared_ptr<ItemObj>, Items>;

  // The one shared store; creates the "Achiver" folder on first use.
  static FileManager& shareFileManager();
  FileManager();

  QString documentPath() const;
  QString documentAchiverPath() const;
  QString archivePath() const;
  // Creates the "Achiver" folder (and missing parents) when nothing of that name exists.
  void createFolder() const;

  // Both write the argument as the archive's root.
  bool storgaeObject(const ItemObj& object) const;
  bool storgaeObjects(const Items& objects) const;

  Root readObj() const;
  Root readObjs() const { return readObj(); }
  // The stored items, in stored order, whose group and chapter match. A
  // single stored item counts as a list of one.
  Items readObjsBy(const QString& superName, const QString& zhangStr) const;

 private:
  bool write(const platform::Value& root) const;
};
