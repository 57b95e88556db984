// Taking a whole model directory into the archive in one pass (the model files dialog's rules,
// no widgets): the listing of every file below a directory, the tree of its folders and files
// with check marks, the extensions found, in three check lists (model input and georef, output,
// ancillary) checked from the extension rules, the propagation of checks, and adding the
// checked files to the categories "ancillary", "model" and "output", grouped into models named
// after their folders.
//
// The name files among the files listed (io/NameFileUnit) decide for the folders that hold
// them: exactly the files they reach are checked there, and "OK" puts each where its role
// says (model or output); the files of other folders are checked by their extensions.
//
// Paths are held with "/" separators; a view shows them with NativePath.
#pragma once

#include "io/NameFileUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Every file below ADirectory, in all sub-folders: each folder's entries in name order
// (ignoring case), a file where it stands and a sub-folder's files at its place. Links to
// folders are not entered (they could lead in a circle); hidden files count. AProgress, when
// set, hears the number found so far now and then. The folders that cannot be read go to
// AUnreadable, when given (their files are missing from AFiles). Returns false, with what was
// found so far, when ACancel became true.
bool ListModelFiles(const QString& ADirectory, QStringList& AFiles, const std::atomic<bool>* ACancel = nullptr,
                    const std::function<void(int AFound)>& AProgress = {}, QStringList* AUnreadable = nullptr);
// The warning about the folders ListModelFiles could not read (the first ten named).
QString UnreadableFoldersWarning(const QStringList& AFolders);
// The warning about what ReadNameFilesAmong found wrong: the name files that do not read and
// the files named but missing (the first ten of each named); empty when nothing did.
QString NameFileReachWarning(const TNameFileReach& AReach);

// One item of the file tree: a folder or a file.
class TModelFileItem {
 public:
  bool IsFile() const { return FIsFile; }
  // What the row shows: a folder's name (the top item after shortening: its full path with a
  // trailing "/"), a file's full path.
  const QString& Text() const { return FText; }
  // A folder's full path with a trailing "/"; a file's full path (its tag string).
  const QString& Path() const { return FPath; }
  // A file's compound extension (ExtractCompoundExtension), lower-cased (A to Z); empty for a
  // folder.
  const QString& ExtensionKey() const { return FExtensionKey; }
  bool Checked() const { return FChecked; }
  // Whether a name file reaches this file, and as what.
  bool Reached() const { return FReached; }
  TNameFileRole Role() const { return FRole; }
  TModelFileItem* Parent() const { return FParent; }  // nullptr at the top level
  int Row() const { return FRow; }
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TModelFileItem* Child(int AIndex) const { return FChildren[static_cast<size_t>(AIndex)].get(); }

 private:
  friend class TModelFiles;
  bool FIsFile = false;
  bool FChecked = true;
  bool FReached = false;
  TNameFileRole FRole = nrModel;
  QString FText;
  QString FPath;
  QString FExtensionKey;
  TModelFileItem* FParent = nullptr;
  int FRow = 0;
  std::vector<std::unique_ptr<TModelFileItem>> FChildren;
  QHash<QString, TModelFileItem*> FFolders;  // the folder children by their exact text
};

// The three check lists, left to right.
enum TModelFilesList : std::uint8_t { mlModel, mlOutput, mlAncillary };
constexpr int ModelFilesListCount = 3;
// The label above a list: "Model (Input and Georef)", "Output", "Ancillary".
QString ModelFilesListCaption(TModelFilesList AList);
// The list that a rule of AType checks: the output types "Output", etAncillary "Ancillary",
// the input types "Model (Input and Georef)".
TModelFilesList ModelFilesListOf(TExtensionType AType);

// One entry of a check list: an extension found, as the first file with it wrote it.
struct TExtensionEntry {
  QString Extension;
  QString Key;  // lower-cased (A to Z)
  bool Checked = false;
};

// Told of every change of the tree or the lists, so that a view can follow.
class IModelFilesObserver {
 public:
  // The tree and the three lists are about to be filled anew, and have been.
  virtual void FilesAboutToBeReset() = 0;
  virtual void FilesReset() = 0;
  // The checks of these items changed (in no particular order).
  virtual void ItemChecksChanged(const std::vector<const TModelFileItem*>& AItems) = 0;
  // The check of entry ARow of AList changed.
  virtual void EntryCheckChanged(TModelFilesList AList, int ARow) = 0;

 protected:
  ~IModelFilesObserver() = default;
};

// What "OK" did: the nodes it made, in the order it made them (parents before their children),
// so that the whole add can be taken back as one step.
struct TModelFilesAddResult {
  std::vector<TArchiveObject*> MadeNodes;
  int FilesAdded = 0;
};

