// The operations of the list of archive lists: each changes the project's list and reads the
// lists again.
#pragma once

#include "project/ArchiveProjectUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

// Rebuilds the archive-list part of the project's tree (ReadArchiveLists of the layout with
// the project's rules).
void ReadArchiveLists(TArchiveProject& AProject);

// "Select individual archive lists": the names are appended as they are, the project is
// marked changed, and the lists are read again (call with an empty list after a cancel).
void AddArchiveLists(TArchiveProject& AProject, const QStringList& AFileNames);
// "Select Archive List Directory": every "*.axml" in AFolder and its sub-folders is appended
// (sorted by path), the project is marked changed when one was found, and the lists are read
// again. An empty AFolder only reads them again.
void AddArchiveListDirectory(TArchiveProject& AProject, const QString& AFolder);
// Files dropped on the list: every existing dropped ".axml" not yet listed (compared as paths)
// is appended after the entries, which keep their order. Returns false, changing nothing, when the number of
// entries stays the same; else the lists are read again.
bool DropArchiveLists(TArchiveProject& AProject, const QStringList& ADropped);
// Dragging entry AFrom onto entry ATo moves it there and reads the lists again. Returns false,
// changing nothing, for the same entry or an index outside the list.
bool MoveArchiveList(TArchiveProject& AProject, int AFrom, int ATo);
// The question of the list's "Delete" for the selected entries' names.
QString DeleteArchiveListsQuestion(const QStringList& ANames);
// The list's "Delete": with nothing selected the information "Nothing to delete."; else the
// question, and on Yes the entries are removed. Except with nothing selected, the lists are
// read again whatever the answer. Returns true when entries were removed.
bool DeleteArchiveLists(TArchiveProject& AProject, const QList<int>& ASelected,
                        IDialogService* ADialogs);
