/*
 * Compares an archive directory with the files the layout wants in it, as a tree of folders, zips
 * and files. Build first enters what is on disk, opening the archive's zips as if they were
 * folders, then lays the wanted files over it, so a pair meets in one item and State can tell
 * absent, removed, changed or unchanged. Items are found by key in their parent's map, while the
 * list beside it owns them. Places that are not plain relative paths are shown but stay unchecked.
 */
#include "ArchiveUpdateUnit.h"

#include "PathHelpersUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

const QString NoHint = QStringLiteral("no hint: ");

bool HasZipExtension(const QString& AName) {
  // The length test refuses a bare ".zip", which would leave no name.
  return AName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && AName.size() > 4;
}

QString WithoutLastExtension(const QString& AName) {
  const qsizetype Dot = AName.lastIndexOf(QLatin1Char('.'));
  // A leading dot does not count as an extension: ".x" stays whole, "a.b.zip" becomes "a.b".
  return Dot > 0 ? AName.left(Dot) : AName;
}

bool IsContainer(const TExistingArchiveItem* AItem) { return AItem->Kind() != akFile; }

// A key that no name part can be (parts never hold "/"), for an item whose name is taken by
// an item of the other kind.
QString DisplacedKey(const QString& AName, bool AContainer) {
  // The two suffixes differ so that a folder and a file displaced under one parent cannot share a
  // key.
  return AName + (AContainer ? QStringLiteral("/") : QStringLiteral("//"));
}

// The files below ADirectory, relative to it with "/" separators: the files of a folder by
// name, then its sub-folders by name. Symbolic links to folders are not followed.
void ListFiles(const QString& ADirectory, const QString& APrefix, QStringList& AFiles) {
  QDir Dir(ADirectory);
  QStringList Files = Dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  // Following a link to a parent folder would recurse without end.
  QStringList Folders =
      Dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
  std::sort(Files.begin(), Files.end());
  std::sort(Folders.begin(), Folders.end());
  for (const QString& F : Files) {
    // Files come before sub-folders, so Build meets "model/run1.zip" before "model/run1/a.txt" and
    // the zip's item is there for the folder to join.
    AFiles.append(APrefix + F);
  }
  for (const QString& F : Folders) {
    ListFiles(Dir.filePath(F), APrefix + F + QLatin1Char('/'), AFiles);
  }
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
    // No default label, so a compiler can warn of a state without a name.
    case usNone:
      break;
  }
  return QStringLiteral("none");
}

bool ModificationTimesDiffer(const QDateTime& A, const QDateTime& B) {
  if (!A.isValid() || !B.isValid()) {
    // One missing time counts as a difference, two missing times do not.
    return A.isValid() != B.isValid();
  }
  // The tolerance is 0.0001 days or 8.64 seconds, wide enough for the two-second steps of DOS
  // times in zips: 8 seconds apart is unchanged, 9 seconds is changed.
  const double Days = std::fabs(static_cast<double>(A.msecsTo(B))) / 86400000.0;
  return Days > 0.0001;
}

bool IsUnsafeZipEntryName(const QString& AEntryName) {
  if (AEntryName.startsWith(QLatin1Char('/')) || AEntryName.startsWith(QLatin1Char('\\'))) {
    return true;
  }
  // A drive letter counts even without a slash after it, as in "C:x".
  if (AEntryName.size() >= 2 && AEntryName.at(1) == QLatin1Char(':') && AEntryName.at(0).isLetter()) {
    return true;
  }
  // Backslashes count as separators on every platform, so "a\..\b" is caught; "a..b" has no part
  // equal to ".." and passes.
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
  // A filled name means that side has the file; AddArchiveFile and FillFromZip fill the archive's,
  // AddLayoutFile the layout's.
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
  return ModificationTimesDiffer(FArchiveLastModified, FOriginalFileLastModified) ? usChanged : usUnchanged;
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
  // Each colour appears at most once, in the fixed order absent, removed, changed, however many
  // leaves share it.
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
  // Starts at the parent: a zip item does not count as lying in itself.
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
  // A zip item's name lacks the extension, so "model/run1" becomes "model/run1.zip". Zips further
  // up keep their short name, which is also the name of the folder beside the zip.
  if (FKind == akZip && !FArchiveFullFileName.isEmpty()) {
    Parts.last() = QFileInfo(FArchiveFullFileName).fileName();
  }
  return Parts.join(QLatin1Char('/'));
}