class TModelFiles {
 public:
  // AProject's extension rules and layout; not owned, must outlive this.
  explicit TModelFiles(TArchiveProject& AProject);
  ~TModelFiles();
  TModelFiles(const TModelFiles&) = delete;
  TModelFiles& operator=(const TModelFiles&) = delete;

  // Observers are not owned.
  void AddObserver(IModelFilesObserver* AObserver);
  void RemoveObserver(IModelFilesObserver* AObserver);

  // The directory last given to GetFileData ("/" separators, no trailing "/").
  const QString& DirectoryName() const { return FDirectoryName; }

  // Fills the tree and the lists from the files below ADirectoryName, as ListModelFiles gave
  // them (AFiles; the listing is the slow part and may run on another thread), with what the
  // name files among them reach (AReach, from ReadNameFiles; read here when not given).
  void GetFileData(const QString& ADirectoryName, const QStringList& AFiles, const TNameFileReach* AReach = nullptr);
  // The same, listing the directory here.
  void GetFileData(const QString& ADirectoryName);
  // What the name files among AFiles reach. Only reads the extension rules, so it may run on
  // another thread once PrepareNameFileReading has run on the rules' own.
  void PrepareNameFileReading();
  TNameFileReach ReadNameFiles(const QStringList& AFiles) const;
  // What the last GetFileData's name files reach (their problems and missing files).
  const TNameFileReach& NameFileReach() const { return FReach; }

  // The tree.
  int TopLevelCount() const { return static_cast<int>(FTopLevel.size()); }
  TModelFileItem* TopLevel(int AIndex) const { return FTopLevel[static_cast<size_t>(AIndex)].get(); }
  int FileCount() const { return FFileCount; }
  // Gives AItem and everything below it AChecked.
  void SetItemChecked(TModelFileItem* AItem, bool AChecked);

  // The lists: every extension found, sorted ignoring case, the same in all three.
  const std::vector<TExtensionEntry>& Entries(TModelFilesList AList) const {
    return FLists[static_cast<size_t>(AList)];
  }
  int EntryCount() const { return static_cast<int>(FLists[0].size()); }
  // Gives entry ARow of AList AChecked, and every file of the tree with that extension too.
  void SetEntryChecked(TModelFilesList AList, int ARow, bool AChecked);
  // The row of the entry for AExtension (ignoring case) in the lists, -1 when not found.
  int EntryRow(const QString& AExtension) const;

  // The extensions of the plain rules of the program types (etModelInput ... etOtherOutput)
  // that were found in any use of GetFileData, lower-cased; they are never emptied.
  const QSet<QString>& TypeExtensions(TExtensionType AType) const { return FTypeExtensions[AType]; }
  // A folder name AFolderName with the suffix of the program that AExtension (a single
  // extension) belongs to: "_Trackwell", "_Tallywick", "_SOLUTEX", "_Other", unless the name
  // already holds the program's name; unchanged for any other extension.
  QString ProgramFolderName(const QString& AFolderName, const QString& AExtension) const;

  // "OK": adds the checked files whose extension is checked in a list to the list's category
  // ("Ancillary" to "ancillary", then "Model (Input and Georef)" to "model", then "Output" to
  // "output"), all in one batch of layout updates. A checked file that a name file reaches
  // goes to "model" or "output" by its role instead.
  TModelFilesAddResult AddCheckedFiles();

 private:
  void Clear();
  void Shorten();
  void CheckListsFromRules();
  void NotifyItems(const std::vector<const TModelFileItem*>& AItems);
  void AddFilesToCategory(const QString& ACategory, std::vector<const TModelFileItem*> AFiles,
                          TModelFilesAddResult& AResult);
  TModelFileItem* FolderItem(const QString& AFolderPath);

  TArchiveProject& FProject;
  QString FDirectoryName;
  TNameFileReach FReach;
  std::vector<std::unique_ptr<TModelFileItem>> FTopLevel;
  int FFileCount = 0;
  std::array<std::vector<TExtensionEntry>, ModelFilesListCount> FLists;
  QHash<QString, std::vector<TModelFileItem*>> FFilesByExtension;  // by ExtensionKey
  // FModelInput ... FOtherOutput, by type (etAncillary's stays empty).
  std::array<QSet<QString>, ExtensionTypeCount> FTypeExtensions;
  // The folder item last used while filling, by its path without a trailing "/".
  QString FLastFolderPath;
  TModelFileItem* FLastFolder = nullptr;
  std::vector<IModelFilesObserver*> FObservers;
};
