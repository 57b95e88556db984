// Names of models, folders and categories become folder names inside the archive. A name
// that is empty, "." or "..", or holds a path separator or a drive colon could make the
// archive builder write outside the archive directory, so readers refuse it.
#pragma once

#include <QString>

bool IsSafeArchiveName(const QString& AName);
// The clause that ends the readers' error messages: why such a name is refused.
QString UnsafeArchiveNameReason();
