#include "zip/ZipWriterUnit.h"

#include "zip/ZipFormatUnit.h"
#include "zip/ZipPipelineUnit.h"
#include "zip/ZipReadArchiveUnit.h"
#include "zip/ZipReaderUnit.h"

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

using namespace ZipInternal;

namespace {

#ifndef Q_OS_UNIX
// Read and write for the owner with read for group and others gives 0400 + 0200 + 0040 + 0004 =
// 0644.
std::uint32_t PosixMode(QFileDevice::Permissions APermissions) {
  std::uint32_t Mode = 0;
  if (APermissions & QFileDevice::ReadOwner) Mode |= 0400;
  if (APermissions & QFileDevice::WriteOwner) Mode |= 0200;
  if (APermissions & QFileDevice::ExeOwner) Mode |= 0100;
  if (APermissions & QFileDevice::ReadGroup) Mode |= 0040;
  if (APermissions & QFileDevice::WriteGroup) Mode |= 0020;
  if (APermissions & QFileDevice::ExeGroup) Mode |= 0010;
  if (APermissions & QFileDevice::ReadOther) Mode |= 0004;
  if (APermissions & QFileDevice::WriteOther) Mode |= 0002;
  if (APermissions & QFileDevice::ExeOther) Mode |= 0001;
  return Mode;
}
#endif

// Notes a file's size, time and mode (one status query); false with a reason when it is
// not a file. Whether it can be read shows when it is read.
bool PrepareJob(const QString& ASourcePath, const QString& AEntryName, TAddJob& AJob, QString& AReason) {
#ifdef Q_OS_UNIX
  struct stat Status;
  // stat follows links, so a link to a file is stored as that file's content, and a link to
  // nothing ends here as a missing file.
  if (::stat(QFile::encodeName(ASourcePath).constData(), &Status) != 0) {
    AReason = errno == ENOENT ? QStringLiteral("The file does not exist")
                              : QString::fromLocal8Bit(std::generic_category().message(errno));
    return false;
  }
  // Folders, pipes and devices are refused: they have no fixed size to plan blocks by, and reading
  // a pipe could wait forever.
  if (!S_ISREG(Status.st_mode)) {
    AReason = QStringLiteral("Not a regular file");
    return false;
  }
  AJob.Size = static_cast<std::uint64_t>(Status.st_size);
  AJob.Modified = Status.st_mtime;
  // The mask drops the file type and the set-user-ID, set-group-ID and sticky bits; NewRecord puts
  // the regular-file type back.
  AJob.Mode = static_cast<std::uint32_t>(Status.st_mode & 0777);
#else
  const QFileInfo Info(ASourcePath);
  if (!Info.exists()) {
    AReason = QStringLiteral("The file does not exist");
    return false;
  }
  if (!Info.isFile()) {
    AReason = QStringLiteral("Not a regular file");
    return false;
  }
  // A negative size cast to unsigned would become enormous and upset the thread count and the
  // number of blocks.
  AJob.Size = static_cast<std::uint64_t>(std::max<qint64>(0, Info.size()));
  AJob.Modified = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
  AJob.Mode = PosixMode(Info.permissions());
#endif
  AJob.EntryName = AEntryName;
  AJob.SourcePath = ASourcePath;
  return true;
}

// Bytes of input, or files, that keep one more worker busy. A worker costs its deflate state
// (about a quarter of a MiB), a thread and its pieces waiting; many small files cost their
// opening and reading more than their bytes, so they bring workers of their own.
constexpr std::uint64_t BytesPerWorker = 4u * 1024u * 1024u;
constexpr std::uint64_t FilesPerWorker = 256;

int ThreadCount(const TZipWriteOptions& AOptions, const std::vector<TAddJob>& AJobs) {
  if (AOptions.Threads > 0) {
    return AOptions.Threads;
  }
  std::uint64_t Total = 0;
  for (const TAddJob& Job : AJobs) {
    Total += Job.Size;
  }
  const std::uint64_t ByWork = std::max<std::uint64_t>(
      {1, (Total + BytesPerWorker - 1) / BytesPerWorker, AJobs.size() / FilesPerWorker});
  return static_cast<int>(std::min<std::uint64_t>(ByWork, static_cast<std::uint64_t>(std::max(1, QThread::idealThreadCount()))));
}

// The record of a new entry for AJob, its sizes and CRC still to be filled in.
TEntryRecord NewRecord(const TAddJob& AJob) {
  TEntryRecord R;
  R.Name = AJob.EntryName.toUtf8();
  // ASCII names read the same with or without the flag, so it is set only where the encoding
  // matters.
  R.Flags = IsAscii(R.Name) ? 0 : FlagUtf8;
  // An empty file is stored, since even an empty deflate stream takes up bytes.
  R.Method = AJob.Size == 0 ? MethodStore : MethodDeflate;
  R.Size = AJob.Size;
  // Decided from the input size, because a large file's header is written before its compressed
  // size is known and must keep its length when it is patched later.
  R.LocalZip64 = AJob.Size >= Zip64LocalFrom;
  // The upper 16 bits hold the Unix mode with its file type: 0644 becomes 0100644, or 0x81A4, and
  // so 0x81A40000.
  R.External = (0100000u | AJob.Mode) << 16;
  SetDosTime(AJob.Modified, R);
  // The extra field holds the time as a signed 32-bit number; a file with a time outside that
  // range keeps only the DOS time.
  if (AJob.Modified >= std::numeric_limits<std::int32_t>::min() &&
      AJob.Modified <= std::numeric_limits<std::int32_t>::max()) {
    QByteArray Field;
    Put16(Field, UnixTimeFieldId);
    // Five bytes of data follow: one byte of flags, whose lowest bit says that a modification time
    // is present, and the four bytes of that time.
    Put16(Field, 5);
    Field.append(char(1));
    Put32(Field, static_cast<std::uint32_t>(static_cast<std::int32_t>(AJob.Modified)));
    R.LocalExtra = Field;
    R.CentralExtra = Field;
  }
  return R;
}

// Where the writer takes an entry from: a file to store (Job), or an entry of the existing
// zip, copied as it is (OldIndex); both for a replacement, whose old entry stays when the
// file cannot be read.
struct TOutputEntry {
  // In both fields -1 means none. Run looks at Job first and falls back on OldIndex, so at least
  // one of them must be set.
  zip_int64_t OldIndex = -1;
  long Job = -1;
};

// Writes the zip in one pass, its entries in order; files that cannot be read are left out.
class TZipWriter {
 public:
  // Keeps references only; the output, options and result must outlive the writer.
  TZipWriter(TZipOutput& AOut, const TZipWriteOptions& AOptions, TZipWriteResult& AResult)
      : FOut(AOut), FOptions(AOptions), FResult(AResult) {}

