/*
 * Writes, changes, reads and extracts zip files with libzip, through a file source that replaces a
 * zip only once the new one is complete. ComposeZip does the writing: worker threads compress each
 * file into a one-entry zip ahead of time, and zip_close, on the calling thread, pulls the
 * finished data entry by entry through the proxies, which free each job once it is used up.
 * TZipUpdate gathers deletions and additions and passes them to ComposeZip in Commit. Failures end
 * as EZipError, a cancelled write as EZipCancelled; an unreadable source file is reported as
 * skipped instead.
 */
#include "ZipUnit.h"

#include "PathHelpersUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Extra field holding the exact Unix modification time ("UT"), read by Info-ZIP and others.
constexpr zip_uint16_t UnixTimeFieldId = 0x5455;
// Files up to this size are compressed in memory, larger ones into a temporary file.
constexpr std::uint64_t InMemoryLimit = 8u * 1024u * 1024u;
// Bytes of in-memory work that may wait ahead of the writer.
constexpr std::uint64_t InMemoryBudget = 96u * 1024u * 1024u;

QString NativePath(const QString& APath) { return QDir::toNativeSeparators(APath); }

QString ErrorText(zip_error_t* AError) { return QString::fromUtf8(zip_error_strerror(AError)); }

QString ArchiveErrorText(zip_t* AArchive) { return QString::fromUtf8(zip_strerror(AArchive)); }

// A zip file on disk as a libzip source that reads and writes through QFile's 16 KiB buffers
// rather than the library's 4 KiB stdio ones, which halves the cost of copying a large zip.
// A write goes to a new file next to the zip (its name and a random suffix) that replaces the
// zip when complete and is removed when the write is abandoned.
struct TZipFileSource {
  QString Path;
  // Reads the present zip, also while Out is being written: libzip copies the kept entries from
  // one to the other.
  QFile In;
  // A name set here means an output that is neither committed nor dropped.
  QFile Out;
  zip_error_t Error;

  explicit TZipFileSource(QString APath) : Path(std::move(APath)) { zip_error_init(&Error); }
  ~TZipFileSource() {
    // Does nothing after a commit, which has blanked Out's name.
    DropOutput();
    zip_error_fini(&Error);
  }

  zip_int64_t Fail(int AZipCode, int ASystemCode = 0) {
    zip_error_set(&Error, AZipCode, ASystemCode);
    return -1;
  }

  // A failed read or write of a file, with the system's reason where it tells one (a full
  // disk reads "No space left on device").
  zip_int64_t FailIo(int AZipCode, int ASavedErrno) { return Fail(AZipCode, ASavedErrno != 0 ? ASavedErrno : EIO); }

  void DropOutput() {
    if (!Out.fileName().isEmpty()) {
      Out.close();
      QFile::remove(Out.fileName());
      Out.setFileName(QString());
    }
  }

  zip_int64_t BeginWrite() {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      Out.setFileName(TemporaryFileNameFor(Path));
      // NewOnly fails if the name is taken, so no other file is overwritten; another random name
      // is then tried, at most 100 in all.
      if (Out.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        return 0;
      }
      if (!QFileInfo::exists(Out.fileName())) {
        break;  // not a name clash: the folder refuses the file
      }
    }
    Out.setFileName(QString());
    return Fail(ZIP_ER_TMPOPEN, EACCES);
  }

  zip_int64_t CommitWrite() {
    const QString Written = Out.fileName();
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    // Buffered bytes may reach the disk only in flush, so a full disk can show up here.
    errno = 0;
    if (!Out.flush() || Out.error() != QFileDevice::NoError) {
      const int Saved = errno;
      DropOutput();
      return FailIo(ZIP_ER_WRITE, Saved);
    }
    Out.close();
    if (QFileInfo::exists(Path)) {
      Out.setPermissions(QFileInfo(Path).permissions());
    }
    In.close();  // Windows replaces no file that is open
    std::error_code Code;
    // Replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(FsPath(Written), FsPath(Path), Code);
    if (Code) {
      DropOutput();
      return Fail(ZIP_ER_RENAME, Code.value());
    }
    // Forgets the name, so that DropOutput cannot delete a file by it later.
    Out.setFileName(QString());
    return 0;
  }

  zip_int64_t Stat(void* AData, zip_uint64_t ALength) {
    auto* St = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &Error);
    if (!St) {
      return -1;
    }
    const QFileInfo Info(Path);
    if (!Info.exists()) {
      return Fail(ZIP_ER_READ, ENOENT);  // how libzip learns that the zip is to be made
    }
    zip_stat_init(St);
    St->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    St->size = static_cast<zip_uint64_t>(Info.size());
    St->mtime = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
    return sizeof(zip_stat_t);
  }

  static zip_int64_t Seek(QFile& AFile, void* AData, zip_uint64_t ALength, zip_error_t* AError) {
    // libzip passes offset and origin in AData; the call turns them, with the present position and
    // size, into an absolute offset, or -1 if it falls outside the file.
    const zip_int64_t Offset = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(AFile.pos()),
                                                              static_cast<zip_uint64_t>(AFile.size()), AData,
                                                              ALength, AError);
    if (Offset < 0) {
      return -1;
    }
    if (!AFile.seek(Offset)) {
      zip_error_set(AError, ZIP_ER_SEEK, EIO);
      return -1;
    }
    return 0;
  }

  static zip_int64_t Callback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    auto* F = static_cast<TZipFileSource*>(AState);
    // Caps a single transfer at 1 GiB; the count returned tells libzip how much was done.
    const qint64 Length = static_cast<qint64>(std::min<zip_uint64_t>(ALength, 1u << 30));
    switch (ACommand) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:
        return F->Stat(AData, ALength);
      case ZIP_SOURCE_OPEN:
        F->In.setFileName(F->Path);
        return F->In.open(QIODevice::ReadOnly) ? 0 : F->Fail(ZIP_ER_OPEN, EACCES);
      case ZIP_SOURCE_READ: {
        errno = 0;
        const qint64 Got = F->In.read(static_cast<char*>(AData), Length);
        return Got < 0 ? F->FailIo(ZIP_ER_READ, errno) : Got;
      }
      case ZIP_SOURCE_CLOSE:
        F->In.close();
        return 0;
      case ZIP_SOURCE_SEEK:
        return Seek(F->In, AData, ALength, &F->Error);
      case ZIP_SOURCE_TELL:
        return F->In.pos();
      case ZIP_SOURCE_BEGIN_WRITE:
        return F->BeginWrite();
      case ZIP_SOURCE_WRITE:
        errno = 0;
        return F->Out.write(static_cast<const char*>(AData), Length) == Length ? Length
                                                                               : F->FailIo(ZIP_ER_WRITE, errno);
      case ZIP_SOURCE_SEEK_WRITE:
        return Seek(F->Out, AData, ALength, &F->Error);
      case ZIP_SOURCE_TELL_WRITE:
        return F->Out.pos();
      case ZIP_SOURCE_COMMIT_WRITE:
        return F->CommitWrite();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        // Sent when a write fails or is given up; the old zip has not been touched by then.
        F->DropOutput();
        return 0;
      case ZIP_SOURCE_REMOVE:
        F->In.close();
        // libzip removes a zip that ends up without entries. A file already gone counts as
        // removed.
        return QFile::remove(F->Path) || !QFileInfo::exists(F->Path) ? 0 : F->Fail(ZIP_ER_REMOVE, EACCES);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&F->Error, AData, ALength);
      case ZIP_SOURCE_FREE:
        // The source owns this object; nothing may use F after this.
        delete F;
        return 0;
      default:
        return F->Fail(ZIP_ER_OPNOTSUPP);
    }
  }
};

