#include "builder/ArchiveListingUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "builder/UnfinishedMarkUnit.h"

#include <QDir>
#include <QMap>
#include <QPair>

#include <algorithm>

namespace {

// The files of AFolder (APrefix its path relative to the archive) in archive order; the
// leftovers of an interrupted run go to ALeftovers instead.
void ListFolder(const QString& AFolder, const QString& APrefix, bool ATop, QStringList& AFiles,
                QStringList* ALeftovers) {
  const QDir Dir(AFolder);
  QStringList Files = Dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  for (qsizetype I = Files.size() - 1; I >= 0; --I) {
    if (IsTemporaryFileName(Files[I])) {
      if (ALeftovers && !(ATop && Files[I] == UnfinishedMarkName)) {  // the mark goes with its command
        ALeftovers->append(APrefix + Files[I]);
      }
      Files.removeAt(I);
    }
  }
  QStringList Folders =
      Dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
  std::sort(Files.begin(), Files.end());
  // Inner folders: their files by name, then their sub-folders.
  if (!ATop) {
    for (const QString& F : Files) {
      AFiles.append(APrefix + F);
    }
    std::sort(Folders.begin(), Folders.end());
    for (const QString& F : Folders) {
      ListFolder(Dir.filePath(F), APrefix + F + QLatin1Char('/'), false, AFiles, ALeftovers);
    }
    return;
  }
  // The top: plain files first, then each folder together with the zip of its name.
  QMap<QString, QPair<QString, bool>> Groups;  // name -> (zip file, folder exists)
  for (const QString& F : Files) {
    if (HasZipExtension(F)) {
      Groups[WithoutLastExtension(F)].first = F;
    } else {
      AFiles.append(APrefix + F);
    }
  }
  for (const QString& F : Folders) {
    Groups[F].second = true;
  }
  QStringList Names = Groups.keys();
  std::sort(Names.begin(), Names.end());
  for (const QString& Name : Names) {
    const auto& Group = Groups[Name];
    if (!Group.first.isEmpty()) {
      AFiles.append(APrefix + Group.first);
    }
    if (Group.second) {
      ListFolder(Dir.filePath(Name), APrefix + Name + QLatin1Char('/'), false, AFiles, ALeftovers);
    }
  }
}

}  // namespace

QStringList ListArchiveFiles(const QString& ADirectory, QStringList* ALeftovers) {
  QStringList Files;
  ListFolder(ADirectory, QString(), true, Files, ALeftovers);
  if (ALeftovers) {
    std::sort(ALeftovers->begin(), ALeftovers->end());
  }
  return Files;
}
