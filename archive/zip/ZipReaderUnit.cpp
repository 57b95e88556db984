/*
 * Lists a zip's entries or streams one entry to a file; each call opens its own TReadArchive,
 * whose destructor discards the archive when an exception leaves early.
 */
#include "zip/ZipReaderUnit.h"

#include "PathHelpersUnit.h"
#include "zip/ZipReadArchiveUnit.h"

using namespace ZipInternal;

QList<TZipEntryInfo> ReadZipEntries(const QString& AZipFile) {
  TReadArchive Archive(AZipFile);
  QList<TZipEntryInfo> Result = EntriesOf(Archive.Get());
  // An exception caught in a source callback is only stored, so it is rethrown here before the
  // list can pass as complete.
  Archive.Check();
  return Result;
}

void ExtractZipEntry(const QString& AZipFile, const QString& AEntryName, const QString& ADestination) {
  TReadArchive Reader(AZipFile);
  zip_t* Archive = Reader.Get();
  const QByteArray Name = AEntryName.toUtf8();
  const zip_int64_t Index = zip_name_locate(Archive, Name.constData(), 0);
  // A missing name gives -1, which must not reach the unsigned cast.
  zip_file_t* Entry = Index >= 0 ? zip_fopen_index(Archive, static_cast<zip_uint64_t>(Index), 0) : nullptr;
  if (!Entry) {
    const QString Text = Index < 0 ? QStringLiteral("no such entry") : ArchiveErrorText(Archive);
    throw EZipError(QStringLiteral("Cannot read %1 from %2: %3").arg(AEntryName, ShownPath(AZipFile), Text));
  }
  zip_stat_t St;
  zip_stat_index(Archive, static_cast<zip_uint64_t>(Index), 0, &St);
  const QDateTime Time = EntryTime(Archive, static_cast<zip_uint64_t>(Index), St);
  QFile Out(ADestination);
  // Errors are collected here, not thrown, because Entry is a raw handle that must reach
  // zip_fclose below.
  QString Failure;
  if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    Failure = Out.errorString();
  } else {
    std::vector<char> Buffer(1 << 20);
    for (;;) {
      const zip_int64_t Got = zip_fread(Entry, Buffer.data(), Buffer.size());
      if (Got < 0) {
        Failure = QString::fromUtf8(zip_file_strerror(Entry));
        break;
      }
      if (Got == 0) {
        break;
      }
      if (Out.write(Buffer.data(), Got) != Got) {
        Failure = Out.errorString();
        break;
      }
    }
    Out.close();
    // The time is set after the close has flushed the data, since a later write would change it
    // again. Append reopens without truncating; if that fails, the extraction still succeeds with
    // the file's own time.
    if (Failure.isEmpty() && Time.isValid() && Out.open(QIODevice::ReadWrite | QIODevice::Append)) {
      Out.setFileTime(Time, QFileDevice::FileModificationTime);
      Out.close();
    }
  }
  zip_fclose(Entry);
  Reader.Close();
  if (!Failure.isEmpty()) {
    throw EZipError(QStringLiteral("Cannot extract %1 from %2 to %3: %4")
                        .arg(AEntryName, ShownPath(AZipFile), ShownPath(ADestination), Failure));
  }
}