// A source over the zip file APath (which need not exist yet); nullptr with AError set.
zip_source_t* ZipFileSource(const QString& APath, zip_error_t* AError) {
  auto* State = new TZipFileSource(APath);
  zip_source_t* Source = zip_source_function_create(TZipFileSource::Callback, State, AError);
  if (!Source) {
    delete State;
  }
  return Source;
}

// Opens the zip file APath through ZipFileSource; nullptr with AError set.
zip_t* OpenZipFile(const QString& APath, int AFlags, zip_error_t* AError) {
  zip_source_t* Source = ZipFileSource(APath, AError);
  if (!Source) {
    return nullptr;
  }
  zip_t* Archive = zip_open_from_source(Source, AFlags, AError);
  if (!Archive) {
    // Only a successful open takes the source over; here it is still ours, and freeing it deletes
    // its TZipFileSource.
    zip_source_free(Source);
  }
  return Archive;
}

// What the writer needs to know about a file to add.
struct TAddJob {
  QString EntryName;
  QString SourcePath;
  std::uint64_t Size = 0;
  std::time_t Modified = 0;
  std::uint32_t Mode = 0644;
};

// Source that reads a file for a worker's one-entry zip. A file that cannot be opened or
// read ends early and is marked failed instead of failing the worker's zip.
struct TFileReader {
  QString Path;
  std::uint64_t Size = 0;
  std::time_t Modified = 0;
  const std::atomic<bool>* Stop = nullptr;
  QFile File;
  // Kept apart from Error, since libzip is not told of this failure.
  bool Failed = false;
  QString Reason;
  zip_error_t Error;
};

