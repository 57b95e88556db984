// The help window: the HTML pages of the program's folder "Help", with a back button and the
// address of the page shown. One help window serves the main window and its dialogs;
// ShowHelpPage is what F1 and every Help button call. Both programs use it, each with its own
// pages (SetHelpProgram).
#pragma once

#include "HelpFolderUnit.h"

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QAction;
class QLineEdit;

// FindHelpFolder for the running program.
QString HelpFolder();
// The address of APage in AFolder: the folder and the page name joined as a path, every "\"
// read as "/"; a "#name" after the page name is the place on the page.
QUrl HelpPageUrl(const QString& AFolder, const QString& APage);

// The browser of the help window: a page that is not there shows a page that says so, with
// the folder the pages are looked for in.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int AType, const QUrl& AName) override;
};

class TfrmHelp : public QWidget {
  Q_OBJECT
 public:
  // AOwner: the window whose help this is (the main window); the help window is its child
  // and goes with it.
  explicit TfrmHelp(QWidget* AOwner = nullptr);

  // Shows APage of the help folder, without blocking.
  void ShowPage(const QString& APage);
  // Shows the page at AUrl; a web address goes to the user's browser.
  void Navigate(const QUrl& AUrl);

  QTextBrowser* Browser() const { return FBrowser; }
  QLineEdit* AddressBox() const { return FAddress; }
  QAction* BackAction() const { return FBack; }
  QString Folder() const { return FFolder; }
  void SetFolder(const QString& AFolder) { FFolder = AFolder; }

  // The window the help window belongs to when no modal dialog holds it.
  QWidget* Owner() const { return FOwner; }

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  friend TfrmHelp* HelpWindow(QWidget* AParent);
  // Keeps the window usable while a modal dialog runs: as the dialog's child it is not
  // blocked by it; when the dialog goes, it returns to its owner.
  void FollowModal(QWidget* AModal);
  void AddressEntered();
  void SourceChanged(const QUrl& AUrl);

  THelpBrowser* FBrowser = nullptr;
  QLineEdit* FAddress = nullptr;
  QAction* FBack = nullptr;
  QString FFolder;
  QPointer<QWidget> FOwner;
  QPointer<QWidget> FModal;
  // True while the address box is being set from the browser.
  bool FNavigating = false;
};

// The help window of AParent's window (made on first use, a child of the top-most window
// above AParent; without a parent one for the whole program).
TfrmHelp* HelpWindow(QWidget* AParent);
// Shows APage (a name from HelpPagesUnit) in the help window.
void ShowHelpPage(QWidget* AParent, const QString& APage);
// Hides the help window, if there is one (before a modal dialog is shown).
void HideHelpWindow(QWidget* AParent);
// F1 in AWindow (anywhere in it, its children included) shows APage.
void AddHelpKey(QWidget* AWindow, const QString& APage);
