// The main window of ravelstow: the contents list beside eleven pages, the menus, the file
// boxes of the first pages as views of the archive tree, the settings boxes, and the
// commands that hand the layout to the archive builder. The window holds no rule: it turns
// clicks into calls of the project (archive/project) and of the commands (archive/tasks),
// asks the user through the dialog service, and repaints from the layout's notifications.
//
// The long commands (Create Archive, Move Files, Update Metadata, Update Readme.txt, and both
// halves of Update Archive: the comparison before its dialog, the update after it) run on a
// worker thread; the window's thread keeps painting and never waits for the worker. While one
// runs, every command that reads or changes the layout or the archive is disabled, the
// progress bar follows the builder, Cancel stops it at the next file or zip block, and
// closing the window asks whether to cancel it.
#pragma once

#include "ArchiveTreeModelUnit.h"
#include "LayoutUndoUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "tasks/ArchiveTasksUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QFutureWatcher>
#include <QMainWindow>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTreeView;
class TArchiveComparison;
class TfrmAboutRavelstow;
class TfrmArchiveUpdate;
struct TArchiveUpdateResult;
class TfrmEditMetadata;
class TfrmExtensions;
class TfrmArrangeModels;
class TfrmModelFiles;
class TfrmReadme;
class TframeArchiveLists;
class TframeArchiveTree;
class TRecentFilesMenu;

// The pages, in order.
enum TRavelstowPage : int {
  rpGettingStarted,
  rpReadme,
  rpModelGeoref,
  rpGeoref,
  rpBrowseGraphic,
  rpMetadata,
  rpFileExtensions,
  rpArchiveLists,
  rpFiles,
  rpArchiveStructure,
  rpCreateArchive,
  rpPageCount
};

class TfrmRavelstow : public QMainWindow, private IArchiveLayoutObserver {
  Q_OBJECT
 public:
  // ADialogs: every question, message and file dialog goes through it (not owned; the
  // window's own TQtDialogService in the program, a scripted one in the tests).
  explicit TfrmRavelstow(IDialogService& ADialogs, QWidget* AParent = nullptr);
  ~TfrmRavelstow() override;

  TArchiveProject& Project() { return FProject; }
  const TArchiveProject& Project() const { return FProject; }
  // The document's undo stack (the Edit menu's Undo and Redo).
  TLayoutUndo& Undo() { return FUndo; }
  TArchiveTreeModel& TreeModel() const;
  // The archive structure page's tree and the archive lists page's list.
  TframeArchiveTree& TreeFrame() const { return *FTreeFrame; }
  TframeArchiveLists& ListsFrame() const { return *FListsFrame; }

  // The tab text and the help page of a page (HelpPages::MainWindowPages).
  static QString PageTitle(int APage);
  static QString HelpPageName(int APage);
  int CurrentPage() const;
  void ShowPage(int APage);

  // Opens a structure file (the program started on one), with the save prompt first.
  // False when it was not opened (prompt cancelled, the file does not read: reported).
  bool OpenStructureFile(const QString& AFileName);

  // File > Open Recent: the structure files last opened or saved.
  TRecentFilesMenu& RecentFiles() const { return *FRecentFiles; }
  // The size, place, splitters and page the window had when it was last closed (kept in
  // Ravelstow.ini); the program asks for them before it first shows the window. False when
  // none are kept: the window keeps its first-start size.
  bool RestoreWindowState();

  // The problems the last check found, as the list beside the pages shows them (the list is
  // emptied when the layout loses nodes, which its entries may name).
  const QList<TCheckItem>& CheckItems() const { return FCheckItems; }
  QListWidget& ProblemList() const { return *FProblemList; }

  // A long command is running on the worker thread.
  bool IsRunning() const { return FRunning; }
  // Asks the running command to stop at its next file or zip block (the Cancel button).
  void CancelRunningTask();

