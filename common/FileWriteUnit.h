// Whole-file writes: through QSaveFile, so a failed write leaves the old file intact.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// On failure returns false with "Cannot write <file>: <reason>" in AError.
bool SaveFileAtomically(const QString& AFileName, const QByteArray& ABytes, QString& AError);

// A whole file written piece by piece, for output too large to be held whole: the same file
// SaveFileAtomically would write with the pieces joined, with the same guarantee (the old
// file stays until Commit succeeds; a writer destroyed before it leaves the old file). After a
// failure every call returns false with the first failure's message.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(const QString& AFileName);
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  bool Open(QString& AError);
  bool Write(QByteArrayView ABytes, QString& AError);
  bool Commit(QString& AError);

 private:
  bool Fail(int ASystemError, QString& AError);
  bool Flush(QString& AError);

  QString FFileName;
  QSaveFile FFile;
  QByteArray FBuffer;
  QString FError;
};
