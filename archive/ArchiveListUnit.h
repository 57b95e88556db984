// Archive lists (".axml", written by Gridwright for each model run): reading them into model
// and file nodes of the archive tree, and the operations of the list of archive lists.
//
// An archive list's document element holds group elements with a "FileType" attribute (and
// optionally "Model_Name"); each group holds entries ("FileName" entries name one file each,
// absolute or relative to the list's folder) which may carry their own "Model_Name" and
// "FileType". File types naming input go under "model", output under "output"; any other
// group's files go straight into the top-level category named like the group element.
#pragma once

#include "ArchiveProjectUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

// Rebuilds the archive-list part of the tree from the project's archive lists: stale nodes are
// thrown away (files, then models, then categories left empty), every list is read in order,
// and every category but "model" and "output" is sorted. Throws EArchiveLayoutError on a
// missing "FileType" or "Model_Name", an unknown category, an unsafe model name or malformed
// XML; the nodes made so far stay and the tree is not sorted.
void ReadArchiveLists(TArchiveProject& AProject);
// Reads one archive list (a missing file is skipped) into the tree, with the description
// lookup rebuilt first. Throws as ReadArchiveLists.
void ReadArchiveList(TArchiveProject& AProject, const QString& AFileName);

// "Select individual archive lists": the names are appended as they are, the project is
// marked changed, and the lists are read again (call with an empty list after a cancel).
void AddArchiveLists(TArchiveProject& AProject, const QStringList& AFileNames);
// "Select Archive List Directory": every "*.axml" in AFolder and its sub-folders is appended
// (sorted by path) and the lists are read again. An empty AFolder only reads them again.
void AddArchiveListDirectory(TArchiveProject& AProject, const QString& AFolder);
// Files dropped on the list: the entries and every existing dropped ".axml" are merged into
// one sorted list without duplicates. Returns false, changing nothing, when the number of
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
                        const TAskQuestion& AAskQuestion, const TShowMessage& AShowMessage);
