// "Update Paths": moving the layout's paths from one directory to another.
#pragma once

#include "project/ArchiveProjectUnit.h"

#include <QString>

// "Update Paths" from the previous directory APrevious to ANew: archive lists, model
// directories and node texts that begin with APrevious begin with ANew instead, then the
// archive lists are read again. Returns the error text when refused ("The new directory does
// not exist.", "The previous directory has not been specified correctly."), else empty.
// Throws as ReadArchiveLists.
QString UpdatePaths(TArchiveProject& AProject, const QString& APrevious, const QString& ANew);
// The previous directory "Update Paths" proposes: for the first archive list, and then the
// first file of the tree (deleted nodes left out), that does not exist, the outermost of its
// folders that does not exist either, with a trailing "/" (the folder that was moved or
// renamed); empty when every one is there.
QString MissingPathsFolder(const TArchiveProject& AProject);