QString TExistingArchiveItem::DisplayPath() const {
  // True for an entry read from a zip and for a file the archive lacks; if a zip lies above, the
  // result reads like "model/run1.zip!data/a.txt", with "/" kept after the mark.
  if (!FZipFileName.isEmpty() || FArchiveFullFileName.isEmpty()) {
    if (const TExistingArchiveItem* Zip = ContainingZip()) {
      const QString Entry = FZipEntryName.isEmpty() ? PathInZip() : FZipEntryName;
      return QDir::toNativeSeparators(Zip->RelativePath()) + QLatin1Char('!') + Entry;
    }
  }
  // A file on disk (also one next to a zip, which the zip writer did not store) or a zip file.
  return QDir::toNativeSeparators(RelativePath());
}

// ---------------------------------------------------------------------------------------
// TArchiveComparison

TArchiveComparison::TArchiveComparison(QString AArchiveDirectory)
    : FArchiveDirectory(IncludeTrailingDelimiter(QDir::cleanPath(InternalPath(AArchiveDirectory)))) {}

TArchiveComparison::~TArchiveComparison() = default;

// A null parent stands for the top level, here and in ListOf.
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
  // The list owns the item and keeps the order of arrival; the map holds a plain pointer for
  // lookup. A key already in use would be overwritten in the map.
  ListOf(AParent).push_back(std::move(Item));
  MapOf(AParent).insert(AKey, Result);
  return Result;
}

TExistingArchiveItem* TArchiveComparison::Container(TExistingArchiveItem* AParent, const QString& AName,
                                                    const QString& AHint) {
  const TItemMap& Map = MapOf(AParent);
  // A zip may be keyed by its short name or, if that was taken, by its full one; a folder
  // displaced by a file has the third key. Finding the zip here is what sends the contents of
  // folder "run1" into the item of "run1.zip".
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
  // AMade lets FillFromZip tell a new item from one that already has its data.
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
  // Keyed by the full name, which Container tries as its second key.
  return MakeItem(AParent, AZipName, Name, akZip, NoHint);
}

// Only zips at the top or directly in "model" or "output" are opened: "model/run1.zip" is, while
// "model/a/run1.zip" and "input/b.zip" count as plain files.
bool TArchiveComparison::IsArchiveZip(const QString& ARelativePath) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  if (!HasZipExtension(Parts.last())) {
    return false;
  }
  if (Parts.size() == 1) {
    return true;
  }
  return Parts.size() == 2 && (Parts.first() == QLatin1String("model") || Parts.first() == QLatin1String("output"));
}

void TArchiveComparison::AddArchiveFile(const QString& ARelativePath, const QDateTime& AModified) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  TExistingArchiveItem* Parent = nullptr;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    Parent = Container(Parent, Parts[I], NoHint);
  }
  bool Made = false;
  TExistingArchiveItem* Item = FileItem(Parent, Parts.last(), NoHint, Made);
  Item->FArchiveFullFileName = FArchiveDirectory + ARelativePath;
  Item->FArchiveLastModified = AModified;
}

void TArchiveComparison::AddArchiveZip(const QString& ARelativePath, const QDateTime& AModified,
                                       const QList<TZipEntryInfo>& AEntries) {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  TExistingArchiveItem* Parent = nullptr;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    Parent = Container(Parent, Parts[I], NoHint);
  }
  TExistingArchiveItem* Zip = ZipItem(Parent, Parts.last());
  // Set before FillFromZip, which copies it into the FZipFileName of the items it makes.
  Zip->FArchiveFullFileName = FArchiveDirectory + ARelativePath;
  Zip->FArchiveLastModified = AModified;
  FillFromZip(Zip, AEntries);
}