  void Run(zip_t* AOld, const std::vector<TOutputEntry>& AEntries, const std::vector<TAddJob>& AJobs,
           TCompressionPipeline* APipeline, TReadArchive* AOldArchive) {
    FTotal = 0;
    for (const TOutputEntry& E : AEntries) {
      if (E.Job >= 0) {
        FTotal += static_cast<double>(AJobs[static_cast<size_t>(E.Job)].Size);
      } else {
        zip_stat_t St;
        if (zip_stat_index(AOld, static_cast<zip_uint64_t>(E.OldIndex), 0, &St) == 0 && (St.valid & ZIP_STAT_COMP_SIZE)) {
          FTotal += static_cast<double>(St.comp_size);
        }
      }
    }
    std::vector<size_t> TaskOfJob(AJobs.size());
    if (APipeline) {
      const std::vector<TTask>& Tasks = APipeline->Tasks();
      for (size_t T = Tasks.size(); T-- > 0;) {
        for (size_t K = 0; K < Tasks[T].JobCount; ++K) {
          TaskOfJob[Tasks[T].FirstJob + K] = T;  // a large file's first block
        }
      }
    }
    // The central headers of the new entries, as they will mostly be (46 bytes, the name, the
    // time field), so that the directory's buffer does not grow by doubling.
    qsizetype Expected = 0;
    for (const TOutputEntry& E : AEntries) {
      Expected += 46 + 9 + (E.Job >= 0 ? AJobs[static_cast<size_t>(E.Job)].EntryName.size() : 0);
    }
    FDirectory.reserve(Expected);
    Progress();
    for (const TOutputEntry& E : AEntries) {
      if (FOptions.ShouldCancel && FOptions.ShouldCancel()) {
        throw ECancelled();
      }
      if (E.Job >= 0) {
        const size_t J = static_cast<size_t>(E.Job);
        if (WriteJob(AJobs[J], J, TaskOfJob[J], *APipeline) || E.OldIndex < 0) {
          continue;
        }
      }
      CopyEntry(AOld, static_cast<zip_uint64_t>(E.OldIndex), *AOldArchive);
    }
  }

