// The mark of an archive directory that a command is writing: a small file at its top,
// written (and on the disk) before the command's first write and removed after its last
// rename. A directory that holds it after the command is gone holds an unfinished archive:
// the run was killed, or its clean-up could not remove everything.
#pragma once

#include <QLatin1String>
#include <QString>

// Begins with the builder's temporary prefix (IsTemporaryFileName), so that the layout checks
// never take it for a file of the archive; the listings of the archive leave it out.
inline constexpr QLatin1String UnfinishedMarkName(".ravelstow-unfinished");

// Writes the mark naming the command ("create", "move", "update"). False with the reason.
bool MarkUnfinished(const QString& ADirectory, const QString& ACommand, QString& AError);
// Removes the mark (none there is no error). False with the reason.
bool ClearUnfinishedMark(const QString& ADirectory, QString& AError);
// The command the mark names; empty when the directory holds no mark.
QString UnfinishedCommand(const QString& ADirectory);
// The problem of a directory holding the mark, naming the command and what lies at the
// directory's top; empty when there is no mark.
QString UnfinishedArchiveProblem(const QString& ADirectory);
// What lies at the directory's top but the mark, at most AMost names then "and N more".
QString TopLevelNamesText(const QString& ADirectory, qsizetype AMost = 10);
