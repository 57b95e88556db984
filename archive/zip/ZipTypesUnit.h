// What the zip units share: their errors, the entries and items they read and write, the
// options of a write and what it did.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "UserErrorUnit.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <thread>

// A failure of the zip library or of the file system while writing or reading a zip; a
// cancel is ECancelled (no zip is left under the final name).
using EZipError = EUserError;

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
  // What the caller has seen of the file already (a regular file of that size, time and
  // mode), so that the writer does not look at it again; a file that changed since is noticed
  // when it is read.
  bool Known = false;
  std::uint64_t Size = 0;
  std::time_t Modified = 0;
  std::uint32_t Mode = 0644;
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
  // Asked now and then on the calling thread; true stops the write (ECancelled).
  std::function<bool()> ShouldCancel;
  // Worker threads compressing entries; 0 means one per core, fewer for a zip of little
  // data (one for every 4 MiB of its files).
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