  // The central directory's headers of the entries written, and how many.
  const QByteArray& Directory() const { return FDirectory; }
  std::uint64_t Count() const { return FCount; }

  // Reports only steps of at least a thousandth, so that small files don't flood the hook. AForce
  // reports 1.0 whatever was counted, which also finishes a zip whose total is 0.
  void Progress(bool AForce = false) {
    if (!FOptions.OnProgress) {
      return;
    }
    // The cap is needed when a replacement fails, since both the file and the old entry are then
    // counted: a 100-byte file and 60 copied bytes make 160 of 100.
    const double Fraction = FTotal > 0 ? std::min(1.0, FDone / FTotal) : 0.0;
    if (AForce || Fraction >= FReported + 0.001) {
      FReported = Fraction;
      FOptions.OnProgress(AForce ? 1.0 : Fraction);
    }
  }

 private:
  // Stores a file; false when it could not be read (it is then listed as skipped).
  bool WriteJob(const TAddJob& AJob, size_t AJobIndex, size_t ATask, TCompressionPipeline& APipeline) {
    const TTask& Task = APipeline.Tasks()[ATask];
    TEntryRecord R = NewRecord(AJob);
    R.Offset = FOut.Pos();
    if (!Task.IsBlock) {
      const TPiece& P = APipeline.Wait(ATask)[AJobIndex - Task.FirstJob];
      const bool Failed = P.Failed;
      if (Failed) {
        FResult.Skipped.append({AJob.SourcePath, AJob.EntryName, P.Reason});
      } else {
        R.Crc = P.Crc;
        R.CompressedSize = P.Data.size();
        FOut.Write(LocalHeader(R));
        FOut.Write(P.Data.data(), P.Data.size());
        Stored(R, AJob);
      }
      FDone += static_cast<double>(AJob.Size);
      if (AJobIndex + 1 == Task.FirstJob + Task.JobCount) {
        APipeline.Release(ATask);
      }
      Progress();
      return !Failed;
    }
    // A large file: its blocks' data one after the other, the header completed at the end.
    FOut.Write(LocalHeader(R));
    const size_t Blocks = static_cast<size_t>((AJob.Size + BlockSize - 1) / BlockSize);
    bool Failed = false;
    for (size_t B = 0; B < Blocks; ++B) {
      const size_t T = ATask + B;
      if (!Failed) {
        const TPiece& P = APipeline.Wait(T)[0];
        if (P.Failed) {
          Failed = true;
          FResult.Skipped.append({AJob.SourcePath, AJob.EntryName, P.Reason});
          FOut.Truncate(R.Offset);
        } else {
          FOut.Write(P.Data.data(), P.Data.size());
          R.Crc = static_cast<std::uint32_t>(crc32_combine(R.Crc, P.Crc, static_cast<z_off_t>(APipeline.Tasks()[T].Length)));
          R.CompressedSize += P.Data.size();
        }
      }
      APipeline.Release(T);
      FDone += static_cast<double>(APipeline.Tasks()[T].Length);
      Progress();
      if (!Failed && FOptions.ShouldCancel && FOptions.ShouldCancel()) {
        throw ECancelled();
      }
    }
    if (!Failed) {
      if (!R.LocalZip64 && R.CompressedSize >= Max32) {
        throw EZipError(QStringLiteral("%1 does not compress to less than 4 GiB").arg(AJob.EntryName));
      }
      FOut.Patch(R.Offset, LocalHeader(R));
      Stored(R, AJob);
    }
    return !Failed;
  }

  void Stored(const TEntryRecord& ARecord, const TAddJob& AJob) {
    Keep(ARecord);
    FResult.StoredEntries.append(AJob.EntryName);
  }

