// The order of the models in "model" and "output" (the arrange-models dialog).
#pragma once

#include "project/ArchiveProjectUnit.h"

#include <QStringList>

// The arrange-models dialog's OK: the children of "model", then of "output", ordered by the
// position of their text in AModelNamesInDesiredOrder (ignoring case; not listed first).
void SortModels(TArchiveProject& AProject, const QStringList& AModelNamesInDesiredOrder);

