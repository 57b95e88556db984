// What every picture of the screenshot renderer is made of: the entry (TShot), what each
// entry gets (TShotContext) and the dialog service that never blocks. The lists of entries
// (ScreenshotListUnit and the pages' units) include this, never each other.
#pragma once

#include "DialogServiceUnit.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QMainWindow;

// A dialog service that never blocks: every question is answered No (or Cancel), every file
// dialog cancelled; what would have been shown is printed, so a picture that should show a
// box does not silently show none.
class TSilentDialogs : public IDialogService {
 public:
  TMessageAnswer ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) override;
  std::optional<QString> OpenFileName(const TFileDialogRequest&) override { return std::nullopt; }
  QStringList OpenFileNames(const TFileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileName(const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> FolderName(const TFileDialogRequest&) override { return std::nullopt; }
  void Beep() override {}
  void SetBusy(bool) override {}
};

// What every entry gets.
struct TShotContext {
  QString Examples;      // a private copy of examples/, free to change
  QString Layout;        // its example.asxml
  QString Help;          // a copy of the help pages
  QString QuenmarkHelp;  // a copy of Quenmark's help pages
  IDialogService* Dialogs = nullptr;
  // A stand-in for the main window, for the windows that need an owner.
  QWidget* Owner = nullptr;
};

// Opens AFileMenu of AWindow's menu bar, and ASubmenu (one of its entries) beside it, as the
// user's clicks show them; the renderer draws the popups over the window.
void OpenMenuAndSubmenu(QMainWindow* AWindow, QMenu* AFileMenu, QMenu* ASubmenu);
// Made-up files for the pictures of Open Recent, the newest first, so that a picture does not
// depend on where the renderer runs.
QStringList PictureRecentFiles(const QString& AExtension);

struct TShot {
  QString Name;          // the file name without .png
  QString What;          // one line for the listing
  // Makes the window (shown or not; the renderer shows it) and returns the widget to draw.
  std::function<QWidget*(TShotContext&)> Make;
  // True for the main window and others that fill the screen: drawn at the screen sizes.
  bool FillsScreen = false;
  // The help page that shows the picture (it is copied to help/images/), if any.
  QString HelpPage;
};
