#include "builder/ArchivePackingUnit.h"

#include "FaultPointUnit.h"
#include "PathHelpersUnit.h"
#include "builder/ArchivePlacesUnit.h"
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

void TArchivePacker::AddUncopied(QString ADestination, const IArchiveNodeInterface* ANode, const TSourceStatus& AStatus) {
  if (FUncopiedSorted && !FUncopied.empty() && !(FUncopied.back().Destination < ADestination)) {
    FUncopiedSorted = false;
  }
  FUncopied.push_back({std::move(ADestination), ANode, AStatus.Size, AStatus.Modified, AStatus.Mode});
}

void TArchivePacker::SortUncopied() const {
  if (FUncopiedSorted) {
    return;
  }
  // A place is noted once (the checks refuse two files for one place); the last noted wins
  // should one come twice.
  std::stable_sort(FUncopied.begin(), FUncopied.end(),
                   [](const TUncopiedFile& A, const TUncopiedFile& B) { return A.Destination < B.Destination; });
  const auto Last = std::unique(FUncopied.rbegin(), FUncopied.rend(), [](const TUncopiedFile& A, const TUncopiedFile& B) {
    return A.Destination == B.Destination;
  });
  FUncopied.erase(FUncopied.begin(), Last.base());
  FUncopied.shrink_to_fit();
  FUncopiedSorted = true;
}

namespace {

// The files noted below APrefix: a range of the sorted list.
template <typename TList>
auto FilesBelow(TList& AList, const QString& APrefix) {
  const auto From = std::lower_bound(AList.begin(), AList.end(), APrefix,
                                     [](const auto& F, const QString& P) { return F.Destination < P; });
  auto To = From;
  while (To != AList.end() && To->Destination.startsWith(APrefix)) {
    ++To;
  }
  return std::make_pair(From, To);
}

}  // namespace

std::uint64_t TArchivePacker::UncopiedBytesBelow(const QString& AFolder) const {
  SortUncopied();
  const auto [From, To] = FilesBelow(FUncopied, IncludeTrailingDelimiter(AFolder));
  std::uint64_t Total = 0;
  for (auto It = From; It != To; ++It) {
    Total += It->Size;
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
  // The entry names of the copies in the folder (few, if any: most files are packed from
  // their sources, at Prefix + their entry name).
  QSet<QString> Copied;
  for (const TZipFileItem& Item : std::as_const(Items)) {
    Copied.insert(Item.EntryName);
  }
  const QString Prefix = Folder + QLatin1Char('/');
  SortUncopied();
  {
    // Taken out of FUncopied as they are listed, each place becoming its entry name in place.
    const auto [From, To] = FilesBelow(FUncopied, Prefix);
    Items.reserve(Items.size() + (To - From));
    for (auto It = From; It != To; ++It) {
      Items.append({SourceFileName(It->Node), std::move(It->Destination).remove(0, Prefix.size()), true, It->Size,
                    It->Modified, It->Mode});
    }
    FUncopied.erase(From, To);
    FUncopied.shrink_to_fit();
  }
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  // The items are handed over and freed as the zip is written; what is left of them after is
  // told by the result.
  TZipWriteResult Result = WriteZipFile(ZipFile, std::move(Items), FOptions);
  if (Result.ZipWritten) {
    ACreated.append(ZipFile);
    for (const QString& Entry : std::as_const(Result.StoredEntries)) {
      const QString Copy = Prefix + Entry;
      if (Copied.contains(Entry) && !QFile::remove(Copy)) {
        throw EArchiveError(QStringLiteral("Cannot delete %1 after packing it").arg(ShownPath(Copy)));
      }
    }
  }
  Result.StoredEntries = {};
  // Left out of the zip: the file stays unpacked in its place and is listed, in the order of
  // the entries.
  std::sort(Result.Skipped.begin(), Result.Skipped.end(),
            [](const TZipSkippedFile& A, const TZipSkippedFile& B) { return A.EntryName < B.EntryName; });
  for (const TZipSkippedFile& S : std::as_const(Result.Skipped)) {
    QString Path = S.SourcePath;
    if (!Copied.contains(S.EntryName)) {
      Path = Prefix + S.EntryName;
      QString Error;
      if (!CopyFileKeepingTime(S.SourcePath, Path, Error)) {
        throw EArchiveError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(ShownPath(S.SourcePath), ShownPath(Path), Error));
      }
      ACreated.append(Path);
    }
    FBigFiles.append(ShownPath(Path));
    FSkipped.append({Path, S.EntryName, ZipFile, S.Reason});
  }
  const bool ZipLeft = QFileInfo::exists(ZipFile);
  QDirIterator Remaining(Folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
  if (!Remaining.hasNext()) {
    QDir(Folder).removeRecursively();
  }
  return ZipLeft;
}
