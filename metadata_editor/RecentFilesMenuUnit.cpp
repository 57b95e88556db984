/*
 * Keeps a submenu of recent files in step with the list and its settings file. The constructor
 * reads the list and makes a fixed set of entries. After that, Add and a refused Choose go through
 * Changed, which writes the file and lets Rebuild relabel, refill, show or hide the entries.
 */
#include "RecentFilesMenuUnit.h"

#include "DialogServiceUnit.h"

#include <QAction>
#include <QDir>
#include <QMenu>

TRecentFilesMenu::TRecentFilesMenu(QMenu* AFileMenu, QAction* ABefore, const QString& ASettingsFile,
                                   IDialogService& ADialogs, TOpen AOpen)
    : QObject(AFileMenu),
      FSettingsFile(ASettingsFile),
      FDialogs(ADialogs),
      FOpen(std::move(AOpen)),
      FFiles(ReadRecentFiles(ASettingsFile)) {
  FMenu = new QMenu(QStringLiteral("Open &Recent"), AFileMenu);
  FMenu->setObjectName(QStringLiteral("miOpenRecent"));
  AFileMenu->insertMenu(ABefore, FMenu);
  // The entries are made once and only shown anew: the list changes while one of them runs.
  for (int I = 0; I < TRecentFiles::MaxCount; ++I) {
    QAction* Entry = FMenu->addAction(QString());
    // The name is passed as a copy of the entry's data, so it stays valid when Rebuild refills
    // this entry during Choose.
    connect(Entry, &QAction::triggered, this, [this, Entry] { Choose(Entry->data().toString()); });
    FEntries.append(Entry);
  }
  Rebuild();
}

QList<QAction*> TRecentFilesMenu::Entries() const { return FEntries.mid(0, FFiles.Files().size()); }

void TRecentFilesMenu::Add(const QString& AFileName) {
  FFiles.Add(AFileName);
  Changed();
}

void TRecentFilesMenu::Choose(const QString& AFileName) {
  if (!TakeRecentFile(FFiles, FDialogs, AFileName)) {
    Changed();
    return;
  }
  if (FOpen) {
    FOpen(AFileName);
  }
}

void TRecentFilesMenu::Changed() {
  // The list is a convenience: a settings file that cannot be written costs no message.
  WriteRecentFiles(FSettingsFile, FFiles);
  Rebuild();
}

void TRecentFilesMenu::Rebuild() {
  const QStringList& Files = FFiles.Files();
  for (int I = 0; I < FEntries.size(); ++I) {
    QAction* Entry = FEntries[I];
    const bool Used = I < Files.size();
    QString Shown = Used ? QDir::toNativeSeparators(Files[I]) : QString();
    // A single ampersand in a menu text marks the shortcut key, so "R&D" must be given as "R&&D"
    // to show as typed.
    Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a "%1" inside a file name is not taken for a place marker.
    Entry->setText(QStringLiteral("&%1 %2").arg(I + 1).arg(Shown));
    Entry->setData(Used ? Files[I] : QString());
    Entry->setVisible(Used);
  }
  FMenu->setEnabled(!FFiles.IsEmpty());
}
