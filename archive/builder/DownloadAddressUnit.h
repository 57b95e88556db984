// The download address of a file of the archive: where a reader of the metadata record gets it.
#pragma once

#include <QString>

// The address of AFileName in AFolderPart ("", "webrelease/", "model/", ...) of the archive
// named AArchiveName (its directory's own name), below AUrlRoot (the built-in default root when
// empty): the root as given, with a "/" after it, then the archive's name, the folders and the
// file name, each percent-encoded (UTF-8) as a URL path segment.
QString DownloadAddress(const QString& AUrlRoot, const QString& AArchiveName, const QString& AFolderPart,
                        const QString& AFileName);
// The name of an archive directory as its addresses give it ("/data/Lake_Model/" gives Lake_Model).
QString ArchiveNameOf(const QString& AArchiveDirectory);
