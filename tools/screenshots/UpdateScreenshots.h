// The picture of the archive update dialog.
#pragma once

#include "ScreenshotList.h"

QList<TShot> UpdateDialogShots();
