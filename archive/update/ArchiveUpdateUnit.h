// The archive update: the comparison of an existing archive directory (its files and the
// entries of its zip files) with where the layout puts its files, as a tree of items with
// check marks and states, and the update that brings the archive in line with the checked
// differences. The archive update dialog shows this tree; the core holds every rule.
#pragma once

#include "builder/ArchiveSaveUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "zip/ZipUnit.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What an item stands for in the archive.
enum TArchiveItemKind : std::uint8_t {
  akFolder,  // a folder on disk or inside a zip
  akZip,     // a zip file of the archive, shown like its folder and holding its entries
  akFile     // a file on disk or a zip entry, or a file of the layout
};

// The state of a leaf.
enum TUpdateState : std::uint8_t {
  usNone,       // neither in the archive nor in the layout (an empty folder entry of a zip)
  usAbsent,     // in the layout, absent from the archive: added when checked
  usRemoved,    // in the archive, no longer in the layout: deleted when checked
  usChanged,    // in both, modification times differ by more than 0.0001 day: replaced
  usUnchanged   // in both, times within 0.0001 day
};
QString UpdateStateName(TUpdateState AState);  // "absent", "removed", "changed", "unchanged"

// Two modification times differ for the update when they are more than 0.0001 day apart.
bool ModificationTimesDiffer(const QDateTime& A, const QDateTime& B);

// Row colours (opaque ARGB), drawn at opacity 0.4 in this order.
constexpr std::uint32_t UpdateAbsentColour = 0xFF0000FFu;    // blue
constexpr std::uint32_t UpdateRemovedColour = 0xFFFF0000u;   // red
constexpr std::uint32_t UpdateChangedColour = 0xFFFFFF00u;   // yellow
constexpr double UpdateColourOpacity = 0.4;

// A zip entry name that could reach outside the folder it is unpacked into: a ".." part, a
// leading "/" or "\", or a drive letter. Such entries are shown and never acted on.
bool IsUnsafeZipEntryName(const QString& AEntryName);

class TArchiveComparison;

class TExistingArchiveItem {
 public:
  TExistingArchiveItem(const TExistingArchiveItem&) = delete;
  TExistingArchiveItem& operator=(const TExistingArchiveItem&) = delete;

  const QString& Name() const { return FName; }
  TExistingArchiveItem* Parent() const { return FParent; }
  TArchiveItemKind Kind() const { return FKind; }
  // The children by the key under which they were entered (the name, see TArchiveComparison).
  const QMap<QString, TExistingArchiveItem*>& ChildItems() const { return FChildItems; }
  // The children in the order they were made.
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TExistingArchiveItem* Child(int AIndex) const { return FChildren[static_cast<size_t>(AIndex)].get(); }
  bool IsLeaf() const { return FChildren.empty(); }
  // The item's place among its parent's children (among the top-level items for a
  // top-level item): Parent()->Child(Row()) is the item itself.
  int Row() const { return FRow; }

  // In the archive: the full path of a file on disk or of a zip file; the last name part of
  // a zip entry. Empty when the archive does not hold the file.
  const QString& ArchiveFullFileName() const { return FArchiveFullFileName; }
  const QDateTime& ArchiveLastModified() const { return FArchiveLastModified; }
  // For a zip entry: the zip holding it (full path) and its name as stored.
  const QString& ZipFileName() const { return FZipFileName; }
  const QString& ZipEntryName() const { return FZipEntryName; }
  // An unsafe zip entry, or a layout place that is no plain relative path: shown, never
  // checked, never acted on.
  bool Unsafe() const { return FUnsafe; }

  // In the layout: the full path of the source file; empty when the layout has no such file.
  const QString& OriginalFileFullFileName() const { return FOriginalFileFullFileName; }
  const QDateTime& OriginalFileLastModified() const { return FOriginalFileLastModified; }

  // The tooltip.
  const QString& Hint() const { return FHint; }
  bool Checked() const { return FChecked; }

  // The state of a leaf (usNone for an item with children).
  TUpdateState State() const;
  // The colours of the row in drawing order: a leaf its state's colour; an item with
  // children blue, red and yellow for each state found among the leaves below it.
  QList<std::uint32_t> Colours() const;
  // Every leaf below this item (itself when it is a leaf), depth first.
  QList<TExistingArchiveItem*> Leaves() const;

  // The nearest enclosing zip item, or nullptr.
  TExistingArchiveItem* ContainingZip() const;
  // The item's path inside its zip ("/" separators), or relative to the archive directory
  // when it lies in no zip.
  QString PathInZip() const;
  // The item's path relative to the archive directory ("/" separators; a zip item's path
  // names the zip file).
  QString RelativePath() const;
  // How the item is listed: its path in the archive, inside a zip the zip's path, "!" and
  // the entry's path (bin.zip!solver.exe, model/model.Regional.zip!run.nam).
  QString DisplayPath() const;

