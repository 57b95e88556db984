// What the screenshot renderer draws: one entry per picture, each making its window with the
// example layout. A new window gets its line in Screenshots() (ScreenshotListUnit.cpp).
#pragma once

#include "ScreenshotTypesUnit.h"

const QList<TShot>& Screenshots();
