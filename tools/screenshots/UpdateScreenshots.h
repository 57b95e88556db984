// The picture of the archive update dialog.
#pragma once

#include "ScreenshotTypes.h"

QList<TShot> UpdateDialogShots();