void TArchiveComparison::FillFromZip(TExistingArchiveItem* AZipItem, const QList<TZipEntryInfo>& AEntries) {
  for (const TZipEntryInfo& Entry : AEntries) {
    if (IsUnsafeZipEntryName(Entry.Name)) {
      // Shown under its whole stored name, never paired with the layout, never acted on.
      const QString Key = QLatin1Char('/') + Entry.Name;
      // The leading "/" keeps the key apart from ordinary parts; a repeated name is shown once.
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
    // A directory entry ends in "/", which would give an empty last part.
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
      // Made for its own sake, so that an empty folder shows too.
      Container(Parent, Parts.last(), NoHint);
      continue;
    }
    bool Made = false;
    TExistingArchiveItem* Item = FileItem(Parent, Parts.last(), NoHint, Made);
    // Of several entries with one name the first keeps its data.
    if (Made) {
      Item->FArchiveFullFileName = Parts.last();
      Item->FArchiveLastModified = Entry.Modified;
      Item->FZipFileName = AZipItem->FArchiveFullFileName;
      Item->FZipEntryName = Entry.Name;
    }
  }
}

void TArchiveComparison::AddLayoutFile(const TFileUpdateInfo& AInfo, const QDateTime& ASourceModified) {
  // Empty parts are dropped here, so a leading "/" is gone from Parts; the check below therefore
  // looks at the unsplit name.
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
  // A place that is not a plain relative path is shown and never acted on.
  Item->FUnsafe = Item->FUnsafe || IsUnsafeZipEntryName(AInfo.ArchiveFileName) ||
                  std::any_of(Parts.begin(), Parts.end(), [](const QString& P) { return P == QLatin1String("."); });
  Item->FOriginalFileFullFileName = AInfo.FullFileName;
  Item->FOriginalFileLastModified = ASourceModified;
  if (Parts.size() > 1) {
    Item->FHint = QLocale().toString(ASourceModified.toLocalTime(), QLocale::ShortFormat);
  }
  const TUpdateState State = Item->State();
  if (!Item->FUnsafe && (State == usAbsent || State == usChanged)) {
    // What needs copying starts checked, with the containers above it. The climb ends at the first
    // checked one, as a build has then checked everything above that already.
    for (TExistingArchiveItem* Up = Item; Up && !Up->FChecked; Up = Up->FParent) {
      Up->FChecked = true;
    }
  }
}

void TArchiveComparison::Build(const QList<TFileUpdateInfo>& AUpdateItems) {
  const QString Directory = ExcludeTrailingDelimiter(FArchiveDirectory);
  if (!QFileInfo(Directory).isDir()) {
    throw std::runtime_error("The archive directory does not exist");
  }
  QStringList Files;
  ListFiles(Directory, QString(), Files);
  for (const QString& Relative : Files) {
    const QFileInfo Info(FArchiveDirectory + Relative);
    if (IsArchiveZip(Relative)) {
      // An unreadable zip makes ReadZipEntries throw, which ends the build.
      AddArchiveZip(Relative, Info.lastModified(), ReadZipEntries(Info.filePath()));
    } else {
      AddArchiveFile(Relative, Info.lastModified());
    }
  }
  // Comes last, because a layout file pairs with an archive item only if that item exists by now.
  for (const TFileUpdateInfo& Info : AUpdateItems) {
    AddLayoutFile(Info, QFileInfo(Info.FullFileName).lastModified());
  }
}

TExistingArchiveItem* TArchiveComparison::FindItem(const QString& AKeyPath) const {
  const QStringList Parts = AKeyPath.split(QLatin1Char('/'));
  // Goes by keys, so "model/run1/a.txt" also reaches an entry of "run1.zip"; the result is null as
  // soon as a part is missing.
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
  // An item marked FUnsafe stays unchecked while its children are still visited; items above AItem
  // are not touched.
  AItem->FChecked = AChecked && !AItem->FUnsafe;
  for (const auto& Child : AItem->FChildren) {
    SetChecked(Child.get(), AChecked);
  }
}
