/*
 * Divides the files to add into tasks and turns their contents into raw deflate data with a CRC.
 * MakeTasks plans the work; the files of a batch then go through CompressWholeFile, and the parts
 * of a large file through CompressBlock. Both work in the deflater and buffer passed in, so
 * threads may run them side by side as long as each brings its own pair. A file that cannot be
 * read, or whose length is not the listed one, yields a piece marked Failed with a reason instead
 * of an exception, and the other files of its batch still get their turn.
 */
#include "zip/ZipPipelineUnit.h"

#include "PathHelpersUnit.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ZipInternal {

QString ChangedWhileReadReason(std::uint64_t ASize) {
  return QStringLiteral("The file changed while it was read (it had %1 bytes when listed)").arg(ASize);
}

// Repeats the read because one call may return less than asked. Reaching the end of the file is no
// error here: the count is just smaller than ALength, and the callers compare it with the size
// they expect.
qint64 ReadAt(QFile& AFile, std::uint64_t AOffset, unsigned char* ABuffer, std::uint64_t ALength, QString& AReason) {
  // At offset 0 no seek is made, so the file must still stand at its start.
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
  // A non-empty answer refuses the file: it becomes the reason and the file is not opened.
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

namespace {

#ifdef Q_OS_UNIX
// Reads up to ALength bytes of a whole file (listed with ALength - 1) with the system's calls alone (a small file costs
// its opening more than its bytes: no status query, no buffer of the file object). The count
// read, or -1 with the reason as the file object gives it.
qint64 ReadWholeFile(const QString& APath, unsigned char* ABuffer, std::uint64_t ALength, QString& AReason) {
  const int Handle = ::open(QFile::encodeName(APath).constData(), O_RDONLY | O_CLOEXEC);
  if (Handle < 0) {
    AReason = qt_error_string(errno);
    return -1;
  }
  std::uint64_t Done = 0;
  while (Done < ALength) {
    const ssize_t Got = ::read(Handle, ABuffer + Done, static_cast<size_t>(ALength - Done));
    // A signal interrupted the call before any byte arrived, so it is simply repeated.
    if (Got < 0 && errno == EINTR) {
      continue;
    }
    if (Got < 0) {
      AReason = qt_error_string(errno);
      ::close(Handle);
      return -1;
    }
    if (Got == 0) {
      break;
    }
    Done += static_cast<std::uint64_t>(Got);
    // For a file listed with 1000 bytes ALength is 1001: a read of 1000 ends the loop without
    // another call just to see the end. A file that has grown can deliver 1001, which the caller
    // notices.
    if (Done + 1 == ALength) {
      break;  // a short read of a file: its end, where it was listed to end
    }
  }
  ::close(Handle);
  return static_cast<qint64>(Done);
}
#endif

}  // namespace

void CompressWholeFile(const TAddJob& AJob, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                       std::vector<unsigned char>& ABuffer, TPiece& APiece) {
  ABuffer.resize(AJob.Size + 1);
#ifdef Q_OS_UNIX
  // ReadWholeFile opens the path itself, bypassing OpenForReading, so BeforeRead has to be asked
  // here.
  if (AOptions.BeforeRead) {
    APiece.Reason = AOptions.BeforeRead(AJob.SourcePath);
    if (!APiece.Reason.isEmpty()) {
      APiece.Failed = true;
      return;
    }
  }
  const qint64 Got = ReadWholeFile(AJob.SourcePath, ABuffer.data(), AJob.Size + 1, APiece.Reason);
#else
  QFile File;
  if (!OpenForReading(File, AJob.SourcePath, AOptions, APiece.Reason)) {
    APiece.Failed = true;
    return;
  }
  const qint64 Got = ReadAt(File, 0, ABuffer.data(), AJob.Size + 1, APiece.Reason);
#endif
  // A smaller count means the file shrank, a larger one that it grew. After a read error the
  // reason from the read is kept.
  if (Got < 0 || static_cast<std::uint64_t>(Got) != AJob.Size) {
    APiece.Failed = true;
    if (Got >= 0) {
      APiece.Reason = ChangedWhileReadReason(AJob.Size);
    }
    return;
  }
  APiece.Crc = static_cast<std::uint32_t>(crc32(0, ABuffer.data(), static_cast<uInt>(AJob.Size)));
  // An empty file gets no deflate stream at all: its Data stays empty and its CRC is 0.
  if (AJob.Size > 0) {
    ADeflater.Deflate(ABuffer.data(), AJob.Size, 0, true, APiece.Data);
  }
}

// Opens the file anew for each block, so that several blocks of one file can be read at the same
// time without sharing a file position.
void CompressBlock(const TAddJob& AJob, const TTask& ATask, const TZipWriteOptions& AOptions, TDeflater& ADeflater,
                   std::vector<unsigned char>& ABuffer, TPiece& APiece) {
  QFile File;
  if (!OpenForReading(File, AJob.SourcePath, AOptions, APiece.Reason)) {
    APiece.Failed = true;
    return;
  }
  // The first block has nothing before it and gets no dictionary; the block at offset 1 MiB gets
  // the 32768 bytes before it.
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
  // Covers this block's own bytes without the dictionary. The CRC of the whole file has to be
  // combined from those of its blocks, in their order.
  APiece.Crc = static_cast<std::uint32_t>(crc32(0, Data, static_cast<uInt>(ATask.Length)));
  ADeflater.Deflate(Data, ATask.Length, Dictionary, ATask.LastBlock, APiece.Data);
}

// The tasks follow the order of the jobs and cover each job once. A file of 2.5 MiB becomes blocks
// of 1, 1 and 0.5 MiB, the third with LastBlock set; a file of exactly BlockSize still goes into a
// batch.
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
    // The first file is taken whatever its cost. Without that, a file of 600 KiB, above BatchBytes
    // but not above BlockSize, would leave the batch empty and J would never advance.
    while (J < AJobs.size() && AJobs[J].Size <= BlockSize && T.JobCount < BatchFiles &&
           (T.JobCount == 0 || T.Cost + AJobs[J].Size <= BatchBytes)) {
      // Charging at least FileCost makes a full batch of 128 empty files cost 65536 rather than
      // nothing.
      T.Cost += std::max(FileCost, AJobs[J].Size);
      ++T.JobCount;
      ++J;
    }
    Tasks.push_back(T);
  }
  return Tasks;
}

}  // namespace ZipInternal
