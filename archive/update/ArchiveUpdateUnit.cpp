#include "update/ArchiveUpdateUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchiveListingUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include <zlib.h>

namespace {

const QString NoHint = QStringLiteral("no hint: ");

// Zip entries without an exact time carry the DOS time, to 2 seconds.
constexpr qint64 ZipTimeResolutionMs = 2000;

// The CRC-32 of a file's bytes; none when it cannot be read.
std::optional<std::uint32_t> FileCrc32(const QString& AFileName) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  uLong Crc = crc32(0L, Z_NULL, 0);
  std::vector<char> Buffer(1 << 20);
  for (;;) {
    const qint64 Got = File.read(Buffer.data(), static_cast<qint64>(Buffer.size()));
    if (Got < 0) {
      return std::nullopt;
    }
    if (Got == 0) {
      break;
    }
    Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Buffer.data()), static_cast<uInt>(Got));
  }
  return static_cast<std::uint32_t>(Crc);
}

bool IsContainer(const TExistingArchiveItem* AItem) { return AItem->Kind() != akFile; }

// A key that no name part can be (parts never hold "/"), for an item whose name is taken by
// an item of the other kind.
QString DisplacedKey(const QString& AName, bool AContainer) {
  return AName + (AContainer ? QStringLiteral("/") : QStringLiteral("//"));
}

}  // namespace


QString UpdateStateName(TUpdateState AState) {
  switch (AState) {
    case usAbsent:
      return QStringLiteral("absent");
    case usRemoved:
      return QStringLiteral("removed");
    case usChanged:
      return QStringLiteral("changed");
    case usUnchanged:
      return QStringLiteral("unchanged");
    case usNone:
      break;
  }
  return QStringLiteral("none");
}

bool ModificationTimesDiffer(const QDateTime& A, const QDateTime& B) {
  if (!A.isValid() || !B.isValid()) {
    return A.isValid() != B.isValid();
  }
  const double Days = std::fabs(static_cast<double>(A.msecsTo(B))) / 86400000.0;
  return Days > 0.0001;
}

bool IsUnsafeZipEntryName(const QString& AEntryName) {
  if (AEntryName.startsWith(QLatin1Char('/')) || AEntryName.startsWith(QLatin1Char('\\'))) {
    return true;
  }
  if (AEntryName.size() >= 2 && AEntryName.at(1) == QLatin1Char(':') && AEntryName.at(0).isLetter()) {
    return true;
  }
  QString Name = AEntryName;
  Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList Parts = Name.split(QLatin1Char('/'));
  return std::any_of(Parts.begin(), Parts.end(), [](const QString& P) { return P == QLatin1String(".."); });
}

// ---------------------------------------------------------------------------------------
// TExistingArchiveItem

TUpdateState TExistingArchiveItem::State() const {
  if (!IsLeaf()) {
    return usNone;
  }
  const bool InArchive = !FArchiveFullFileName.isEmpty();
  const bool InLayout = !FOriginalFileFullFileName.isEmpty();
  if (!InArchive && !InLayout) {
    return usNone;
  }
  if (!InArchive) {
    return usAbsent;
  }
  if (!InLayout) {
    return usRemoved;
  }
  // A different size is always a change; within the time tolerance a zip entry is compared
  // by its CRC (AddLayoutFile).
  if (ModificationTimesDiffer(FArchiveLastModified, FOriginalFileLastModified) ||
      (FArchiveSize >= 0 && FOriginalSize >= 0 && FArchiveSize != FOriginalSize) || FContentDiffers) {
    return usChanged;
  }
  return usUnchanged;
}

QList<std::uint32_t> TExistingArchiveItem::Colours() const {
  bool Absent = false, Removed = false, Changed = false;
  for (const TExistingArchiveItem* Leaf : Leaves()) {
    switch (Leaf->State()) {
      case usAbsent:
        Absent = true;
        break;
      case usRemoved:
        Removed = true;
        break;
      case usChanged:
        Changed = true;
        break;
      default:
        break;
    }
  }
  QList<std::uint32_t> Result;
  if (Absent) {
    Result.append(UpdateAbsentColour);
  }
  if (Removed) {
    Result.append(UpdateRemovedColour);
  }
  if (Changed) {
    Result.append(UpdateChangedColour);
  }
  return Result;
}

QList<TExistingArchiveItem*> TExistingArchiveItem::Leaves() const {
  QList<TExistingArchiveItem*> Result;
  if (IsLeaf()) {
    Result.append(const_cast<TExistingArchiveItem*>(this));
    return Result;
  }
  for (const auto& Child : FChildren) {
    Result.append(Child->Leaves());
  }
  return Result;
}

TExistingArchiveItem* TExistingArchiveItem::ContainingZip() const {
  for (TExistingArchiveItem* Item = FParent; Item; Item = Item->FParent) {
    if (Item->FKind == akZip) {
      return Item;
    }
  }
  return nullptr;
}

QString TExistingArchiveItem::PathInZip() const {
  QStringList Parts{FName};
  for (const TExistingArchiveItem* Item = FParent; Item && Item->FKind != akZip; Item = Item->FParent) {
    Parts.prepend(Item->FName);
  }
  return Parts.join(QLatin1Char('/'));
}