zip_int64_t FileReaderCallback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
  auto* R = static_cast<TFileReader*>(AState);
  switch (ACommand) {
    case ZIP_SOURCE_SUPPORTS:
      // No seek among them: the file is read once from start to end.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
      auto* St = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &R->Error);
      if (!St) {
        return -1;
      }
      zip_stat_init(St);
      St->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      St->size = R->Size;
      St->mtime = R->Modified;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
      R->File.setFileName(R->Path);
      if (!R->File.open(QIODevice::ReadOnly)) {
        // Reports success all the same; the reads that follow then return 0, an end of file, and
        // CompressOne finds Failed set after zip_close.
        R->Failed = true;
        R->Reason = R->File.errorString();
      }
      return 0;
    case ZIP_SOURCE_READ: {
      if (R->Failed || !R->File.isOpen()) {
        return 0;
      }
      // Checked at every read, so that a large file does not hold up the pipeline's destructor.
      if (R->Stop && R->Stop->load()) {
        R->Failed = true;
        R->Reason = QStringLiteral("stopped");
        return 0;
      }
      const qint64 Got = R->File.read(static_cast<char*>(AData),
                                      static_cast<qint64>(std::min<zip_uint64_t>(ALength, 1u << 30)));
      if (Got < 0) {
        R->Failed = true;
        R->Reason = R->File.errorString();
        return 0;
      }
      return Got;
    }
    case ZIP_SOURCE_CLOSE:
      R->File.close();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&R->Error, AData, ALength);
    case ZIP_SOURCE_FREE:
      // The reader is a local of CompressOne and goes with it.
      return 0;
    default:
      zip_error_set(&R->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// A file compressed by a worker: a one-entry zip in memory or in a temporary file.
struct TCompressed {
  // Owned, but freed only by Release: the struct is copied into its slot, and a destructor would
  // close the handle the copy still uses.
  zip_t* Reader = nullptr;
  QString TempFile;
  bool ReadFailed = false;  // the file could not be read: it is skipped
  QString Reason;           // why it could not be read, or another failure
  bool OtherFailure = false;

  void Release() {
    if (Reader) {
      // Closed before the removal below, as Windows does not delete an open file.
      zip_discard(Reader);
      Reader = nullptr;
    }
    if (!TempFile.isEmpty()) {
      QFile::remove(TempFile);
      TempFile.clear();
    }
  }
};

// Compresses one file into a one-entry zip. Runs on worker threads: everything it touches
// is its own. (libzip converts the entry's time with localtime() here; that time is never
// used, the writer sets the real one.)
void CompressOne(const TAddJob& AJob, int ALevel, const QString& ATempDir, const std::atomic<bool>& AStop,
                 TCompressed& AResult) {
  zip_error_t Error;
  zip_error_init(&Error);
  zip_source_t* Out = nullptr;
  if (AJob.Size <= InMemoryLimit) {
    // An empty memory buffer that grows as the zip is written.
    Out = zip_source_buffer_create(nullptr, 0, 0, &Error);
  } else {
    // A temporary name by IsTemporaryFileName, so that a leftover is known.
    QTemporaryFile Temp(ATempDir + QStringLiteral("/.ravelstow-part-XXXXXX.zip"));
    // Temp goes out of scope at the end of this block, but the file must last until
    // TCompressed::Release.
    Temp.setAutoRemove(false);
    if (!Temp.open()) {
      AResult.OtherFailure = true;
      AResult.Reason = QStringLiteral("Cannot create a temporary file in %1: %2")
                           .arg(NativePath(ATempDir), Temp.errorString());
      return;
    }
    AResult.TempFile = Temp.fileName();
    Temp.close();
    Out = ZipFileSource(AResult.TempFile, &Error);
  }
  if (!Out) {
    AResult.OtherFailure = true;
    AResult.Reason = ErrorText(&Error);
    zip_error_fini(&Error);
    return;
  }
  // zip_close and zip_discard give up the archive's reference; this second one keeps the written
  // data for reopening.
  zip_source_keep(Out);
  zip_t* Writer = zip_open_from_source(Out, ZIP_CREATE | ZIP_TRUNCATE, &Error);
  if (!Writer) {
    AResult.OtherFailure = true;
    AResult.Reason = ErrorText(&Error);
    // One for zip_source_keep, one for the reference that the failed open did not take.
    zip_source_free(Out);
    zip_source_free(Out);
    zip_error_fini(&Error);
    return;
  }
  TFileReader Reader;
  Reader.Path = AJob.SourcePath;
  Reader.Size = AJob.Size;
  Reader.Modified = AJob.Modified;
  Reader.Stop = &AStop;
  zip_error_init(&Reader.Error);
  zip_source_t* In = zip_source_function(Writer, FileReaderCallback, &Reader);
  bool Ok = In != nullptr;
  if (Ok) {
    // Any name will do: the proxy reads entry 0 by index, and the final name comes from
    // ComposeZip.
    const zip_int64_t Index = zip_file_add(Writer, "f", In, 0);
    if (Index < 0) {
      zip_source_free(In);
      Ok = false;
    } else {
      Ok = zip_set_file_compression(Writer, static_cast<zip_uint64_t>(Index), ZIP_CM_DEFLATE,
                                    static_cast<zip_uint32_t>(ALevel)) == 0;
    }
  }
  // Reading and compressing happen inside zip_close; the calls before it only describe the entry.
  if (!Ok || zip_close(Writer) < 0) {
    if (!Reader.Failed) {
      AResult.OtherFailure = true;
      AResult.Reason = ArchiveErrorText(Writer);
    }
    zip_discard(Writer);
  }
  zip_error_fini(&Reader.Error);
  // Looked at even when zip_close succeeded, because a file that broke off gives a valid zip with
  // too little data. A reading failure outranks the other kind, so that the file is skipped
  // instead of ending the whole write.
  if (Reader.Failed) {
    AResult.ReadFailed = true;
    AResult.OtherFailure = false;
    AResult.Reason = Reader.Reason;
  }
  if (AResult.ReadFailed || AResult.OtherFailure) {
    // Gives up the kept reference; a temporary file stays named in AResult and goes with its
    // Release.
    zip_source_free(Out);
    zip_error_fini(&Error);
    return;
  }
  if (AResult.TempFile.isEmpty()) {
    // On success the reader takes over the kept reference, and with it the buffer.
    AResult.Reader = zip_open_from_source(Out, ZIP_RDONLY, &Error);
    if (!AResult.Reader) {
      zip_source_free(Out);
    }
  } else {
    // The file source still knows the file as it was before writing: open it afresh.
    zip_source_free(Out);
    AResult.Reader = OpenZipFile(AResult.TempFile, ZIP_RDONLY, &Error);
  }
  if (!AResult.Reader) {
    AResult.OtherFailure = true;
    AResult.Reason = ErrorText(&Error);
  }
  zip_error_fini(&Error);
}

// Compresses the jobs on worker threads ahead of the writer, which takes them in order.
// Work ahead is bounded by a count and by the bytes compressed in memory.
class TCompressionPipeline {
 public:
  TCompressionPipeline(const std::vector<TAddJob>& AJobs, int AThreads, int ALevel, QString ATempDir)
      : FJobs(AJobs), FLevel(ALevel), FTempDir(std::move(ATempDir)), FSlots(AJobs.size()) {
    const int Threads = std::max(1, AThreads);
    // Four threads give a window of 96 jobs, counted from the first one not yet released. Set
    // before the workers start, as they read it.
    FMaxAhead = static_cast<size_t>(Threads) * 8 + 64;
    for (int I = 0; I < Threads && static_cast<size_t>(I) < FJobs.size(); ++I) {
      FWorkers.emplace_back([this] { WorkerLoop(); });
    }
  }

  ~TCompressionPipeline() {
    {
      // Set under the mutex, so that a worker between testing its condition and going to sleep
      // does not miss it.
      std::lock_guard<std::mutex> Lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& W : FWorkers) {
      W.join();
    }
    for (TSlot& S : FSlots) {
      S.Result.Release();
    }
  }

  // The compressed job AIndex; compresses it on this thread when no worker has begun it.
  TCompressed& Wait(size_t AIndex) {
    std::unique_lock<std::mutex> Lock(FMutex);
    TSlot& S = FSlots[AIndex];
    // Taking an unstarted job on this thread keeps the writer from waiting for one that the bounds
    // hold back from the workers.
    if (S.State == ssWaiting) {
      Compress(AIndex, Lock);
    }
    FChanged.wait(Lock, [&] { return S.State != ssRunning; });
    // The reference holds without the lock: the slots are not resized, and a finished one changes
    // only by Release.
    return S.Result;
  }

  // Frees job AIndex and lets the workers go further ahead.
  void Release(size_t AIndex) {
    std::lock_guard<std::mutex> Lock(FMutex);
    TSlot& S = FSlots[AIndex];
    if (S.State == ssReleased || S.State == ssRunning) {
      return;
    }
    // Cost was added when the job began, so one released before it began has nothing to take off.
    if (S.State == ssDone) {
      FInMemory -= Cost(AIndex);
    }
    S.Result.Release();
    S.State = ssReleased;
    // FLowest is the start of the window; it moves past every released job in a row, and the
    // workers are woken because room may have opened.
    while (FLowest < FSlots.size() && FSlots[FLowest].State == ssReleased) {
      ++FLowest;
    }
    FChanged.notify_all();
  }

  const std::atomic<bool>& StopFlag() const { return FStop; }

 private:
  // A job goes from waiting to running to done to released, or straight from waiting to released.
  enum TSlotState { ssWaiting, ssRunning, ssDone, ssReleased };
  struct TSlot {
    TSlotState State = ssWaiting;
    TCompressed Result;
  };

  std::uint64_t Cost(size_t AIndex) const {
    // Counts the source size, known before compressing. Larger jobs go to temporary files and are
    // bounded by the job count alone.
    return FJobs[AIndex].Size <= InMemoryLimit ? FJobs[AIndex].Size : 0;
  }

  // Called with the mutex held: the next job a worker may begin, or the end.
  bool NextJob(size_t& AIndex) {
    while (FNext < FSlots.size() && FSlots[FNext].State != ssWaiting) {
      ++FNext;
    }
    if (FNext >= FSlots.size() || FNext >= FLowest + FMaxAhead) {
      return false;
    }
    const std::uint64_t C = Cost(FNext);
    // The lowest unreleased job is let through whatever the budget, so the write can go on. Twelve
    // jobs of 8 MiB fill the 96 MiB exactly; a thirteenth waits for a release.
    if (FNext != FLowest && C > 0 && FInMemory + C > InMemoryBudget) {
      return false;
    }
    AIndex = FNext++;
    return true;
  }

  // Compresses job AIndex, which is waiting; the mutex is held by ALock, and released
  // while compressing.
  void Compress(size_t AIndex, std::unique_lock<std::mutex>& ALock) {
    TSlot& S = FSlots[AIndex];
    // State and cost are set before unlocking: no other thread can then take the job, and the
    // budget already counts it.
    S.State = ssRunning;
    FInMemory += Cost(AIndex);
    ALock.unlock();
    TCompressed Result;
    CompressOne(FJobs[AIndex], FLevel, FTempDir, FStop, Result);
    ALock.lock();
    S.Result = Result;
    S.State = ssDone;
    FChanged.notify_all();
  }

  void WorkerLoop() {
    std::unique_lock<std::mutex> Lock(FMutex);
    for (;;) {
      size_t Index = 0;
      bool Got = false;
      // The condition itself takes the job: NextJob moves FNext under the mutex, so two workers
      // cannot get the same one. It also ends the wait when all jobs have begun; Got is then false
      // and the worker leaves.
      FChanged.wait(Lock, [&] {
        if (FStop) {
          return true;
        }
        Got = NextJob(Index);
        return Got || FNext >= FSlots.size();
      });
      if (FStop || !Got) {
        return;
      }
      Compress(Index, Lock);
    }
  }

  // Held by reference: the vector must outlive the pipeline and keep its elements.
  const std::vector<TAddJob>& FJobs;
  int FLevel;
  QString FTempDir;
  std::vector<TSlot> FSlots;
  std::vector<std::thread> FWorkers;
  std::mutex FMutex;
  std::condition_variable FChanged;
  // Atomic because FileReaderCallback reads it without the mutex.
  std::atomic<bool> FStop{false};
  // First job that NextJob has not yet passed; it never goes back.
  size_t FNext = 0;
  size_t FLowest = 0;
  size_t FMaxAhead = 4;
  // Sum of Cost over the jobs that are running, or done but not released.
  std::uint64_t FInMemory = 0;
};

// Shared by the proxies of one write.
struct TWriteState {
  // Null once the pipeline is about to go; ReleaseJob tests it.
  TCompressionPipeline* Pipeline = nullptr;
  const TZipWriteOptions* Options = nullptr;
  bool Cancelled = false;
  // Index into Jobs, -1 for none; ComposeZip drops that file and starts again.
  long FailedJob = -1;  // a job whose file could not be read while writing
  QString FailedReason;
  QString OtherError;
};

// The source of one entry of the zip being written: the compressed data of a job, copied
// without recompression.
struct TProxy {
  TWriteState* Write = nullptr;
  size_t Job = 0;
  std::time_t Modified = 0;
  zip_source_t* Inner = nullptr;
  zip_stat_t Stat;
  bool HaveStat = false;
  bool Released = false;
  zip_error_t Error;

  bool Prepare() {
    // Called by STAT and OPEN; the first success is remembered. Wait blocks until the job is
    // compressed, and this is where the writer keeps step with the workers.
    if (HaveStat) {
      return true;
    }
    if (Write->Cancelled) {
      zip_error_set(&Error, ZIP_ER_CANCELLED, 0);
      return false;
    }
    TCompressed& C = Write->Pipeline->Wait(Job);
    if (C.ReadFailed || C.OtherFailure) {
      // An unreadable file lets ComposeZip retry without it; another failure ends the write.
      if (C.ReadFailed) {
        if (Write->FailedJob < 0) {
          Write->FailedJob = static_cast<long>(Job);
          Write->FailedReason = C.Reason;
        }
        zip_error_set(&Error, ZIP_ER_READ, 0);
      } else {
        Write->OtherError = C.Reason;
        zip_error_set(&Error, ZIP_ER_INTERNAL, 0);
      }
      return false;
    }
    Inner = zip_source_zip(C.Reader, C.Reader, 0, ZIP_FL_COMPRESSED, 0, -1);  // raw copy
    if (!Inner || zip_source_stat(Inner, &Stat) < 0) {
      Write->OtherError = ArchiveErrorText(C.Reader);
      zip_error_set(&Error, ZIP_ER_INTERNAL, 0);
      return false;
    }
    // The one-entry zip's own time gives way to the file's; size, CRC and method stay as the
    // worker produced them.
    Stat.mtime = Modified;
    Stat.valid |= ZIP_STAT_MTIME;
    HaveStat = true;
    return true;
  }

  void ReleaseJob() {
    // Inner reads from the job's archive, which Release closes, so it goes first. Closing, freeing
    // and ComposeZip's clean-up all come here; the second call finds nothing left to do.
    if (Inner) {
      zip_source_free(Inner);
      Inner = nullptr;
    }
    if (!Released && Write->Pipeline) {
      Released = true;
      Write->Pipeline->Release(Job);
    }
  }
};

zip_int64_t ProxyCallback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
  auto* P = static_cast<TProxy*>(AState);
  switch (ACommand) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
      auto* St = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &P->Error);
      // The answer is cached in Stat, so libzip can ask again after the job is released.
      if (!St || !P->Prepare()) {
        return -1;
      }
      *St = P->Stat;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
      if (!P->Prepare() || !P->Inner) {
        // Stat is known but the job was already released: the data cannot be read a second time.
        if (P->Inner == nullptr && P->HaveStat) {
          zip_error_set(&P->Error, ZIP_ER_INTERNAL, 0);
        }
        return -1;
      }
      if (zip_source_open(P->Inner) < 0) {
        zip_error_set(&P->Error, ZIP_ER_READ, 0);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_int64_t Got = zip_source_read(P->Inner, AData, ALength);
      if (Got < 0) {
        zip_error_set(&P->Error, ZIP_ER_READ, 0);
      }
      return Got;
    }
    case ZIP_SOURCE_CLOSE:
      if (P->Inner) {
        zip_source_close(P->Inner);
      }
      // Frees the job's memory or temporary file at once rather than when the whole zip is done,
      // which gives the workers room.
      P->ReleaseJob();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&P->Error, AData, ALength);
    case ZIP_SOURCE_FREE:
      // Leaves the proxy itself alone; ComposeZip owns it and still uses it after libzip is
      // finished.
      P->ReleaseJob();
      return 0;
    default:
      zip_error_set(&P->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

void ProgressCallback(zip_t*, double AFraction, void* AState) {
  auto* W = static_cast<TWriteState*>(AState);
  if (W->Options && W->Options->OnProgress) {
    W->Options->OnProgress(AFraction);
  }
}

int CancelCallback(zip_t*, void* AState) {
  auto* W = static_cast<TWriteState*>(AState);
  // Once cancelled, the option is not asked again and the answer stays 1, which makes zip_close
  // stop.
  if (!W->Cancelled && W->Options && W->Options->ShouldCancel && W->Options->ShouldCancel()) {
    W->Cancelled = true;
  }
  return W->Cancelled ? 1 : 0;
}

// Builds the mode bit by bit; read and write for the owner and read for everyone else gives 0400 +
// 0200 + 0040 + 0004 = 0644.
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

// Checks that a file can be read and notes its size, time and mode; false with a reason
// when it cannot be stored.
bool PrepareJob(const QString& ASourcePath, const QString& AEntryName, TAddJob& AJob, QString& AReason) {
  const QFileInfo Info(ASourcePath);
  if (!Info.exists()) {
    AReason = QStringLiteral("The file does not exist");
    return false;
  }
  if (!Info.isFile()) {
    AReason = QStringLiteral("Not a regular file");
    return false;
  }
  QFile Probe(ASourcePath);
  if (!Probe.open(QIODevice::ReadOnly)) {
    AReason = Probe.errorString();
    return false;
  }
  Probe.close();
  AJob.EntryName = AEntryName;
  AJob.SourcePath = ASourcePath;
  AJob.Size = static_cast<std::uint64_t>(std::max<qint64>(0, Info.size()));
  AJob.Modified = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
  AJob.Mode = PosixMode(Info.permissions());
  return true;
}

int ThreadCount(const TZipWriteOptions& AOptions) {
  return AOptions.Threads > 0 ? AOptions.Threads : std::max(1, QThread::idealThreadCount());
}

void SetEntryAttributes(zip_t* AArchive, zip_uint64_t AIndex, const TAddJob& AJob) {
  zip_file_set_mtime(AArchive, AIndex, AJob.Modified, 0);
  // A replaced entry may carry the old file's time field.
  zip_file_extra_field_delete_by_id(AArchive, AIndex, UnixTimeFieldId, ZIP_EXTRA_FIELD_ALL,
                                    ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
  // The field holds a signed 32-bit number of seconds; a time outside 1901 to 2038 is stored as
  // the DOS time only.
  if (AJob.Modified >= std::numeric_limits<std::int32_t>::min() &&
      AJob.Modified <= std::numeric_limits<std::int32_t>::max()) {
    const auto T = static_cast<std::uint32_t>(static_cast<std::int32_t>(AJob.Modified));
    // Flag 1 says that a modification time follows, lowest byte first: 0x01020304 is stored as 1,
    // 4, 3, 2, 1.
    const zip_uint8_t Field[5] = {1, static_cast<zip_uint8_t>(T & 0xff), static_cast<zip_uint8_t>((T >> 8) & 0xff),
                                  static_cast<zip_uint8_t>((T >> 16) & 0xff), static_cast<zip_uint8_t>(T >> 24)};
    zip_file_extra_field_set(AArchive, AIndex, UnixTimeFieldId, ZIP_EXTRA_FIELD_NEW, Field, sizeof Field,
                             ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
  }
  // The upper 16 bits hold the Unix mode with the regular-file type: 0100644 is 0x81A4 and gives
  // 0x81A40000.
  zip_file_set_external_attributes(AArchive, AIndex, 0, ZIP_OPSYS_UNIX, (0100000u | AJob.Mode) << 16);
}

// Reads the time of entry AIndex: the Unix time field when present, else the DOS time.
QDateTime EntryTime(zip_t* AArchive, zip_uint64_t AIndex, const zip_stat_t& AStat) {
  for (const zip_flags_t Where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t Length = 0;
    const zip_uint8_t* Data =
        zip_file_extra_field_get_by_id(AArchive, AIndex, UnixTimeFieldId, 0, &Length, Where);
    if (Data && Length >= 5 && (Data[0] & 1)) {
      // Goes through unsigned to join the bytes and then to signed, so a time before 1970 comes
      // out negative.
      const std::int32_t T = static_cast<std::int32_t>(static_cast<std::uint32_t>(Data[1]) |
                                                       (static_cast<std::uint32_t>(Data[2]) << 8) |
                                                       (static_cast<std::uint32_t>(Data[3]) << 16) |
                                                       (static_cast<std::uint32_t>(Data[4]) << 24));
      return QDateTime::fromSecsSinceEpoch(T, Qt::UTC);
    }
  }
  if (AStat.valid & ZIP_STAT_MTIME) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(AStat.mtime), Qt::UTC);
  }
  return QDateTime();
}

QList<TZipEntryInfo> EntriesOf(zip_t* AArchive) {
  QList<TZipEntryInfo> Result;
  const zip_int64_t Count = zip_get_num_entries(AArchive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const auto Index = static_cast<zip_uint64_t>(I);
    zip_stat_t St;
    if (zip_stat_index(AArchive, Index, 0, &St) < 0) {
      continue;  // deleted
    }
    TZipEntryInfo E;
    E.Name = QString::fromUtf8(St.name);
    E.IsDirectory = E.Name.endsWith(QLatin1Char('/'));
    E.Size = (St.valid & ZIP_STAT_SIZE) ? St.size : 0;
    E.CompressedSize = (St.valid & ZIP_STAT_COMP_SIZE) ? St.comp_size : 0;
    E.Crc = (St.valid & ZIP_STAT_CRC) ? St.crc : 0;
    E.Modified = EntryTime(AArchive, Index, St);
    Result.append(E);
  }
  return Result;
}

zip_t* OpenArchive(const QString& AZipFile, int AFlags) {
  zip_error_t Error;
  zip_error_init(&Error);
  zip_t* Archive = OpenZipFile(AZipFile, AFlags, &Error);
  const QString Text = Archive ? QString() : ErrorText(&Error);
  zip_error_fini(&Error);
  if (!Archive) {
    throw EZipError(QStringLiteral("Cannot open the zip file %1: %2").arg(NativePath(AZipFile), Text));
  }
  return Archive;
}

// Writes AZipFile: deletes the entries named in ADeletes from the existing zip (when
// AExisting), then stores AAdds, each replacing an entry of its name. A file that turns out
// unreadable while writing is dropped and the write starts again without it.
TZipWriteResult ComposeZip(const QString& AZipFile, bool AExisting, const QStringList& ADeletes,
                           const QList<TZipFileItem>& AAdds, const TZipWriteOptions& AOptions) {
  TZipWriteResult Result;
  std::vector<TAddJob> Candidates;
  // Outside the loop below: files refused here are reported once, however often the write starts
  // again.
  for (const TZipFileItem& Item : AAdds) {
    TAddJob Job;
    QString Reason;
    if (PrepareJob(Item.SourcePath, Item.EntryName, Job, Reason)) {
      Candidates.push_back(Job);
    } else {
      Result.Skipped.append({Item.SourcePath, Item.EntryName, Reason});
    }
  }
  const QString TempDir = QFileInfo(AZipFile).absolutePath();

  // Each repetition has lost one candidate, so the loop ends. It starts from the zip on disk,
  // which a failed round leaves as it was.
  for (;;) {
    if (AOptions.ShouldCancel && AOptions.ShouldCancel()) {
      throw EZipCancelled();
    }
    // ZIP_EXCL refuses a zip that has appeared since the caller looked.
    zip_t* Archive = OpenArchive(AZipFile, AExisting ? 0 : (ZIP_CREATE | ZIP_EXCL));
    for (const QString& Name : ADeletes) {
      const zip_int64_t Index = zip_name_locate(Archive, Name.toUtf8().constData(), 0);
      if (Index >= 0) {
        zip_delete(Archive, static_cast<zip_uint64_t>(Index));
      }
    }
    // Entries are written in index order: replacements where their old entries were, new
    // entries at the end. The jobs are compressed in that order.
    std::vector<std::pair<zip_int64_t, size_t>> Order;  // (existing index or -1, candidate)
    for (size_t I = 0; I < Candidates.size(); ++I) {
      // Looked up after the deletions, so a name just deleted counts as new.
      zip_int64_t Index = zip_name_locate(Archive, Candidates[I].EntryName.toUtf8().constData(), 0);
      Order.emplace_back(Index, I);
    }
    // If the zip holds a, b, c and x, c, a are to be stored, the jobs run a, c, x. They must
    // follow the order in which zip_close asks for them, or the window of finished jobs would not
    // move on.
    std::stable_sort(Order.begin(), Order.end(), [](const auto& A, const auto& B) {
      const bool AOld = A.first >= 0, BOld = B.first >= 0;
      if (AOld != BOld) return AOld;
      // New entries compare equal, and the stable sort keeps them in the caller's order.
      return AOld ? A.first < B.first : false;
    });
    std::vector<TAddJob> Jobs;
    Jobs.reserve(Order.size());
    for (const auto& O : Order) {
      Jobs.push_back(Candidates[O.second]);
    }

    TWriteState Write;
    Write.Options = &AOptions;
    // libzip holds plain pointers to the proxies, so each must stay in one place until the archive
    // is closed or discarded.
    std::vector<std::unique_ptr<TProxy>> Proxies;
    QString SetupError;
    {
      // The block ends the pipeline, and joins its workers, on every way out: return, exception or
      // another round.
      TCompressionPipeline Pipeline(Jobs, ThreadCount(AOptions), std::clamp(AOptions.CompressionLevel, 1, 9),
                                    TempDir);
      Write.Pipeline = &Pipeline;
      for (size_t J = 0; J < Jobs.size() && SetupError.isEmpty(); ++J) {
        auto Proxy = std::make_unique<TProxy>();
        Proxy->Write = &Write;
        Proxy->Job = J;
        Proxy->Modified = Jobs[J].Modified;
        zip_error_init(&Proxy->Error);
        zip_source_t* Source = zip_source_function(Archive, ProxyCallback, Proxy.get());
        if (!Source) {
          SetupError = ArchiveErrorText(Archive);
          break;
        }
        const QByteArray Name = Jobs[J].EntryName.toUtf8();
        zip_int64_t Index = Order[J].first;
        if (Index >= 0) {
          // Keeps the entry's index and name; only its data changes.
          if (zip_file_replace(Archive, static_cast<zip_uint64_t>(Index), Source, 0) < 0) {
            Index = -1;
          }
        } else {
          Index = zip_file_add(Archive, Name.constData(), Source, ZIP_FL_ENC_UTF_8);
        }
        if (Index < 0) {
          SetupError = QStringLiteral("Cannot add %1: %2").arg(Jobs[J].EntryName, ArchiveErrorText(Archive));
          // libzip took no ownership; freed while Proxy, its state, still exists.
          zip_source_free(Source);
          break;
        }
        SetEntryAttributes(Archive, static_cast<zip_uint64_t>(Index), Jobs[J]);
        Proxies.push_back(std::move(Proxy));
      }
      if (!SetupError.isEmpty()) {
        // Frees the sources of the added entries, which calls back into the proxies, so they are
        // cleaned up after it.
        zip_discard(Archive);
        for (auto& P : Proxies) {
          P->ReleaseJob();
          zip_error_fini(&P->Error);
        }
        Write.Pipeline = nullptr;
        throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(NativePath(AZipFile), SetupError));
      }
      zip_register_progress_callback_with_state(Archive, 0.001, ProgressCallback, nullptr, &Write);
      zip_register_cancel_callback_with_state(Archive, CancelCallback, nullptr, &Write);
      // All the work happens here: libzip asks each proxy for its size and data, waits for the
      // compression where needed, and commits the file at the end.
      const bool Closed = zip_close(Archive) == 0;
      QString CloseError;
      if (!Closed) {
        CloseError = ArchiveErrorText(Archive);
        zip_discard(Archive);
      }
      for (auto& P : Proxies) {
        // Returns jobs that libzip did not open or close, while the pipeline still exists.
        P->ReleaseJob();
        zip_error_fini(&P->Error);
      }
      Write.Pipeline = nullptr;
      if (Closed) {
        for (const TAddJob& Job : Jobs) {
          Result.StoredEntries.append(Job.EntryName);
        }
        // Without entries libzip leaves no file behind, so the disk is asked.
        Result.ZipWritten = QFileInfo::exists(AZipFile);
        return Result;
      }
      if (Write.Cancelled) {
        throw EZipCancelled();
      }
      if (Write.FailedJob >= 0) {
        const TAddJob& Failed = Jobs[static_cast<size_t>(Write.FailedJob)];
        Result.Skipped.append({Failed.SourcePath, Failed.EntryName, Write.FailedReason});
        // Compares name and path, since Candidates and Jobs may be in different orders. Failed
        // refers into Jobs, so the erasing does not disturb it.
        Candidates.erase(std::find_if(Candidates.begin(), Candidates.end(), [&](const TAddJob& C) {
          return C.EntryName == Failed.EntryName && C.SourcePath == Failed.SourcePath;
        }));
        continue;  // again without the file that could not be read
      }
      // OtherError has the worker's own reason, where libzip's text knows only that a source
      // failed.
      throw EZipError(QStringLiteral("Cannot write the zip file %1: %2")
                          .arg(NativePath(AZipFile), Write.OtherError.isEmpty() ? CloseError : Write.OtherError));
    }
  }
}

}  // namespace

