// One check of everything a create needs, found before anything is written: the window's
// "Check" and its Create list every problem at once, each with the place where it is mended;
// `ravelstow check` prints the same messages.
#pragma once

#include "builder/ArchiveChecksUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QList>
#include <QString>

#include <optional>

// LayoutCheckItems of the project's layout and archive directory, then: the placeholder
// download root when the download entries are to be written (only when AUrlRoot is given;
// APlaceholderMessage, empty: the command line's), a metadata record that does not read (or,
// not stopping a create, which asks about it, one that the standard's schema refuses), and
// the archive directory's problem (none named, not there, not empty, unfinished), then the
// files from elsewhere as warnings (FilesFromElsewhereItems). The placeholder root, the record
// that does not read and the directory's problem stop a create, but for what a killed create
// or move left, which a create asks to remove.
QList<TCheckItem> ArchiveCheckItems(const TArchiveProject& AProject, const std::optional<QString>& AUrlRoot,
                                    const QString& APlaceholderMessage = QString());
// The items that stop a create.
int StoppingCount(const QList<TCheckItem>& AItems);
// What Create says when the check found AItems (some stopping): how many stop it, how many
// more would leave it incomplete (warnings are not counted) and that the list beside the
// pages names them all.
QString CheckSummary(const QList<TCheckItem>& AItems);
