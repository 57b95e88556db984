// Extensions of file names. The last extension of a name runs from the last dot that comes
// after the last path separator or drive colon, dot included: "a/b.tar.gz" gives ".gz",
// ".hidden" gives ".hidden", "dir.v2/file" and "file" give none.
#pragma once

#include <QString>

// Where the last extension of AName starts (its dot); -1 when there is none.
qsizetype LastExtensionStart(const QString& AName);
// The last extension, dot included; empty when there is none.
QString ExtractLastExtension(const QString& AFileName);
// AFileName without its last extension (unchanged when it has none).
QString WithoutLastExtension(const QString& AFileName);
// Whether the last extension is ".zip" (any letter case) with a name before it: the builder's
// zips are named after the folder they pack, so a file called ".zip" is none of them.
bool HasZipExtension(const QString& AFileName);