  // Copies entry AIndex of the existing zip without recompressing it.
  void CopyEntry(zip_t* AOld, zip_uint64_t AIndex, TReadArchive& AOldArchive) {
    zip_stat_t St;
    if (zip_stat_index(AOld, AIndex, 0, &St) < 0) {
      AOldArchive.Check();
      throw EZipError(ArchiveErrorText(AOld));
    }
    TEntryRecord R;
    const char* Name = zip_get_name(AOld, AIndex, ZIP_FL_ENC_GUESS);
    R.Name = QByteArray(Name ? Name : "");
    R.Flags = IsAscii(R.Name) ? 0 : FlagUtf8;
    if (St.encryption_method != ZIP_EM_NONE) {
      throw EZipError(QStringLiteral("the entry %1 is encrypted").arg(QString::fromUtf8(R.Name)));
    }
    R.Method = St.comp_method;
    R.Crc = St.crc;
    R.Size = St.size;
    R.CompressedSize = St.comp_size;
    R.LocalZip64 = St.size >= Max32 || St.comp_size >= Max32;
    SetDosTime(St.mtime, R);
    zip_uint8_t System = ZIP_OPSYS_UNIX;
    zip_uint32_t Attributes = 0;
    if (zip_file_get_external_attributes(AOld, AIndex, 0, &System, &Attributes) < 0) {
      AOldArchive.Check();
      throw EZipError(ArchiveErrorText(AOld));
    }
    R.MadeBy = static_cast<std::uint16_t>((System << 8) | 63u);
    R.External = Attributes;
    R.LocalExtra = ExtraFields(AOld, AIndex, ZIP_FL_LOCAL, AOldArchive);
    R.CentralExtra = ExtraFields(AOld, AIndex, ZIP_FL_CENTRAL, AOldArchive);
    zip_uint32_t CommentLength = 0;
    const char* Comment = zip_file_get_comment(AOld, AIndex, &CommentLength, ZIP_FL_ENC_GUESS);
    if (Comment && CommentLength > 0) {
      R.Comment = QByteArray(Comment, static_cast<qsizetype>(CommentLength));
      if (!IsAscii(R.Comment)) {
        R.Flags |= FlagUtf8;
      }
    }
    AOldArchive.Check();
    R.Offset = FOut.Pos();
    FOut.Write(LocalHeader(R));
    zip_file_t* In = zip_fopen_index(AOld, AIndex, ZIP_FL_COMPRESSED);
    if (!In) {
      AOldArchive.Check();
      throw EZipError(QStringLiteral("cannot read %1: %2").arg(QString::fromUtf8(R.Name), ArchiveErrorText(AOld)));
    }
    if (!FCopyBuffer) {
      FCopyBuffer = std::make_unique_for_overwrite<char[]>(CopyBufferSize);
    }
    std::uint64_t Copied = 0;
    for (;;) {
      const zip_int64_t Got = zip_fread(In, FCopyBuffer.get(), CopyBufferSize);
      if (Got < 0) {
        const QString Text = QString::fromUtf8(zip_file_strerror(In));
        zip_fclose(In);
        AOldArchive.Check();
        throw EZipError(QStringLiteral("cannot read %1: %2").arg(QString::fromUtf8(R.Name), Text));
      }
      if (Got == 0) {
        break;
      }
      FOut.Write(FCopyBuffer.get(), static_cast<size_t>(Got));
      Copied += static_cast<std::uint64_t>(Got);
      FDone += static_cast<double>(Got);
      Progress();
    }
    zip_fclose(In);
    if (Copied != R.CompressedSize) {
      throw EZipError(QStringLiteral("cannot read %1: the zip is damaged").arg(QString::fromUtf8(R.Name)));
    }
    Keep(R);
  }

  // Each entry's header of the central directory is made as the entry is written, so that
  // its record (name, fields) is not held until the end.
  void Keep(const TEntryRecord& ARecord) {
    FDirectory.append(CentralHeader(ARecord));
    ++FCount;
  }

  static constexpr size_t CopyBufferSize = 1u << 20;

