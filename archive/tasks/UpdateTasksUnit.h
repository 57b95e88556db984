// The "Update Archive" and "Update and Close" commands without their dialog.
#pragma once

#include "tasks/ArchiveTasksUnit.h"
#include "update/ArchiveUpdateUnit.h"
#include "tasks/UpdateTasksUnit.h"

#include <functional>
#include <memory>

// Refuses (EArchiveError, NotAnArchiveProblem) a project whose archive directory is not an
// archive of its layout, before anything is read or changed.
void RequireArchiveOfLayout(const TArchiveProject& AProject);

// The "Update Archive" command without its dialog: RequireArchiveOfLayout, the saver's pairs
// for the project's archive directory (every top-level node), then the comparison tree the
// dialog shows, with the default checks: what is absent or changed, and the files of the
// categories no longer in the layout (CheckRemovedFilesOfCategories). A missing source file, a missing archive directory or
// one that is no archive of the layout throws EArchiveError.
std::unique_ptr<TArchiveComparison> UpdateArchiveTask(TArchiveProject& AProject, const QString& AUrlRoot,
                                                         const TTaskCallbacks& ACallbacks);
// "Update and Close": RequireArchiveOfLayout again, ApplyArchiveUpdate over the checked leaves (AOnFilesUpdated hears its
// result, with a uaKept action for each file of a category no longer in the layout left unchecked), then "Update Readme.txt" without its question and "Done", then "Update Metadata"
// with its checks and messages.
TArchiveUpdateResult UpdateAndCloseTask(TArchiveProject& AProject, const TArchiveComparison& AComparison,
                                           const QString& AUrlRoot, const TTaskCallbacks& ACallbacks,
                                           const std::function<void(const TArchiveUpdateResult&)>& AOnFilesUpdated = {});