  // Hands a document or web address to the shell (OpenInShell); tests record it instead.
  std::function<void(const QString& AAddress)> OpenAddress;
  // Sets the builder of a long command up further, on the worker thread, after the window's
  // own set-up (tests and benchmarks: hooks, zip options).
  std::function<void(TArchiveSaver& ASaver)> ConfigureSaver;

 signals:
  // A long command has ended (its messages shown); the window is usable again.
  void TaskFinished();

 protected:
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  // Ravelstow.ini, empty when there is no per-user folder.
  static QString WindowSettingsFile();
  QList<QSplitter*> RememberedSplitters() const;
  // The structure file now open goes to the front of the recent files.
  void RememberStructureFile();
  // IArchiveLayoutObserver. States may be reported from the worker thread (a create marks
  // the project changed when it is done); they are handed to the window's thread.
  void NodesInserted(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesRemoved(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                  int ADestinationRow) override;
  void LayoutReordered(TArchiveObject* AParent) override;
  void NodeChanged(TArchiveObject* ANode) override;
  void LayoutReset() override;
  void LayoutStateChanged(TLayoutState AState) override;

  // A file box of pages 1 to 5: a view of one slot or category of the tree.
  struct TFileBox {
    QLineEdit* Edit = nullptr;
    QPushButton* Select = nullptr;
    QString (TArchiveProject::*Get)() const = nullptr;
    void (TArchiveProject::*Set)(const QString&) = nullptr;
    QString Filter;
    bool StartsFromText = true;  // the open dialog starts at the box's file
    QString StepName;            // of the undo step its change makes
  };

  IDialogService& FDialogs;
  TArchiveProject FProject;
  TLayoutUndo FUndo{FProject};  // after the project: its steps go first
  TRavelstowSettings FSettings;
  bool FSettingsErrorShown = false;
  bool FFilling = false;  // boxes are being filled from the project: their handlers do not write back
  bool FFileBoxesPending = false;
  // The dialogs made once with the window and kept (owned as its children).
  TfrmReadme* FReadmeEditor = nullptr;
  TfrmArrangeModels* FArrangeModels = nullptr;
  TfrmAboutRavelstow* FAboutBox = nullptr;
  TfrmEditMetadata* FMetadataEditor = nullptr;  // made on first use
  TfrmExtensions* FExtensionsDialog = nullptr;  // made on first use
  TfrmArchiveUpdate* FArchiveUpdate = nullptr;   // made on first use
  TfrmModelFiles* FModelFiles = nullptr;         // made on first use

  // "Update Archive": the comparison, built on the worker thread, shown in the dialog and
  // applied by "Update and Close"; it lives until the update has ended. What the update did
  // to the files, heard from the worker once the files are done.
  std::unique_ptr<TArchiveComparison> FComparison;
  std::unique_ptr<TArchiveUpdateResult> FUpdateResult;

  // The running long command.
  bool FRunning = false;
  bool FCloseWhenFinished = false;
  std::atomic<bool> FCancelRequested{false};
  std::atomic<int> FProgressValue{0};
  std::atomic<bool> FProgressPosted{false};
  TTaskCallbacks FCallbacks;
  QString FRunError;  // written by the worker, read when it has finished
  bool FRunCancelled = false;
  std::function<void(bool ASucceeded)> FAfterTask;
  QFutureWatcher<void> FWatcher;

  // The last check's problems and the list beside the pages that shows them.
  QList<TCheckItem> FCheckItems;
  QDockWidget* FProblemDock = nullptr;
  QListWidget* FProblemList = nullptr;

  // Controls.
  QListWidget* FContents = nullptr;
  QTabWidget* FPages = nullptr;
  QPushButton* FWebButton = nullptr;
  QPushButton* FBackButton = nullptr;
  QPushButton* FNextButton = nullptr;
  QProgressBar* FProgressBar = nullptr;
  QLabel* FStageLabel = nullptr;
  QPushButton* FCancelButton = nullptr;
  TFileBox FReadmeBox, FModelGeorefBox, FGeorefBox, FBrowseGraphicBox, FMetadataBox;
  QCheckBox* FAppendDescriptionsBox = nullptr;
  QCheckBox* FAppendMetadataBox = nullptr;
  QLineEdit* FDoiBox1 = nullptr;
  QLineEdit* FDoiBox2 = nullptr;
  QLineEdit* FFileUrlRootBox = nullptr;
  QLineEdit* FArchiveDirectoryBox = nullptr;
  QPushButton* FSelectArchiveDirectoryButton = nullptr;
  // The Create page's note on copies in the archive older than their sources, with the
  // updates it offers.
  QWidget* FStaleNotice = nullptr;
  QLabel* FStaleText = nullptr;
  QPushButton* FStaleReadmeButton = nullptr;
  QPushButton* FStaleMetadataButton = nullptr;
  TframeArchiveLists* FListsFrame = nullptr;
  TframeArchiveTree* FTreeFrame = nullptr;
  QList<QWidget*> FLayoutWidgets;  // disabled while a long command runs
  QSplitter* FPagesSplitter = nullptr;      // the contents beside the pages
  QSplitter* FStructureSplitter = nullptr;  // the tree beside its text
  TRecentFilesMenu* FRecentFiles = nullptr;

  // Actions.
  QAction* acNew = nullptr;
  QAction* acOpen = nullptr;
  QAction* acSave = nullptr;
  QAction* acAddModel = nullptr;
  QAction* acChangeModelOrder = nullptr;
  QAction* acExit = nullptr;
  QAction* acUndo = nullptr;
  QAction* acRedo = nullptr;
  QAction* acCheckArchive = nullptr;
  QAction* acCreateArchive = nullptr;
  QAction* acExportModelDescriptions = nullptr;
  QAction* acExportCompleteDescriptions = nullptr;
  QAction* acShowArchiveSize = nullptr;
  QAction* acMoveFiles = nullptr;
  QAction* acUpdateMetadata = nullptr;
  QAction* acUpdateReadme = nullptr;
  QAction* acUpdateArchive = nullptr;
  QAction* acSelectArchiveListDirectory = nullptr;
  QAction* acSelectArchiveLists = nullptr;
  QAction* acAddNameFile = nullptr;
  QAction* acUseDefaultExtensions = nullptr;
  QAction* acEditExtensions = nullptr;
  QAction* acSelectModelFiles = nullptr;
  QAction* acUpdatePaths = nullptr;
  QAction* acEditReadme = nullptr;
  QAction* acEditModelGeoref = nullptr;
  QAction* acEditMetadata = nullptr;
  QAction* acHelpContents = nullptr;
  QAction* acHelpPage = nullptr;
  QAction* acAbout = nullptr;
  QAction* acNextPage = nullptr;
  QAction* acPreviousPage = nullptr;
  QList<QAction*> FLayoutActions;  // disabled while a long command runs

  // Building the window.
  QAction* MakeAction(const QString& AObjectName, const QString& AText, void (TfrmRavelstow::*ASlot)());
  void CreateActions();
  void CreateMenus();
  QWidget* CreatePage(int APage);
  QWidget* CreateGettingStartedPage();
  QWidget* CreateReadmePage();
  QWidget* CreateModelGeorefPage();
  QWidget* CreateGeorefPage();
  QWidget* CreateBrowseGraphicPage();
  QWidget* CreateMetadataPage();
  QWidget* CreateFileExtensionsPage();
  QWidget* CreateArchiveListsPage();
  QWidget* CreateFilesPage();
  QWidget* CreateArchiveStructurePage();
  QWidget* CreateCreateArchivePage();
  QWidget* MakeFileRow(TFileBox& ABox, const QString& AObjectName, QWidget* AParent);
  QPushButton* MakeActionButton(QAction* AAction, QWidget* AParent);
  QPushButton* MakeWebButton(TWebPage APage, QWidget* AParent);
  QTextBrowser* MakeHelpText(int APage, QWidget* AParent);

  // Showing the project.
  void UpdateCaption();
  void UpdateCommandStates();
  void ScheduleFileBoxes();
  void FillFileBoxes();
  void FillStateBoxes();
  void OnPageChanged(int APage);
  // After another project came in (New, Open): the tree opened, the caption, the boxes.
  void ShowProjectAnew();
  // What the file boxes hold goes into the tree (a name typed and not yet given).
  void GiveFileBoxes();
  // Shows or hides the note on stale copies in the archive.
  void UpdateStaleNotice();
  void ExpandTopLevel();

  // Handlers.
  void FileBoxEdited(TFileBox& ABox);
  void SelectFileForBox(TFileBox& ABox);
  void DoiBoxChanged(QLineEdit* ABox, const QString& AText);
  void FileUrlRootChanged(const QString& AText);
  void WriteSettings();
  void SelectArchiveDirectory();

  // Runs a command of the window's thread, showing what it throws in the error box.
  void Guarded(const std::function<void()>& ACommand);
  // Runs a long command on the worker thread. AAfter, when given, runs on the window's thread
  // once the command has ended and its error (if any) was shown, before TaskFinished;
  // ASucceeded is false when it threw or was cancelled.
  void RunLongTask(const QString& AStage,
                      std::function<void(TArchiveProject&, const QString&, const TTaskCallbacks&)> ACommand,
                      std::function<void(bool ASucceeded)> AAfter = {});
  void ReportProgress(double AFraction);
  void SetStage(const QString& AStage);
  void LongTaskFinished();

  // Commands.
  void NewClick();
  void OpenClick();
  void SaveClick();
  void ExitClick();
  void UndoClick();
  void RedoClick();
  // "Check": every problem of the layout, the download root, the record and the archive
  // directory at once, in the list beside the pages. Create checks the same first: what
  // stops it is all listed, and it does not begin.
  void CheckArchiveClick();
  // Runs the check and shows its list; returns the problems found.
  QList<TCheckItem> RunCheck();
  void ShowCheckItems(const QList<TCheckItem>& AItems);
  // Shows the problems list beside the pages, widening the window by it where the screen has room.
  void ShowProblemDock();
  void ClearCheckItems(const QString& AWhy);
  // Shows where problem ARow of the list is mended: its node in the tree, or its box.
  void GoToProblem(int ARow);
  // When the archive directory box names a folder that does not exist: asks whether to make
  // it, and makes it. False when it is still missing (No, or it could not be made).
  bool OfferToMakeArchiveDirectory();
  void CreateArchiveClick();
  void ExportModelDescriptionsClick();
  void ExportCompleteDescriptionsClick();
  void ExportDescriptions(TDescriptionWriting AWhat);
  void ShowArchiveSizeClick();
  void MoveFilesClick();
  void UpdateMetadataClick();
  void UpdateReadmeClick();
  // "Update Archive": the comparison as a long command, then the dialog on it; "Update and
  // Close" there runs the update as a second long command.
  void UpdateArchiveClick();
  void ShowArchiveUpdate();
  void ApplyArchiveUpdateClick();
  void SelectArchiveListDirectoryClick();
  void SelectArchiveListsClick();
  void AddNameFileClick();
  void UseDefaultExtensionsClick();
  // "Edit file extensions": the live rules in the extensions dialog; OK replaces them.
  void EditExtensionsClick();
  void EditReadmeClick();
  void EditModelGeorefClick();
  // "Edit Readme file" and "Edit modelgeoref.txt file": the box's file (chosen first when the
  // box is empty), made when missing, in the text editor.
  void EditTextFile(TFileBox& ABox, int AKind);
  // "Edit metadata file": the metadata box's file (chosen first when the box is empty) in the
  // metadata dialog; the box then names the file it wrote.
  void EditMetadataClick();
  // "Select files for the archive" ("Select Model Files"): the folder dialog, then the model
  // files dialog filled from that folder, modally.
  void SelectModelFilesClick();
  void HelpContentsClick();
  void HelpPageClick();
  void AboutClick();
  void AddModelClick();
  void ChangeModelOrderClick();
  void UpdatePathsClick();
  void NextPageClick();
  void PreviousPageClick();
};
