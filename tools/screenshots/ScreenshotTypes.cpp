/*
 * Answers the silent dialog service's message boxes without showing them, printing each text to
 * stderr.
 */
#include "ScreenshotTypes.h"

#include <QTextStream>

TMessageAnswer TSilentDialogs::ShowMessage(TMessageKind, const QString& AText, TMessageButtons AButtons) {
  QTextStream(stderr) << "screenshots: a box was asked for and not shown: " << AText << '\n';
  return AButtons == mbOK ? maOK : AButtons == mbYesNo ? maNo : maCancel;
}
