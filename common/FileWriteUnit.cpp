#include "FileWriteUnit.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

bool SaveFileAtomically(const QString& AFileName, const QByteArray& ABytes, QString& AError) {
  QSaveFile File(AFileName);
  // The system's reason when it gave one ("No space left on device"), else Qt's.
  const auto Fail = [&](int ASystemError) {
    const QString Reason = ASystemError != 0 ? QString::fromLocal8Bit(std::strerror(ASystemError)) : File.errorString();
    AError = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(AFileName), Reason);
    File.cancelWriting();
    return false;
  };
  errno = 0;
  // Unbuffered: a write that fails (a full disk) fails here. Buffered, the last part would
  // only be written while committing, which does not notice the failure and would rename
  // the cut file over the old one.
  if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return Fail(errno);
  }
  errno = 0;
  if (File.write(ABytes) != ABytes.size()) {
    return Fail(errno);
  }
  errno = 0;
  if (!File.commit()) {
    return Fail(errno);
  }
  return true;
}
