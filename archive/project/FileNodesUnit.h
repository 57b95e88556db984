// Adding files to a node of the layout, each with the description its extension rule gives.
#pragma once

#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"

#include <QStringList>

#include <functional>

// Appends a file node (origin fsManual) to ATarget for every name of ANames that is not empty
// and not yet a child's text, in one batch of updates. A file's directory is ATarget's
// directory, or the file's own folder when ATarget has none. The description lookup is
// rebuilt first.
void AddFileNodes(TArchiveLayout& ALayout, TExtensionRules& ARules, TArchiveObject* ATarget,
                  const QStringList& ANames);

// Where the files of the folder AFolder go among the children of AParent as a model of their
// own: models of different folders stay different even when the folders share a name
// ("runs/A/case1" and "runs/B/case1"). ACandidates are the names to try, the folder's own
// name first, then longer ones that set it apart (its parent folder's name in front, and so
// on). The first candidate child whose model directory is AFolder (or that has none) is
// Existing; else Existing is nullptr and Name is the first candidate no child has (the first
// numbered " 2", " 3", ... when every one is taken).
struct TModelPlace {
  TArchiveObject* Existing = nullptr;
  QString Name;
};
TModelPlace PlaceModelForFolder(const TArchiveObject* AParent, const QStringList& ACandidates,
                                const QString& AFolder);
// The candidate names of PlaceModelForFolder for AFolder: its name, then the names of the
// folders above it in front, joined with "_", each passed through AName (a program suffix).
QStringList ModelNameCandidates(const QString& AFolder, const std::function<QString(const QString&)>& AName = {});