TZipWriteResult WriteZipFile(const QString& AZipFile, const QList<TZipFileItem>& AItems,
                             const TZipWriteOptions& AOptions) {
  if (QFileInfo::exists(AZipFile)) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: a file by that name already exists")
                        .arg(NativePath(AZipFile)));
  }
  return ComposeZip(AZipFile, false, {}, AItems, AOptions);
}

QList<TZipFileItem> ListFolderItems(const QString& AFolder) {
  // Made absolute so that the iterator's paths and relativeFilePath share one base, whatever form
  // AFolder has.
  const QString Root = QFileInfo(AFolder).absoluteFilePath();
  const QDir Folder(Root);
  QList<TZipFileItem> Items;
  // Lists files only, so empty folders leave no trace in the zip.
  QDirIterator It(Root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString Path = It.next();
    Items.append({Path, Folder.relativeFilePath(Path)});
  }
  // The file system promises no fixed order; sorting makes the entries come out alike each time.
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  return Items;
}

TZipWriteResult ZipFolderToFile(const QString& AFolder, const QString& AZipFile,
                                const TZipWriteOptions& AOptions) {
  // The folder is listed before the zip is created, so a zip placed inside AFolder does not
  // contain itself.
  return WriteZipFile(AZipFile, ListFolderItems(AFolder), AOptions);
}

