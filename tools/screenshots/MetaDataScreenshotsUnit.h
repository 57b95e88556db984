// The pictures of Quenmark's main window and about box, and of ravelstow's metadata dialog.
#pragma once

#include "ScreenshotTypesUnit.h"

QList<TShot> MetadataShots();
