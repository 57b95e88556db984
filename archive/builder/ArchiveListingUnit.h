// The files of a finished archive directory in the order the archive shows them.
#pragma once

#include <QString>
#include <QStringList>

// Every file below ADirectory, relative to it with "/" separators, in the order the archive
// shows them: the files at the top that are not zips, by name; then each folder and the zip
// of its name, by name, the zip first, then the folder's files by name and its sub-folders
// in the same way. For an archive just made this is the order in which it was made.
// Symbolic links to folders are not followed. The temporary files an interrupted run left
// (IsTemporaryFileName) are not listed; they go to ALeftovers, sorted, when it is given.
QStringList ListArchiveFiles(const QString& ADirectory, QStringList* ALeftovers = nullptr);
