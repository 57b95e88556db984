/*
 * Keeps a bounded, newest-first list of file names and carries it to and from an INI file. Add and
 * Remove bring a name to the same absolute, clean form before comparing, so an entry matches
 * however it was spelled. Reading rebuilds the list through Add, so stored names obey the same
 * rules.
 */
#include "RecentFilesUnit.h"

#include "DialogServiceUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString FilesKey = QStringLiteral("RecentFiles/Files");

QString CleanName(const QString& AFileName) {
  return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(AFileName)).absoluteFilePath());
}

}  // namespace

TRecentFiles::TRecentFiles(const QStringList& AFiles) {
  // Oldest first, so that each one added goes before those older than it.
  for (auto It = AFiles.crbegin(); It != AFiles.crend(); ++It) {
    Add(*It);
  }
}

void TRecentFiles::Add(const QString& AFileName) {
  if (AFileName.trimmed().isEmpty()) {
    return;
  }
  const QString Name = CleanName(AFileName);
  // Removing first keeps names unique: adding b to [a, b, c] gives [b, a, c].
  Remove(Name);
  FFiles.prepend(Name);
  while (FFiles.size() > MaxCount) {
    FFiles.removeLast();
  }
}

bool TRecentFiles::Remove(const QString& AFileName) {
  const QString Name = CleanName(AFileName);
  const qsizetype Before = FFiles.size();
  FFiles.removeIf([&](const QString& AFile) { return SamePath(AFile, Name); });
  return FFiles.size() != Before;
}

TRecentFiles ReadRecentFiles(const QString& ASettingsFile) {
  if (ASettingsFile.isEmpty()) {
    return TRecentFiles();
  }
  const QSettings Settings(ASettingsFile, QSettings::IniFormat);
  return TRecentFiles(Settings.value(FilesKey).toStringList());
}

bool WriteRecentFiles(const QString& ASettingsFile, const TRecentFiles& AFiles) {
  QString Error;
  if (ASettingsFile.isEmpty() || !MakeFolder(QFileInfo(ASettingsFile).absolutePath(), Error)) {
    return false;
  }
  QSettings Settings(ASettingsFile, QSettings::IniFormat);
  Settings.setValue(FilesKey, AFiles.Files());
  // Writes now, so that status() below can tell of a failed write.
  Settings.sync();
  return Settings.status() == QSettings::NoError;
}

QString MissingRecentFileMessage(const QString& AFileName) {
  return QStringLiteral("The file %1 is no longer there. It has been removed from the list of recent files.")
      .arg(ShownPath(AFileName));
}

bool TakeRecentFile(TRecentFiles& AFiles, IDialogService& ADialogs, const QString& AFileName) {
  if (QFileInfo(AFileName).isFile()) {
    return true;
  }
  // Only the list in memory changes here; storing it is left to the caller.
  AFiles.Remove(AFileName);
  ADialogs.Inform(mkWarning, MissingRecentFileMessage(AFileName));
  return false;
}
