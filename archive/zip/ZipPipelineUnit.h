// Inside the zip writer: the compression of the files to add, on worker threads ahead of the
// writer, small files in batches and large files in blocks that join into one deflate stream.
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

// Files larger than this are deflated in blocks of this size on all cores.
constexpr std::uint64_t BlockSize = 1u << 20;
// Smaller files go to the workers in batches of about this many bytes or files, so that a
// hand-off between threads serves many small files.
constexpr std::uint64_t BatchBytes = 256u * 1024u;
constexpr size_t BatchFiles = 128;
// Bytes of work (file sizes) that may be begun ahead of the writer: AheadPerWorker for each
// worker (the block it compresses and one done, waiting for the writer), so that every core
// keeps working on a large file; never less than MinAheadBudget nor more than MaxAheadBudget,
// whatever the number of workers. Every file counts at least FileCost, so that a run of empty
// files is bounded too.
constexpr std::uint64_t AheadPerWorker = 2 * BlockSize;
constexpr std::uint64_t MinAheadBudget = 8u * 1024u * 1024u;
constexpr std::uint64_t MaxAheadBudget = 128u * 1024u * 1024u;
constexpr std::uint64_t FileCost = 512;

constexpr std::uint64_t AheadBudgetFor(size_t AWorkers) {
  return std::clamp<std::uint64_t>(AWorkers * AheadPerWorker, MinAheadBudget, MaxAheadBudget);
}
// The deflate window: a block is primed with this much of the data before it.
constexpr std::uint64_t Window = 32768;
// How often a waiting writer asks whether to cancel.
constexpr std::chrono::milliseconds CancelPoll{50};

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

QString ChangedWhileReadReason(std::uint64_t ASize);

// Reads up to ALength bytes at AOffset; the count read, or -1 with the reason.
qint64 ReadAt(QFile& AFile, std::uint64_t AOffset, unsigned char* ABuffer, std::uint64_t ALength, QString& AReason);

bool OpenForReading(QFile& AFile, const QString& APath, const TZipWriteOptions& AOptions, QString& AReason);

// Compresses a whole file of AJob.Size bytes (at most a block) into APiece. Reads one byte
// more than listed, so that a file that grew is noticed without reading it all.
void CompressWholeFile(const TAddJob& AJob, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                       std::vector<unsigned char>& ABuffer, TPiece& APiece);

// Compresses one block of a large file, primed with the window before it.
void CompressBlock(const TAddJob& AJob, const TTask& ATask, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                   std::vector<unsigned char>& ABuffer, TPiece& APiece);

// Splits the jobs into tasks: runs of small files in batches, each large file in blocks.
std::vector<TTask> MakeTasks(const std::vector<TAddJob>& AJobs);

// Compresses the tasks on worker threads ahead of the writer, which takes them in order;
// the work begun ahead is bounded in bytes. A task nobody has begun when the writer needs
// it is compressed by the writer itself, so the pipeline works with any number of
// workers, none included.
class TCompressionPipeline {
 public:
  TCompressionPipeline(const std::vector<TAddJob>& AJobs, const TZipWriteOptions& AOptions, int AThreads, int ALevel)
      : FJobs(AJobs), FOptions(AOptions), FLevel(ALevel), FTasks(MakeTasks(AJobs)), FSlots(FTasks.size()) {
    const size_t Wanted = std::min(static_cast<size_t>(std::max(0, AThreads)), FTasks.size());
    FAheadBudget = AheadBudgetFor(Wanted);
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
    if (FWorkers.size() < Wanted) {
      // Fewer started: the budget shrinks with them (read by the workers under the mutex).
      std::lock_guard<std::mutex> Lock(FMutex);
      FAheadBudget = AheadBudgetFor(FWorkers.size());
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
  // on this thread when no worker has begun it. Throws ECancelled when ShouldCancel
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
          throw ECancelled();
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
    if (FNext != FLowest && FAhead + FTasks[FNext].Cost > FAheadBudget) {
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
  std::uint64_t FAheadBudget = MinAheadBudget;
  std::unique_ptr<TDeflater> FWriterDeflater;
  std::vector<unsigned char> FWriterBuffer;
};

}  // namespace ZipInternal
