/*
 * Turns a file of the archive directory into the record its download entry is made from: name,
 * size and type come from the path and the disk, the address from the folder part. Nonpublic
 * places are dropped first, and the list keeps the order of the calls.
 */
#include "builder/FileRecordUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "builder/DownloadAddressUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QFileInfo>

namespace {

bool IsNonPublicPlace(const QString& ARelativePath) {
  // The "/" in the prefix test keeps a sibling whose name merely begins the same from being left
  // out.
  return ARelativePath == Skeleton::NonPublic + QStringLiteral(".zip") || ARelativePath == Skeleton::NonPublic ||
         ARelativePath.startsWith(Skeleton::NonPublic + QLatin1Char('/'));
}

}  // namespace

QString ArchiveFolderPart(const QString& ARootDirectory, const QString& AFullFileName) {
  // The root is cut off by length alone, without comparing, so both paths must be spelled alike.
  const QString Folder = IncludeTrailingDelimiter(QFileInfo(AFullFileName).absolutePath());
  return Folder.size() > ARootDirectory.size() ? Folder.mid(ARootDirectory.size()) : QString();
}

void TFileRecords::Add(const QString& AFullFileName, const QString& ADescription, const QString& AFolderPart,
                       bool AIsPackedZip) {
  if (IsNonPublicPlace(AFolderPart + QFileInfo(AFullFileName).fileName())) {
    return;
  }
  TFileData Data;
  Data.FullFileName = AFullFileName;
  Data.FileName = QFileInfo(AFullFileName).fileName();
  const QFileInfo Info(AFullFileName);
  // 1572864 bytes give 1.5; a path that is no file gives 0.
  Data.FileSize = static_cast<double>(Info.isFile() ? static_cast<std::uint64_t>(Info.size()) : 0) / 1024.0 / 1024.0;
  Data.FileType = AIsPackedZip ? QStringLiteral("ZIP File")
                               : AsciiUpper(ExtractLastExtension(Data.FileName).mid(1)) + QStringLiteral(" File");
  Data.Description = ADescription;
  Data.URL = DownloadAddress(FUrlRoot, FArchiveName, AFolderPart, Data.FileName);
  FList.push_back(Data);
}