  TZipOutput& FOut;
  const TZipWriteOptions& FOptions;
  TZipWriteResult& FResult;
  QByteArray FDirectory;
  std::uint64_t FCount = 0;
  std::unique_ptr<char[]> FCopyBuffer;  // for the entries copied from the existing zip
  double FTotal = 0;
  double FDone = 0;
  // Below any fraction, so the first call of Progress reports 0 at once.
  double FReported = -1;
};

// Writes AZipFile: deletes the entries named in ADeletes from the existing zip (when
// AExisting), then stores AAdds, each replacing an entry of its name where that entry
// was, the others at the end. Files that cannot be read are left out in the same pass.
TZipWriteResult ComposeZipUnchecked(const QString& AZipFile, bool AExisting, const QStringList& ADeletes,
                                    QList<TZipFileItem> AAdds, const TZipWriteOptions& AOptions) {
  TZipWriteResult Result;
  if (AOptions.ShouldCancel && AOptions.ShouldCancel()) {
    throw ECancelled();
  }
  std::vector<TAddJob> Candidates;
  Candidates.reserve(static_cast<size_t>(AAdds.size()));
  // A list handed over whole gives its texts to the jobs and its room back as they are made;
  // a shared one is left as it is.
  const bool HandedOver = AAdds.isDetached();
  for (qsizetype I = 0; I < AAdds.size(); ++I) {
    const TZipFileItem& Item = std::as_const(AAdds)[I];
    TAddJob Job;
    QString Reason;
    if (Item.Known) {
      if (HandedOver) {
        Job.EntryName = std::move(AAdds[I].EntryName);
        Job.SourcePath = std::move(AAdds[I].SourcePath);
      } else {
        Job.EntryName = Item.EntryName;
        Job.SourcePath = Item.SourcePath;
      }
      Job.Size = Item.Size;
      Job.Modified = Item.Modified;
      Job.Mode = Item.Mode;
    } else if (!PrepareJob(Item.SourcePath, Item.EntryName, Job, Reason)) {
      Result.Skipped.append({Item.SourcePath, Item.EntryName, Reason});
      continue;
    }
    Candidates.push_back(std::move(Job));
  }
  AAdds = {};
  // The candidates by entry name (a sorted list of their indexes, not a map node per file).
  std::vector<std::uint32_t> ByName(Candidates.size());
  for (size_t I = 0; I < ByName.size(); ++I) {
    ByName[I] = static_cast<std::uint32_t>(I);
  }
  const auto NameLess = [&Candidates](std::uint32_t A, std::uint32_t B) {
    return Candidates[A].EntryName < Candidates[B].EntryName;
  };
  if (!std::is_sorted(ByName.begin(), ByName.end(), NameLess)) {
    std::stable_sort(ByName.begin(), ByName.end(), NameLess);
  }
  for (size_t I = 1; I < ByName.size(); ++I) {
    if (Candidates[ByName[I - 1]].EntryName == Candidates[ByName[I]].EntryName) {
      throw EZipError(QStringLiteral("Cannot write the zip file %1: two files for the entry %2")
                          .arg(ShownPath(AZipFile), Candidates[ByName[I]].EntryName));
    }
  }

  std::unique_ptr<TReadArchive> Old;
  std::vector<TOutputEntry> Entries;
  std::vector<TAddJob> Jobs;  // in the order they are written
  std::vector<bool> Placed(Candidates.size(), false);
  QByteArray Comment;
  if (AExisting) {
    Old = std::make_unique<TReadArchive>(AZipFile, AOptions.BeforeRead);
    const std::set<QString> Deleted(ADeletes.begin(), ADeletes.end());
    std::set<QString> Seen;
    const zip_int64_t Count = zip_get_num_entries(Old->Get(), 0);
    for (zip_int64_t I = 0; I < Count; ++I) {
      const char* Name = zip_get_name(Old->Get(), static_cast<zip_uint64_t>(I), ZIP_FL_ENC_GUESS);
      Old->Check();
      if (!Name) {
        throw EZipError(QStringLiteral("Cannot read the zip file %1: %2")
                            .arg(ShownPath(AZipFile), ArchiveErrorText(Old->Get())));
      }
      const QString EntryName = QString::fromUtf8(Name);
      if (Deleted.count(EntryName) || !Seen.insert(EntryName).second) {
        continue;  // a later entry of a name already taken is dropped
      }
      const auto Found = std::lower_bound(ByName.begin(), ByName.end(), EntryName,
                                          [&Candidates](std::uint32_t C, const QString& N) { return Candidates[C].EntryName < N; });
      if (Found != ByName.end() && Candidates[*Found].EntryName == EntryName && !Placed[*Found]) {
        Placed[*Found] = true;
        Jobs.push_back(std::move(Candidates[*Found]));
        Entries.push_back({I, static_cast<long>(Jobs.size() - 1)});
      } else {
        Entries.push_back({I, -1});
      }
    }
    int CommentLength = 0;
    const char* Text = zip_get_archive_comment(Old->Get(), &CommentLength, ZIP_FL_ENC_GUESS);
    if (Text && CommentLength > 0) {
      Comment = QByteArray(Text, CommentLength);
    }
  }
  std::vector<std::uint32_t>().swap(ByName);
  if (Jobs.empty()) {
    Jobs.swap(Candidates);  // every candidate is written, in its order
    Entries.reserve(Jobs.size());
    for (size_t I = 0; I < Jobs.size(); ++I) {
      Entries.push_back({-1, static_cast<long>(I)});
    }
  } else {
    Jobs.reserve(Candidates.size());
    for (size_t I = 0; I < Candidates.size(); ++I) {
      if (!Placed[I]) {
        Jobs.push_back(std::move(Candidates[I]));
        Entries.push_back({-1, static_cast<long>(Jobs.size() - 1)});
      }
    }
  }
  std::vector<TAddJob>().swap(Candidates);
  std::vector<bool>().swap(Placed);

  TZipOutput Out(AZipFile);
  TZipWriter Writer(Out, AOptions, Result);
  {
    TCompressionPipeline Pipeline(Jobs, AOptions, ThreadCount(AOptions, Jobs), std::clamp(AOptions.CompressionLevel, 1, 9));
    Writer.Run(Old ? Old->Get() : nullptr, Entries, Jobs, &Pipeline, Old.get());
  }
  if (Old) {
    Old->Check();
    Old.reset();  // closed before the new zip replaces it
  }
  if (Writer.Count() == 0) {
    // Nothing left to store: no new zip, and an existing one is removed.
    Out.Abandon();
    if (AExisting && QFileInfo::exists(AZipFile) && !QFile::remove(AZipFile)) {
      throw EZipError(QStringLiteral("Cannot remove the zip file %1, which has no entries left").arg(ShownPath(AZipFile)));
    }
    Result.ZipWritten = false;
    Writer.Progress(true);
    return Result;
  }
  WriteDirectory(Out, Writer.Directory(), Writer.Count(), Comment);
  Out.Commit(AExisting);
  Result.ZipWritten = true;
  Writer.Progress(true);
  return Result;
}

// ComposeZipUnchecked with every failure as an EZipError (a worker's std::bad_alloc, a
// hook's exception), so that callers clean up as after any failed write.
TZipWriteResult ComposeZip(const QString& AZipFile, bool AExisting, const QStringList& ADeletes,
                           QList<TZipFileItem> AAdds, const TZipWriteOptions& AOptions) {
  try {
    return ComposeZipUnchecked(AZipFile, AExisting, ADeletes, std::move(AAdds), AOptions);
  } catch (const ECancelled&) {
    throw;
  } catch (const EZipError& E) {
    if (E.Message().startsWith(QLatin1String("Cannot "))) {
      throw;
    }
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(ShownPath(AZipFile), E.Message()));
  } catch (const std::exception& E) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(ShownPath(AZipFile), QString::fromLocal8Bit(E.what())));
  } catch (...) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: an unexpected error").arg(ShownPath(AZipFile)));
  }
}

}  // namespace

