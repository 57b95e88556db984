// The "Update Metadata" command and the checks an update makes of the metadata record first.
#pragma once

#include "tasks/ArchiveTasksUnit.h"

#include <QString>

// Before an update changes anything: when the download entries are to be written (the
// layout's "Add file URLs to metadata" and metadata file), refuses (EArchiveError) the
// placeholder root and a record that does not read, with the reader's message and line.
// APlaceholderMessage: the refusal of the placeholder (empty: the command line's).
void CheckMetadataUpdate(TArchiveProject& AProject, const QString& AUrlRoot,
                         const QString& APlaceholderMessage = QString());
// The reader's message (with its line) when the layout's metadata record does not read;
// empty when it reads or there is none.
QString MetadataRecordProblem(const TArchiveProject& AProject);

// The "Update Metadata" command of the main window without its window: the archive directory
// must exist (error), "Add file URLs to metadata" must be checked and the metadata file must
// exist (warnings); then the metadata file is copied into the archive's webrelease folder
// under its own name, replacing a file of that name, the saver's UpdateMetaData writes the
// download entries, and "Done" is shown. Returns whether the metadata was updated. The
// placeholder root and a record that does not read are refused (thrown) before the copy;
// errors of the update itself (no metadata file in webrelease, a failed write) throw.
bool UpdateMetadataTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks);
