/*
 * Saves and restores a TWindowState through one section of an INI file; reader and writer share
 * the key names below, so state saved under a renamed key is no longer found.
 */
#include "WindowStateUnit.h"

#include "PathHelpersUnit.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString Section = QStringLiteral("MainWindow");
const QString GeometryKey = QStringLiteral("Geometry");
const QString SplittersKey = QStringLiteral("Splitters");
const QString SplitterKey = QStringLiteral("State");
const QString PageKey = QStringLiteral("Page");

}  // namespace

TWindowState ReadWindowState(const QString& ASettingsFile) {
  TWindowState State;
  if (ASettingsFile.isEmpty()) {
    return State;
  }
  QSettings Settings(ASettingsFile, QSettings::IniFormat);
  Settings.beginGroup(Section);
  State.Geometry = Settings.value(GeometryKey).toByteArray();
  const int Count = Settings.beginReadArray(SplittersKey);
  for (int I = 0; I < Count; ++I) {
    Settings.setArrayIndex(I);
    State.Splitters.append(Settings.value(SplitterKey).toByteArray());
  }
  Settings.endArray();
  bool Ok = false;
  // A missing page reads as -1, and text that is no number clears Ok and gives -1 too. The array
  // must have ended, or the key would be sought inside it.
  const int Page = Settings.value(PageKey, -1).toInt(&Ok);
  State.Page = Ok ? Page : -1;
  return State;
}

bool WriteWindowState(const QString& ASettingsFile, const TWindowState& AState) {
  QString Error;
  if (ASettingsFile.isEmpty() || !MakeFolder(QFileInfo(ASettingsFile).absolutePath(), Error)) {
    return false;
  }
  QSettings Settings(ASettingsFile, QSettings::IniFormat);
  // Going from three splitters to two would otherwise leave the third's entry in the file.
  Settings.remove(Section);
  Settings.beginGroup(Section);
  Settings.setValue(GeometryKey, AState.Geometry);
  Settings.beginWriteArray(SplittersKey, static_cast<int>(AState.Splitters.size()));
  for (int I = 0; I < AState.Splitters.size(); ++I) {
    Settings.setArrayIndex(I);
    Settings.setValue(SplitterKey, AState.Splitters[I]);
  }
  Settings.endArray();
  Settings.setValue(PageKey, AState.Page);
  Settings.endGroup();
  // QSettings holds writes back, so status() can report a failed write only after this.
  Settings.sync();
  return Settings.status() == QSettings::NoError;
}
