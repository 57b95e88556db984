/*
 * One backward scan finds the dot that starts the extension, and the other functions cut or test
 * the name at that position.
 */
#include "FileNameUnit.h"

qsizetype LastExtensionStart(const QString& AName) {
  // An empty name starts at -1, so the loop is skipped and the answer is -1.
  for (qsizetype I = AName.size() - 1; I >= 0; --I) {
    const QChar C = AName[I];
    if (C == QLatin1Char('.')) {
      return I;
    }
    if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':')) {
      return -1;
    }
  }
  return -1;
}

QString ExtractLastExtension(const QString& AFileName) {
  const qsizetype Start = LastExtensionStart(AFileName);
  return Start < 0 ? QString() : AFileName.mid(Start);
}

QString WithoutLastExtension(const QString& AFileName) {
  const qsizetype Start = LastExtensionStart(AFileName);
  // For ".hidden" the dot is at 0, which leaves an empty name.
  return Start < 0 ? AFileName : AFileName.left(Start);
}

bool HasZipExtension(const QString& AFileName) {
  const qsizetype Start = LastExtensionStart(AFileName);
  // "run.ZIP" passes with 7 - 3 = 4; "run.zipx" gives 5 and fails before any text is compared.
  if (Start < 0 || AFileName.size() - Start != 4 ||
      AFileName.mid(Start).compare(QLatin1String(".zip"), Qt::CaseInsensitive) != 0) {
    return false;
  }
  // A name before the extension: not just a separator or a drive colon either.
  if (Start == 0) {
    return false;
  }
  const QChar Before = AFileName[Start - 1];
  return Before != QLatin1Char('/') && Before != QLatin1Char('\\');
}
