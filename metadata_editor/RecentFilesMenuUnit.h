// The "Open Recent" submenu of a main window's File menu: the program's recent files
// (TRecentFiles), numbered, the newest first; off while the list is empty. Choosing one that
// is gone says so and drops it (TakeRecentFile); one that is there is handed to the window's
// open command. The list is read from the program's settings file and written back whenever
// it changes.
#pragma once

#include "RecentFilesUnit.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class IDialogService;
class QAction;
class QMenu;

class TRecentFilesMenu : public QObject {
  Q_OBJECT

 public:
  using TOpen = std::function<void(const QString& AFileName)>;
  // Adds the submenu to AFileMenu (before ABefore, or at the end when it is null).
  TRecentFilesMenu(QMenu* AFileMenu, QAction* ABefore, const QString& ASettingsFile, IDialogService& ADialogs,
                   TOpen AOpen);

  QMenu* Menu() const { return FMenu; }
  // The entries shown, in the list's order.
  QList<QAction*> Entries() const;
  const TRecentFiles& Files() const { return FFiles; }
  // A file just opened or saved goes to the front of the list.
  void Add(const QString& AFileName);
  // The command of the menu entry for AFileName.
  void Choose(const QString& AFileName);

 private:
  void Changed();
  void Rebuild();

  QMenu* FMenu = nullptr;
  QList<QAction*> FEntries;  // one per place of the list, hidden while unused
  QString FSettingsFile;
  IDialogService& FDialogs;
  TOpen FOpen;
  TRecentFiles FFiles;
};