QList<TZipEntryInfo> ReadZipEntries(const QString& AZipFile) {
  zip_t* Archive = OpenArchive(AZipFile, ZIP_RDONLY);
  QList<TZipEntryInfo> Result = EntriesOf(Archive);
  zip_discard(Archive);
  return Result;
}

void ExtractZipEntry(const QString& AZipFile, const QString& AEntryName, const QString& ADestination) {
  zip_t* Archive = OpenArchive(AZipFile, ZIP_RDONLY);
  const QByteArray Name = AEntryName.toUtf8();
  const zip_int64_t Index = zip_name_locate(Archive, Name.constData(), 0);
  zip_file_t* Entry = Index >= 0 ? zip_fopen_index(Archive, static_cast<zip_uint64_t>(Index), 0) : nullptr;
  if (!Entry) {
    const QString Text = Index < 0 ? QStringLiteral("no such entry") : ArchiveErrorText(Archive);
    zip_discard(Archive);
    throw EZipError(QStringLiteral("Cannot read %1 from %2: %3").arg(AEntryName, NativePath(AZipFile), Text));
  }
  zip_stat_t St;
  zip_stat_index(Archive, static_cast<zip_uint64_t>(Index), 0, &St);
  const QDateTime Time = EntryTime(Archive, static_cast<zip_uint64_t>(Index), St);
  QFile Out(ADestination);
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
    // The time is set after the first close, since later writing would change it again. Append
    // reopens the file without emptying it.
    if (Failure.isEmpty() && Time.isValid() && Out.open(QIODevice::ReadWrite | QIODevice::Append)) {
      Out.setFileTime(Time, QFileDevice::FileModificationTime);
      Out.close();
    }
  }
  // The entry is closed before its archive; the exception waits until both are gone.
  zip_fclose(Entry);
  zip_discard(Archive);
  if (!Failure.isEmpty()) {
    throw EZipError(QStringLiteral("Cannot extract %1 from %2 to %3: %4")
                        .arg(AEntryName, NativePath(AZipFile), NativePath(ADestination), Failure));
  }
}

