// The picture of the archive update dialog.
#pragma once

#include "ScreenshotTypesUnit.h"

QList<TShot> UpdateDialogShots();