QString TExistingArchiveItem::RelativePath() const {
  QStringList Parts;
  for (const TExistingArchiveItem* Item = this; Item; Item = Item->FParent) {
    Parts.prepend(Item->FName);
  }
  if (FKind == akZip && !FArchiveFullFileName.isEmpty()) {
    Parts.last() = QFileInfo(FArchiveFullFileName).fileName();
  }
  return Parts.join(QLatin1Char('/'));
}

QString TExistingArchiveItem::DisplayPath() const {
  if (!FZipFileName.isEmpty() || FArchiveFullFileName.isEmpty()) {
    if (const TExistingArchiveItem* Zip = ContainingZip()) {
      const QString Entry = FZipEntryName.isEmpty() ? PathInZip() : FZipEntryName;
      return NativePath(Zip->RelativePath()) + QLatin1Char('!') + Entry;
    }
  }
  // A file on disk (also one next to a zip, which the zip writer did not store) or a zip file.
  return NativePath(RelativePath());
}

// ---------------------------------------------------------------------------------------
// TArchiveComparison

TArchiveComparison::TArchiveComparison(QString AArchiveDirectory)
    : FArchiveDirectory(
          IncludeTrailingDelimiter(QDir::cleanPath(QFileInfo(InternalPath(AArchiveDirectory)).absoluteFilePath()))) {}

TArchiveComparison::~TArchiveComparison() = default;

TArchiveComparison::TItemMap& TArchiveComparison::MapOf(TExistingArchiveItem* AParent) {
  return AParent ? AParent->FChildItems : FTopLevelItems;
}

TArchiveComparison::TItemList& TArchiveComparison::ListOf(TExistingArchiveItem* AParent) {
  return AParent ? AParent->FChildren : FTopItems;
}

TExistingArchiveItem* TArchiveComparison::MakeItem(TExistingArchiveItem* AParent, const QString& AKey,
                                                   const QString& AName, TArchiveItemKind AKind,
                                                   const QString& AHint) {
  auto Item = std::unique_ptr<TExistingArchiveItem>(new TExistingArchiveItem(AParent, AName, AKind));
  Item->FHint = AHint;
  TExistingArchiveItem* Result = Item.get();
  TItemList& Siblings = ListOf(AParent);
  Item->FRow = static_cast<int>(Siblings.size());
  Siblings.push_back(std::move(Item));
  MapOf(AParent).insert(AKey, Result);
  return Result;
}

TExistingArchiveItem* TArchiveComparison::Container(TExistingArchiveItem* AParent, const QString& AName,
                                                    const QString& AHint) {
  const TItemMap& Map = MapOf(AParent);
  for (const QString& Key : {AName, AName + QStringLiteral(".zip"), DisplacedKey(AName, true)}) {
    TExistingArchiveItem* Found = Map.value(Key);
    if (Found && IsContainer(Found)) {
      return Found;
    }
  }
  const QString Key = Map.contains(AName) ? DisplacedKey(AName, true) : AName;
  return MakeItem(AParent, Key, AName, akFolder, AHint);
}

TExistingArchiveItem* TArchiveComparison::FileItem(TExistingArchiveItem* AParent, const QString& AName,
                                                   const QString& AHint, bool& AMade) {
  const TItemMap& Map = MapOf(AParent);
  for (const QString& Key : {AName, DisplacedKey(AName, false)}) {
    TExistingArchiveItem* Found = Map.value(Key);
    if (Found && !IsContainer(Found)) {
      AMade = false;
      return Found;
    }
  }
  AMade = true;
  const QString Key = Map.contains(AName) ? DisplacedKey(AName, false) : AName;
  return MakeItem(AParent, Key, AName, akFile, AHint);
}

TExistingArchiveItem* TArchiveComparison::ZipItem(TExistingArchiveItem* AParent, const QString& AZipName) {
  const QString Name = WithoutLastExtension(AZipName);
  TItemMap& Map = MapOf(AParent);
  TExistingArchiveItem* Found = Map.value(Name);
  if (!Found) {
    return MakeItem(AParent, Name, Name, akZip, NoHint);
  }
  if (Found->FKind == akFolder) {
    // The folder next to the zip holds what the zip writer did not store: one item for both.
    Found->FKind = akZip;
    return Found;
  }
  // The name is taken by a file or by another zip ("x.zip" next to "x.ZIP").
  TExistingArchiveItem* Exact = Map.value(AZipName);
  if (Exact && Exact->FKind == akZip && Exact->FArchiveFullFileName.isEmpty()) {
    return Exact;
  }
  return MakeItem(AParent, AZipName, Name, akZip, NoHint);
}

bool TArchiveComparison::IsArchiveZip(const QString& ARelativePath) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  if (!HasZipExtension(Parts.last())) {
    return false;
  }
  if (Parts.size() == 1) {
    return true;
  }
  return Parts.size() == 2 && Skeleton::IsModelsFolder(Parts.first());
}

