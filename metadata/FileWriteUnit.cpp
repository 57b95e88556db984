/*
 * Replaces a file whole or not at all: the bytes go to a temporary file, which takes the target's
 * name only when commit succeeds.
 */
#include "FileWriteUnit.h"

#include <QDir>
#include <QSaveFile>

bool SaveFileAtomically(const QString& AFileName, const QByteArray& ABytes, QString& AError) {
  QSaveFile File(AFileName);
  if (!File.open(QIODevice::WriteOnly)) {
    AError = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(AFileName), File.errorString());
    return false;
  }
  if (File.write(ABytes) != ABytes.size() || !File.commit()) {
    AError = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(AFileName), File.errorString());
    File.cancelWriting();
    return false;
  }
  return true;
}
