#include "layout/ArchiveNameCheckUnit.h"

#include "PathHelpersUnit.h"

QString PlaceTakenMessage(const QString& ASource, const QString& ATarget) {
  return QStringLiteral("Cannot move %1 to %2 because a file by that name already exists in that location")
      .arg(ShownPath(ASource), ShownPath(ATarget));
}

bool IsSafeArchiveName(const QString& AName) {
  if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String("..")) {
    return false;
  }
  for (const QChar C : AName) {
    // Control characters (a line break or a tab from an archive list) make names that other
    // systems cannot hold or show.
    if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':') || C.unicode() < 0x20 ||
        C.unicode() == 0x7F) {
      return false;
    }
  }
  return true;
}

QString UnsafeArchiveNameReason() {
  return QStringLiteral(
      "a name that becomes a folder of the archive must not be empty, \".\" or \"..\", "
      "nor hold \"/\", \"\\\", \":\" or a control character");
}