// TZipUpdate keeps the wanted changes and applies them all in Commit.
struct TZipUpdate::TState {
  bool Exists = false;
  QList<TZipEntryInfo> Base;      // entries of the zip on disk
  // A name is never both here and in Adds: AddFile erases it here, DeleteEntries takes it out of
  // Adds.
  std::set<QString> Deleted;      // names of base entries to delete
  std::vector<TZipFileItem> Adds; // files to store, one per entry name, in order
};

TZipUpdate::TZipUpdate(const QString& AZipFile, bool ACreate) : FZipFile(AZipFile), FState(std::make_unique<TState>()) {
  // A missing zip with ACreate set starts as an empty one; the file itself appears only in Commit.
  FState->Exists = QFileInfo::exists(AZipFile);
  if (FState->Exists) {
    FState->Base = ReadZipEntries(AZipFile);
  } else if (!ACreate) {
    throw EZipError(QStringLiteral("Cannot open the zip file %1: the file does not exist").arg(NativePath(AZipFile)));
  }
}

TZipUpdate::~TZipUpdate() = default;

// Shows the zip as Commit would leave it. With a, b, c on disk, b deleted and c, d added, the list
// is a, c with its new file's data, d.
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

int TZipUpdate::DeleteEntries(const std::function<bool(const TZipEntryInfo&)>& APredicate) {
  int Count = 0;
  // Entries returns a new list, so Adds and Deleted can change during the loop.
  for (const TZipEntryInfo& E : Entries()) {
    if (!APredicate(E)) {
      continue;
    }
    ++Count;
    // An added file that replaces an entry on disk needs both steps: the addition is dropped and
    // the old entry marked, or the old one would reappear.
    FState->Adds.erase(std::remove_if(FState->Adds.begin(), FState->Adds.end(),
                                      [&](const TZipFileItem& A) { return A.EntryName == E.Name; }),
                       FState->Adds.end());
    const bool InBase = std::any_of(FState->Base.begin(), FState->Base.end(),
                                    [&](const TZipEntryInfo& B) { return B.Name == E.Name; });
    if (InBase) {
      FState->Deleted.insert(E.Name);
    }
  }
  return Count;
}