void TArchiveComparison::AddArchiveFile(const QString& ARelativePath, const QDateTime& AModified, std::int64_t ASize) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  TExistingArchiveItem* Parent = nullptr;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    Parent = Container(Parent, Parts[I], NoHint);
  }
  bool Made = false;
  TExistingArchiveItem* Item = FileItem(Parent, Parts.last(), NoHint, Made);
  if (!Made && !Item->FZipFileName.isEmpty()) {
    // A copy on disk beside the zip entry of its place (none of the builder's making): an
    // item of its own, which the layout does not place, instead of hiding the entry.
    Item = MakeItem(Parent, Parts.last() + QStringLiteral("///"), Parts.last(), akFile, NoHint);
  }
  Item->FArchiveFullFileName = FArchiveDirectory + ARelativePath;
  Item->FArchiveLastModified = AModified;
  Item->FArchiveSize = ASize;
}

void TArchiveComparison::AddArchiveZip(const QString& ARelativePath, const QDateTime& AModified,
                                       const QList<TZipEntryInfo>& AEntries) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  TExistingArchiveItem* Parent = nullptr;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    Parent = Container(Parent, Parts[I], NoHint);
  }
  TExistingArchiveItem* Zip = ZipItem(Parent, Parts.last());
  Zip->FArchiveFullFileName = FArchiveDirectory + ARelativePath;
  Zip->FArchiveLastModified = AModified;
  FillFromZip(Zip, AEntries);
}

void TArchiveComparison::FillFromZip(TExistingArchiveItem* AZipItem, const QList<TZipEntryInfo>& AEntries) {
  for (const TZipEntryInfo& Entry : AEntries) {
    if (IsUnsafeZipEntryName(Entry.Name)) {
      // Shown under its whole stored name, never paired with the layout, never acted on.
      const QString Key = QLatin1Char('/') + Entry.Name;
      if (AZipItem->FChildItems.contains(Key)) {
        continue;
      }
      TExistingArchiveItem* Item = MakeItem(AZipItem, Key, Entry.Name, akFile, NoHint);
      Item->FUnsafe = true;
      Item->FArchiveFullFileName = Entry.Name;
      Item->FArchiveLastModified = Entry.Modified;
      Item->FZipFileName = AZipItem->FArchiveFullFileName;
      Item->FZipEntryName = Entry.Name;
      continue;
    }
    QString Name = Entry.Name;
    while (Name.endsWith(QLatin1Char('/'))) {
      Name.chop(1);
    }
    if (Name.isEmpty()) {
      continue;
    }
    const QStringList Parts = Name.split(QLatin1Char('/'));
    TExistingArchiveItem* Parent = AZipItem;
    for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
      Parent = Container(Parent, Parts[I], NoHint);
    }
    if (Entry.IsDirectory) {
      Container(Parent, Parts.last(), NoHint);
      continue;
    }
    bool Made = false;
    TExistingArchiveItem* Item = FileItem(Parent, Parts.last(), NoHint, Made);
    if (Made) {
      Item->FArchiveFullFileName = Parts.last();
      Item->FArchiveLastModified = Entry.Modified;
      Item->FArchiveSize = static_cast<std::int64_t>(Entry.Size);
      Item->FHasArchiveCrc = true;
      Item->FArchiveCrc = Entry.Crc;
      Item->FZipFileName = AZipItem->FArchiveFullFileName;
      Item->FZipEntryName = Entry.Name;
    }
  }
}

void TArchiveComparison::AddLayoutFile(const TFileUpdateInfo& AInfo, const QDateTime& ASourceModified,
                                       std::int64_t ASourceSize) {
  const QStringList Parts = InternalPath(AInfo.ArchiveFileName).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (Parts.isEmpty()) {
    return;
  }
  TExistingArchiveItem* Parent = nullptr;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    Parent = Container(Parent, Parts[I], Parent ? NoHint : QString());
  }
  bool Made = false;
  TExistingArchiveItem* Item = FileItem(Parent, Parts.last(), Parent ? NoHint : QString(), Made);
  if (!Item->FOriginalFileFullFileName.isEmpty()) {
    // Two files of the layout for one place: refused, as creating the archive refuses them.
    throw EArchiveError(PlaceTakenMessage(AInfo.FullFileName, FArchiveDirectory + AInfo.ArchiveFileName));
  }
  // A place that is not a plain relative path is shown and never acted on.
  Item->FUnsafe = Item->FUnsafe || IsUnsafeZipEntryName(AInfo.ArchiveFileName) ||
                  std::any_of(Parts.begin(), Parts.end(), [](const QString& P) { return P == QLatin1String("."); });
  Item->FOriginalFileFullFileName = AInfo.FullFileName;
  Item->FOriginalFileLastModified = ASourceModified;
  Item->FOriginalSize = ASourceSize;
  if (Item->FHasArchiveCrc && !Item->FArchiveFullFileName.isEmpty() && Item->FArchiveSize == ASourceSize &&
      !ModificationTimesDiffer(Item->FArchiveLastModified, ASourceModified) &&
      std::abs(Item->FArchiveLastModified.msecsTo(ASourceModified)) >= ZipTimeResolutionMs) {
    // Touched within the tolerance, same size: only the bytes tell (a time that is the
    // source's within the zip's 2 s is the builder's own copy and is not read again).
    Item->FContentDiffers = FileCrc32(AInfo.FullFileName) != std::optional<std::uint32_t>(Item->FArchiveCrc);
  }
  if (Parts.size() > 1) {
    Item->FHint = QLocale().toString(ASourceModified.toLocalTime(), QLocale::ShortFormat);
  }
  const TUpdateState State = Item->State();
  if (State == usAbsent || State == usChanged) {
    CheckWithAncestors(Item);
  }
}

