// The pictures of Quenmark's main window and about box, and of ravelstow's metadata dialog.
#pragma once

#include "ScreenshotList.h"

QList<TShot> MetadataShots();