void TZipUpdate::AddFile(const QString& AEntryName, const QString& ASourcePath) {
  // Storing replaces the entry of that name, so a deletion still waiting is withdrawn.
  FState->Deleted.erase(AEntryName);
  for (TZipFileItem& A : FState->Adds) {
    if (A.EntryName == AEntryName) {
      A.SourcePath = ASourcePath;
      return;
    }
  }
  FState->Adds.push_back({ASourcePath, AEntryName});
}

bool TZipUpdate::HasChanges() const { return !FState->Deleted.empty() || !FState->Adds.empty(); }

TZipWriteResult TZipUpdate::Commit(const TZipWriteOptions& AOptions) {
  QStringList Deletes(FState->Deleted.begin(), FState->Deleted.end());
  const QList<TZipFileItem> Adds(FState->Adds.begin(), FState->Adds.end());
  // If this throws, the waiting changes are kept and Commit can be tried again.
  TZipWriteResult Result = ComposeZip(FZipFile, FState->Exists, Deletes, Adds, AOptions);
  FState->Deleted.clear();
  FState->Adds.clear();
  FState->Exists = QFileInfo::exists(FZipFile);
  FState->Base = FState->Exists ? ReadZipEntries(FZipFile) : QList<TZipEntryInfo>();
  Result.ZipWritten = FState->Exists;
  return Result;
}
