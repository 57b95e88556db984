/*
 * Reads and writes the two URL settings in the program's INI file. SettingsFileName finds the
 * file's place; an empty name tells both callers that there is none, and reading then falls back
 * on the defaults while writing fails with the error text.
 */
#include "RavelstowSettingsUnit.h"

#include "UserConfigUnit.h"

#include <QSettings>

namespace {
const QString UrlSection = QStringLiteral("URLs");
const QString DoiKey = QStringLiteral("DOI_Create");
const QString FileUrlRootKey = QStringLiteral("FileUrlRoot");
}  // namespace

QString DefaultDoiCreateUrl() { return QStringLiteral("https://doi.example.org/reserve"); }

QString DefaultFileUrlRoot() { return QStringLiteral("https://data.example.org/groundwater-model-archives/"); }

QString SettingsFileName(QString& AError) {
  QString Folder;
  if (!GetUserConfigFolder(Folder, AError)) {
    return QString();
  }
  return Folder + QStringLiteral("/Ravelstow.ini");
}

TRavelstowSettings ReadRavelstowSettings() {
  TRavelstowSettings Result{DefaultDoiCreateUrl(), DefaultFileUrlRoot()};
  QString Error;
  const QString FileName = SettingsFileName(Error);
  if (FileName.isEmpty()) {
    return Result;
  }
  QSettings Settings(FileName, QSettings::IniFormat);
  Settings.beginGroup(UrlSection);
  // The built-in URL doubles as the fallback, so a missing key leaves it unchanged.
  Result.DoiCreate = Settings.value(DoiKey, Result.DoiCreate).toString();
  Result.FileUrlRoot = Settings.value(FileUrlRootKey, Result.FileUrlRoot).toString();
  return Result;
}

bool WriteRavelstowSettings(const TRavelstowSettings& ASettings, QString& AError) {
  const QString FileName = SettingsFileName(AError);
  if (FileName.isEmpty()) {
    return false;
  }
  QSettings Settings(FileName, QSettings::IniFormat);
  Settings.beginGroup(UrlSection);
  Settings.setValue(DoiKey, ASettings.DoiCreate);
  Settings.setValue(FileUrlRootKey, ASettings.FileUrlRoot);
  Settings.endGroup();
  // QSettings may delay writing; only after sync does status tell whether the file could be
  // written, for instance in a read-only folder.
  Settings.sync();
  if (Settings.status() != QSettings::NoError) {
    AError = QStringLiteral("Cannot write %1").arg(FileName);
    return false;
  }
  return true;
}
