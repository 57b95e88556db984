#include "builder/ArchivePackingUnit.h"

#include "FaultPointUnit.h"
#include "PathHelpersUnit.h"
#include "layout/ArchiveNodeInterface.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

QString Quoted(const QString& AText) {
  QString Inner = AText;
  Inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + Inner + QLatin1Char('"');
}

}  // namespace

QStringList SkippedFilesListing(const QList<TSkippedFileInfo>& ASkipped) {
  QStringList Lines{QStringLiteral("\"Skipped file\" \"Archive location\" \"Zip file\"")};
  for (const TSkippedFileInfo& S : ASkipped) {
    Lines.append(Quoted(NativePath(S.FullFileName)) + QLatin1Char(' ') + Quoted(S.EntryName) + QLatin1Char(' ') +
                 Quoted(NativePath(S.ZipFileName)));
  }
  return Lines;
}

bool TArchivePacker::IsPackedPlace(const QString& ADestination, const QHash<QString, std::uint64_t>& ATopTotals) const {
  const QStringView Relative = QStringView(ADestination).mid(FRootDirectory.size());
  const qsizetype First = Relative.indexOf(QLatin1Char('/'));
  if (First < 0) {
    return false;  // at the top
  }
  const QString Top = Relative.left(First).toString();
  if (Top == Skeleton::WebRelease) {
    return false;
  }
  if (Skeleton::IsModelsFolder(Top)) {
    // Above the packing limit only the models' folders are packed (see CreateArchive).
    return ATopTotals.value(Top) <= FPackingLimit || Relative.indexOf(QLatin1Char('/'), First + 1) >= 0;
  }
  return true;
}

void TArchivePacker::AddUncopied(const QString& ADestination, const QString& ASource, const TSourceStatus& AStatus) {
  FUncopied[ADestination] = {ASource, AStatus};
}

std::uint64_t TArchivePacker::UncopiedBytesBelow(const QString& AFolder) const {
  const QString Prefix = IncludeTrailingDelimiter(AFolder);
  std::uint64_t Total = 0;
  for (auto It = FUncopied.lower_bound(Prefix); It != FUncopied.end() && It->first.startsWith(Prefix); ++It) {
    Total += It->second.Status.Size;
  }
  return Total;
}

bool TArchivePacker::ZipFolder(const QString& AFolder, QStringList& ACreated) {
  const QString Folder = ExcludeTrailingDelimiter(AFolder);
  const QString ZipFile = Folder + QStringLiteral(".zip");
  if (BeforeZipFolder) {
    BeforeZipFolder(Folder);
  }
  FaultPoint(QStringLiteral("create: zip ") + Folder.mid(FRootDirectory.size()));
  // The files in the folder, and those packed from their sources (not copied).
  QList<TZipFileItem> Items = ListFolderItems(Folder);
  // The entry names of those packed from their sources; their place is Prefix + the name.
  // Each is taken out of FUncopied as it is listed, so that its place is not held beside.
  QSet<QString> Uncopied;
  const QString Prefix = Folder + QLatin1Char('/');
  for (auto It = FUncopied.lower_bound(Prefix); It != FUncopied.end() && It->first.startsWith(Prefix);) {
    const auto Next = std::next(It);
    auto Taken = FUncopied.extract(It);
    const QString EntryName = Taken.key().mid(Prefix.size());
    const TSourceStatus& Seen = Taken.mapped().Status;
    Items.append({std::move(Taken.mapped().Source), EntryName, true, Seen.Size, Seen.Modified, Seen.Mode});
    Uncopied.insert(EntryName);
    It = Next;
  }
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  QSet<QString> Stored;
  QHash<QString, QString> Reasons;
  const TZipWriteResult Result = WriteZipFile(ZipFile, Items, FOptions);
  if (Result.ZipWritten) {
    ACreated.append(ZipFile);
    for (const QString& Entry : Result.StoredEntries) {
      Stored.insert(Entry);
    }
  }
  for (const TZipSkippedFile& S : Result.Skipped) {
    Reasons.insert(S.EntryName, S.Reason);
  }
  for (const TZipFileItem& Item : Items) {
    const bool IsUncopied = Uncopied.contains(Item.EntryName);
    if (Stored.contains(Item.EntryName)) {
      if (!IsUncopied && !QFile::remove(Item.SourcePath)) {
        throw EArchiveError(QStringLiteral("Cannot delete %1 after packing it").arg(ShownPath(Item.SourcePath)));
      }
      continue;
    }
    // Left out of the zip: the file stays unpacked in its place and is listed.
    QString Path = Item.SourcePath;
    if (IsUncopied) {
      Path = Prefix + Item.EntryName;
      QString Error;
      if (!CopyFileKeepingTime(Item.SourcePath, Path, Error)) {
        throw EArchiveError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(ShownPath(Item.SourcePath), ShownPath(Path), Error));
      }
      ACreated.append(Path);
    }
    FBigFiles.append(ShownPath(Path));
    FSkipped.append({Path, Item.EntryName, ZipFile, Reasons.value(Item.EntryName)});
  }
  const bool ZipLeft = QFileInfo::exists(ZipFile);
  QDirIterator Remaining(Folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
  if (!Remaining.hasNext()) {
    QDir(Folder).removeRecursively();
  }
  return ZipLeft;
}
