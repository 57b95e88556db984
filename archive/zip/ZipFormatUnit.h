// Inside the zip writer: the records of the zip format (local and central headers, the
// central directory with its Zip64 end records) and the output file they are written to.
#pragma once

#include "zip/ZipTypesUnit.h"
#include "FaultPointUnit.h"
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

// Extra field holding the exact Unix modification time ("UT"), read by Info-ZIP and others.
constexpr std::uint16_t UnixTimeFieldId = 0x5455;
constexpr std::uint16_t Zip64FieldId = 0x0001;
constexpr std::uint64_t Max32 = 0xffffffffu;
// An entry at least this large gets Zip64 sizes in its local header, written before its
// compressed size is known (deflate grows incompressible data by far less).
constexpr std::uint64_t Zip64LocalFrom = Max32 - 64u * 1024u * 1024u;

// Little-endian fields of the zip format.
void Put16(QByteArray& AOut, std::uint64_t AValue);
void Put32(QByteArray& AOut, std::uint64_t AValue);
void Put64(QByteArray& AOut, std::uint64_t AValue);

// The zip being written: a new file beside the target, under a temporary name, renamed
// over the target by Commit and removed when the write is abandoned. Writes go through a
// buffer of 1 MiB; a local header is completed (Patch) once its entry's data is written.
class TZipOutput {
 public:
  explicit TZipOutput(const QString& AZipFile) : FZipFile(AZipFile) {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      FFile.setFileName(TemporaryFileNameFor(AZipFile));
      if (FFile.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        FBuffer.reserve(Capacity);
        return;
      }
      if (!QFileInfo::exists(FFile.fileName())) {
        break;  // not a name clash: the folder refuses the file
      }
    }
    const QString Reason = FFile.errorString();
    FFile.setFileName(QString());
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(NativePath(AZipFile), Reason));
  }
  ~TZipOutput() { Abandon(); }
  TZipOutput(const TZipOutput&) = delete;
  TZipOutput& operator=(const TZipOutput&) = delete;

  std::uint64_t Pos() const { return FFlushed + FBuffer.size(); }

  void Write(const void* AData, size_t ALength) {
    if (FBuffer.size() + ALength > Capacity || ALength >= Capacity / 2) {
      Flush();
    }
    if (ALength >= Capacity / 2) {  // large data goes to the file directly, after the buffer
      WriteFile(AData, ALength);
      FFlushed += ALength;
      return;
    }
    const auto* Bytes = static_cast<const char*>(AData);
    FBuffer.insert(FBuffer.end(), Bytes, Bytes + ALength);
  }
  void Write(const QByteArray& AData) { Write(AData.constData(), static_cast<size_t>(AData.size())); }

  // Overwrites bytes written before.
  void Patch(std::uint64_t AOffset, const QByteArray& AData) {
    if (AOffset >= FFlushed) {
      std::memcpy(FBuffer.data() + (AOffset - FFlushed), AData.constData(), static_cast<size_t>(AData.size()));
      return;
    }
    Flush();
    Seek(AOffset);
    WriteFile(AData.constData(), static_cast<size_t>(AData.size()));
    Seek(FFlushed);
  }

  // Drops everything written from AOffset on.
  void Truncate(std::uint64_t AOffset) {
    if (AOffset >= FFlushed) {
      FBuffer.resize(AOffset - FFlushed);
      return;
    }
    FBuffer.clear();
    Seek(AOffset);
    FFlushed = AOffset;
    FTruncated = true;
  }

  // Completes the file and renames it to the target, replacing it (with its permissions)
  // when AReplace.
  void Commit(bool AReplace) {
    Flush();
    if (FTruncated && !FFile.resize(static_cast<qint64>(FFlushed))) {
      Fail(FFile.errorString());
    }
    // On the disk before it takes its name: a crash never leaves a named zip that is cut.
    if (!SyncToDisk(FFile.handle())) {
      Fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    FFile.close();
    FaultPoint(QStringLiteral("zip ") + FZipFile);
    if (AReplace && QFileInfo::exists(FZipFile) && !FFile.setPermissions(QFileInfo(FZipFile).permissions())) {
      Fail(QStringLiteral("cannot give the new zip the permissions of the old one: %1").arg(FFile.errorString()));
    }
    std::error_code Code;
    std::filesystem::rename(FsPath(FFile.fileName()), FsPath(FZipFile), Code);
    if (Code) {
      Fail(QString::fromLocal8Bit(Code.message()));
    }
    FFile.setFileName(QString());
  }

  // Closes and removes the temporary file.
  void Abandon() {
    if (!FFile.fileName().isEmpty()) {
      FFile.close();
      QFile::remove(FFile.fileName());
      FFile.setFileName(QString());
    }
  }

 private:
  static constexpr size_t Capacity = 1u << 20;

  [[noreturn]] void Fail(const QString& AReason) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(NativePath(FZipFile), AReason));
  }
  void WriteFile(const void* AData, size_t ALength) {
    errno = 0;
    if (FFile.write(static_cast<const char*>(AData), static_cast<qint64>(ALength)) != static_cast<qint64>(ALength)) {
      // The system's reason ("No space left on device"); Qt's text of an unbuffered write
      // that failed is often "Unknown error".
      Fail(errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : FFile.errorString());
    }
  }
  void Seek(std::uint64_t AOffset) {
    if (!FFile.seek(static_cast<qint64>(AOffset))) {
      Fail(FFile.errorString());
    }
  }
  void Flush() {
    if (!FBuffer.empty()) {
      WriteFile(FBuffer.data(), FBuffer.size());
      FFlushed += FBuffer.size();
      FBuffer.clear();
    }
  }

  QString FZipFile;
  QFile FFile;
  std::vector<char> FBuffer;
  std::uint64_t FFlushed = 0;  // bytes in the file before the buffer
  bool FTruncated = false;
};

