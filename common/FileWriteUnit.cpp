#include "FileWriteUnit.h"
#include "FaultPointUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace {

// Bytes gathered before they are written.
constexpr qsizetype WriteChunk = 256 * 1024;

}  // namespace

bool SaveFileAtomically(const QString& AFileName, const QByteArray& ABytes, QString& AError) {
  TAtomicFileWriter File(AFileName);
  return File.Open(AError) && File.Write(ABytes, AError) && File.Commit(AError);
}

TAtomicFileWriter::TAtomicFileWriter(const QString& AFileName) : FFileName(AFileName), FFile(AFileName) {}

bool TAtomicFileWriter::Fail(int ASystemError, QString& AError) {
  // The system's reason when it gave one ("No space left on device"), else Qt's.
  const QString Reason = ASystemError != 0 ? QString::fromLocal8Bit(std::strerror(ASystemError)) : FFile.errorString();
  FError = QStringLiteral("Cannot write %1: %2").arg(ShownPath(FFileName), Reason);
  FFile.cancelWriting();
  FBuffer = QByteArray();
  AError = FError;
  return false;
}

bool TAtomicFileWriter::Open(QString& AError) {
  errno = 0;
  // Unbuffered: a write that fails (a full disk) fails here. Buffered, the last part would
  // only be written while committing, which does not notice the failure and would rename
  // the cut file over the old one.
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return Fail(errno, AError);
  }
  return true;
}

bool TAtomicFileWriter::Flush(QString& AError) {
  if (!FError.isEmpty()) {
    AError = FError;
    return false;
  }
  if (FBuffer.isEmpty()) {
    return true;
  }
  errno = 0;
  if (FFile.write(FBuffer) != FBuffer.size()) {
    return Fail(errno, AError);
  }
  FBuffer.clear();
  return true;
}

bool TAtomicFileWriter::Write(QByteArrayView ABytes, QString& AError) {
  if (!FError.isEmpty()) {
    AError = FError;
    return false;
  }
  if (FBuffer.size() + ABytes.size() > WriteChunk && !Flush(AError)) {
    return false;
  }
  if (ABytes.size() <= WriteChunk) {
    if (FBuffer.capacity() < WriteChunk) {
      FBuffer.reserve(WriteChunk);
    }
    FBuffer.append(ABytes);
    return true;
  }
  errno = 0;
  if (FFile.write(ABytes.data(), ABytes.size()) != ABytes.size()) {
    return Fail(errno, AError);
  }
  return true;
}

bool TAtomicFileWriter::Commit(QString& AError) {
  if (!Flush(AError)) {
    return false;
  }
  FaultPoint(QStringLiteral("write ") + FFileName);
  errno = 0;
  if (!FFile.commit()) {
    return Fail(errno, AError);
  }
  return true;
}