void TArchiveComparison::CheckWithAncestors(TExistingArchiveItem* ALeaf) {
  if (ALeaf->FUnsafe) {
    return;
  }
  for (TExistingArchiveItem* Up = ALeaf; Up && !Up->FChecked; Up = Up->FParent) {
    Up->FChecked = true;
  }
}

void TArchiveComparison::Build(const QList<TFileUpdateInfo>& AUpdateItems) {
  const QString Directory = ExcludeTrailingDelimiter(FArchiveDirectory);
  if (!QFileInfo(Directory).isDir()) {
    throw EArchiveError(QStringLiteral("The archive directory does not exist"));
  }
  // A zip the layout itself places (a file of the user's) is a file like any other.
  QSet<QString> LayoutPlaces;
  for (const TFileUpdateInfo& Info : AUpdateItems) {
    LayoutPlaces.insert(PathKey(InternalPath(Info.ArchiveFileName)));
  }
  FLeftovers.clear();
  for (const QString& Relative : ListArchiveFiles(Directory, &FLeftovers)) {
    const QFileInfo Info(FArchiveDirectory + Relative);
    if (IsArchiveZip(Relative) && !LayoutPlaces.contains(PathKey(Relative))) {
      AddArchiveZip(Relative, Info.lastModified(), ReadZipEntries(Info.filePath()));
    } else {
      AddArchiveFile(Relative, Info.lastModified(), Info.size());
    }
  }
  for (const TFileUpdateInfo& Info : AUpdateItems) {
    const QFileInfo Source(Info.FullFileName);
    AddLayoutFile(Info, Source.lastModified(), Source.isFile() ? Source.size() : -1);
  }
}

TExistingArchiveItem* TArchiveComparison::FindItem(const QString& AKeyPath) const {
  const QStringList Parts = AKeyPath.split(QLatin1Char('/'));
  TExistingArchiveItem* Item = FTopLevelItems.value(Parts.first());
  for (qsizetype I = 1; Item && I < Parts.size(); ++I) {
    Item = Item->FChildItems.value(Parts[I]);
  }
  return Item;
}

QList<TExistingArchiveItem*> TArchiveComparison::Leaves() const {
  QList<TExistingArchiveItem*> Result;
  for (const auto& Item : FTopItems) {
    Result.append(Item->Leaves());
  }
  return Result;
}

void TArchiveComparison::SetChecked(TExistingArchiveItem* AItem, bool AChecked) {
  AItem->FChecked = AChecked && !AItem->FUnsafe;
  for (const auto& Child : AItem->FChildren) {
    SetChecked(Child.get(), AChecked);
  }
}

// ---------------------------------------------------------------------------------------
// The update

QString UpdateActionName(TUpdateActionKind AKind) {
  switch (AKind) {
    case uaAdded:
      return QStringLiteral("added");
    case uaDeleted:
      return QStringLiteral("deleted");
    case uaReplaced:
      return QStringLiteral("replaced");
    case uaPacked:
      return QStringLiteral("packed");
    case uaNotStored:
      return QStringLiteral("not stored");
    case uaSourceMissing:
      return QStringLiteral("source missing");
    case uaKept:
      return QStringLiteral("kept");
    case uaDamaged:
      return QStringLiteral("damaged");
  }
  return QString();
}

QStringList NotInLineWithLayout(const TArchiveUpdateResult& AResult) {
  QStringList Files;
  for (const TUpdateAction& Action : AResult.Actions) {
    if (Action.Kind == uaNotStored || Action.Kind == uaSourceMissing || Action.Kind == uaDamaged) {
      const QString Reason = Action.Kind == uaSourceMissing ? QStringLiteral("its source %1 is gone").arg(Action.Detail)
                                                              : Action.Detail;
      Files.append(Reason.isEmpty() ? Action.Path : Action.Path + QStringLiteral(" (") + Reason + QLatin1Char(')'));
    }
  }
  return Files;
}

QStringList KeptRemovedFiles(const TArchiveUpdateResult& AResult) {
  QStringList Files;
  for (const TUpdateAction& Action : AResult.Actions) {
    if (Action.Kind == uaKept) {
      Files.append(Action.Path);
    }
  }
  return Files;
}