TZipWriteResult WriteZipFile(const QString& AZipFile, QList<TZipFileItem> AItems,
                             const TZipWriteOptions& AOptions) {
  if (QFileInfo::exists(AZipFile)) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: a file by that name already exists")
                        .arg(ShownPath(AZipFile)));
  }
  return ComposeZip(AZipFile, false, {}, std::move(AItems), AOptions);
}

QList<TZipFileItem> ListFolderItems(const QString& AFolder) {
  // std::filesystem tells a file from a folder by the directory entry, without a status
  // query per file; links to folders are not followed, as with QDirIterator.
  namespace fs = std::filesystem;
  const QString Root = QFileInfo(AFolder).absoluteFilePath();
  // Avoids a double slash when the root is "/" itself. With the root /data/in, the file
  // /data/in/sub/a.txt gets the entry name sub/a.txt.
  const QString Prefix = Root.endsWith(QLatin1Char('/')) ? Root : Root + QLatin1Char('/');
  QList<TZipFileItem> Items;
  std::error_code Code;
  for (fs::recursive_directory_iterator It(FsPath(Root), fs::directory_options::skip_permission_denied, Code), End;
       !Code && It != End; It.increment(Code)) {
    // Links to nothing are listed too: they are reported as files that could not be stored.
    std::error_code TypeCode;
    // is_regular_file follows links, so links to files pass. Folders are not listed themselves, so
    // an empty one leaves no trace in the zip.
    if (!It->is_regular_file(TypeCode) && !(It->is_symlink(TypeCode) && !It->is_directory(TypeCode))) {
      continue;
    }
#ifdef Q_OS_WIN
    const QString Path = QDir::fromNativeSeparators(QString::fromStdWString(It->path().native()));
#else
    const QString Path = QFile::decodeName(QByteArray::fromStdString(It->path().native()));
#endif
    Items.append({Path, Path.startsWith(Prefix) ? Path.mid(Prefix.size()) : QDir(Root).relativeFilePath(Path)});
  }
  // The file system gives no fixed order; sorting makes the entry order repeatable. It compares
  // character codes, so "B" comes before "a".
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  return Items;
}

