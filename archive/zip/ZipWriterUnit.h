// Writing zips: a new zip of files or of a folder, and the changes of an existing zip.
#pragma once

#include "zip/ZipTypesUnit.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Writes a new zip AZipFile holding AItems in their order. The zip must not exist yet.
// When no item can be stored, no zip is made. A list handed over with std::move gives its
// room back while the zip is written.
TZipWriteResult WriteZipFile(const QString& AZipFile, QList<TZipFileItem> AItems,
                             const TZipWriteOptions& AOptions = {});

// The files below AFolder, sub-folders included, as items with entry names relative to
// AFolder; sorted by entry name so that zips come out the same on every run.
QList<TZipFileItem> ListFolderItems(const QString& AFolder);

// Packs every file below AFolder into the new zip AZipFile, entries relative to AFolder.
TZipWriteResult ZipFolderToFile(const QString& AFolder, const QString& AZipFile,
                                const TZipWriteOptions& AOptions = {});

// Changes an existing zip (or makes one): entries are deleted, added or replaced, then
// Commit writes the result under a temporary name and renames it over the old zip.
// Entries that are neither deleted nor replaced are copied without recompression.
class TZipUpdate {
 public:
  // Opens AZipFile; a missing file is an error unless ACreate is true.
  explicit TZipUpdate(const QString& AZipFile, bool ACreate = false);
  ~TZipUpdate();
  TZipUpdate(const TZipUpdate&) = delete;
  TZipUpdate& operator=(const TZipUpdate&) = delete;

  const QString& ZipFile() const { return FZipFile; }
  // The entries as they will be after Commit (deleted ones gone, added ones at the end,
  // replaced ones with the new file's size and time).
  QList<TZipEntryInfo> Entries() const;
  // Deletes the entry of that exact name; returns false when there is none.
  bool DeleteEntry(const QString& AEntryName);
  // Deletes every entry for which APredicate is true; returns how many.
  int DeleteEntries(const std::function<bool(const TZipEntryInfo&)>& APredicate);
  // Stores the file under AEntryName, replacing an entry of that name.
  void AddFile(const QString& AEntryName, const QString& ASourcePath);
  bool HasChanges() const;
  // The entries Commit would carry over as they are (neither deleted nor replaced) whose data
  // does not read back (a CRC that does not match, a cut or unreadable entry), and the names
  // of later entries holding a name an earlier one has (Commit drops those), each once.
  // Reads every such entry whole.
  QStringList DamagedEntries(QStringList* ADuplicates = nullptr) const;
  // Writes the changes. A zip left without entries is removed, and of several entries of one
  // name only the first is kept.
  TZipWriteResult Commit(const TZipWriteOptions& AOptions = {});

 private:
  struct TState;
  QString FZipFile;
  std::unique_ptr<TState> FState;
};
