/*
 * Finds and creates the per-user configuration folder; RAVELSTOW_CONFIG_DIR, when set and not
 * empty, takes the place of the platform's standard location.
 */
#include "UserConfigUnit.h"

#include <QDir>
#include <QStandardPaths>

bool GetUserConfigFolder(QString& AFolder, QString& AError) {
  // Stays empty on every failure; AFolder is filled only once the folder exists.
  AFolder.clear();
  QString Folder = qEnvironmentVariable("RAVELSTOW_CONFIG_DIR");
  if (Folder.isEmpty()) {
    const QString Base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (Base.isEmpty()) {
      AError = QStringLiteral("Assertion failure");
      return false;
    }
    Folder = Base + QStringLiteral("/Ravelstow");
  }
  Folder = QDir::cleanPath(QDir::fromNativeSeparators(Folder));
  if (!QDir().mkpath(Folder)) {
    AError = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(Folder));
    return false;
  }
  AFolder = Folder;
  return true;
}
