// Quenmark's main window: a menu bar and, filling the rest, the metadata editor panel, which
// does all the work on the record. The window adds the file commands with their dialogs, the
// question before a record with unsaved changes is left (closing, opening or dropping another
// file), opening the file named on the command line or dropped on the window, the search
// window, the validation service's web page, the help pages (Help menu, F1) and the about box.
//
// The window holds no rule: what is asked and what the dialogs propose is the core's
// (MetaDataFileActionsUnit), the record is the panel's, and every question and file dialog
// goes through the dialog service.
//
// Keyboard: Ctrl+O opens, Ctrl+S saves, Ctrl+Q closes, F1 shows the help; Alt and the underlined letters reach
// every menu; the panel's own keys (Ctrl+F search, F3, Ctrl+D, Space) work in the tree.
#pragma once

class QDockWidget;
class TframeValidation;

#include "MetaDataFileActionsUnit.h"
#include "frameMetaDataEditorUnit.h"
#include "frmAboutQuenmark.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TMetaDataFileDropGate;
class TRecentFilesMenu;

class TfrmMetaData : public QMainWindow {
  Q_OBJECT

 public:
  // ADialogs: every question, message and file dialog goes through it (not owned; a
  // TQtDialogService in the program, a scripted one in the tests). AArguments: the program's
  // arguments after its name; a first one naming an existing file is opened when the window
  // is first shown.
  explicit TfrmMetaData(IDialogService& ADialogs, const QStringList& AArguments = {}, QWidget* AParent = nullptr);
  ~TfrmMetaData() override;

  // "Quenmark 1.0".
  QString CaptionRoot() const { return FCaptionRoot; }
  // The size the window opens with on a screen whose free area is AAvailable: wide enough
  // for the tree's names beside the value panel, never larger than that area.
  QSize OpeningSize(const QSize& AAvailable) const;
  // The names the open and save dialogs propose.
  const TMetaDataFileNames& FileNames() const { return FFileNames; }
  // The file named on the command line, until the window is first shown.
  QString PendingFileName() const { return FFileName; }
  // The validation service's address in use (Quenmark.ini, else the placeholder).
  QString ValidationAddress() const { return FValidationAddress; }
  // File > Open Recent: the records last opened or saved.
  TRecentFilesMenu& RecentFiles() const { return *FRecentFiles; }
  // The size, place and splitter the window had when it was last closed (kept in
  // Quenmark.ini); the program asks for them before it first shows the window. False when
  // none are kept: the window keeps its opening size.
  bool RestoreWindowState();

  // Hands a web address to the desktop; tests record it instead.
  std::function<bool(const QString& AAddress)> OpenAddress;

  // The commands.
  void miOpenClick();
  // A file of Open Recent, with the question about unsaved changes first.
  void OpenRecentFile(const QString& AFileName);
  // "Save": true when the record was written.
  bool btnSaveXmlClick();
  void miExitClick();
  void miSearchClick();
  void miValidationServiceClick();
  // Quality Control > Validate (F7): shows the dock of findings and validates the record.
  void miValidateClick();
  // "Fill from data set…": the record's spatial and attribute sections from a data set.
  void miFillFromDataSetClick();
  void miAboutClick();
  // Help > Contents (F1): Quenmark's help pages.
  void miHelpContentsClick();

  // The designed controls.
  TframeMetaDataEditor* frameMetaDataEditor = nullptr;
  QMenu* miFile = nullptr;
  QMenu* miEdit = nullptr;
  QAction* miOpen = nullptr;
  QAction* miSave = nullptr;
  QAction* miFillFromDataSet = nullptr;
  QAction* miExit = nullptr;
  QMenu* miValidation = nullptr;
  QAction* miValidationService = nullptr;
  QAction* miValidate = nullptr;
  QDockWidget* dockFindings = nullptr;         // made on first use
  TframeValidation* frameValidation = nullptr;
  QAction* miSearch = nullptr;
  QMenu* miHelp = nullptr;
  QAction* miHelpContents = nullptr;
  QAction* miAbout = nullptr;
  TfrmAboutQuenmark* frmAbout = nullptr;

 signals:
  // The file named on the command line has been opened (or failed to open) after the first
  // showing.
  void StartFileOpened();

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void CreateMenus();
  void FormShow();
  void ShowFileInCaption(const QString& AFileName);
  // The question before the record is left; true when it may be.
  bool ConfirmLeave();
  // Opens a file in the panel, showing what fails; true when it was read.
  bool OpenInPanel(const QString& AFileName);
  // OpenInPanel, and once read: the file in the dialogs' proposals, the caption and the recent files.
  void OpenAndShow(const QString& AFileName);
  // A file could not be read (opened or dropped): the caption and the dialogs name none.
  void FileNotRead();
  void frameMetaDataEditorDragDrop(const QString& AFileName);

  IDialogService& FDialogs;
  QString FFileName;
  QString FCaptionRoot;
  TMetaDataFileNames FFileNames;
  QString FValidationAddress;
  TRecentFilesMenu* FRecentFiles = nullptr;
  bool FShown = false;
  TMetaDataFileDropGate* FDropGate = nullptr;
};