TZipWriteResult ZipFolderToFile(const QString& AFolder, const QString& AZipFile,
                                const TZipWriteOptions& AOptions) {
  // The listing is finished before the output is opened, so a zip written inside AFolder doesn't
  // take itself in.
  return WriteZipFile(AZipFile, ListFolderItems(AFolder), AOptions);
}

// TZipUpdate keeps the wanted changes and applies them all in Commit.
struct TZipUpdate::TState {
  bool Exists = false;
  QList<TZipEntryInfo> Base;      // entries of the zip on disk
  // No name is in both Deleted and Adds: AddFile and DeleteEntries each take it out of the other.
  std::set<QString> Deleted;      // names of base entries to delete
  std::vector<TZipFileItem> Adds; // files to store, one per entry name, in order
};

TZipUpdate::TZipUpdate(const QString& AZipFile, bool ACreate) : FZipFile(AZipFile), FState(std::make_unique<TState>()) {
  FState->Exists = QFileInfo::exists(AZipFile);
  if (FState->Exists) {
    FState->Base = ReadZipEntries(AZipFile);
  } else if (!ACreate) {
    throw EZipError(QStringLiteral("Cannot open the zip file %1: the file does not exist").arg(ShownPath(AZipFile)));
  }
}

// Defined here because TState must be complete to be destroyed. Changes not committed are dropped
// and the zip stays as it was.
TZipUpdate::~TZipUpdate() = default;

// Shows the zip as Commit would leave it, in the same order: replacements in place, new names at
// the end. Sizes and times of added files are read from disk at each call, and a file that Commit
// will have to skip is still listed.
QList<TZipEntryInfo> TZipUpdate::Entries() const {
  std::map<QString, const TZipFileItem*> Added;
  for (const TZipFileItem& A : FState->Adds) {
    Added[A.EntryName] = &A;
  }
  auto FromFile = [](const TZipFileItem& A) {
    TZipEntryInfo E;
    const QFileInfo Info(A.SourcePath);
    E.Name = A.EntryName;
    E.Size = static_cast<std::uint64_t>(std::max<qint64>(0, Info.size()));
    E.Modified = QDateTime::fromSecsSinceEpoch(Info.lastModified().toSecsSinceEpoch(), Qt::UTC);
    return E;
  };
  QList<TZipEntryInfo> Result;
  std::set<QString> Replaced;
  for (const TZipEntryInfo& E : FState->Base) {
    if (FState->Deleted.count(E.Name)) {
      continue;
    }
    const auto Found = Added.find(E.Name);
    if (Found != Added.end()) {
      Result.append(FromFile(*Found->second));
      Replaced.insert(E.Name);
    } else {
      Result.append(E);
    }
  }
  for (const TZipFileItem& A : FState->Adds) {
    if (!Replaced.count(A.EntryName)) {
      Result.append(FromFile(A));
    }
  }
  return Result;
}

bool TZipUpdate::DeleteEntry(const QString& AEntryName) {
  return DeleteEntries([&](const TZipEntryInfo& E) { return E.Name == AEntryName; }) > 0;
}

