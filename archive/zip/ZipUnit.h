// The one wrapper over libzip: writing files into a zip (new or existing), reading the
// entries of a zip, deleting and replacing entries.
//
// Zips are written by this unit itself, entries compressed with deflate on all cores:
// worker threads compress small files in batches and large files in independent blocks
// of 1 MiB, each block primed with the 32 KiB before it and ended on a byte boundary, so
// that the blocks joined make one ordinary deflate stream (and one entry that every unzip
// reads, its CRC-32 combined from the blocks'). Memory stays bounded whatever the file
// sizes: the work begun ahead of the writer is bounded in bytes, and nothing is written
// to temporary files but the zip itself. Zip64 is used automatically where a size, an
// offset or the number of entries needs it. A zip is written under a temporary name in
// its folder and renamed when complete, so an interrupted run never leaves a truncated
// zip under the final name. A file that cannot be read (no permission, vanished, read
// error, changed while it was read) is left out and reported, never aborting the zip;
// the rest is written in the same pass. libzip reads existing zips.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

// A failure of the zip library or of the file system while writing or reading a zip.
class EZipError : public std::runtime_error {
 public:
  explicit EZipError(const QString& AMessage)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Raised when ShouldCancel asked to stop; no zip is left under the final name.
class EZipCancelled : public EZipError {
 public:
  EZipCancelled() : EZipError(QStringLiteral("The operation was cancelled")) {}
};

// One entry of a zip as read back.
struct TZipEntryInfo {
  QString Name;             // as stored, with "/" separators
  bool IsDirectory = false;  // the name ends with "/"
  QDateTime Modified;       // exact when the entry carries a Unix time, else the DOS time
  std::uint64_t Size = 0;
  std::uint64_t CompressedSize = 0;
  std::uint32_t Crc = 0;
};

// A file to store: its path on disk and its entry name ("/" separators, no leading "/").
struct TZipFileItem {
  QString SourcePath;
  QString EntryName;
};

// A file that was not stored.
struct TZipSkippedFile {
  QString SourcePath;
  QString EntryName;
  QString Reason;
};

struct TZipWriteOptions {
  // Fraction (0 to 1) of the zip written; called on the calling thread.
  std::function<void(double)> OnProgress;
  // Asked now and then on the calling thread; true stops the write (EZipCancelled).
  std::function<bool()> ShouldCancel;
  // Worker threads compressing entries; 0 means one per core.
  int Threads = 0;
  // Deflate level 1 to 9. 6 is zlib's default, the level Info-ZIP's zip uses by default.
  int CompressionLevel = 6;
  // Starts a worker thread running AWork; empty means std::thread. When a start fails
  // (throws or gives no thread), the write goes on with the workers started so far, or
  // with none: then the calling thread compresses everything itself.
  std::function<std::thread(std::function<void()>)> StartThread;
  // Fault injection for tests: called with the path before each file to store is read (on
  // whichever thread reads it) and before each read of the existing zip of an update. A
  // reason returned makes that read fail as a file that cannot be read does; an exception
  // fails the write like any other error, with the same cleanup.
  std::function<QString(const QString&)> BeforeRead;
};

struct TZipWriteResult {
  QStringList StoredEntries;          // entry names written in this run, in order
  QList<TZipSkippedFile> Skipped;     // files left out because they could not be read
  bool ZipWritten = false;            // false when nothing was left to store in a new zip
};

// Writes a new zip AZipFile holding AItems in their order. The zip must not exist yet.
// When no item can be stored, no zip is made.
TZipWriteResult WriteZipFile(const QString& AZipFile, const QList<TZipFileItem>& AItems,
                             const TZipWriteOptions& AOptions = {});

// The files below AFolder, sub-folders included, as items with entry names relative to
// AFolder; sorted by entry name so that zips come out the same on every run.
QList<TZipFileItem> ListFolderItems(const QString& AFolder);

// Packs every file below AFolder into the new zip AZipFile, entries relative to AFolder.
TZipWriteResult ZipFolderToFile(const QString& AFolder, const QString& AZipFile,
                                const TZipWriteOptions& AOptions = {});

// The entries of AZipFile in stored order.
QList<TZipEntryInfo> ReadZipEntries(const QString& AZipFile);

// Writes the content of entry AEntryName to the file ADestination (replacing it) and gives
// the file the entry's time. Streams, so any size works.
void ExtractZipEntry(const QString& AZipFile, const QString& AEntryName, const QString& ADestination);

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
  // Writes the changes. A zip left without entries is removed.
  TZipWriteResult Commit(const TZipWriteOptions& AOptions = {});

 private:
  struct TState;
  QString FZipFile;
  std::unique_ptr<TState> FState;
};
