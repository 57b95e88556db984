#include "zip/ZipUnit.h"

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

namespace {

// Extra field holding the exact Unix modification time ("UT"), read by Info-ZIP and others.
constexpr std::uint16_t UnixTimeFieldId = 0x5455;
constexpr std::uint16_t Zip64FieldId = 0x0001;
constexpr std::uint64_t Max32 = 0xffffffffu;
// Files larger than this are deflated in blocks of this size on all cores.
constexpr std::uint64_t BlockSize = 1u << 20;
// Smaller files go to the workers in batches of about this many bytes or files, so that a
// hand-off between threads serves many small files.
constexpr std::uint64_t BatchBytes = 256u * 1024u;
constexpr size_t BatchFiles = 128;
// Bytes of work (file sizes) that may be begun ahead of the writer; every file counts at
// least FileCost, so that a run of empty files is bounded too.
constexpr std::uint64_t AheadBudget = 8u * 1024u * 1024u;
constexpr std::uint64_t FileCost = 512;
// The deflate window: a block is primed with this much of the data before it.
constexpr std::uint64_t Window = 32768;
// An entry at least this large gets Zip64 sizes in its local header, written before its
// compressed size is known (deflate grows incompressible data by far less).
constexpr std::uint64_t Zip64LocalFrom = Max32 - 64u * 1024u * 1024u;
// How often a waiting writer asks whether to cancel.
constexpr std::chrono::milliseconds CancelPoll{50};


QString ErrorText(zip_error_t* AError) { return QString::fromUtf8(zip_error_strerror(AError)); }

QString ArchiveErrorText(zip_t* AArchive) { return QString::fromUtf8(zip_strerror(AArchive)); }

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

// What the writer needs to know about a file to add.
struct TAddJob {
  QString EntryName;
  QString SourcePath;
  std::uint64_t Size = 0;
  std::time_t Modified = 0;
  std::uint32_t Mode = 0644;
};

// The compressed data of one whole file or of one block of a large file.
struct TPiece {
  std::vector<unsigned char> Data;  // raw deflate data; empty for an empty file
  std::uint32_t Crc = 0;
  bool Failed = false;  // the file could not be read as it was listed: it is left out
  QString Reason;
};

// One hand-off to a worker: a batch of whole small files, or one block of a large file.
struct TTask {
  size_t FirstJob = 0;
  size_t JobCount = 1;
  bool IsBlock = false;
  bool LastBlock = false;
  std::uint64_t Offset = 0;  // a block's place in its file and its length
  std::uint64_t Length = 0;
  std::uint64_t Cost = 0;
};

// A raw deflate stream kept from one piece to the next (a new one per piece would cost
// more than compressing a small file).
class TDeflater {
 public:
  explicit TDeflater(int ALevel) {
    std::memset(&FStream, 0, sizeof FStream);
    if (deflateInit2(&FStream, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~TDeflater() { deflateEnd(&FStream); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // Deflates ALength bytes at AData into AOut, primed with the ADictionaryLength bytes
  // before AData. AFinish ends the stream; otherwise it ends on a byte boundary with a sync
  // flush, so that the next block's data can follow it in the same stream.
  void Deflate(const unsigned char* AData, size_t ALength, size_t ADictionaryLength, bool AFinish,
               std::vector<unsigned char>& AOut) {
    deflateReset(&FStream);
    if (ADictionaryLength > 0) {
      deflateSetDictionary(&FStream, AData - ADictionaryLength, static_cast<uInt>(ADictionaryLength));
    }
    AOut.resize(deflateBound(&FStream, static_cast<uLong>(ALength)) + 64);
    FStream.next_in = const_cast<Bytef*>(AData);
    FStream.avail_in = static_cast<uInt>(ALength);
    size_t Done = 0;
    for (;;) {
      FStream.next_out = AOut.data() + Done;
      FStream.avail_out = static_cast<uInt>(AOut.size() - Done);
      const int Code = deflate(&FStream, AFinish ? Z_FINISH : Z_SYNC_FLUSH);
      Done = AOut.size() - FStream.avail_out;
      if (Code == Z_STREAM_ERROR) {
        throw EZipError(QStringLiteral("The compression failed"));
      }
      if (AFinish ? Code == Z_STREAM_END : (FStream.avail_in == 0 && FStream.avail_out > 0)) {
        break;
      }
      AOut.resize(AOut.size() * 2);
    }
    AOut.resize(Done);
    // The piece waits for the writer with the others begun ahead: it keeps only its bytes,
    // not the room deflate's bound asked for (about the input's size).
    AOut.shrink_to_fit();
  }

 private:
  z_stream FStream;
};

QString ChangedWhileReadReason(std::uint64_t ASize) {
  return QStringLiteral("The file changed while it was read (it had %1 bytes when listed)").arg(ASize);
}

// Reads up to ALength bytes at AOffset; the count read, or -1 with the reason.
qint64 ReadAt(QFile& AFile, std::uint64_t AOffset, unsigned char* ABuffer, std::uint64_t ALength, QString& AReason) {
  if (AOffset > 0 && !AFile.seek(static_cast<qint64>(AOffset))) {
    AReason = AFile.errorString();
    return -1;
  }
  std::uint64_t Done = 0;
  while (Done < ALength) {
    const qint64 Got = AFile.read(reinterpret_cast<char*>(ABuffer + Done), static_cast<qint64>(ALength - Done));
    if (Got < 0) {
      AReason = AFile.errorString();
      return -1;
    }
    if (Got == 0) {
      break;
    }
    Done += static_cast<std::uint64_t>(Got);
  }
  return static_cast<qint64>(Done);
}

bool OpenForReading(QFile& AFile, const QString& APath, const TZipWriteOptions& AOptions, QString& AReason) {
  if (AOptions.BeforeRead) {
    AReason = AOptions.BeforeRead(APath);
    if (!AReason.isEmpty()) {
      return false;
    }
  }
  AFile.setFileName(APath);
  if (!AFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    AReason = AFile.errorString();
    return false;
  }
  return true;
}

// Compresses a whole file of AJob.Size bytes (at most a block) into APiece. Reads one byte
// more than listed, so that a file that grew is noticed without reading it all.
void CompressWholeFile(const TAddJob& AJob, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                       std::vector<unsigned char>& ABuffer, TPiece& APiece) {
  QFile File;
  if (!OpenForReading(File, AJob.SourcePath, AOptions, APiece.Reason)) {
    APiece.Failed = true;
    return;
  }
  ABuffer.resize(AJob.Size + 1);
  const qint64 Got = ReadAt(File, 0, ABuffer.data(), AJob.Size + 1, APiece.Reason);
  if (Got < 0 || static_cast<std::uint64_t>(Got) != AJob.Size) {
    APiece.Failed = true;
    if (Got >= 0) {
      APiece.Reason = ChangedWhileReadReason(AJob.Size);
    }
    return;
  }
  APiece.Crc = static_cast<std::uint32_t>(crc32(0, ABuffer.data(), static_cast<uInt>(AJob.Size)));
  if (AJob.Size > 0) {
    ADeflater.Deflate(ABuffer.data(), AJob.Size, 0, true, APiece.Data);
  }
}

// Compresses one block of a large file, primed with the window before it.
void CompressBlock(const TAddJob& AJob, const TTask& ATask, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                   std::vector<unsigned char>& ABuffer, TPiece& APiece) {
  QFile File;
  if (!OpenForReading(File, AJob.SourcePath, AOptions, APiece.Reason)) {
    APiece.Failed = true;
    return;
  }
  const std::uint64_t Dictionary = std::min(Window, ATask.Offset);
  // The last block reads one byte more: a file that grew since it was listed is noticed.
  const std::uint64_t Wanted = Dictionary + ATask.Length + (ATask.LastBlock ? 1 : 0);
  ABuffer.resize(Wanted);
  const qint64 Got = ReadAt(File, ATask.Offset - Dictionary, ABuffer.data(), Wanted, APiece.Reason);
  if (Got < 0 || static_cast<std::uint64_t>(Got) != Dictionary + ATask.Length) {
    APiece.Failed = true;
    if (Got >= 0) {
      APiece.Reason = ChangedWhileReadReason(AJob.Size);
    }
    return;
  }
  const unsigned char* Data = ABuffer.data() + Dictionary;
  APiece.Crc = static_cast<std::uint32_t>(crc32(0, Data, static_cast<uInt>(ATask.Length)));
  ADeflater.Deflate(Data, ATask.Length, Dictionary, ATask.LastBlock, APiece.Data);
}

// Splits the jobs into tasks: runs of small files in batches, each large file in blocks.
std::vector<TTask> MakeTasks(const std::vector<TAddJob>& AJobs) {
  std::vector<TTask> Tasks;
  size_t J = 0;
  while (J < AJobs.size()) {
    if (AJobs[J].Size > BlockSize) {
      const TAddJob& Job = AJobs[J];
      for (std::uint64_t Offset = 0; Offset < Job.Size; Offset += BlockSize) {
        TTask T;
        T.FirstJob = J;
        T.IsBlock = true;
        T.Offset = Offset;
        T.Length = std::min(BlockSize, Job.Size - Offset);
        T.LastBlock = Offset + T.Length >= Job.Size;
        T.Cost = T.Length;
        Tasks.push_back(T);
      }
      ++J;
      continue;
    }
    TTask T;
    T.FirstJob = J;
    T.JobCount = 0;
    while (J < AJobs.size() && AJobs[J].Size <= BlockSize && T.JobCount < BatchFiles &&
           (T.JobCount == 0 || T.Cost + AJobs[J].Size <= BatchBytes)) {
      T.Cost += std::max(FileCost, AJobs[J].Size);
      ++T.JobCount;
      ++J;
    }
    Tasks.push_back(T);
  }
  return Tasks;
}

// Compresses the tasks on worker threads ahead of the writer, which takes them in order;
// the work begun ahead is bounded in bytes. A task nobody has begun when the writer needs
// it is compressed by the writer itself, so the pipeline works with any number of
// workers, none included.
class TCompressionPipeline {
 public:
  TCompressionPipeline(const std::vector<TAddJob>& AJobs, const TZipWriteOptions& AOptions, int AThreads, int ALevel)
      : FJobs(AJobs), FOptions(AOptions), FLevel(ALevel), FTasks(MakeTasks(AJobs)), FSlots(FTasks.size()) {
    const size_t Wanted = std::min(static_cast<size_t>(std::max(0, AThreads)), FTasks.size());
    FWorkers.reserve(Wanted);
    for (size_t I = 0; I < Wanted; ++I) {
      std::thread Worker;
      try {
        Worker = FOptions.StartThread ? FOptions.StartThread([this] { WorkerLoop(); })
                                      : std::thread([this] { WorkerLoop(); });
      } catch (...) {
        break;  // a thread limit: go on with the workers there are
      }
      if (!Worker.joinable()) {
        break;
      }
      FWorkers.push_back(std::move(Worker));
    }
  }

  ~TCompressionPipeline() {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FStop = true;
    }
    FWorkAvailable.notify_all();
    for (std::thread& W : FWorkers) {
      W.join();
    }
  }

  const std::vector<TTask>& Tasks() const { return FTasks; }
  size_t WorkerCount() const { return FWorkers.size(); }

  // The pieces of task AIndex (one per file of a batch, one for a block), compressing it
  // on this thread when no worker has begun it. Throws EZipCancelled when ShouldCancel
  // says so while waiting, and what a worker threw.
  const std::vector<TPiece>& Wait(size_t AIndex) {
    std::unique_lock<std::mutex> Lock(FMutex);
    for (;;) {
      if (FError) {
        std::rethrow_exception(FError);
      }
      TSlot& S = FSlots[AIndex];
      if (S.State == ssDone) {
        return S.Pieces;
      }
      if (S.State == ssWaiting) {
        if (!FWriterDeflater) {
          Lock.unlock();
          auto Deflater = std::make_unique<TDeflater>(FLevel);
          Lock.lock();
          FWriterDeflater = std::move(Deflater);
        }
        if (S.State == ssWaiting) {
          Run(AIndex, Lock, *FWriterDeflater, FWriterBuffer);
        }
        continue;
      }
      FWriterWaiting = true;
      FResultReady.wait_for(Lock, CancelPoll);
      FWriterWaiting = false;
      if (FSlots[AIndex].State == ssRunning && FOptions.ShouldCancel) {
        Lock.unlock();
        const bool Cancel = FOptions.ShouldCancel();
        Lock.lock();
        if (Cancel) {
          throw EZipCancelled();
        }
      }
    }
  }

  // Frees task AIndex (waiting for it when a worker is on it), letting the workers go
  // further ahead. A task never begun is dropped.
  void Release(size_t AIndex) {
    std::vector<TPiece> Freed;  // freed outside the lock
    std::unique_lock<std::mutex> Lock(FMutex);
    TSlot& S = FSlots[AIndex];
    while (S.State == ssRunning) {
      FWriterWaiting = true;
      FResultReady.wait(Lock);
      FWriterWaiting = false;
    }
    if (S.State == ssReleased) {
      return;
    }
    if (S.State == ssDone) {
      FAhead -= FTasks[AIndex].Cost;
    }
    Freed.swap(S.Pieces);
    S.State = ssReleased;
    while (FLowest < FSlots.size() && FSlots[FLowest].State == ssReleased) {
      ++FLowest;
    }
    if (FIdleWorkers > 0) {
      FWorkAvailable.notify_all();
    }
  }

 private:
  enum TSlotState { ssWaiting, ssRunning, ssDone, ssReleased };
  struct TSlot {
    TSlotState State = ssWaiting;
    std::vector<TPiece> Pieces;
  };

  // With the mutex held: the next task a worker may begin.
  bool NextTask(size_t& AIndex) {
    while (FNext < FSlots.size() && FSlots[FNext].State != ssWaiting) {
      ++FNext;
    }
    if (FNext >= FSlots.size()) {
      return false;
    }
    if (FNext != FLowest && FAhead + FTasks[FNext].Cost > AheadBudget) {
      return false;
    }
    AIndex = FNext++;
    return true;
  }

  // Compresses waiting task AIndex; the mutex is held by ALock and released meanwhile.
  // What the compression throws stops the pipeline and is thrown to the writer.
  void Run(size_t AIndex, std::unique_lock<std::mutex>& ALock, TDeflater& ADeflater,
           std::vector<unsigned char>& ABuffer) {
    TSlot& S = FSlots[AIndex];
    S.State = ssRunning;
    FAhead += FTasks[AIndex].Cost;
    ALock.unlock();
    std::vector<TPiece> Pieces;
    std::exception_ptr Error;
    try {
      const TTask& T = FTasks[AIndex];
      Pieces.resize(T.JobCount);
      if (T.IsBlock) {
        CompressBlock(FJobs[T.FirstJob], T, FOptions, ADeflater, ABuffer, Pieces[0]);
      } else {
        for (size_t K = 0; K < T.JobCount && !FStop.load(std::memory_order_relaxed); ++K) {
          CompressWholeFile(FJobs[T.FirstJob + K], FOptions, ADeflater, ABuffer, Pieces[K]);
        }
      }
      if (ABuffer.capacity() > 2 * BlockSize) {
        std::vector<unsigned char>().swap(ABuffer);
      }
    } catch (...) {
      Error = std::current_exception();
    }
    ALock.lock();
    S.Pieces.swap(Pieces);
    S.State = ssDone;
    if (Error && !FError) {
      FError = Error;
      FStop = true;
      FWorkAvailable.notify_all();
    }
    if (FWriterWaiting) {
      FResultReady.notify_all();
    }
  }

  void WorkerLoop() {
    std::unique_lock<std::mutex> Lock(FMutex, std::defer_lock);
    try {
      TDeflater Deflater(FLevel);
      std::vector<unsigned char> Buffer;
      Lock.lock();
      for (;;) {
        if (FStop) {
          return;
        }
        size_t Index = 0;
        if (NextTask(Index)) {
          Run(Index, Lock, Deflater, Buffer);
          continue;
        }
        if (FNext >= FSlots.size()) {
          return;  // nothing left to begin
        }
        ++FIdleWorkers;
        FWorkAvailable.wait(Lock);
        --FIdleWorkers;
      }
    } catch (...) {
      if (!Lock.owns_lock()) {
        Lock.lock();
      }
      if (!FError) {
        FError = std::current_exception();
      }
      FStop = true;
      FResultReady.notify_all();
    }
  }

  const std::vector<TAddJob>& FJobs;
  const TZipWriteOptions& FOptions;
  int FLevel;
  std::vector<TTask> FTasks;
  std::vector<TSlot> FSlots;
  std::vector<std::thread> FWorkers;
  std::mutex FMutex;
  std::condition_variable FWorkAvailable;
  std::condition_variable FResultReady;
  std::atomic<bool> FStop{false};
  std::exception_ptr FError;
  bool FWriterWaiting = false;
  int FIdleWorkers = 0;
  size_t FNext = 0;
  size_t FLowest = 0;
  std::uint64_t FAhead = 0;
  std::unique_ptr<TDeflater> FWriterDeflater;
  std::vector<unsigned char> FWriterBuffer;
};

// Little-endian fields of the zip format.
void Put16(QByteArray& AOut, std::uint64_t AValue) {
  const char B[2] = {static_cast<char>(AValue & 0xff), static_cast<char>((AValue >> 8) & 0xff)};
  AOut.append(B, 2);
}
void Put32(QByteArray& AOut, std::uint64_t AValue) {
  Put16(AOut, AValue & 0xffff);
  Put16(AOut, (AValue >> 16) & 0xffff);
}
void Put64(QByteArray& AOut, std::uint64_t AValue) {
  Put32(AOut, AValue & 0xffffffffu);
  Put32(AOut, AValue >> 32);
}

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
    FFile.close();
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
    if (FFile.write(static_cast<const char*>(AData), static_cast<qint64>(ALength)) != static_cast<qint64>(ALength)) {
      Fail(FFile.errorString());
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

bool IsAscii(const QByteArray& AText) {
  return std::all_of(AText.begin(), AText.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// The DOS date and time of AUnixTime in local time, as Info-ZIP writes them (1980 at the
// earliest).
void SetDosTime(std::time_t AUnixTime, TEntryRecord& ARecord) {
  std::tm Local{};
#ifdef _WIN32
  const bool Ok = localtime_s(&Local, &AUnixTime) == 0;
#else
  const bool Ok = localtime_r(&AUnixTime, &Local) != nullptr;
#endif
  if (!Ok || Local.tm_year < 80) {
    ARecord.DosDate = (1u << 5) | 1u;
    ARecord.DosTime = 0;
    return;
  }
  ARecord.DosDate = static_cast<std::uint16_t>(((Local.tm_year - 80) << 9) | ((Local.tm_mon + 1) << 5) | Local.tm_mday);
  ARecord.DosTime = static_cast<std::uint16_t>((Local.tm_hour << 11) | (Local.tm_min << 5) | (Local.tm_sec / 2));
}

std::uint16_t VersionNeeded(const TEntryRecord& ARecord, bool AZip64) {
  if (AZip64) {
    return 45;
  }
  return ARecord.Method == MethodStore ? 10 : 20;
}

QByteArray LocalHeader(const TEntryRecord& R) {
  QByteArray H;
  H.reserve(30 + R.Name.size() + R.LocalExtra.size() + 20);
  Put32(H, 0x04034b50);
  Put16(H, VersionNeeded(R, R.LocalZip64));
  Put16(H, R.Flags);
  Put16(H, R.Method);
  Put16(H, R.DosTime);
  Put16(H, R.DosDate);
  Put32(H, R.Crc);
  Put32(H, R.LocalZip64 ? Max32 : R.CompressedSize);
  Put32(H, R.LocalZip64 ? Max32 : R.Size);
  Put16(H, static_cast<std::uint64_t>(R.Name.size()));
  Put16(H, static_cast<std::uint64_t>(R.LocalExtra.size() + (R.LocalZip64 ? 20 : 0)));
  H.append(R.Name);
  if (R.LocalZip64) {
    Put16(H, Zip64FieldId);
    Put16(H, 16);
    Put64(H, R.Size);
    Put64(H, R.CompressedSize);
  }
  H.append(R.LocalExtra);
  return H;
}

QByteArray CentralHeader(const TEntryRecord& R) {
  QByteArray Zip64;
  if (R.Size >= Max32) {
    Put64(Zip64, R.Size);
  }
  if (R.CompressedSize >= Max32) {
    Put64(Zip64, R.CompressedSize);
  }
  if (R.Offset >= Max32) {
    Put64(Zip64, R.Offset);
  }
  QByteArray Extra;
  if (!Zip64.isEmpty()) {
    Put16(Extra, Zip64FieldId);
    Put16(Extra, static_cast<std::uint64_t>(Zip64.size()));
    Extra.append(Zip64);
  }
  Extra.append(R.CentralExtra);
  QByteArray H;
  H.reserve(46 + R.Name.size() + Extra.size() + R.Comment.size());
  Put32(H, 0x02014b50);
  Put16(H, R.MadeBy);
  Put16(H, VersionNeeded(R, R.LocalZip64 || !Zip64.isEmpty()));
  Put16(H, R.Flags);
  Put16(H, R.Method);
  Put16(H, R.DosTime);
  Put16(H, R.DosDate);
  Put32(H, R.Crc);
  Put32(H, std::min(R.CompressedSize, Max32));
  Put32(H, std::min(R.Size, Max32));
  Put16(H, static_cast<std::uint64_t>(R.Name.size()));
  Put16(H, static_cast<std::uint64_t>(Extra.size()));
  Put16(H, static_cast<std::uint64_t>(R.Comment.size()));
  Put16(H, 0);  // disk
  Put16(H, 0);  // internal attributes
  Put32(H, R.External);
  Put32(H, std::min(R.Offset, Max32));
  H.append(R.Name);
  H.append(Extra);
  H.append(R.Comment);
  return H;
}

// The central directory and the end records, Zip64 ones where a count or an offset needs them.
void WriteDirectory(TZipOutput& AOut, const std::vector<TEntryRecord>& ARecords, const QByteArray& AComment) {
  const std::uint64_t Start = AOut.Pos();
  for (const TEntryRecord& R : ARecords) {
    AOut.Write(CentralHeader(R));
  }
  const std::uint64_t Size = AOut.Pos() - Start;
  const std::uint64_t Count = ARecords.size();
  QByteArray End;
  if (Count >= 0xffff || Size >= Max32 || Start >= Max32) {
    const std::uint64_t Zip64End = AOut.Pos();
    Put32(End, 0x06064b50);
    Put64(End, 44);
    Put16(End, (3u << 8) | 45u);
    Put16(End, 45);
    Put32(End, 0);
    Put32(End, 0);
    Put64(End, Count);
    Put64(End, Count);
    Put64(End, Size);
    Put64(End, Start);
    Put32(End, 0x07064b50);
    Put32(End, 0);
    Put64(End, Zip64End);
    Put32(End, 1);
  }
  Put32(End, 0x06054b50);
  Put16(End, 0);
  Put16(End, 0);
  Put16(End, std::min<std::uint64_t>(Count, 0xffff));
  Put16(End, std::min<std::uint64_t>(Count, 0xffff));
  Put32(End, std::min(Size, Max32));
  Put32(End, std::min(Start, Max32));
  Put16(End, static_cast<std::uint64_t>(AComment.size()));
  End.append(AComment);
  AOut.Write(End);
}

#ifndef Q_OS_UNIX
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
  if (::stat(QFile::encodeName(ASourcePath).constData(), &Status) != 0) {
    AReason = errno == ENOENT ? QStringLiteral("The file does not exist")
                              : QString::fromLocal8Bit(std::generic_category().message(errno));
    return false;
  }
  if (!S_ISREG(Status.st_mode)) {
    AReason = QStringLiteral("Not a regular file");
    return false;
  }
  AJob.Size = static_cast<std::uint64_t>(Status.st_size);
  AJob.Modified = Status.st_mtime;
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
  AJob.Size = static_cast<std::uint64_t>(std::max<qint64>(0, Info.size()));
  AJob.Modified = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
  AJob.Mode = PosixMode(Info.permissions());
#endif
  AJob.EntryName = AEntryName;
  AJob.SourcePath = ASourcePath;
  return true;
}

int ThreadCount(const TZipWriteOptions& AOptions) {
  return AOptions.Threads > 0 ? AOptions.Threads : std::max(1, QThread::idealThreadCount());
}

// The record of a new entry for AJob, its sizes and CRC still to be filled in.
TEntryRecord NewRecord(const TAddJob& AJob) {
  TEntryRecord R;
  R.Name = AJob.EntryName.toUtf8();
  R.Flags = IsAscii(R.Name) ? 0 : FlagUtf8;
  R.Method = AJob.Size == 0 ? MethodStore : MethodDeflate;
  R.Size = AJob.Size;
  R.LocalZip64 = AJob.Size >= Zip64LocalFrom;
  R.External = (0100000u | AJob.Mode) << 16;
  SetDosTime(AJob.Modified, R);
  if (AJob.Modified >= std::numeric_limits<std::int32_t>::min() &&
      AJob.Modified <= std::numeric_limits<std::int32_t>::max()) {
    QByteArray Field;
    Put16(Field, UnixTimeFieldId);
    Put16(Field, 5);
    Field.append(char(1));
    Put32(Field, static_cast<std::uint32_t>(static_cast<std::int32_t>(AJob.Modified)));
    R.LocalExtra = Field;
    R.CentralExtra = Field;
  }
  return R;
}

// The extra fields of an existing entry (AWhere: ZIP_FL_LOCAL or ZIP_FL_CENTRAL) but Zip64's.
QByteArray ExtraFields(zip_t* AArchive, zip_uint64_t AIndex, zip_flags_t AWhere, TReadArchive& AReader) {
  QByteArray Result;
  const zip_int16_t Count = zip_file_extra_fields_count(AArchive, AIndex, AWhere);
  if (Count < 0) {
    AReader.Check();
    throw EZipError(ArchiveErrorText(AArchive));
  }
  for (zip_int16_t K = 0; K < Count; ++K) {
    zip_uint16_t Id = 0;
    zip_uint16_t Length = 0;
    const zip_uint8_t* Data =
        zip_file_extra_field_get(AArchive, AIndex, static_cast<zip_uint16_t>(K), &Id, &Length, AWhere);
    if (!Data) {
      AReader.Check();
      throw EZipError(ArchiveErrorText(AArchive));
    }
    if (Id == Zip64FieldId) {
      continue;
    }
    Put16(Result, Id);
    Put16(Result, Length);
    Result.append(reinterpret_cast<const char*>(Data), Length);
  }
  return Result;
}

// Where the writer takes an entry from: a file to store (Job), or an entry of the existing
// zip, copied as it is (OldIndex); both for a replacement, whose old entry stays when the
// file cannot be read.
struct TOutputEntry {
  zip_int64_t OldIndex = -1;
  long Job = -1;
};

// Writes the zip in one pass, its entries in order; files that cannot be read are left out.
class TZipWriter {
 public:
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
    FRecords.reserve(AEntries.size());
    Progress();
    for (const TOutputEntry& E : AEntries) {
      if (FOptions.ShouldCancel && FOptions.ShouldCancel()) {
        throw EZipCancelled();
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

  std::vector<TEntryRecord>& Records() { return FRecords; }

  void Progress(bool AForce = false) {
    if (!FOptions.OnProgress) {
      return;
    }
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
        throw EZipCancelled();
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
    FRecords.push_back(ARecord);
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
    FRecords.push_back(R);
  }

  static constexpr size_t CopyBufferSize = 1u << 20;

  TZipOutput& FOut;
  const TZipWriteOptions& FOptions;
  TZipWriteResult& FResult;
  std::vector<TEntryRecord> FRecords;
  std::unique_ptr<char[]> FCopyBuffer;  // for the entries copied from the existing zip
  double FTotal = 0;
  double FDone = 0;
  double FReported = -1;
};

// Reads the time of entry AIndex: the Unix time field when present, else the DOS time.
QDateTime EntryTime(zip_t* AArchive, zip_uint64_t AIndex, const zip_stat_t& AStat) {
  for (const zip_flags_t Where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t Length = 0;
    const zip_uint8_t* Data =
        zip_file_extra_field_get_by_id(AArchive, AIndex, UnixTimeFieldId, 0, &Length, Where);
    if (Data && Length >= 5 && (Data[0] & 1)) {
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


// Writes AZipFile: deletes the entries named in ADeletes from the existing zip (when
// AExisting), then stores AAdds, each replacing an entry of its name where that entry
// was, the others at the end. Files that cannot be read are left out in the same pass.
TZipWriteResult ComposeZipUnchecked(const QString& AZipFile, bool AExisting, const QStringList& ADeletes,
                                    const QList<TZipFileItem>& AAdds, const TZipWriteOptions& AOptions) {
  TZipWriteResult Result;
  if (AOptions.ShouldCancel && AOptions.ShouldCancel()) {
    throw EZipCancelled();
  }
  std::vector<TAddJob> Candidates;
  Candidates.reserve(static_cast<size_t>(AAdds.size()));
  std::map<QString, size_t> CandidateByName;
  for (const TZipFileItem& Item : AAdds) {
    TAddJob Job;
    QString Reason;
    if (!PrepareJob(Item.SourcePath, Item.EntryName, Job, Reason)) {
      Result.Skipped.append({Item.SourcePath, Item.EntryName, Reason});
      continue;
    }
    if (!CandidateByName.emplace(Item.EntryName, Candidates.size()).second) {
      throw EZipError(QStringLiteral("Cannot write the zip file %1: two files for the entry %2")
                          .arg(NativePath(AZipFile), Item.EntryName));
    }
    Candidates.push_back(Job);
  }

  std::unique_ptr<TReadArchive> Old;
  std::vector<TOutputEntry> Entries;
  std::vector<TAddJob> Jobs;  // in the order they are written
  std::vector<bool> Placed(Candidates.size(), false);
  QByteArray Comment;
  if (AExisting) {
    Old = std::make_unique<TReadArchive>(AZipFile, AOptions.BeforeRead);
    const std::set<QString> Deleted(ADeletes.begin(), ADeletes.end());
    const zip_int64_t Count = zip_get_num_entries(Old->Get(), 0);
    for (zip_int64_t I = 0; I < Count; ++I) {
      const char* Name = zip_get_name(Old->Get(), static_cast<zip_uint64_t>(I), ZIP_FL_ENC_GUESS);
      Old->Check();
      if (!Name) {
        throw EZipError(QStringLiteral("Cannot read the zip file %1: %2")
                            .arg(NativePath(AZipFile), ArchiveErrorText(Old->Get())));
      }
      const QString EntryName = QString::fromUtf8(Name);
      if (Deleted.count(EntryName)) {
        continue;
      }
      const auto Found = CandidateByName.find(EntryName);
      if (Found != CandidateByName.end() && !Placed[Found->second]) {
        Placed[Found->second] = true;
        Jobs.push_back(Candidates[Found->second]);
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
  Jobs.reserve(Candidates.size());
  for (size_t I = 0; I < Candidates.size(); ++I) {
    if (!Placed[I]) {
      Jobs.push_back(Candidates[I]);
      Entries.push_back({-1, static_cast<long>(Jobs.size() - 1)});
    }
  }

  TZipOutput Out(AZipFile);
  TZipWriter Writer(Out, AOptions, Result);
  {
    TCompressionPipeline Pipeline(Jobs, AOptions, ThreadCount(AOptions), std::clamp(AOptions.CompressionLevel, 1, 9));
    Writer.Run(Old ? Old->Get() : nullptr, Entries, Jobs, &Pipeline, Old.get());
  }
  if (Old) {
    Old->Check();
    Old.reset();  // closed before the new zip replaces it
  }
  if (Writer.Records().empty()) {
    // Nothing left to store: no new zip, and an existing one is removed.
    Out.Abandon();
    if (AExisting && QFileInfo::exists(AZipFile) && !QFile::remove(AZipFile)) {
      throw EZipError(QStringLiteral("Cannot remove the zip file %1, which has no entries left").arg(NativePath(AZipFile)));
    }
    Result.ZipWritten = false;
    Writer.Progress(true);
    return Result;
  }
  WriteDirectory(Out, Writer.Records(), Comment);
  Out.Commit(AExisting);
  Result.ZipWritten = true;
  Writer.Progress(true);
  return Result;
}

// ComposeZipUnchecked with every failure as an EZipError (a worker's std::bad_alloc, a
// hook's exception), so that callers clean up as after any failed write.
TZipWriteResult ComposeZip(const QString& AZipFile, bool AExisting, const QStringList& ADeletes,
                           const QList<TZipFileItem>& AAdds, const TZipWriteOptions& AOptions) {
  try {
    return ComposeZipUnchecked(AZipFile, AExisting, ADeletes, AAdds, AOptions);
  } catch (const EZipCancelled&) {
    throw;
  } catch (const EZipError& E) {
    if (E.Message().startsWith(QLatin1String("Cannot "))) {
      throw;
    }
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(NativePath(AZipFile), E.Message()));
  } catch (const std::exception& E) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: %2").arg(NativePath(AZipFile), QString::fromLocal8Bit(E.what())));
  } catch (...) {
    throw EZipError(QStringLiteral("Cannot write the zip file %1: an unexpected error").arg(NativePath(AZipFile)));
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
  // std::filesystem tells a file from a folder by the directory entry, without a status
  // query per file; links to folders are not followed, as with QDirIterator.
  namespace fs = std::filesystem;
  const QString Root = QFileInfo(AFolder).absoluteFilePath();
  const QString Prefix = Root.endsWith(QLatin1Char('/')) ? Root : Root + QLatin1Char('/');
  QList<TZipFileItem> Items;
  std::error_code Code;
  for (fs::recursive_directory_iterator It(FsPath(Root), fs::directory_options::skip_permission_denied, Code), End;
       !Code && It != End; It.increment(Code)) {
    // Links to nothing are listed too: they are reported as files that could not be stored.
    std::error_code TypeCode;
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
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  return Items;
}

TZipWriteResult ZipFolderToFile(const QString& AFolder, const QString& AZipFile,
                                const TZipWriteOptions& AOptions) {
  return WriteZipFile(AZipFile, ListFolderItems(AFolder), AOptions);
}

QList<TZipEntryInfo> ReadZipEntries(const QString& AZipFile) {
  TReadArchive Archive(AZipFile);
  QList<TZipEntryInfo> Result = EntriesOf(Archive.Get());
  Archive.Check();
  return Result;
}

void ExtractZipEntry(const QString& AZipFile, const QString& AEntryName, const QString& ADestination) {
  TReadArchive Reader(AZipFile);
  zip_t* Archive = Reader.Get();
  const QByteArray Name = AEntryName.toUtf8();
  const zip_int64_t Index = zip_name_locate(Archive, Name.constData(), 0);
  zip_file_t* Entry = Index >= 0 ? zip_fopen_index(Archive, static_cast<zip_uint64_t>(Index), 0) : nullptr;
  if (!Entry) {
    const QString Text = Index < 0 ? QStringLiteral("no such entry") : ArchiveErrorText(Archive);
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
    if (Failure.isEmpty() && Time.isValid() && Out.open(QIODevice::ReadWrite | QIODevice::Append)) {
      Out.setFileTime(Time, QFileDevice::FileModificationTime);
      Out.close();
    }
  }
  zip_fclose(Entry);
  Reader.Close();
  if (!Failure.isEmpty()) {
    throw EZipError(QStringLiteral("Cannot extract %1 from %2 to %3: %4")
                        .arg(AEntryName, NativePath(AZipFile), NativePath(ADestination), Failure));
  }
}

// TZipUpdate keeps the wanted changes and applies them all in Commit.
struct TZipUpdate::TState {
  bool Exists = false;
  QList<TZipEntryInfo> Base;      // entries of the zip on disk
  std::set<QString> Deleted;      // names of base entries to delete
  std::vector<TZipFileItem> Adds; // files to store, one per entry name, in order
};

TZipUpdate::TZipUpdate(const QString& AZipFile, bool ACreate) : FZipFile(AZipFile), FState(std::make_unique<TState>()) {
  FState->Exists = QFileInfo::exists(AZipFile);
  if (FState->Exists) {
    FState->Base = ReadZipEntries(AZipFile);
  } else if (!ACreate) {
    throw EZipError(QStringLiteral("Cannot open the zip file %1: the file does not exist").arg(NativePath(AZipFile)));
  }
}

TZipUpdate::~TZipUpdate() = default;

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
    if (InBase) {
      FState->Deleted.insert(E.Name);
    }
  }
  return Count;
}

void TZipUpdate::AddFile(const QString& AEntryName, const QString& ASourcePath) {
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
  TZipWriteResult Result = ComposeZip(FZipFile, FState->Exists, Deletes, Adds, AOptions);
  FState->Deleted.clear();
  FState->Adds.clear();
  FState->Exists = QFileInfo::exists(FZipFile);
  FState->Base = FState->Exists ? ReadZipEntries(FZipFile) : QList<TZipEntryInfo>();
  Result.ZipWritten = FState->Exists;
  return Result;
}