constexpr std::uint16_t MethodStore = 0;
constexpr std::uint16_t MethodDeflate = 8;
constexpr std::uint16_t FlagUtf8 = 1u << 11;
constexpr std::uint16_t MadeByUnix = (3u << 8) | 63u;

// An entry as the central directory needs it.
struct TEntryRecord {
  QByteArray Name;
  std::uint16_t Flags = 0;
  std::uint16_t Method = MethodDeflate;
  std::uint16_t DosTime = 0;
  std::uint16_t DosDate = 0;
  std::uint32_t Crc = 0;
  std::uint64_t CompressedSize = 0;
  std::uint64_t Size = 0;
  std::uint64_t Offset = 0;
  std::uint16_t MadeBy = MadeByUnix;
  std::uint32_t External = 0;
  QByteArray LocalExtra;    // the extra fields but Zip64's
  QByteArray CentralExtra;
  QByteArray Comment;
  bool LocalZip64 = false;  // the local header carries the sizes in a Zip64 field
};

bool IsAscii(const QByteArray& AText);

// The DOS date and time of AUnixTime in local time, as Info-ZIP writes them (1980 at the
// earliest).
void SetDosTime(std::time_t AUnixTime, TEntryRecord& ARecord);

std::uint16_t VersionNeeded(const TEntryRecord& ARecord, bool AZip64);

QByteArray LocalHeader(const TEntryRecord& R);

QByteArray CentralHeader(const TEntryRecord& R);

// The central directory and the end records, Zip64 ones where a count or an offset needs them.
void WriteDirectory(TZipOutput& AOut, const std::vector<TEntryRecord>& ARecords, const QByteArray& AComment);
// The same from the central headers made already, ACount of them one after the other.
void WriteDirectory(TZipOutput& AOut, const QByteArray& AHeaders, std::uint64_t ACount, const QByteArray& AComment);

}  // namespace ZipInternal
