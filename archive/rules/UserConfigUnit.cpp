/*
 * Resolves the per-user settings folder, letting an environment variable override the platform's
 * location, and creates it.
 */
#include "rules/UserConfigUnit.h"

#include "PathHelpersUnit.h"

#include <QDir>
#include <QStandardPaths>

bool GetUserConfigFolder(QString& AFolder, QString& AError) {
  AFolder.clear();
  QString Folder = qEnvironmentVariable("RAVELSTOW_CONFIG_DIR");
  // A variable set to an empty string counts as unset.
  if (Folder.isEmpty()) {
    const QString Base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (Base.isEmpty()) {
      AError = QStringLiteral("Assertion failure");
      return false;
    }
    Folder = Base + QStringLiteral("/Ravelstow");
  }
  Folder = QDir::cleanPath(QDir::fromNativeSeparators(Folder));
  if (!MakeFolder(Folder, AError)) {
    return false;
  }
  // Assigned only after the folder exists, so AFolder stays empty on either failure.
  AFolder = Folder;
  return true;
}