 private:
  friend class TArchiveComparison;
  TExistingArchiveItem(TExistingArchiveItem* AParent, QString AName, TArchiveItemKind AKind)
      : FParent(AParent), FName(std::move(AName)), FKind(AKind) {}

  TExistingArchiveItem* FParent;
  QString FName;
  TArchiveItemKind FKind;
  int FRow = 0;
  std::vector<std::unique_ptr<TExistingArchiveItem>> FChildren;
  QMap<QString, TExistingArchiveItem*> FChildItems;
  QDateTime FArchiveLastModified;
  QString FArchiveFullFileName;
  QString FZipFileName;
  QString FZipEntryName;
  bool FUnsafe = false;
  QDateTime FOriginalFileLastModified;
  QString FOriginalFileFullFileName;
  // The sizes (-1 unknown), and for a zip entry its CRC; FContentDiffers is set when a zip
  // entry whose time lies within the tolerance holds other bytes than its source.
  std::int64_t FArchiveSize = -1;
  std::int64_t FOriginalSize = -1;
  bool FHasArchiveCrc = false;
  std::uint32_t FArchiveCrc = 0;
  bool FContentDiffers = false;
  QString FHint;
  bool FChecked = false;
};

// The comparison tree. The archive pass enters the archive's files and zip entries, then
// the layout pass enters the layout's files and checks what is absent or changed, with
// every ancestor of such an item.
//
// Items pair up by name: a zip file is entered under its name without ".zip", so a folder
// packed into it meets its entries, and a folder next to a zip of the same name (files the
// zip writer did not store) is merged with the zip's item. Files and folders never pair
// with each other: when a name is taken by the other kind, the newcomer gets a key of its
// own. Zip files are read only where the archive builder makes them: directly in the
// archive directory and directly in its "model" and "output" folders; any other zip file
// is an ordinary file of the archive.
class TArchiveComparison {
 public:
  explicit TArchiveComparison(QString AArchiveDirectory);
  ~TArchiveComparison();
  TArchiveComparison(const TArchiveComparison&) = delete;
  TArchiveComparison& operator=(const TArchiveComparison&) = delete;

  // The archive directory, with "/" separators and a trailing "/".
  const QString& ArchiveDirectory() const { return FArchiveDirectory; }

  // Archive pass, from plain inputs. ARelativePath has "/" separators.
  void AddArchiveFile(const QString& ARelativePath, const QDateTime& AModified, std::int64_t ASize = -1);
  void AddArchiveZip(const QString& ARelativePath, const QDateTime& AModified,
                     const QList<TZipEntryInfo>& AEntries);
  // Layout pass for one pair, with the source file's modification time.
  void AddLayoutFile(const TFileUpdateInfo& AInfo, const QDateTime& ASourceModified, std::int64_t ASourceSize = -1);

  // Whether a file of the archive at ARelativePath is read as a zip.
  static bool IsArchiveZip(const QString& ARelativePath);

  // Builds the whole tree: lists every file below the directory (ListArchiveFiles), reads the zips, then enters AUpdateItems with the
  // modification times of their source files. A missing directory throws EArchiveError;
  // an unreadable zip throws EZipError.
  void Build(const QList<TFileUpdateInfo>& AUpdateItems);

  int TopLevelCount() const { return static_cast<int>(FTopItems.size()); }
  TExistingArchiveItem* TopLevel(int AIndex) const { return FTopItems[static_cast<size_t>(AIndex)].get(); }
  const QMap<QString, TExistingArchiveItem*>& TopLevelItems() const { return FTopLevelItems; }
  // The item at a key path ("bin/solver.exe" finds the entry solver.exe of bin.zip).
  TExistingArchiveItem* FindItem(const QString& AKeyPath) const;
  // Every leaf, depth first in the order the items were made.
  QList<TExistingArchiveItem*> Leaves() const;
  // Temporary files an interrupted run left (relative paths); the update deletes them.
  const QStringList& Leftovers() const { return FLeftovers; }

  // The user changed an item's check mark: every item below it takes the same state.
  // Unsafe entries stay unchecked.
  void SetChecked(TExistingArchiveItem* AItem, bool AChecked);
  // A check the update makes itself: ALeaf and every ancestor up to the first one checked
  // already (unless ALeaf is unsafe).
  void CheckWithAncestors(TExistingArchiveItem* ALeaf);

