// Inside the zip units: an existing zip opened for reading through libzip, and what is read
// of its entries (times, extra fields).
#pragma once

#include "zip/ZipTypesUnit.h"
#include "zip/ZipFormatUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace ZipInternal {

QString ErrorText(zip_error_t* AError);

QString ArchiveErrorText(zip_t* AArchive);

// What a libzip callback caught, to be thrown again once libzip has returned: an exception
// must not unwind through the library's C code.
struct TPendingException {
  std::exception_ptr Exception;
  void Rethrow() {
    if (Exception) {
      std::exception_ptr E = Exception;
      Exception = nullptr;
      std::rethrow_exception(E);
    }
  }
};

// A zip file on disk as a libzip source for reading, through QFile's buffers rather than
// the library's 4 KiB stdio ones.
struct TZipFileSource {
  QString Path;
  QFile In;
  zip_error_t Error;
  std::function<QString(const QString&)> BeforeRead;
  std::shared_ptr<TPendingException> Pending;

  explicit TZipFileSource(QString APath) : Path(std::move(APath)) { zip_error_init(&Error); }
  ~TZipFileSource() { zip_error_fini(&Error); }

  zip_int64_t Fail(int AZipCode, int ASystemCode = 0) {
    zip_error_set(&Error, AZipCode, ASystemCode);
    return -1;
  }

  // A failed read, with the system's reason where it tells one.
  zip_int64_t FailIo(int AZipCode, int ASavedErrno) { return Fail(AZipCode, ASavedErrno != 0 ? ASavedErrno : EIO); }

  zip_int64_t Stat(void* AData, zip_uint64_t ALength) {
    auto* St = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &Error);
    if (!St) {
      return -1;
    }
    const QFileInfo Info(Path);
    if (!Info.exists()) {
      return Fail(ZIP_ER_READ, ENOENT);
    }
    zip_stat_init(St);
    St->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    St->size = static_cast<zip_uint64_t>(Info.size());
    St->mtime = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
    return sizeof(zip_stat_t);
  }

  zip_int64_t Seek(void* AData, zip_uint64_t ALength) {
    const zip_int64_t Offset = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(In.pos()),
                                                              static_cast<zip_uint64_t>(In.size()), AData,
                                                              ALength, &Error);
    if (Offset < 0) {
      return -1;
    }
    if (!In.seek(Offset)) {
      return Fail(ZIP_ER_SEEK, EIO);
    }
    return 0;
  }

  zip_int64_t Handle(void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    const qint64 Length = static_cast<qint64>(std::min<zip_uint64_t>(ALength, 1u << 30));
    switch (ACommand) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
      case ZIP_SOURCE_STAT:
        return Stat(AData, ALength);
      case ZIP_SOURCE_OPEN:
        In.setFileName(Path);
        if (In.open(QIODevice::ReadOnly)) {
          return 0;
        }
        return FailIo(ZIP_ER_OPEN, In.error() == QFileDevice::PermissionsError ? EACCES : errno);
      case ZIP_SOURCE_READ: {
        if (BeforeRead && !BeforeRead(Path).isEmpty()) {
          return Fail(ZIP_ER_READ, EIO);
        }
        errno = 0;
        const qint64 Got = In.read(static_cast<char*>(AData), Length);
        return Got < 0 ? FailIo(ZIP_ER_READ, errno) : Got;
      }
      case ZIP_SOURCE_CLOSE:
        In.close();
        return 0;
      case ZIP_SOURCE_SEEK:
        return Seek(AData, ALength);
      case ZIP_SOURCE_TELL:
        return In.pos();
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&Error, AData, ALength);
      default:
        return Fail(ZIP_ER_OPNOTSUPP);
    }
  }

  static zip_int64_t Callback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    auto* F = static_cast<TZipFileSource*>(AState);
    if (ACommand == ZIP_SOURCE_FREE) {
      delete F;
      return 0;
    }
    try {
      return F->Handle(AData, ALength, ACommand);
    } catch (...) {
      if (F->Pending && !F->Pending->Exception) {
        F->Pending->Exception = std::current_exception();
      }
      return F->Fail(ZIP_ER_INTERNAL);
    }
  }
};

// A zip opened for reading through TZipFileSource, discarded when it goes out of scope.
// What a callback threw while libzip read is thrown again by Check, after the failed call.
class TReadArchive {
 public:
  TReadArchive(const QString& AZipFile, const std::function<QString(const QString&)>& ABeforeRead = {})
      : FPending(std::make_shared<TPendingException>()) {
    zip_error_t Error;
    zip_error_init(&Error);
    auto* State = new TZipFileSource(AZipFile);
    State->BeforeRead = ABeforeRead;
    State->Pending = FPending;
    zip_source_t* Source = zip_source_function_create(TZipFileSource::Callback, State, &Error);
    if (!Source) {
      delete State;
    } else {
      FArchive = zip_open_from_source(Source, ZIP_RDONLY, &Error);
      if (!FArchive) {
        zip_source_free(Source);
      }
    }
    const QString Text = FArchive ? QString() : ErrorText(&Error);
    zip_error_fini(&Error);
    if (!FArchive) {
      FPending->Rethrow();
      throw EZipError(QStringLiteral("Cannot open the zip file %1: %2").arg(NativePath(AZipFile), Text));
    }
  }
  ~TReadArchive() { Close(); }
  TReadArchive(const TReadArchive&) = delete;
  TReadArchive& operator=(const TReadArchive&) = delete;

  zip_t* Get() const { return FArchive; }
  void Close() {
    if (FArchive) {
      zip_discard(FArchive);
      FArchive = nullptr;
    }
  }
  // Throws what a callback caught, if anything.
  void Check() { FPending->Rethrow(); }

 private:
  zip_t* FArchive = nullptr;
  std::shared_ptr<TPendingException> FPending;
};

// The extra fields of an existing entry (AWhere: ZIP_FL_LOCAL or ZIP_FL_CENTRAL) but Zip64's.
QByteArray ExtraFields(zip_t* AArchive, zip_uint64_t AIndex, zip_flags_t AWhere, TReadArchive& AReader);

// Reads the time of entry AIndex: the Unix time field when present, else the DOS time.
QDateTime EntryTime(zip_t* AArchive, zip_uint64_t AIndex, const zip_stat_t& AStat);

QList<TZipEntryInfo> EntriesOf(zip_t* AArchive);

}  // namespace ZipInternal
