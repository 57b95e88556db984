// Names of models, folders and categories become folder names inside the archive. A name
// that is empty, "." or "..", or holds a path separator or a drive colon could make the
// archive builder write outside the archive directory, so readers refuse it.
#pragma once

#include <QString>

// The refusal of a file that would take the place of another in the archive: ASource to be
// put at ATarget, where a file already is (or is to be). Both paths are shown natively.
QString PlaceTakenMessage(const QString& ASource, const QString& ATarget);

bool IsSafeArchiveName(const QString& AName);
// The clause that ends the readers' error messages: why such a name is refused.
QString UnsafeArchiveNameReason();
