// Adding files to a node of the layout, each with the description its extension rule gives.
#pragma once

#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"

#include <QStringList>

// Appends a file node (origin fsManual) to ATarget for every name of ANames that is not empty
// and not yet a child's text, in one batch of updates. A file's directory is ATarget's
// directory, or the file's own folder when ATarget has none. The description lookup is
// rebuilt first.
void AddFileNodes(TArchiveLayout& ALayout, TExtensionRules& ARules, TArchiveObject* ATarget,
                  const QStringList& ANames);
