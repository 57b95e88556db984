// The archive builder's commands of the main window as core functions, so that the window
// and the subcommands run the same steps: "Create Archive", "Move Files to Archive
// Directory", "Update Readme.txt" and the two description exports. Questions and messages go
// through the callbacks' dialog service; builder failures are thrown (EArchiveError; a cancel ECancelled).
#pragma once

#include "project/ArchiveProjectUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "FolderLockUnit.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct TTaskCallbacks {
  // Questions (Yes and No in an information box) and message boxes; none: every question
  // answers No and nothing is shown. Not owned.
  IDialogService* Dialogs = nullptr;
  std::function<void(double AFraction)> OnProgress;  // the builder's progress
  // Free bytes on the volume of a directory; QStorageInfo when unset.
  std::function<std::int64_t(const QString& ADirectory)> FreeSpace;
  // Asked between files and while packing; true stops the command with ECancelled
  // (no zip is left half written).
  std::function<bool()> ShouldCancel;
  // Set up the builder further before it runs (zip options, hooks).
  std::function<void(TArchiveSaver& ASaver)> ConfigureSaver;
  // The refusal of the placeholder download root (TArchiveSaver::PlaceholderRootMessage).
  QString PlaceholderRootMessage;
};

// The lock a command that writes the archive directory holds for its whole run (none when the
// directory does not exist: the command's own checks name that). A directory another command
// is writing (another process, or another command of this one's window) is refused at once:
// EArchiveError naming the folder.
std::unique_ptr<TFolderLock> LockArchiveDirectory(const QString& ADirectory);

// The root of the download addresses: AOverride when given, else the setting "FileUrlRoot".
QString FileUrlRoot(const QString& AOverride = QString());

// Every top-level node of the layout, in tree order.
QList<IArchiveNodeInterface*> TopLevelNodes(const TArchiveLayout& ALayout);

// Sets up a builder for a command: the root nodes, the download root, then the callbacks'
// progress, free-space query and further configuration.
void SetUpSaver(TArchiveSaver& ASaver, const QList<IArchiveNodeInterface*>& ARoots, const QString& AUrlRoot,
                const TTaskCallbacks& ACallbacks);

// "Create Archive" into the project's archive directory. Returns true when the archive was
// made ("Done" shown); false when a check stopped it (its message shown) or the problems
// question, or the question about a metadata record the standard refuses, was not answered Yes.
// A made archive counts as a change of the project: the caller marks it changed
// (SetShouldSaveFile) on its own thread once the command has ended; the command, which may run
// on a worker thread, leaves the layout as it was.
bool CreateArchiveTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks);
// "Move Files to Archive Directory": the same checks without size and free space, then the
// copy and the readme listings.
bool MoveFilesTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks);
// "Update Readme.txt": copies the project's readme over the archive's (asking first when one
// is there) and appends the listings. AShowMessages false is the silent form used by the
// archive update (no question, no "Done").
bool UpdateReadmeTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks,
                         bool AShowMessages = true);
// "Export Complete Descriptions" (dwAll) and "Export Model Descriptions" (dwModel, the models
// of every category) into ATextFileName, from every top-level node as the readme's listing.
void ExportDescriptionsTask(TArchiveProject& AProject, const QString& AUrlRoot, const QString& ATextFileName,
                               TDescriptionWriting AWhatToWrite);

// The file the list of skipped files is written to, in the archive directory.
QString SkippedFilesFileName(const QString& AArchiveDirectory);
