/*
 * Shared helpers for the picture makers: message boxes answered without waiting for a click, a
 * menu opened together with its submenu, and fixed file names for Open Recent.
 */
#include "ScreenshotTypesUnit.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>

// An OK box gets OK, a Yes/No box gets No, and other button sets get Cancel.
TMessageAnswer TSilentDialogs::ShowMessage(TMessageKind, const QString& AText, TMessageButtons AButtons) {
  QTextStream(stderr) << "screenshots: a box was asked for and not shown: " << AText << '\n';
  return AButtons == mbOK ? maOK : AButtons == mbYesNo ? maNo : maCancel;
}

void OpenMenuAndSubmenu(QMainWindow* AWindow, QMenu* AFileMenu, QMenu* ASubmenu) {
  // The window is shown before the menu bar's geometry is read, so that the bar has been laid out.
  AWindow->show();
  QMenuBar* Bar = AWindow->menuBar();
  const QRect Title = Bar->actionGeometry(AFileMenu->menuAction());
  AFileMenu->popup(Bar->mapToGlobal(Title.bottomLeft()));
  AFileMenu->setActiveAction(ASubmenu->menuAction());
  const QRect Entry = AFileMenu->actionGeometry(ASubmenu->menuAction());
  // Right of the menu, not over its edge: where two popups overlap, the picture would depend on
  // the order they are drawn in.
  ASubmenu->popup(AFileMenu->mapToGlobal(QPoint(AFileMenu->width(), Entry.top())));
}

QStringList PictureRecentFiles(const QString& AExtension) {
  QStringList Files;
  for (const char* Name : {"valley-model-release/valley", "valley-model-release/drafts/valley-2026",
                           "basin-transport/basin-transport", "regional-model/regional"}) {
    // With "xml", the last name ends in "regional-model/regional.xml".
    Files.append(QStringLiteral("/home/modeller/archives/%1.%2").arg(QLatin1String(Name), AExtension));
  }
  return Files;
}
