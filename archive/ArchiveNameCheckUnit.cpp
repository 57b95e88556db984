/*
 * Checks names that are to become one archive folder, refusing those that could denote another
 * place, and supplies the matching wording for error messages.
 */
#include "ArchiveNameCheckUnit.h"

bool IsSafeArchiveName(const QString& AName) {
  if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String("..")) {
    return false;
  }
  for (const QChar C : AName) {
    if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':')) {
      return false;
    }
  }
  return true;
}

// This wording must change together with the tests in IsSafeArchiveName.
QString UnsafeArchiveNameReason() {
  return QStringLiteral(
      "a name that becomes a folder of the archive must not be empty, \".\" or \"..\", "
      "nor hold \"/\", \"\\\" or \":\"");
}
