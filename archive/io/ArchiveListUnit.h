// Archive lists (".axml", written by Gridwright for each model run): reading them into model
// and file nodes of the archive tree (the operations of the list of archive lists are in
// project/ArchiveListEditUnit).
//
// An archive list's document element holds group elements with a "FileType" attribute (and
// optionally "Model_Name"); each group holds entries ("FileName" entries name one file each,
// absolute or relative to the list's folder) which may carry their own "Model_Name" and
// "FileType". File types naming input go under "model", output under "output"; any other
// group's files go straight into the top-level category named like the group element.
//
// A name file among the archive lists (IsNameFileName, io/NameFileUnit) gives one model named
// after it, under "model" with the files the run reads and under "output" with those it writes.
#pragma once

#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

// Brings the archive-list part of the tree in line with the project's archive lists: every
// list is read in order; a node a list names again stays where it is (so the models' order the
// user gave, and the structure file holds, survives) and records the first list naming it; new
// nodes are added after the known ones (sorted by text outside "model" and "output"); then
// the unedited nodes no list named and the deleted ones of lists no longer listed are thrown
// away (files, then models, then categories left empty). Throws EArchiveLayoutError on a
// missing "FileType" or "Model_Name", an unknown category, an unsafe model name, malformed XML
// or a name file that does not read; the nodes made so far stay, nothing is thrown away and
// nothing is sorted.
void ReadArchiveLists(TArchiveLayout& ALayout, TExtensionRules& ARules);
// Reads one archive list (a missing file is skipped) into the tree, with the description
// lookup rebuilt first. Throws as ReadArchiveLists.
void ReadArchiveList(TArchiveLayout& ALayout, TExtensionRules& ARules, const QString& AFileName);