QString NotInLineMessage(const TArchiveUpdateResult& AResult) {
  const QStringList Files = NotInLineWithLayout(AResult);
  const QStringList Kept = KeptRemovedFiles(AResult);
  if (Files.isEmpty() && Kept.isEmpty()) {
    return QString();
  }
  QStringList Parts;
  if (!Files.isEmpty()) {
    Parts.append(QStringLiteral("%1 %2 not stored or not replaced: %3")
                     .arg(Files.size())
                     .arg(Files.size() == 1 ? QStringLiteral("file was") : QStringLiteral("files were"),
                          Files.join(QStringLiteral("; "))));
  }
  if (!Kept.isEmpty()) {
    Parts.append(QStringLiteral("%1 %2 no longer in the layout stayed in the archive, undescribed in readme.txt: %3")
                     .arg(Kept.size())
                     .arg(Kept.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"),
                          Kept.join(QStringLiteral("; "))));
  }
  return QStringLiteral("The archive is not in line with the layout: ") + Parts.join(QStringLiteral(". "));
}

namespace {

[[noreturn]] void Fail(const QString& AMessage) { throw EArchiveError(AMessage); }


// A path that lies inside the archive directory ARoot (which ends with "/"), by its text and,
// links resolved, by where the folder that holds it really is: a linked folder in the
// archive never leads a write or a delete outside it. The entry itself may be a link: a
// delete or a rename acts on the link, not on what it points to.
bool LiesInside(const QString& ARoot, const QString& APath) {
  const QString Clean = QDir::cleanPath(APath);
  if (!Clean.startsWith(ARoot, FileSystemCaseSensitivity()) || Clean.size() <= ARoot.size() ||
      Clean.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
    return false;
  }
  QString Existing = QFileInfo(Clean).absolutePath();
  while (Existing.size() > ARoot.size() && !QFileInfo::exists(Existing)) {
    Existing = QFileInfo(Existing).absolutePath();
  }
  const QString Real = QFileInfo(Existing).canonicalFilePath();
  const QString RealRoot = QFileInfo(ARoot).canonicalFilePath();
  return !Real.isEmpty() && !RealRoot.isEmpty() &&
         (SamePath(Real, RealRoot) || PathStartsWith(Real, IncludeTrailingDelimiter(RealRoot)));
}

void RequireInside(const QString& ARoot, const QString& APath) {
  if (!LiesInside(ARoot, APath)) {
    Fail(QStringLiteral("%1 lies outside the archive directory %2").arg(ShownPath(APath), ShownPath(ARoot)));
  }
}

// Refuses a write to APath through a link inside the archive (APath itself or a folder on the
// way); AItself false checks only the folders: a file that is a link is deleted or replaced
// as a link (a rename over it), never written through.
void RequireNoLink(const QString& ARoot, const QString& APath, bool AItself = true) {
  const QString Problem = LinkInArchiveProblem(ARoot, AItself ? APath : QFileInfo(APath).absolutePath());
  if (!Problem.isEmpty()) {
    Fail(Problem);
  }
}

// Removes AFolder and its parents while they are empty, up to (not including) ARoot.
void RemoveEmptyFolders(const QString& ARoot, QString AFolder) {
  while (LiesInside(ARoot, AFolder)) {
    QDir Dir(AFolder);
    if (!Dir.exists() || !Dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      return;
    }
    if (!Dir.rmdir(AFolder)) {
      return;
    }
    AFolder = QFileInfo(AFolder).absolutePath();
  }
}

// Removes every empty folder below AFolder, deepest first, then AFolder itself if empty.
void RemoveEmptyFolderTree(const QString& ARoot, const QString& AFolder) {
  RemoveEmptyFoldersBelow(AFolder);
  RemoveEmptyFolders(ARoot, AFolder);
}

void DeleteArchiveFile(const QString& ARoot, const QString& APath) {
  RequireInside(ARoot, APath);
  RequireNoLink(ARoot, APath, false);
  QFile File(APath);
  if (!File.remove()) {
    Fail(QStringLiteral("Cannot delete %1: %2").arg(ShownPath(APath), File.errorString()));
  }
  RemoveEmptyFolders(ARoot, QFileInfo(APath).absolutePath());
}

// Copies ASource to ATarget keeping the modification time. A new file's place must be free;
// a replaced file (AReplace) stays as it was until its new copy is complete.
void CopyIntoArchive(const QString& ARoot, const QString& ASource, const QString& ATarget, bool AReplace) {
  RequireInside(ARoot, ATarget);
  RequireNoLink(ARoot, ATarget, false);
  const QString Folder = QFileInfo(ATarget).absolutePath();
  QString FolderError;
  if (!MakeFolder(Folder, FolderError)) {
    Fail(FolderError);
  }
  if (!AReplace && (QFileInfo::exists(ATarget) || QFileInfo(ATarget).isSymLink())) {
    Fail(PlaceTakenMessage(ASource, ATarget));
  }
  QString Error;
  if (!CopyFileKeepingTime(ASource, ATarget, Error)) {
    Fail(QStringLiteral("Cannot copy %1 to %2: %3").arg(ShownPath(ASource), ShownPath(ATarget), Error));
  }
}

struct TZipAdd {
  QString EntryName;
  QString Source;
  QString Display;
  bool Replaces = false;
  QString DiskCopy;  // the old copy on disk next to the zip, deleted once the new one is stored
};

struct TZipDelete {
  QString EntryName;
  QString Display;
};

struct TZipWork {
  QString ZipFile;
  QList<TZipDelete> Deletes;
  QList<TZipAdd> Adds;
};

struct TDiskCopy {
  QString Source;
  QString Target;
  QString Display;
  bool Replaces = false;
};

// Packs AFolder into the new zip AZipFile, then deletes the files that the zip holds; files
// it does not hold stay and are reported, so their folders stay too.
void PackFolder(const QString& ARoot, const QString& AFolder, const QString& AZipFile,
                const TZipWriteOptions& AOptions, TArchiveUpdateResult& AResult) {
  // The folder is entered, so it must not itself be a link that leads out.
  RequireInside(ARoot, AFolder + QStringLiteral("/x"));
  RequireInside(ARoot, AZipFile);
  RequireNoLink(ARoot, AFolder);
  RequireNoLink(ARoot, AZipFile, false);
  const QList<TZipFileItem> Items = ListFolderItems(AFolder);
  const TZipWriteResult Written = WriteZipFile(AZipFile, Items, AOptions);
  std::set<QString> Stored;
  if (Written.ZipWritten) {
    for (const TZipEntryInfo& Entry : ReadZipEntries(AZipFile)) {
      Stored.insert(Entry.Name);
    }
    AResult.Actions.append({uaPacked, NativePath(AZipFile.mid(ARoot.size())), QString()});
  }
  QMap<QString, QString> Reasons;
  for (const TZipSkippedFile& Skipped : Written.Skipped) {
    Reasons.insert(Skipped.EntryName, Skipped.Reason);
  }
  for (const TZipFileItem& Item : Items) {
    if (Stored.count(Item.EntryName)) {
      RequireInside(ARoot, Item.SourcePath);
      QFile File(Item.SourcePath);
      if (!File.remove()) {
        Fail(QStringLiteral("Cannot delete %1: %2").arg(ShownPath(Item.SourcePath), File.errorString()));
      }
    } else {
      AResult.SkippedFiles.append(Item.SourcePath);
      AResult.Actions.append({uaNotStored, NativePath(Item.SourcePath.mid(ARoot.size())), Reasons.value(Item.EntryName)});
    }
  }
  RemoveEmptyFolderTree(ARoot, AFolder);
}

// Refuses an archive directory that holds the layout's own files where the update would pack
// them away or write over them (the layout's source folder chosen as the archive directory,
// say): anywhere but in webrelease, which is never packed.
void RequireNoSourcesInPackedFolders(const TArchiveComparison& AComparison) {
  const QString Root = AComparison.ArchiveDirectory();
  const QString RealRoot = IncludeTrailingDelimiter(QFileInfo(Root).canonicalFilePath());
  for (const TExistingArchiveItem* Leaf : AComparison.Leaves()) {
    const QString Source = Leaf->OriginalFileFullFileName();
    const QString RealSource = Source.isEmpty() ? QString() : QFileInfo(Source).canonicalFilePath();
    if (RealSource.isEmpty() || RealRoot.size() <= 1 || !PathStartsWith(RealSource, RealRoot)) {
      continue;
    }
    // The metadata file may be taken from the archive's own webrelease folder; it is not packed.
    const QString Relative = RealSource.mid(RealRoot.size());
    if (!Relative.contains(QLatin1Char('/')) || Relative.section(QLatin1Char('/'), 0, 0) != Skeleton::WebRelease) {
      Fail(QStringLiteral("The archive directory %1 holds the layout's own file %2, which updating would pack "
                          "away or overwrite; choose the archive's own directory")
               .arg(ShownPath(ExcludeTrailingDelimiter(Root)), ShownPath(Source)));
    }
  }
}

std::uint64_t FolderSize(const QString& AFolder) {
  std::uint64_t Total = 0;
  QDirIterator It(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    It.next();
    Total += static_cast<std::uint64_t>(It.fileInfo().size());
  }
  return Total;
}

bool HoldsZipFile(const QString& AFolder) {
  const QStringList Files = QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  return std::any_of(Files.begin(), Files.end(), [](const QString& F) { return HasZipExtension(F); });
}

}  // namespace

