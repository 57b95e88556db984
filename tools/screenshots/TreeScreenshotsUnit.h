// The pictures of the archive tree page, the archive-lists page and the tree's dialogs.
#pragma once

#include "ScreenshotTypesUnit.h"

QList<TShot> TreePageShots();