// Goes over the list returned by Entries, a separate copy, so Adds and Deleted can change during
// the loop. Pending files count as entries too.
int TZipUpdate::DeleteEntries(const std::function<bool(const TZipEntryInfo&)>& APredicate) {
  int Count = 0;
  for (const TZipEntryInfo& E : Entries()) {
    if (!APredicate(E)) {
      continue;
    }
    ++Count;
    FState->Adds.erase(std::remove_if(FState->Adds.begin(), FState->Adds.end(),
                                      [&](const TZipFileItem& A) { return A.EntryName == E.Name; }),
                       FState->Adds.end());
    const bool InBase = std::any_of(FState->Base.begin(), FState->Base.end(),
                                    [&](const TZipEntryInfo& B) { return B.Name == E.Name; });
    // A replaced entry must leave both sets, or the old one would come back: after AddFile and
    // DeleteEntry for an existing a, Adds is empty and Deleted holds a. A name that was only added
    // needs no deletion, and HasChanges can turn false again.
    if (InBase) {
      FState->Deleted.insert(E.Name);
    }
  }
  return Count;
}

void TZipUpdate::AddFile(const QString& AEntryName, const QString& ASourcePath) {
  // Adding a deleted name turns the deletion into a replacement: the file takes the old place, and
  // the old entry stays if the file cannot be read.
  FState->Deleted.erase(AEntryName);
  // The last source for a name wins but keeps its position; ComposeZip would refuse two files for
  // one name.
  for (TZipFileItem& A : FState->Adds) {
    if (A.EntryName == AEntryName) {
      A.SourcePath = ASourcePath;
      return;
    }
  }
  FState->Adds.push_back({ASourcePath, AEntryName});
}

QStringList TZipUpdate::DamagedEntries(QStringList* ADuplicates) const {
  QStringList Damaged;
  if (!FState->Exists) {
    return Damaged;
  }
  std::set<QString> Added;
  for (const TZipFileItem& A : FState->Adds) {
    Added.insert(A.EntryName);
  }
  int Code = 0;
  zip_t* Archive = zip_open(QFile::encodeName(FZipFile).constData(), ZIP_RDONLY, &Code);
  if (!Archive) {
    throw EZipError(QStringLiteral("Cannot open the zip file %1: libzip error %2").arg(ShownPath(FZipFile)).arg(Code));
  }
  std::set<QString> Seen;
  std::vector<char> Buffer(1 << 20);
  const zip_int64_t Count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const char* Name = zip_get_name(Archive, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_GUESS);
    if (!Name) {
      continue;
    }
    const QString EntryName = QString::fromUtf8(Name);
    if (!Seen.insert(EntryName).second) {
      if (ADuplicates && !ADuplicates->contains(EntryName)) {
        ADuplicates->append(EntryName);
      }
      continue;
    }
    if (FState->Deleted.count(EntryName) || Added.count(EntryName) || EntryName.endsWith(QLatin1Char('/'))) {
      continue;
    }
    // libzip checks the CRC as the last bytes are read.
    bool Good = false;
    if (zip_file_t* File = zip_fopen_index(Archive, static_cast<zip_uint64_t>(I), 0)) {
      zip_int64_t Got = 0;
      while ((Got = zip_fread(File, Buffer.data(), Buffer.size())) > 0) {
      }
      Good = Got == 0;
      Good = zip_fclose(File) == 0 && Good;
    }
    if (!Good) {
      Damaged.append(EntryName);
    }
  }
  zip_discard(Archive);
  return Damaged;
}

// Tells of pending wishes, not of differing content. Commit doesn't ask it, and rewrites an
// existing zip even without changes.
bool TZipUpdate::HasChanges() const { return !FState->Deleted.empty() || !FState->Adds.empty(); }

TZipWriteResult TZipUpdate::Commit(const TZipWriteOptions& AOptions) {
  QStringList Deletes(FState->Deleted.begin(), FState->Deleted.end());
  const QList<TZipFileItem> Adds(FState->Adds.begin(), FState->Adds.end());
  // If this throws, the pending changes are still there and Commit can be called again.
  TZipWriteResult Result = ComposeZip(FZipFile, FState->Exists, Deletes, Adds, AOptions);
  FState->Deleted.clear();
  // Files that were skipped are forgotten too; they are known only from the result's Skipped list.
  FState->Adds.clear();
  // The zip is gone if no entries were left; the next Commit then starts a new one.
  FState->Exists = QFileInfo::exists(FZipFile);
  FState->Base = FState->Exists ? ReadZipEntries(FZipFile) : QList<TZipEntryInfo>();
  Result.ZipWritten = FState->Exists;
  return Result;
}