void CheckArchiveUpdate(const TArchiveComparison& AComparison) { RequireNoSourcesInPackedFolders(AComparison); }

TArchiveUpdateResult ApplyArchiveUpdate(const TArchiveComparison& AComparison, const TZipWriteOptions& AZipOptions,
                                        std::uint64_t APackingLimit, const QStringList& AWrittenLater) {
  QSet<QString> WrittenLater;
  for (const QString& Place : AWrittenLater) {
    WrittenLater.insert(PathKey(Place));
  }
  const QString Root = AComparison.ArchiveDirectory();
  TArchiveUpdateResult Result;
  CheckArchiveUpdate(AComparison);

  // Plan: zip changes grouped by zip (one rewrite each), then deletions and copies on disk.
  std::vector<TZipWork> ZipWork;
  auto WorkFor = [&ZipWork](const QString& AZipFile) -> TZipWork& {
    for (TZipWork& W : ZipWork) {
      if (W.ZipFile == AZipFile) {
        return W;
      }
    }
    ZipWork.push_back({AZipFile, {}, {}});
    return ZipWork.back();
  };
  QList<QPair<QString, QString>> DiskDeletes;  // path, display
  QList<TDiskCopy> DiskCopies;
  QList<TUpdateAction> LaterActions;

  for (const TExistingArchiveItem* Leaf : AComparison.Leaves()) {
    if (!Leaf->Checked() || Leaf->Unsafe()) {
      continue;
    }
    const TUpdateState State = Leaf->State();
    if (State != usAbsent && State != usRemoved && State != usChanged) {
      continue;
    }
    if ((State == usAbsent || State == usChanged) && Leaf->ZipFileName().isEmpty() &&
        WrittenLater.contains(PathKey(Leaf->RelativePath()))) {
      // Reported here, in the order of the files; the later step of the same command writes it.
      LaterActions.append({State == usChanged ? uaReplaced : uaAdded, Leaf->DisplayPath(), QString()});
      continue;
    }
    const QString Display = Leaf->DisplayPath();
    const bool InZip = !Leaf->ZipFileName().isEmpty();
    if (State == usRemoved) {
      if (InZip) {
        WorkFor(Leaf->ZipFileName()).Deletes.append({Leaf->ZipEntryName(), Display});
      } else {
        DiskDeletes.append({Leaf->ArchiveFullFileName(), Display});
      }
      continue;
    }
    const QString Source = Leaf->OriginalFileFullFileName();
    if (!QFileInfo(Source).isFile()) {
      if (State == usChanged) {
        Result.Actions.append({uaSourceMissing, Display, NativePath(Source)});
      }
      continue;  // an absent file whose source went away is skipped silently
    }
    const bool Replaces = State == usChanged;
    const TExistingArchiveItem* Zip = Leaf->ContainingZip();
    if (Zip) {
      TZipWork& Work = WorkFor(Zip->ArchiveFullFileName());
      const QString EntryName = Leaf->PathInZip();
      TZipAdd Add{EntryName, Source, Display, Replaces, QString()};
      if (Replaces && InZip && Leaf->ZipEntryName() != EntryName) {
        Work.Deletes.append({Leaf->ZipEntryName(), QString()});
      } else if (Replaces && !InZip) {
        Add.DiskCopy = Leaf->ArchiveFullFileName();
        Add.Display = Zip->RelativePath() + QLatin1Char('!') + EntryName;
      }
      Work.Adds.append(Add);
    } else {
      // The old copy is where the new one goes (PathInZip is its archive path): replaced
      // in place, never deleted first.
      DiskCopies.append({Source, Root + Leaf->PathInZip(), Display, Replaces});
    }
  }

  // The zips.
  for (const TZipWork& Work : ZipWork) {
    RequireNoLink(Root, Work.ZipFile, false);
    TZipUpdate Update(Work.ZipFile);
    for (const TZipDelete& Delete : Work.Deletes) {
      Update.DeleteEntry(Delete.EntryName);
    }
    for (const TZipAdd& Add : Work.Adds) {
      Update.AddFile(Add.EntryName, Add.Source);
    }
    if (!Update.HasChanges()) {
      continue;
    }
    // What the rewrite would carry over is read back first: a damaged entry is stored again
    // from its source; one without a source is named, and the zip is left as it is (nothing
    // of it is lost); a second entry of a name goes.
    QStringList Duplicates;
    QStringList Unrepaired;
    QList<TUpdateAction> Repairs;
    for (const QString& Name : Update.DamagedEntries(&Duplicates)) {
      const TExistingArchiveItem* Source = nullptr;
      for (const TExistingArchiveItem* Leaf : AComparison.Leaves()) {
        if (Leaf->ZipFileName() == Work.ZipFile && Leaf->ZipEntryName() == Name && !Leaf->Unsafe() &&
            QFileInfo(Leaf->OriginalFileFullFileName()).isFile()) {
          Source = Leaf;
          break;
        }
      }
      const QString Display = NativePath(Work.ZipFile.mid(Root.size())) + QLatin1Char('!') + Name;
      if (Source) {
        Update.AddFile(Name, Source->OriginalFileFullFileName());
        Repairs.append({uaReplaced, Display, QStringLiteral("the entry was damaged")});
      } else {
        Result.Actions.append({uaDamaged, Display, QStringLiteral("the entry is damaged and the layout has no source for it")});
        Unrepaired.append(Name);
      }
    }
    if (!Unrepaired.isEmpty()) {
      const QString Reason = QStringLiteral("the zip is left as it is: it holds the damaged entry %1").arg(Unrepaired.first());
      for (const TUpdateAction& Repair : Repairs) {
        Result.Actions.append({uaNotStored, Repair.Path, Reason});
      }
      for (const TZipAdd& Add : Work.Adds) {
        Result.Actions.append({uaNotStored, Add.Display, Reason});
      }
      continue;
    }
    Result.Actions.append(Repairs);
    for (const QString& Name : Duplicates) {
      Result.Actions.append({uaDeleted, NativePath(Work.ZipFile.mid(Root.size())) + QLatin1Char('!') + Name,
                             QStringLiteral("a second entry of this name")});
    }
    const TZipWriteResult Written = Update.Commit(AZipOptions);
    for (const TZipDelete& Delete : Work.Deletes) {
      if (!Delete.Display.isEmpty()) {
        Result.Actions.append({uaDeleted, Delete.Display, QString()});
      }
    }
    const std::set<QString> Stored(Written.StoredEntries.begin(), Written.StoredEntries.end());
    for (const TZipAdd& Add : Work.Adds) {
      if (Stored.count(Add.EntryName)) {
        Result.Actions.append({Add.Replaces ? uaReplaced : uaAdded, Add.Display, QString()});
        if (!Add.DiskCopy.isEmpty()) {
          DiskDeletes.append({Add.DiskCopy, QString()});
        }
      } else {
        QString Reason;
        for (const TZipSkippedFile& Skipped : Written.Skipped) {
          if (Skipped.EntryName == Add.EntryName) {
            Reason = Skipped.Reason;
          }
        }
        Result.Actions.append({uaNotStored, Add.Display, Reason});
      }
    }
  }

  // Files on disk; what an interrupted run left goes first.
  QList<QPair<QString, QString>> Leftovers;
  for (const QString& Leftover : AComparison.Leftovers()) {
    const QFileInfo Info(Root + Leftover);
    if (Info.exists() || Info.isSymLink()) {  // one gone since the comparison is not asked for
      Leftovers.append({Root + Leftover, NativePath(Leftover)});
    }
  }
  DiskDeletes = Leftovers + DiskDeletes;
  for (const auto& Delete : DiskDeletes) {
    DeleteArchiveFile(Root, Delete.first);
    if (!Delete.second.isEmpty()) {
      Result.Actions.append({uaDeleted, Delete.second, QString()});
    }
  }
  for (const TDiskCopy& Copy : DiskCopies) {
    if (AZipOptions.ShouldCancel && AZipOptions.ShouldCancel()) {
      throw ECancelled();
    }
    CopyIntoArchive(Root, Copy.Source, Copy.Target, Copy.Replaces);
    Result.Actions.append({Copy.Replaces ? uaReplaced : uaAdded, Copy.Display, QString()});
  }
  Result.Actions.append(LaterActions);

  // Folders that have no zip yet are packed as creating the archive packs them: every
  // folder at the top but webrelease, by its name; model and output whole, or each model on
  // its own when the folder already holds the models' zips or is above the packing limit.
  QStringList Folders =
      QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  std::sort(Folders.begin(), Folders.end());
  for (const QString& Name : Folders) {
    if (Name == Skeleton::WebRelease) {
      continue;
    }
    const QString Folder = Root + Name;
    const bool Models = Skeleton::IsModelsFolder(Name);
    if (Models && !QFileInfo::exists(Folder + QStringLiteral(".zip")) &&
        (HoldsZipFile(Folder) || FolderSize(Folder) > APackingLimit)) {
      QStringList SubFolders =
          QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks);
      std::sort(SubFolders.begin(), SubFolders.end());
      for (const QString& Sub : SubFolders) {
        const QString SubFolder = Folder + QLatin1Char('/') + Sub;
        if (!QFileInfo::exists(SubFolder + QStringLiteral(".zip"))) {
          PackFolder(Root, SubFolder, SubFolder + QStringLiteral(".zip"), AZipOptions, Result);
        }
      }
    } else if (!QFileInfo::exists(Folder + QStringLiteral(".zip"))) {
      PackFolder(Root, Folder, Folder + QStringLiteral(".zip"), AZipOptions, Result);
    }
  }
  return Result;
}