 private:
  using TItemList = std::vector<std::unique_ptr<TExistingArchiveItem>>;
  using TItemMap = QMap<QString, TExistingArchiveItem*>;
  TExistingArchiveItem* MakeItem(TExistingArchiveItem* AParent, const QString& AKey,
                                 const QString& AName, TArchiveItemKind AKind, const QString& AHint);
  TExistingArchiveItem* Container(TExistingArchiveItem* AParent, const QString& AName,
                                  const QString& AHint);
  TExistingArchiveItem* FileItem(TExistingArchiveItem* AParent, const QString& AName,
                                 const QString& AHint, bool& AMade);
  TExistingArchiveItem* ZipItem(TExistingArchiveItem* AParent, const QString& AZipName);
  TItemMap& MapOf(TExistingArchiveItem* AParent);
  TItemList& ListOf(TExistingArchiveItem* AParent);
  void FillFromZip(TExistingArchiveItem* AZipItem, const QList<TZipEntryInfo>& AEntries);

  QString FArchiveDirectory;
  QStringList FLeftovers;
  TItemList FTopItems;
  TItemMap FTopLevelItems;
};


// What one step of the update did.
enum TUpdateActionKind : std::uint8_t {
  uaAdded,       // a file was copied into the archive or stored in a zip
  uaDeleted,     // a file or zip entry was deleted
  uaReplaced,    // a file or zip entry was replaced by its source
  uaPacked,      // a folder was packed into a zip of its name
  uaNotStored,   // a file could not be stored in a zip and stays unpacked, or is missing
  uaSourceMissing,  // a checked file's source no longer exists; the archive copy is kept
  uaKept,           // a file no longer in the layout was left unchecked and stays in the archive
  uaDamaged         // a zip entry that does not read back and that no source of the layout replaces
};
QString UpdateActionName(TUpdateActionKind AKind);  // "added", "deleted", ...

struct TUpdateAction {
  TUpdateActionKind Kind;
  QString Path;    // as DisplayPath shows it
  QString Detail;  // the reason for uaNotStored
};

struct TArchiveUpdateResult {
  QList<TUpdateAction> Actions;
  // Full paths of files that stay unpacked because the zip writer did not store them.
  QStringList SkippedFiles;
  // Set by UpdateAndCloseTask.
  bool ReadmeUpdated = false;
  bool MetadataUpdated = false;
};

// What the update left out of line with the layout: every file not stored (with its reason)
// or not replaced because its source went away, as "path (reason)"; empty when none.
QStringList NotInLineWithLayout(const TArchiveUpdateResult& AResult);
// The files no longer in the layout that the update left in the archive (uaKept): the
// listings, made from the layout, do not describe them.
QStringList KeptRemovedFiles(const TArchiveUpdateResult& AResult);
// The message for both: "The archive is not in line with the layout: N files were not
// stored or not replaced: ...", then the kept files. Empty when there is none.
QString NotInLineMessage(const TArchiveUpdateResult& AResult);

// The update of "Update and Close", without the readme and metadata steps: adds, deletes
// and replaces the checked leaves (inside their zips where they lie in one), then packs the
// folders that have no zip of their name as creating the archive does, so that both make one
// archive: every folder at the top but webrelease (nonpublic and the user's categories
// included); model and output whole, or each model on its own when the folder holds the
// models' zips or its files total more than APackingLimit bytes.
// A folder is deleted after packing only as far as its files were stored; files the zip
// writer did not store stay where they are and are reported. Unsafe entries are left alone.
// Errors of the file system and of the zip writer throw EArchiveError (EZipError is the same type);
// steps already done stay done.
// What ApplyArchiveUpdate refuses before its first write (EArchiveError): an archive
// directory that holds the layout's own files where the update would pack them away.
void CheckArchiveUpdate(const TArchiveComparison& AComparison);
// AWrittenLater are the places (relative to the archive directory) that a later step writes
// whole (the readme with its listings, the record with its entries): they are not copied
// first, so that they are never seen without what is added to them.
TArchiveUpdateResult ApplyArchiveUpdate(const TArchiveComparison& AComparison,
                                        const TZipWriteOptions& AZipOptions = {},
                                        std::uint64_t APackingLimit = DefaultPackingLimit,
                                        const QStringList& AWrittenLater = {});

// Every file no longer in the layout that lies in a place one of the layout's categories owns
// (inside its folder or its zip: bin.zip!old.exe, model/..., webrelease/...). Files at the
// archive's top (the slots' files, SkippedFiles.txt) and unsafe entries are not among them.
QList<TExistingArchiveItem*> RemovedFilesOfCategories(const TArchiveComparison& AComparison,
                                                      const TArchiveLayout& ALayout);
// Checks (or unchecks) those files, so that the update deletes them (or keeps them).
void CheckRemovedFilesOfCategories(TArchiveComparison& AComparison, const TArchiveLayout& ALayout,
                                   bool AChecked = true);