// ---------------------------------------------------------------------------------------
// The pairs of the layout (a walk of the saver)


// ---------------------------------------------------------------------------------------
// The commands


QList<TExistingArchiveItem*> RemovedFilesOfCategories(const TArchiveComparison& AComparison,
                                                      const TArchiveLayout& ALayout) {
  QList<TExistingArchiveItem*> Files;
  QSet<QString> Owned;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    const TArchiveObject* Top = ALayout.TopLevel(I);
    const TNodeType Kind = Top->GetNodeType();
    if (Kind == ntCategory || Kind == ntCategoryCompressed || Kind == ntCategoryUncompressed) {
      QString Name = Top->GetName();
      Owned.insert(PathKey(Name.replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
  }
  for (TExistingArchiveItem* Leaf : AComparison.Leaves()) {
    if (Leaf->State() != usRemoved) {
      continue;
    }
    // The first part of the path is the top-level folder, or the zip's name without ".zip".
    const TExistingArchiveItem* Top = Leaf;
    while (Top->Parent()) {
      Top = Top->Parent();
    }
    if (Top != Leaf && !Leaf->Unsafe() && Owned.contains(PathKey(Top->Name()))) {
      Files.append(Leaf);
    }
  }
  return Files;
}

void CheckRemovedFilesOfCategories(TArchiveComparison& AComparison, const TArchiveLayout& ALayout, bool AChecked) {
  for (TExistingArchiveItem* Leaf : RemovedFilesOfCategories(AComparison, ALayout)) {
    if (AChecked) {
      AComparison.CheckWithAncestors(Leaf);
    } else {
      AComparison.SetChecked(Leaf, false);
    }
  }
}


