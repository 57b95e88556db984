/*
 * Builds the main window around one archive project and turns its menus, buttons and boxes into
 * commands on it. Edits are recorded through FUndo, many of them inside Guarded, and layout
 * notifications refill the boxes while FFilling keeps a refill from being taken for typing. Long
 * commands go through RunLongTask: a worker runs the command, progress returns in queued calls,
 * and LongTaskFinished restores the window. FRunning marks that time and disables the layout
 * actions and widgets. Pages are built in index order, since a later page uses widgets of an
 * earlier one.
 */
#include "frmRavelstowUnit.h"
#include "WindowSizeUnit.h"

#include "ArchiveListsFrameUnit.h"
#include "ArchiveTreeFrameUnit.h"
#include "HelpPagesUnit.h"
#include "RecentFilesMenuUnit.h"
#include "ShellOpenUnit.h"
#include "frmAboutUnit.h"
#include "frmArchiveUpdateUnit.h"
#include "frmEditMetadataUnit.h"
#include "frmExtensionsUnit.h"
#include "frmArrangeModelsUnit.h"
#include "frmHelpUnit.h"
#include "frmModelFilesUnit.h"
#include "frmPreviewUnit.h"
#include "frmReadmeUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "tasks/ArchiveCheckUnit.h"
#include "tasks/MetaDataTasksUnit.h"
#include "tasks/UpdateTasksUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "project/ProjectActionsUnit.h"
#include "zip/ZipUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// The pages' texts are resources of a static library: registered before the first is read.
static void InitPageResources() { Q_INIT_RESOURCE(RavelstowPages); }

namespace {

// The progress bar counts in thousandths, so that large archives still move it.
constexpr int ProgressSteps = 1000;

// Indexed by page number, like the file names in PageText and the cases in CreatePage. A new or
// moved page has to be changed in each of these places, or a title would stand over another page's
// content.
constexpr const char* PageTitles[rpPageCount] = {
    "Getting Started", "readme.txt file", "modelgeoref.txt file", "georef",      "Browse graphic",
    "Metadata",        "File extensions", "Archive lists",       "Files",       "Archive structure",
    "Create archive"};

// The read-only texts of the pages, HTML files among the program's resources
// (archiver/pages/, RavelstowPages.qrc).
QString PageText(int APage) {
  static const char* const Files[rpPageCount] = {
      "getting-started", "readme",          "modelgeoref",   "georef", "browse-graphic", "metadata",
      "file-extensions", "archive-lists",   "files",         "archive-structure",        "create-archive"};
  if (APage < 0 || APage >= rpPageCount) {
    return QString();
  }
  // A function-local static is initialised once, so the resources are registered on the first call
  // and later calls pass straight on. It has to come before the file is opened, because the
  // ":/pages/" path cannot be found until then.
  static const bool Registered = (InitPageResources(), true);
  Q_UNUSED(Registered);
  QFile File(QStringLiteral(":/pages/%1.html").arg(QLatin1String(Files[APage])));
  if (!File.open(QIODevice::ReadOnly)) {
    return QString();
  }
  QString Text = QString::fromUtf8(File.readAll());
  // The files end their last line; the page's text does not.
  if (Text.endsWith(QLatin1Char('\n'))) {
    Text.chop(1);
  }
  return Text;
}

}  // namespace

// ---- Building the window ----

TfrmRavelstow::TfrmRavelstow(IDialogService& ADialogs, QWidget* AParent) : QMainWindow(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmRavelstow"));
  // The opener is a replaceable function, and the web buttons look it up when they are clicked, so
  // setting another one after construction still takes effect for buttons already made.
  OpenAddress = [](const QString& AAddress) { OpenInShell(AAddress); };
  FSettings = ReadRavelstowSettings();

  // The actions have to exist before the menus and pages, which put them into menus and build
  // buttons from them.
  CreateActions();
  CreateMenus();
  FReadmeEditor = new TfrmReadme(FDialogs, this);
  FReadmeEditor->setObjectName(QStringLiteral("frmReadme"));
  FArrangeModels = new TfrmArrangeModels(FProject, this);
  FArrangeModels->setObjectName(QStringLiteral("frmArrangeModels"));
  FAboutBox = new TfrmAboutRavelstow(this);
  FAboutBox->setObjectName(QStringLiteral("frmAboutRavelstow"));

  auto* Central = new QWidget(this);
  auto* MainLayout = new QVBoxLayout(Central);
  auto* Splitter = new QSplitter(Qt::Horizontal, Central);
  FPagesSplitter = Splitter;
  FPagesSplitter->setObjectName(QStringLiteral("splPages"));
  FContents = new QListWidget(Splitter);
  FContents->setObjectName(QStringLiteral("lbContents"));
  QFont ContentsFont = FContents->font();
  ContentsFont.setPointSize(16);
  FContents->setFont(ContentsFont);
  // The list shows when it has the focus, so that the keyboard's place is always seen.
  FContents->setStyleSheet(QStringLiteral("QListWidget#lbContents { border: 2px solid transparent; }"
                                          "QListWidget#lbContents:focus { border: 2px solid palette(highlight); }"));
  FPages = new QTabWidget(Splitter);
  FPages->setObjectName(QStringLiteral("pcMain"));
  FPages->tabBar()->hide();
  for (int Page = 0; Page < rpPageCount; ++Page) {
    // A page scrolls where the screen is too small for it, so that the window always fits.
    auto* Scroll = new QScrollArea;
    Scroll->setObjectName(QStringLiteral("scrollPage%1").arg(Page));
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    // CreatePage returns a widget without a parent; the scroll area takes ownership here, and the
    // tab widget takes the scroll area in turn. Tab and contents row are added together, so a page
    // has the same index in both lists.
    Scroll->setWidget(CreatePage(Page));
    FPages->addTab(Scroll, PageTitle(Page));
    FContents->addItem(PageTitle(Page));
  }
  // Measured after the titles are in, so that the widest one sets the minimum: column width plus
  // the frame on both sides plus 24 pixels of room.
  FContents->setMinimumWidth(FContents->sizeHintForColumn(0) + 2 * FContents->frameWidth() + 24);
  Splitter->addWidget(FContents);
  Splitter->addWidget(FPages);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setCollapsible(0, false);
  Splitter->setCollapsible(1, false);
  MainLayout->addWidget(Splitter, 1);

  // The bar under the pages: the archiving site, Back and Next.
  auto* Bar = new QHBoxLayout;
  FWebButton = MakeWebButton(wpArchivingSite, Central);
  FWebButton->setObjectName(QStringLiteral("btnArchivingSite"));
  // Its long caption gives way before Back and Next leave a small screen.
  FWebButton->setSizePolicy(QSizePolicy::Ignored, FWebButton->sizePolicy().verticalPolicy());
  FWebButton->setMinimumWidth(120);
  FWebButton->setToolTip(FWebButton->text());
  FBackButton = MakeActionButton(acPreviousPage, Central);
  FBackButton->setObjectName(QStringLiteral("btnBack"));
  FBackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  FNextButton = MakeActionButton(acNextPage, Central);
  FNextButton->setObjectName(QStringLiteral("btnNext"));
  FNextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  FNextButton->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
  Bar->addWidget(FWebButton, 1);
  Bar->addSpacing(12);
  Bar->addWidget(FBackButton);
  Bar->addWidget(FNextButton);
  MainLayout->addLayout(Bar);

  // At the very bottom: what runs, the progress bar and Cancel.
  auto* ProgressRow = new QHBoxLayout;
  FStageLabel = new QLabel(Central);
  FStageLabel->setObjectName(QStringLiteral("lblStage"));
  FStageLabel->setMinimumWidth(220);
  FProgressBar = new QProgressBar(Central);
  FProgressBar->setObjectName(QStringLiteral("pbProgress"));
  FProgressBar->setRange(0, ProgressSteps);
  FProgressBar->setValue(0);
  FProgressBar->setFormat(QStringLiteral("%p%"));
  FProgressBar->setTextVisible(false);
  FCancelButton = new QPushButton(QStringLiteral("Cancel"), Central);
  FCancelButton->setObjectName(QStringLiteral("btnCancelCommand"));
  FCancelButton->setToolTip(QStringLiteral("Stops the running command at its next file; what it made is removed."));
  connect(FCancelButton, &QPushButton::clicked, this, &TfrmRavelstow::CancelRunningTask);
  ProgressRow->addWidget(FStageLabel);
  ProgressRow->addWidget(FProgressBar, 1);
  ProgressRow->addWidget(FCancelButton);
  MainLayout->addLayout(ProgressRow);
  setCentralWidget(Central);

  // Beside the pages: the problems the last check found, each leading to where it is mended.
  FProblemDock = new QDockWidget(QStringLiteral("Problems"), this);
  FProblemDock->setObjectName(QStringLiteral("dockProblems"));
  FProblemDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  FProblemList = new QListWidget(FProblemDock);
  FProblemList->setObjectName(QStringLiteral("lstProblems"));
  FProblemList->setWordWrap(true);
  FProblemList->setTextElideMode(Qt::ElideNone);
  FProblemList->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  FProblemDock->setWidget(FProblemList);
  addDockWidget(Qt::RightDockWidgetArea, FProblemDock);
  FProblemDock->hide();
  // Activation covers the keyboard and the click covers the mouse. Where the platform activates on
  // a single click both may arrive for one row, which does no harm, since GoToProblem just shows
  // the same place again.
  connect(FProblemList, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* AItem) { GoToProblem(FProblemList->row(AItem)); });
  connect(FProblemList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* AItem) { GoToProblem(FProblemList->row(AItem)); });

  // Contents list and tabs drive each other: a new row sets the tab, and OnPageChanged sets the
  // row. The exchange ends because neither side acts on a value it already has. A row of -1,
  // meaning no current row, is ignored.
  connect(FContents, &QListWidget::currentRowChanged, this, [this](int ARow) {
    if (ARow >= 0) {
      FPages->setCurrentIndex(ARow);
    }
  });
  connect(FPages, &QTabWidget::currentChanged, this, &TfrmRavelstow::OnPageChanged);
  connect(&FWatcher, &QFutureWatcher<void>::finished, this, &TfrmRavelstow::LongTaskFinished);

  // Registered after the pages are built, because the notification handlers write to their boxes.
  // The destructor takes the observer off again before it deletes those boxes.
  FProject.Layout().AddObserver(this);
  // The settings are put into the boxes with FFilling set; otherwise their textChanged handlers
  // would write the values just read straight back to the settings file.
  FFilling = true;
  FDoiBox1->setText(FSettings.DoiCreate);
  FDoiBox2->setText(FSettings.DoiCreate);
  FFileUrlRootBox->setText(FSettings.FileUrlRoot);
  FFilling = false;
  FillStateBoxes();
  FPages->setCurrentIndex(rpGettingStarted);
  // Called directly as well, because setCurrentIndex emits nothing when the page is already the
  // current one, and the contents row, the file boxes and the Back and Next states still need
  // their first values.
  OnPageChanged(rpGettingStarted);
  ExpandTopLevel();
  UpdateCaption();
  UpdateCommandStates();
  ResizeWithinScreen(this, 1180, 760);
  // Comes after the window has been filled, so that building it does not leave a new project
  // marked as needing to be saved.
  FProject.SetShouldSaveFile(false);

  if (!FProject.ExtensionsLoadError().isEmpty()) {
    const QString Message = FProject.ExtensionsLoadError();
    // Shown from the event loop rather than here, so that no modal box runs inside the
    // constructor. The text is copied into the call, which does not depend on the project still
    // holding it.
    QTimer::singleShot(0, this, [this, Message] { FDialogs.Inform(mkWarning, Message); });
  }
  if (!FProject.ExtensionRules().LoadWarnings().isEmpty()) {
    const QString Message = FProject.ExtensionRules().LoadWarnings().join(QLatin1Char('\n'));
    QTimer::singleShot(0, this, [this, Message] { FDialogs.Inform(mkWarning, Message); });
  }
}

TfrmRavelstow::~TfrmRavelstow() {
  if (FRunning) {
    // The worker may be waiting for a box on this thread: keep serving events until it ends.
    FCancelRequested = true;
    while (!FWatcher.isFinished()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }
  FProject.Layout().RemoveObserver(this);
  // The pages' frames and the dialogs hold the project (and observe its layout): they go
  // before it does, not with the window's other children after the members.
  delete takeCentralWidget();
  delete FArrangeModels;
  delete FReadmeEditor;
  delete FAboutBox;
  // The dialogs made on first use may still be null here, which delete allows.
  delete FMetadataEditor;
  delete FArchiveUpdate;
  delete FExtensionsDialog;
  delete FModelFiles;
}

QString TfrmRavelstow::PageTitle(int APage) {
  // A page number outside the range gives an empty title instead of reading past the table.
  return APage >= 0 && APage < rpPageCount ? QString::fromLatin1(PageTitles[APage]) : QString();
}

QString TfrmRavelstow::HelpPageName(int APage) {
  return APage >= 0 && APage < HelpPages::MainWindowPages().size() ? HelpPages::MainWindowPages().at(APage)
                                                                   : QString();
}

int TfrmRavelstow::CurrentPage() const { return FPages->currentIndex(); }

void TfrmRavelstow::ShowPage(int APage) {
  if (APage >= 0 && APage < rpPageCount) {
    FPages->setCurrentIndex(APage);
  }
}

// Creates an action owned by the window and connects it to a member function. The object name is
// the handle by which it can be found later, independent of the shown text.
QAction* TfrmRavelstow::MakeAction(const QString& AObjectName, const QString& AText, void (TfrmRavelstow::*ASlot)()) {
  auto* Action = new QAction(AText, this);
  Action->setObjectName(AObjectName);
  connect(Action, &QAction::triggered, this, ASlot);
  return Action;
}

void TfrmRavelstow::CreateActions() {
  acNew = MakeAction(QStringLiteral("acNew"), QStringLiteral("&New"), &TfrmRavelstow::NewClick);
  acNew->setShortcut(QKeySequence::New);
  acOpen = MakeAction(QStringLiteral("acOpen"), QStringLiteral("&Open"), &TfrmRavelstow::OpenClick);
  acOpen->setShortcut(QKeySequence::Open);
  acSave = MakeAction(QStringLiteral("acSave"), QStringLiteral("&Save"), &TfrmRavelstow::SaveClick);
  acSave->setShortcut(QKeySequence::Save);
  // Undo and Redo name the step they take back or make again ("Undo Move 2 files").
  acUndo = MakeAction(QStringLiteral("acUndo"), QStringLiteral("&Undo"), &TfrmRavelstow::UndoClick);
  acUndo->setShortcut(QKeySequence::Undo);
  acRedo = MakeAction(QStringLiteral("acRedo"), QStringLiteral("&Redo"), &TfrmRavelstow::RedoClick);
  acRedo->setShortcut(QKeySequence::Redo);
  // Builds the menu text from the verb and the step's name: "Undo" with "Add Model" gives "&Undo
  // Add Model", and an empty name, when there is no such step, gives plain "&Undo".
  const auto StepText = [](const QString& AVerb, const QString& AStep) {
    return AStep.isEmpty() ? QStringLiteral("&") + AVerb : QStringLiteral("&") + AVerb + QLatin1Char(' ') + AStep;
  };
  connect(&FUndo.Stack(), &QUndoStack::undoTextChanged, acUndo,
          [this, StepText](const QString& AStep) { acUndo->setText(StepText(QStringLiteral("Undo"), AStep)); });
  connect(&FUndo.Stack(), &QUndoStack::redoTextChanged, acRedo,
          [this, StepText](const QString& AStep) { acRedo->setText(StepText(QStringLiteral("Redo"), AStep)); });
  // The undo stack reports both a move to another step and a change of its clean state; either can
  // alter what may be undone or redone, so the enabled states are worked out again.
  connect(&FUndo.Stack(), &QUndoStack::indexChanged, this, &TfrmRavelstow::UpdateCommandStates);
  connect(&FUndo.Stack(), &QUndoStack::cleanChanged, this, &TfrmRavelstow::UpdateCommandStates);
  acAddModel = MakeAction(QStringLiteral("acAddModel"), QStringLiteral("&Add Model..."), &TfrmRavelstow::AddModelClick);
  acChangeModelOrder = MakeAction(QStringLiteral("acChangeModelOrder"), QStringLiteral("&Change Model Order..."),
                                  &TfrmRavelstow::ChangeModelOrderClick);
  acExit = MakeAction(QStringLiteral("acExit"), QStringLiteral("E&xit"), &TfrmRavelstow::ExitClick);
  acExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  acCheckArchive =
      MakeAction(QStringLiteral("acCheckArchive"), QStringLiteral("C&heck Archive"), &TfrmRavelstow::CheckArchiveClick);
  acCheckArchive->setToolTip(QStringLiteral("Lists every problem that would stop Create or leave the archive "
                                            "incomplete, beside the pages"));
  acCreateArchive =
      MakeAction(QStringLiteral("acCreateArchive"), QStringLiteral("&Create Archive"), &TfrmRavelstow::CreateArchiveClick);
  acExportModelDescriptions = MakeAction(QStringLiteral("acExportModelDescriptions"),
                                         QStringLiteral("Export &Model Descriptions"),
                                         &TfrmRavelstow::ExportModelDescriptionsClick);
  acExportCompleteDescriptions = MakeAction(QStringLiteral("acExportCompleteDescriptions"),
                                            QStringLiteral("Export C&omplete Descriptions"),
                                            &TfrmRavelstow::ExportCompleteDescriptionsClick);
  acShowArchiveSize = MakeAction(QStringLiteral("acShowArchiveSize"), QStringLiteral("Show &Uncompressed Archive Size"),
                                 &TfrmRavelstow::ShowArchiveSizeClick);
  acMoveFiles = MakeAction(QStringLiteral("acMoveFiles"), QStringLiteral("Mo&ve Files to Archive Directory"),
                           &TfrmRavelstow::MoveFilesClick);
  acUpdateMetadata = MakeAction(QStringLiteral("acUpdateMetadata"), QStringLiteral("Update Me&tadata"),
                                &TfrmRavelstow::UpdateMetadataClick);
  acUpdateReadme =
      MakeAction(QStringLiteral("acUpdateReadme"), QStringLiteral("Update &Readme.txt"), &TfrmRavelstow::UpdateReadmeClick);
  acUpdateArchive =
      MakeAction(QStringLiteral("acUpdateArchive"), QStringLiteral("Update Archive"), &TfrmRavelstow::UpdateArchiveClick);

  acSelectArchiveListDirectory = MakeAction(QStringLiteral("acSelectArchiveListDirectory"),
                                            QStringLiteral("Select Archive List &Directory"),
                                            &TfrmRavelstow::SelectArchiveListDirectoryClick);
  acSelectArchiveLists = MakeAction(QStringLiteral("acSelectArchiveLists"),
                                    QStringLiteral("Select &Individual Archive Lists"),
                                    &TfrmRavelstow::SelectArchiveListsClick);
  acAddNameFile = MakeAction(QStringLiteral("acAddNameFile"), QStringLiteral("Add &Name File…"),
                             &TfrmRavelstow::AddNameFileClick);
  acUseDefaultExtensions = MakeAction(QStringLiteral("acUseDefaultExtensions"),
                                      QStringLiteral("Use &Default File Extensions"),
                                      &TfrmRavelstow::UseDefaultExtensionsClick);
  acEditExtensions = MakeAction(QStringLiteral("acEditExtensions"), QStringLiteral("&Edit File Extensions..."),
                                &TfrmRavelstow::EditExtensionsClick);
  acSelectModelFiles = MakeAction(QStringLiteral("acSelectModelFiles"), QStringLiteral("&Select Model Files"),
                                  &TfrmRavelstow::SelectModelFilesClick);
  acUpdatePaths =
      MakeAction(QStringLiteral("acUpdatePaths"), QStringLiteral("Update Paths..."), &TfrmRavelstow::UpdatePathsClick);
  acEditReadme =
      MakeAction(QStringLiteral("acEditReadme"), QStringLiteral("Edit Readme file"), &TfrmRavelstow::EditReadmeClick);
  acEditModelGeoref = MakeAction(QStringLiteral("acEditModelGeoref"), QStringLiteral("Edit modelgeoref.txt file"),
                                 &TfrmRavelstow::EditModelGeorefClick);
  acEditMetadata = MakeAction(QStringLiteral("acEditMetadata"), QStringLiteral("Edit metadata file"),
                              &TfrmRavelstow::EditMetadataClick);

  acHelpContents =
      MakeAction(QStringLiteral("acHelpContents"), QStringLiteral("&Help Contents"), &TfrmRavelstow::HelpContentsClick);
  acHelpPage =
      MakeAction(QStringLiteral("acHelpPage"), QStringLiteral("Help on This &Page"), &TfrmRavelstow::HelpPageClick);
  acHelpPage->setShortcut(QKeySequence(Qt::Key_F1));
  acHelpPage->setShortcutContext(Qt::WindowShortcut);
  // A shortcut works while its action belongs to a widget of the active window. Adding the action
  // to the window itself keeps F1 from depending on the menu alone.
  addAction(acHelpPage);
  acAbout = MakeAction(QStringLiteral("acAbout"), QStringLiteral("&About"), &TfrmRavelstow::AboutClick);

  acNextPage = MakeAction(QStringLiteral("acNextPage"), QStringLiteral("Next"), &TfrmRavelstow::NextPageClick);
  acNextPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  acNextPage->setToolTip(QStringLiteral("Next page (Ctrl+PgDown)"));
  // This action is in no menu, and its button merely triggers it, so without being added to the
  // window its shortcut would not fire. The same holds for the previous page below.
  addAction(acNextPage);
  acPreviousPage = MakeAction(QStringLiteral("acPreviousPage"), QStringLiteral("Back"), &TfrmRavelstow::PreviousPageClick);
  acPreviousPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  acPreviousPage->setToolTip(QStringLiteral("Previous page (Ctrl+PgUp)"));
  addAction(acPreviousPage);

  // The commands that are disabled while a long command runs. Undo and Redo are left out because
  // they also depend on the undo stack; Back and Next depend on the page, and Help, About and Exit
  // remain available throughout.
  FLayoutActions = {acNew,
                    acOpen,
                    acSave,
                    acAddModel,
                    acChangeModelOrder,
                    acCheckArchive,
                    acCreateArchive,
                    acExportModelDescriptions,
                    acExportCompleteDescriptions,
                    acShowArchiveSize,
                    acMoveFiles,
                    acUpdateMetadata,
                    acUpdateReadme,
                    acUpdateArchive,
                    acSelectArchiveListDirectory,
                    acSelectArchiveLists,
                    acAddNameFile,
                    acUseDefaultExtensions,
                    acEditExtensions,
                    acSelectModelFiles,
                    acUpdatePaths,
                    acEditReadme,
                    acEditModelGeoref,
                    acEditMetadata};
}

void TfrmRavelstow::CreateMenus() {
  QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
  File->addAction(acNew);
  File->addAction(acOpen);
  File->addAction(acSave);
  // The recent files submenu is given acSave as its reference point in the File menu. Choosing an
  // entry goes through OpenStructureFile, so it takes the same path as other callers that open a
  // file by name.
  FRecentFiles = new TRecentFilesMenu(File, acSave, WindowSettingsFile(), FDialogs,
                                      [this](const QString& AFileName) { OpenStructureFile(AFileName); });
  File->addSeparator();
  File->addAction(acAddModel);
  File->addAction(acChangeModelOrder);
  File->addSeparator();
  File->addAction(acExit);
  QMenu* Edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  Edit->addAction(acUndo);
  Edit->addAction(acRedo);
  QMenu* Archive = menuBar()->addMenu(QStringLiteral("&Archive"));
  Archive->addAction(acCheckArchive);
  Archive->addAction(acCreateArchive);
  Archive->addAction(acExportModelDescriptions);
  Archive->addAction(acExportCompleteDescriptions);
  Archive->addAction(acShowArchiveSize);
  Archive->addAction(acMoveFiles);
  Archive->addAction(acUpdateMetadata);
  Archive->addAction(acUpdateReadme);
  QMenu* Lists = menuBar()->addMenu(QStringLiteral("Archive &Lists"));
  Lists->addAction(acSelectArchiveListDirectory);
  Lists->addAction(acSelectArchiveLists);
  Lists->addAction(acAddNameFile);
  QMenu* ModelFiles = menuBar()->addMenu(QStringLiteral("&Model files"));
  ModelFiles->addAction(acUseDefaultExtensions);
  ModelFiles->addAction(acEditExtensions);
  ModelFiles->addAction(acSelectModelFiles);
  QMenu* Help = menuBar()->addMenu(QStringLiteral("&Help"));
  Help->addAction(acHelpContents);
  Help->addAction(acHelpPage);
  Help->addSeparator();
  Help->addAction(acAbout);
  for (QMenu* Menu : {File, Edit, Archive, Lists, ModelFiles, Help}) {
    Menu->setToolTipsVisible(true);
  }
}

// Makes a button that stands for an action: a click triggers the action, and the button follows
// the action's enabled state. Its caption is the action's text without mnemonic marks and dots, so
// "&Edit File Extensions..." becomes "Edit File Extensions". UpdateCommandStates therefore needs
// to set the actions alone.
QPushButton* TfrmRavelstow::MakeActionButton(QAction* AAction, QWidget* AParent) {
  auto* Button = new QPushButton(AAction->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")), AParent);
  Button->setToolTip(AAction->toolTip() == AAction->text() ? QString() : AAction->toolTip());
  connect(Button, &QPushButton::clicked, AAction, &QAction::trigger);
  // The button is the connection's context object, so the connection ends with it. The caption is
  // not copied again here, which lets a page give its button another text without losing it at the
  // next change.
  connect(AAction, &QAction::changed, Button, [Button, AAction] {
    Button->setEnabled(AAction->isEnabled());
    if (AAction->toolTip() != AAction->text()) {
      Button->setToolTip(AAction->toolTip());
    }
  });
  Button->setEnabled(AAction->isEnabled());
  return Button;
}

QPushButton* TfrmRavelstow::MakeWebButton(TWebPage APage, QWidget* AParent) {
  const QString Address = WebPageAddress(APage);
  auto* Button = new QPushButton(WebPageCaption(APage, Address), AParent);
  Button->setObjectName(QStringLiteral("btnWeb") + WebPageInfo(APage).Key);
  Button->setToolTip(QStringLiteral("Opens %1 in your web browser").arg(Address));
  // The address is fixed when the button is made, so that caption, tool tip and opened page agree,
  // while OpenAddress is read at the click.
  connect(Button, &QPushButton::clicked, this, [this, Address] { OpenAddress(Address); });
  return Button;
}

QTextBrowser* TfrmRavelstow::MakeHelpText(int APage, QWidget* AParent) {
  auto* Text = new QTextBrowser(AParent);
  Text->setObjectName(QStringLiteral("memo") + QString::number(APage));
  Text->setOpenLinks(false);
  Text->setHtml(PageText(APage));
  // Tab passes over the text, so that the keyboard goes from one control to the next; a click
  // still gives it the focus for selecting and scrolling.
  Text->setFocusPolicy(Qt::ClickFocus);
  return Text;
}

// Builds the line edit and "Select file" button for one file of the project. The caller describes
// the file in ABox (step name, getter, setter, filter), and the handlers read that description
// when they run. The object names are derived from AObjectName: "Readme" gives "edReadme" and
// "btnSelectReadme".
QWidget* TfrmRavelstow::MakeFileRow(TFileBox& ABox, const QString& AObjectName, QWidget* AParent) {
  auto* Row = new QWidget(AParent);
  auto* Layout = new QHBoxLayout(Row);
  Layout->setContentsMargins(0, 0, 0, 0);
  ABox.Edit = new QLineEdit(Row);
  ABox.Edit->setObjectName(QStringLiteral("ed") + AObjectName);
  ABox.Edit->setClearButtonEnabled(false);
  ABox.Select = new QPushButton(QStringLiteral("Select file"), Row);
  ABox.Select->setObjectName(QStringLiteral("btnSelect") + AObjectName);
  Layout->addWidget(ABox.Edit, 1);
  Layout->addWidget(ABox.Select);
  // The handlers keep this address, so ABox must live as long as the row; the callers pass members
  // of the window.
  TFileBox* Box = &ABox;
  // The tree follows the box when its text is given: Enter, leaving the box, or the dialog.
  connect(ABox.Edit, &QLineEdit::editingFinished, this, [this, Box] { FileBoxEdited(*Box); });
  connect(ABox.Select, &QPushButton::clicked, this, [this, Box] { SelectFileForBox(*Box); });
  // Joins the widgets that UpdateCommandStates disables during a long command, so that neither
  // typing nor a file dialog can change a name the worker may be reading.
  FLayoutWidgets << ABox.Edit << ABox.Select;
  return Row;
}

QWidget* TfrmRavelstow::CreatePage(int APage) {
  switch (APage) {
    case rpGettingStarted:
      return CreateGettingStartedPage();
    case rpReadme:
      return CreateReadmePage();
    case rpModelGeoref:
      return CreateModelGeorefPage();
    case rpGeoref:
      return CreateGeorefPage();
    case rpBrowseGraphic:
      return CreateBrowseGraphicPage();
    case rpMetadata:
      return CreateMetadataPage();
    case rpFileExtensions:
      return CreateFileExtensionsPage();
    case rpArchiveLists:
      return CreateArchiveListsPage();
    case rpFiles:
      return CreateFilesPage();
    case rpArchiveStructure:
      return CreateArchiveStructurePage();
    default:
      break;
  }
  // The last page is reached through the default case, so a page number without a case of its own
  // also ends up as the page for creating the archive.
  return CreateCreateArchivePage();
}

namespace {

QLabel* BoldLabel(const QString& AText, QWidget* AParent) {
  auto* Label = new QLabel(AText, AParent);
  QFont Font = Label->font();
  Font.setBold(true);
  Label->setFont(Font);
  return Label;
}

}  // namespace

QWidget* TfrmRavelstow::CreateGettingStartedPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  QPushButton* Site = MakeWebButton(wpArchivingSite, Page);
  Layout->addWidget(Site);
  QTextBrowser* Text = MakeHelpText(rpGettingStarted, Page);
  QFont Font = Text->font();
  Font.setPointSize(16);
  Text->setFont(Font);
  Text->document()->setDefaultFont(Font);
  Text->setHtml(PageText(rpGettingStarted));
  Layout->addWidget(Text, 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateReadmePage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(BoldLabel(QStringLiteral("readme.txt file"), Page));
  // Name, accessors and filter are what the shared box handlers need: FileBoxEdited and
  // SelectFileForBox call Set inside a step called StepName, and FillFileBoxes calls Get. The
  // three of them have to refer to the same file.
  FReadmeBox.StepName = QStringLiteral("readme.txt File");
  FReadmeBox.Get = &TArchiveProject::ReadmeFileName;
  FReadmeBox.Set = &TArchiveProject::SetReadmeFileName;
  FReadmeBox.Filter = QStringLiteral("Text files (*.txt)");
  Layout->addWidget(MakeFileRow(FReadmeBox, QStringLiteral("Readme"), Page));
  auto* Buttons = new QHBoxLayout;
  QPushButton* Edit = MakeActionButton(acEditReadme, Page);
  Edit->setObjectName(QStringLiteral("btnEditReadme"));
  Buttons->addWidget(Edit);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  FAppendDescriptionsBox = new QCheckBox(QStringLiteral("Automatically add file descriptions to readme.txt"), Page);
  FAppendDescriptionsBox->setObjectName(QStringLiteral("cbAppendDescriptions"));
  // Fires also when FillStateBoxes sets the box from the project; the FFilling test keeps such a
  // refill, after an undo for instance, from being recorded as a new step.
  connect(FAppendDescriptionsBox, &QCheckBox::toggled, this, [this](bool AChecked) {
    if (!FFilling) {
      FUndo.Record(QStringLiteral("Add File Descriptions to readme.txt"), [&] { FProject.SetAppendDescriptions(AChecked); });
    }
  });
  FLayoutWidgets << FAppendDescriptionsBox;
  Layout->addWidget(FAppendDescriptionsBox);
  Layout->addSpacing(8);
  auto* Doi = new QGridLayout;
  auto* DoiButton = new QPushButton(QStringLiteral("Open DOI creation tool"), Page);
  DoiButton->setObjectName(QStringLiteral("btnOpenDoiTool1"));
  // The address is read at the click, so an edited one is used at once. The button on the metadata
  // page reads this same box, which works because DoiBoxChanged keeps the two boxes alike.
  connect(DoiButton, &QPushButton::clicked, this, [this] { OpenAddress(FDoiBox1->text().trimmed()); });
  Doi->addWidget(DoiButton, 0, 0, 1, 2, Qt::AlignLeft);
  Doi->addWidget(new QLabel(QStringLiteral("DOI creation tool  URL:"), Page), 1, 0);
  FDoiBox1 = new QLineEdit(Page);
  FDoiBox1->setObjectName(QStringLiteral("edDoiCreate1"));
  connect(FDoiBox1, &QLineEdit::textChanged, this, [this](const QString& AText) { DoiBoxChanged(FDoiBox1, AText); });
  Doi->addWidget(FDoiBox1, 1, 1);
  Doi->setColumnStretch(1, 1);
  Layout->addLayout(Doi);
  Layout->addWidget(MakeHelpText(rpReadme, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateModelGeorefPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(BoldLabel(QStringLiteral("modelgeoref.txt file"), Page));
  FModelGeorefBox.StepName = QStringLiteral("modelgeoref.txt File");
  FModelGeorefBox.Get = &TArchiveProject::ModelGeorefFileName;
  FModelGeorefBox.Set = &TArchiveProject::SetModelGeorefFileName;
  FModelGeorefBox.Filter = QStringLiteral("Text files (*.txt)");
  Layout->addWidget(MakeFileRow(FModelGeorefBox, QStringLiteral("ModelGeoref"), Page));
  auto* Buttons = new QHBoxLayout;
  QPushButton* Edit = MakeActionButton(acEditModelGeoref, Page);
  Edit->setObjectName(QStringLiteral("btnEditModelGeoref"));
  Buttons->addWidget(Edit);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  Layout->addWidget(MakeHelpText(rpModelGeoref, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateGeorefPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(BoldLabel(QStringLiteral("Georef Shapefile"), Page));
  FGeorefBox.StepName = QStringLiteral("Georeference Shapefile");
  FGeorefBox.Get = &TArchiveProject::GeorefShapefileName;
  FGeorefBox.Set = &TArchiveProject::SetGeorefShapefileName;
  FGeorefBox.Filter = QStringLiteral("Shapefiles (*.shp)");
  // Makes SelectFileForBox open its dialog without a start folder or file name from this box, even
  // when the box holds a name.
  FGeorefBox.StartsFromText = false;
  Layout->addWidget(MakeFileRow(FGeorefBox, QStringLiteral("GeorefShapefile"), Page));
  Layout->addWidget(MakeHelpText(rpGeoref, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateBrowseGraphicPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(BoldLabel(QStringLiteral("Browse graphic file"), Page));
  FBrowseGraphicBox.StepName = QStringLiteral("Browse Graphic");
  FBrowseGraphicBox.Get = &TArchiveProject::BrowseGraphicFileName;
  FBrowseGraphicBox.Set = &TArchiveProject::SetBrowseGraphicFileName;
  FBrowseGraphicBox.Filter = QStringLiteral("Preferred image formats (*.jpg *.jpeg *.png);;Any file (*)");
  Layout->addWidget(MakeFileRow(FBrowseGraphicBox, QStringLiteral("BrowseGraphic"), Page));
  Layout->addWidget(MakeHelpText(rpBrowseGraphic, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateMetadataPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  auto* Web = new QGridLayout;
  QPushButton* Guide = MakeWebButton(wpArchiveMetadataPage, Page);
  auto* DoiButton = new QPushButton(QStringLiteral("Open Varnholt DOI creation tool"), Page);
  DoiButton->setObjectName(QStringLiteral("btnOpenDoiTool2"));
  connect(DoiButton, &QPushButton::clicked, this, [this] { OpenAddress(FDoiBox1->text().trimmed()); });
  QPushButton* Editor = MakeWebButton(wpOnlineMetadataEditor, Page);
  QPushButton* Wizard = MakeWebButton(wpMetadataWizard, Page);
  QPushButton* Validation = MakeWebButton(wpMetadataValidation, Page);
  int Row = 0;
  for (QPushButton* Button : {Guide, DoiButton, Editor, Wizard, Validation}) {
    Web->addWidget(Button, Row++, 0);
  }
  Web->setColumnStretch(1, 1);
  Layout->addLayout(Web);
  Layout->addSpacing(6);

  auto* Form = new QGridLayout;
  Form->addWidget(new QLabel(QStringLiteral("DOI creation tool  URL:"), Page), 0, 0);
  FDoiBox2 = new QLineEdit(Page);
  FDoiBox2->setObjectName(QStringLiteral("edDoiCreate2"));
  connect(FDoiBox2, &QLineEdit::textChanged, this, [this](const QString& AText) { DoiBoxChanged(FDoiBox2, AText); });
  Form->addWidget(FDoiBox2, 0, 1);
  FAppendMetadataBox = new QCheckBox(QStringLiteral("Add file URLs to metadata"), Page);
  FAppendMetadataBox->setObjectName(QStringLiteral("cbAppendMetadataDescriptions"));
  connect(FAppendMetadataBox, &QCheckBox::toggled, this, [this](bool AChecked) {
    // The address root matters while the check box is set, so its box follows at once. This stands
    // outside the FFilling test because the state must be right after a refill too.
    FFileUrlRootBox->setEnabled(AChecked && !FRunning);
    if (!FFilling) {
      FUndo.Record(QStringLiteral("Add File URLs to Metadata"), [&] { FProject.SetAppendMetadataDescriptions(AChecked); });
    }
  });
  FLayoutWidgets << FAppendMetadataBox;
  Form->addWidget(FAppendMetadataBox, 1, 0, 1, 2);
  Form->addWidget(new QLabel(QStringLiteral("File URL root:"), Page), 2, 0);
  FFileUrlRootBox = new QLineEdit(Page);
  FFileUrlRootBox->setObjectName(QStringLiteral("edFileUrlRoot"));
  connect(FFileUrlRootBox, &QLineEdit::textChanged, this, &TfrmRavelstow::FileUrlRootChanged);
  Form->addWidget(FFileUrlRootBox, 2, 1);
  Form->addWidget(new QLabel(QStringLiteral("Metadata file"), Page), 3, 0);
  FMetadataBox.StepName = QStringLiteral("Metadata File");
  FMetadataBox.Get = &TArchiveProject::MetadataFileName;
  FMetadataBox.Set = &TArchiveProject::SetMetadataFileName;
  FMetadataBox.Filter = QStringLiteral("XML files (*.xml)");
  Form->addWidget(MakeFileRow(FMetadataBox, QStringLiteral("MetadataFile"), Page), 3, 1);
  Form->setColumnStretch(1, 1);
  Layout->addLayout(Form);
  auto* Buttons = new QHBoxLayout;
  QPushButton* Edit = MakeActionButton(acEditMetadata, Page);
  Edit->setObjectName(QStringLiteral("btnEditMetadata"));
  Buttons->addWidget(Edit);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  Layout->addWidget(MakeHelpText(rpMetadata, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateFileExtensionsPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  auto* Buttons = new QHBoxLayout;
  QPushButton* Edit = MakeActionButton(acEditExtensions, Page);
  Edit->setObjectName(QStringLiteral("btnEditExtensions"));
  Edit->setText(QStringLiteral("Edit file extensions..."));
  QPushButton* Defaults = MakeActionButton(acUseDefaultExtensions, Page);
  Defaults->setObjectName(QStringLiteral("btnUseDefaultExtensions"));
  Defaults->setText(QStringLiteral("Use default file extensions"));
  Buttons->addWidget(Edit);
  Buttons->addWidget(Defaults);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  Layout->addWidget(MakeHelpText(rpFileExtensions, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateArchiveListsPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  FListsFrame = new TframeArchiveLists(FProject, FDialogs, Page);
  // Gives the frame the window's undo history, so that its edits and those made on the other pages
  // form one sequence.
  FListsFrame->SetUndo(&FUndo);
  FLayoutWidgets << FListsFrame;
  Layout->addWidget(FListsFrame, 2);
  Layout->addWidget(MakeHelpText(rpArchiveLists, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateFilesPage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  auto* Buttons = new QHBoxLayout;
  QPushButton* Select = MakeActionButton(acSelectModelFiles, Page);
  Select->setObjectName(QStringLiteral("btnSelectModelFiles"));
  Select->setText(QStringLiteral("Select files for the archive"));
  Buttons->addWidget(Select);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  Layout->addWidget(MakeHelpText(rpFiles, Page), 1);
  return Page;
}

QWidget* TfrmRavelstow::CreateArchiveStructurePage() {
  auto* Page = new QWidget;
  auto* Layout = new QHBoxLayout(Page);
  auto* Splitter = new QSplitter(Qt::Horizontal, Page);
  FStructureSplitter = Splitter;
  FStructureSplitter->setObjectName(QStringLiteral("splStructure"));
  FTreeFrame = new TframeArchiveTree(FProject, FDialogs, Splitter);
  FTreeFrame->SetUndo(&FUndo);
  // The preview window belongs to this window and frees itself when closed, so the returned
  // pointer needs no keeping. A file that cannot be read has already been reported by then.
  FTreeFrame->SetPreviewDocument([this](const QString& AFileName) { ShowPreview(this, FDialogs, AFileName); });
  // One update-paths dialog for both pages.
  FListsFrame->SetUpdatePathsDialog(&FTreeFrame->UpdatePathsDialog());
  FLayoutWidgets << FTreeFrame;
  Splitter->addWidget(FTreeFrame);
  Splitter->addWidget(MakeHelpText(rpArchiveStructure, Splitter));
  Splitter->setStretchFactor(0, 3);
  Splitter->setStretchFactor(1, 1);
  Layout->addWidget(Splitter);
  return Page;
}

QWidget* TfrmRavelstow::CreateCreateArchivePage() {
  auto* Page = new QWidget;
  auto* Layout = new QVBoxLayout(Page);
  auto* Row = new QHBoxLayout;
  Row->addWidget(new QLabel(QStringLiteral("Archive directory "), Page));
  FArchiveDirectoryBox = new QLineEdit(Page);
  FArchiveDirectoryBox->setObjectName(QStringLiteral("edArchiveDirectory"));
  // Uses textEdited, which reports typing and not setText, so refills from the project do not
  // arrive here. The box passed as the last argument marks the keystrokes that belong together.
  connect(FArchiveDirectoryBox, &QLineEdit::textEdited, this, [this](const QString& AText) {
    if (!FFilling) {
      // The keystrokes into the box are one step.
      FUndo.Record(QStringLiteral("Archive Directory"),
                   [&] { FProject.SetArchiveDirectory(InternalPath(AText)); }, FArchiveDirectoryBox);
    }
  });
  FSelectArchiveDirectoryButton = new QPushButton(QStringLiteral("Select directory"), Page);
  FSelectArchiveDirectoryButton->setObjectName(QStringLiteral("btnSelectArchiveDirectory"));
  connect(FSelectArchiveDirectoryButton, &QPushButton::clicked, this, &TfrmRavelstow::SelectArchiveDirectory);
  FLayoutWidgets << FArchiveDirectoryBox << FSelectArchiveDirectoryButton;
  Row->addWidget(FArchiveDirectoryBox, 1);
  Row->addWidget(FSelectArchiveDirectoryButton);
  Layout->addLayout(Row);
  auto* Buttons = new QHBoxLayout;
  QPushButton* Check = MakeActionButton(acCheckArchive, Page);
  Check->setObjectName(QStringLiteral("btnCheckArchive"));
  Check->setText(QStringLiteral("Check"));
  QPushButton* Create = MakeActionButton(acCreateArchive, Page);
  Create->setObjectName(QStringLiteral("btnCreateArchive"));
  QPushButton* Update = MakeActionButton(acUpdateArchive, Page);
  Update->setObjectName(QStringLiteral("btnUpdateArchive"));
  QPushButton* Move = MakeActionButton(acMoveFiles, Page);
  Move->setObjectName(QStringLiteral("btnMoveFiles"));
  Move->setText(QStringLiteral("Move Files to\nArchive Directory"));
  QPushButton* Metadata = MakeActionButton(acUpdateMetadata, Page);
  Metadata->setObjectName(QStringLiteral("btnUpdateMetadata"));
  QPushButton* Readme = MakeActionButton(acUpdateReadme, Page);
  Readme->setObjectName(QStringLiteral("btnUpdateReadme"));
  for (QPushButton* Button : {Check, Create, Update, Move, Metadata, Readme}) {
    // The two-line caption of the move button sets the minimum height for the whole row, which is
    // why that text has to be set before this loop asks for the size hint.
    Button->setMinimumHeight(Move->sizeHint().height());
    Buttons->addWidget(Button);
  }
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);
  auto* Notice = new QFrame(Page);
  Notice->setObjectName(QStringLiteral("frStaleCopies"));
  Notice->setFrameShape(QFrame::StyledPanel);
  FStaleNotice = Notice;
  auto* NoticeRow = new QHBoxLayout(FStaleNotice);
  FStaleText = new QLabel(FStaleNotice);
  FStaleText->setObjectName(QStringLiteral("lblStaleCopies"));
  FStaleText->setWordWrap(true);
  // The notice has its own buttons for the same two actions as the row above. Enabling reaches
  // both through the action, while UpdateStaleNotice shows or hides these two alone.
  FStaleReadmeButton = MakeActionButton(acUpdateReadme, FStaleNotice);
  FStaleReadmeButton->setObjectName(QStringLiteral("btnStaleReadme"));
  FStaleMetadataButton = MakeActionButton(acUpdateMetadata, FStaleNotice);
  FStaleMetadataButton->setObjectName(QStringLiteral("btnStaleMetadata"));
  NoticeRow->addWidget(FStaleText, 1);
  NoticeRow->addWidget(FStaleReadmeButton);
  NoticeRow->addWidget(FStaleMetadataButton);
  FStaleNotice->hide();
  Layout->addWidget(FStaleNotice);
  Layout->addWidget(MakeHelpText(rpCreateArchive, Page), 1);
  return Page;
}

// ---- Showing the project ----

void TfrmRavelstow::UpdateCaption() {
  // The "[*]" in the caption is Qt's placeholder for the modified mark; setWindowModified below
  // shows or hides it there, so the title need not be rebuilt when just the saved state changes.
  setWindowTitle(FProject.Caption(QStringLiteral("[*]")));
  setWindowModified(FProject.ShouldSaveFile());
}

// Works out the enabled states again from FRunning, the undo stack, the URL check box and the
// current page. It can be called at any time, and has to be called whenever FRunning changes, as
// RunLongTask and LongTaskFinished do.
void TfrmRavelstow::UpdateCommandStates() {
  for (QAction* Action : FLayoutActions) {
    Action->setEnabled(!FRunning);
  }
  acUndo->setEnabled(!FRunning && FUndo.Stack().canUndo());
  acRedo->setEnabled(!FRunning && FUndo.Stack().canRedo());
  for (QWidget* Widget : FLayoutWidgets) {
    Widget->setEnabled(!FRunning);
  }
  // Not among the layout widgets because it needs two conditions: no command running and the check
  // box set.
  FFileUrlRootBox->setEnabled(!FRunning && FAppendMetadataBox->isChecked());
  FCancelButton->setEnabled(FRunning);
  FProgressBar->setTextVisible(FRunning);
  acPreviousPage->setEnabled(CurrentPage() > 0);
  acNextPage->setEnabled(CurrentPage() < rpPageCount - 1);
}

// Gathers a burst of tree notifications into one refill. The first sets FFileBoxesPending and
// posts a call to the event loop; those that follow find the flag set and return. With 500 nodes
// inserted in one go the boxes are filled once, after the change is complete.
void TfrmRavelstow::ScheduleFileBoxes() {
  if (FFileBoxesPending) {
    return;
  }
  FFileBoxesPending = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refill, so that a change arriving from here on posts a new one.
    FFileBoxesPending = false;
    FillFileBoxes();
  });
}

// Copies the project's file names into the five boxes. The modified mark is the contract with
// FileBoxEdited: set means typed by the user and not yet given to the project, clear means equal
// to the project. FFilling covers the writing.
void TfrmRavelstow::FillFileBoxes() {
  FFilling = true;
  for (TFileBox* Box : {&FReadmeBox, &FModelGeorefBox, &FGeorefBox, &FBrowseGraphicBox, &FMetadataBox}) {
    // A box being typed in keeps its text until it is given.
    if (Box->Edit->hasFocus() && Box->Edit->isModified()) {
      continue;
    }
    // Calls the getter stored in the box on the project. The comparison that follows avoids a
    // needless setText, which would move the cursor and drop the selection.
    const QString Text = NativePath((FProject.*(Box->Get))());
    if (Box->Edit->text() != Text) {
      Box->Edit->setText(Text);
    }
    Box->Edit->setModified(false);
  }
  FFilling = false;
}

// Shows the project's archive directory and its two options. It also runs while the user types a
// directory, since that typing changes the project, so the text is replaced when it differs and
// otherwise left alone with its cursor.
void TfrmRavelstow::FillStateBoxes() {
  FFilling = true;
  const QString Directory = NativePath(FProject.ArchiveDirectory());
  if (FArchiveDirectoryBox->text() != Directory) {
    FArchiveDirectoryBox->setText(Directory);
  }
  FAppendDescriptionsBox->setChecked(FProject.AppendDescriptions());
  FAppendMetadataBox->setChecked(FProject.AppendMetadataDescriptions());
  FFileUrlRootBox->setEnabled(!FRunning && FAppendMetadataBox->isChecked());
  FFilling = false;
}

// Brings the rest of the window in line with the page just shown. Reached through the tab widget's
// signal, and once directly from the constructor.
void TfrmRavelstow::OnPageChanged(int APage) {
  if (FContents->currentRow() != APage) {
    FContents->setCurrentRow(APage);
  }
  FillFileBoxes();
  if (APage == rpCreateArchive) {
    // The copies are compared on coming to the page that shows the notice, since the files may
    // have changed on disk without the project being told.
    UpdateStaleNotice();
  }
  acPreviousPage->setEnabled(APage > 0);
  acNextPage->setEnabled(APage < rpPageCount - 1);
}

// Compares the project's readme and metadata files with their copies in the archive directory and
// offers an update button just for what is out of date. When neither is, the whole notice is
// hidden and takes no room on the page.
void TfrmRavelstow::UpdateStaleNotice() {
  if (!FStaleNotice) {
    return;
  }
  const TStaleCopies Stale =
      StaleArchiveCopies(FProject.ReadmeFileName(), FProject.MetadataFileName(), FProject.ArchiveDirectory());
  FStaleText->setText(StaleCopiesNotice(Stale));
  FStaleReadmeButton->setVisible(Stale.Readme);
  FStaleMetadataButton->setVisible(Stale.Metadata);
  FStaleNotice->setVisible(Stale.Any());
}

TArchiveTreeModel& TfrmRavelstow::TreeModel() const { return *FTreeFrame->Model(); }

void TfrmRavelstow::ExpandTopLevel() {
  TArchiveTreeModel& Model = TreeModel();
  for (int Row = 0; Row < Model.rowCount(); ++Row) {
    FTreeFrame->Tree()->setExpanded(Model.index(Row, 0), true);
  }
}

// The tree can change under the file boxes through an insertion, removal, move, reorder or edit,
// and through undo. The handlers therefore ask for a refill instead of working out which box is
// concerned; ScheduleFileBoxes makes this cheap for large changes.
void TfrmRavelstow::NodesInserted(TArchiveObject*, int, int) { ScheduleFileBoxes(); }
void TfrmRavelstow::NodesRemoved(TArchiveObject*, int, int) {
  // The check's items may point at nodes of the tree, and a removed node may be one of them. The
  // list is emptied at once, before a click on a problem could follow such a pointer.
  ClearCheckItems(QStringLiteral("Nodes were removed since the check: check again."));
  ScheduleFileBoxes();
}
void TfrmRavelstow::NodesMoved(TArchiveObject*, int, int, TArchiveObject*, int) { ScheduleFileBoxes(); }
void TfrmRavelstow::LayoutReordered(TArchiveObject*) { ScheduleFileBoxes(); }
void TfrmRavelstow::NodeChanged(TArchiveObject*) { ScheduleFileBoxes(); }

// The whole layout was replaced, so the problems found before are dropped without an explanation
// and the caption and boxes are read anew.
void TfrmRavelstow::LayoutReset() {
  ClearCheckItems(QString());
  // The model heard of the reset before the window: its rows are there.
  QTimer::singleShot(0, this, &TfrmRavelstow::ExpandTopLevel);
  UpdateCaption();
  FillStateBoxes();
  ScheduleFileBoxes();
}

void TfrmRavelstow::LayoutStateChanged(TLayoutState AState) {
  // This notification can come from the worker during a long command. Widgets may be touched on
  // the window's thread alone, so the call is posted there and the function runs a second time
  // with the same state.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this, AState] { LayoutStateChanged(AState); }, Qt::QueuedConnection);
    return;
  }
  switch (AState) {
    case lsArchiveDirectory:
      FillStateBoxes();
      UpdateStaleNotice();
      break;
    case lsAppendDescriptions:
    case lsAppendMetadataDescriptions:
      FillStateBoxes();
      break;
    case lsShouldSaveFile:
      // Only the mark in the title changes; the caption's text stays as UpdateCaption set it.
      setWindowModified(FProject.ShouldSaveFile());
      break;
    case lsArchiveLists:
    case lsLastOpenDialogFileName:
      break;
  }
}

// ---- Handlers ----

void TfrmRavelstow::FileBoxEdited(TFileBox& ABox) {
  // editingFinished comes on Enter and again on leaving the box. The modified mark, cleared before
  // the name is given, turns the second into nothing, so one edit makes one undo step. It also
  // lets GiveFileBoxes call this for boxes nobody touched.
  if (FFilling || FRunning || !ABox.Edit->isModified()) {
    return;
  }
  ABox.Edit->setModified(false);
  const QString Text = ABox.Edit->text().trimmed();
  // An error raised by the setter is shown by Guarded. The name is trimmed and has its separators
  // converted first, so an emptied box gives the project an empty name.
  Guarded([&] { FUndo.Record(ABox.StepName, [&] { (FProject.*(ABox.Set))(InternalPath(Text)); }); });
}

void TfrmRavelstow::SelectFileForBox(TFileBox& ABox) {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Select file");
  Request.Filter = ABox.Filter;
  const QString Current = InternalPath(ABox.Edit->text().trimmed());
  if (ABox.StartsFromText && !Current.isEmpty()) {
    // Splits the present name so that the dialog opens at it: "C:/models/readme.txt" gives the
    // folder "C:/models" and the file name "readme.txt".
    Request.StartFolder = QFileInfo(Current).absolutePath();
    Request.FileName = QFileInfo(Current).fileName();
  }
  const std::optional<QString> Chosen = FDialogs.OpenFileName(Request);
  if (!Chosen) {
    return;
  }
  // The name goes into the box as already given: with the modified mark clear, a later
  // editingFinished does not record the same choice a second time. The step itself is recorded
  // below.
  FFilling = true;
  ABox.Edit->setText(NativePath(*Chosen));
  ABox.Edit->setModified(false);
  FFilling = false;
  Guarded([&] { FUndo.Record(ABox.StepName, [&] { (FProject.*(ABox.Set))(*Chosen); }); });
}

// Keeps the two address boxes alike and saves the text. Setting the other box fires its own
// textChanged, which comes back here; FFilling makes that inner call return at once, so the two do
// not call each other without end and the settings are written once per change.
void TfrmRavelstow::DoiBoxChanged(QLineEdit* ABox, const QString& AText) {
  if (FFilling) {
    return;
  }
  QLineEdit* Other = ABox == FDoiBox1 ? FDoiBox2 : FDoiBox1;
  FFilling = true;
  if (Other->text() != AText) {
    Other->setText(AText);
  }
  FFilling = false;
  FSettings.DoiCreate = AText;
  WriteSettings();
}

void TfrmRavelstow::FileUrlRootChanged(const QString& AText) {
  if (FFilling) {
    return;
  }
  FSettings.FileUrlRoot = AText;
  WriteSettings();
}

void TfrmRavelstow::WriteSettings() {
  QString Error;
  // The write is tried on every change and a failure is reported the first time. Since && stops at
  // a successful write, the flag is looked at only after a failure.
  if (!WriteRavelstowSettings(FSettings, Error) && !FSettingsErrorShown) {
    // Once: the boxes write on every change.
    FSettingsErrorShown = true;
    FDialogs.Inform(mkError, Error);
  }
}

void TfrmRavelstow::SelectArchiveDirectory() {
  const std::optional<QString> Chosen = FDialogs.FolderName(FolderRequest(
      QStringLiteral("Archive Directory"), InternalPath(FArchiveDirectoryBox->text().trimmed())));
  if (Chosen) {
    // The box is not written here: FillStateBoxes shows the new directory when the project reports
    // lsArchiveDirectory.
    FUndo.Record(QStringLiteral("Archive Directory"), [&] { FProject.SetArchiveDirectory(*Chosen); });
  }
}

// Runs a command and turns a std::exception into an error box, so that it does not escape into
// Qt's event handling. Callers that need the outcome set a flag as the last act inside the command
// and initialise it to false, so that an exception reads as failure.
void TfrmRavelstow::Guarded(const std::function<void()>& ACommand) {
  try {
    ACommand();
  } catch (const std::exception& E) {
    FDialogs.Beep();
    FDialogs.Inform(mkError, QString::fromUtf8(E.what()));
  }
}

// ---- Long commands ----

void TfrmRavelstow::RunLongTask(
    const QString& AStage, std::function<void(TArchiveProject&, const QString&, const TTaskCallbacks&)> ACommand,
    std::function<void(bool ASucceeded)> AAfter) {
  // One command at a time: the callbacks, error text and flags are members shared with the worker.
  // A second request is dropped, and its follow-up is told that it did not succeed, so that it can
  // still clean up.
  if (FRunning) {
    if (AAfter) {
      AAfter(false);
    }
    return;
  }
  // What the boxes hold is handed over now; the boxes are disabled meanwhile.
  GiveFileBoxes();
  // Read here, on the window's thread, and copied into the worker's function, which must not touch
  // the box.
  const QString UrlRoot = FileUrlRoot(FFileUrlRootBox->text().trimmed());
  FRunning = true;
  FCancelRequested = false;
  FRunError.clear();
  FRunCancelled = false;
  FAfterTask = std::move(AAfter);
  FProgressValue = 0;
  FProgressBar->setValue(0);
  SetStage(AStage);
  UpdateCommandStates();
  FDialogs.SetBusy(true);

  // Starts from an empty set, so nothing of the previous command's callbacks remains. The worker
  // uses this member directly, which holds because FRunning keeps it from being replaced until the
  // command has ended.
  FCallbacks = TTaskCallbacks();
  FCallbacks.Dialogs = &FDialogs;
  FCallbacks.PlaceholderRootMessage = PlaceholderFileUrlRootWindowMessage();
  FCallbacks.OnProgress = [this](double AFraction) { ReportProgress(AFraction); };
  // The worker polls this between its steps. The flag is atomic because the window's thread sets
  // it, in CancelRunningTask or in the destructor.
  FCallbacks.ShouldCancel = [this] { return FCancelRequested.load(); };
  FCallbacks.ConfigureSaver = [this](TArchiveSaver& ASaver) {
    ASaver.BeforeZipFolder = [this](const QString& AFolder) {
      const QString Stage = QStringLiteral("Packing ") + QFileInfo(AFolder).fileName();
      // The saver calls this while packing, so the label is changed by a queued call on the
      // window's thread. The text is built first and copied into the call.
      QMetaObject::invokeMethod(this, [this, Stage] { SetStage(Stage); }, Qt::QueuedConnection);
    };
    ASaver.ZipOptions.OnProgress = [this](double AFraction) { ReportProgress(AFraction); };
    // Comes last, so that a function set from outside can add to or replace what was set up above.
    if (ConfigureSaver) {
      ConfigureSaver(ASaver);
    }
  };
  // What the command throws is kept as text, because the window's thread reports it after the run.
  // The cancelled case has its own handler, placed first, so that LongTaskFinished can show it as
  // information and not as an error. FRunError and FRunCancelled are written here and read there
  // once the worker has ended.
  FWatcher.setFuture(QtConcurrent::run([this, UrlRoot, ACommand] {
    try {
      ACommand(FProject, UrlRoot, FCallbacks);
    } catch (const ECancelled& E) {
      FRunCancelled = true;
      FRunError = E.Message();
    } catch (const std::exception& E) {
      FRunError = QString::fromUtf8(E.what());
    }
  }));
}

void TfrmRavelstow::ReportProgress(double AFraction) {
  // Rounds the fraction to thousandths and holds it in the bar's range: 0.2506 gives 250.6 + 0.5,
  // cut to 251, and 1.2 gives 1000. A value equal to the last one stops below without a repaint.
  const int Value = std::clamp(static_cast<int>(AFraction * ProgressSteps + 0.5), 0, ProgressSteps);
  if (FProgressValue.exchange(Value) == Value) {
    return;
  }
  // One pending repaint at a time, whatever the number of reports.
  if (!FProgressPosted.exchange(true)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the value is read. A report that comes in between then posts another
          // repaint, so the newest value is not lost; in the other order it could be.
          FProgressPosted = false;
          // A repaint still queued when the command ends must not move the bar that
          // LongTaskFinished has set back to 0.
          if (FRunning) {
            FProgressBar->setValue(FProgressValue.load());
          }
        },
        Qt::QueuedConnection);
  }
}

void TfrmRavelstow::SetStage(const QString& AStage) { FStageLabel->setText(AStage); }

// Runs on the window's thread when the worker has ended. The window is made usable first, then the
// outcome is reported, then the follow-up runs, and last a close that was waiting goes ahead.
// FRunning has to be cleared at the top, because the updates below depend on it.
void TfrmRavelstow::LongTaskFinished() {
  FRunning = false;
  FDialogs.SetBusy(false);
  TreeModel().RefreshFileExistence();  // the command may have written files of the layout
  FProgressBar->setValue(0);
  SetStage(QString());
  UpdateCommandStates();
  FillStateBoxes();
  FillFileBoxes();
  UpdateStaleNotice();
  if (!FRunError.isEmpty()) {
    if (FRunCancelled) {
      FDialogs.Inform(mkInformation, FRunError);
    } else {
      FDialogs.Beep();
      FDialogs.Inform(mkError, FRunError);
    }
  }
  if (FAfterTask) {
    // Taken out of the member before it is called, so that the follow-up may start another long
    // command, which stores its own follow-up there. Clearing the member afterwards would wipe
    // that one out.
    const std::function<void(bool)> After = std::move(FAfterTask);
    FAfterTask = nullptr;
    // A command counts as successful if it raised nothing and no cancel was asked for, even when
    // the request came too late to stop it.
    After(FRunError.isEmpty() && !FCancelRequested);
  }
  emit TaskFinished();
  if (FCloseWhenFinished) {
    // Reset first: if the user then refuses in the save prompt, the window stays open and the end
    // of a later command must not close it.
    FCloseWhenFinished = false;
    close();
  }
}

// Only asks for the stop. The worker notices at its next poll, and until LongTaskFinished runs the
// window keeps its running state.
void TfrmRavelstow::CancelRunningTask() {
  if (FRunning) {
    FCancelRequested = true;
    SetStage(QStringLiteral("Cancelling..."));
  }
}

// Decides whether the window may close, in the order listing, running command, unsaved project.
// The first ends the listing and leaves the window open. The second puts the close off until
// LongTaskFinished calls close again, which brings it back here to the save question.
void TfrmRavelstow::closeEvent(QCloseEvent* AEvent) {
  if (FModelFiles && FModelFiles->IsListing()) {
    // The model directory is being listed: stop that first.
    FModelFiles->CancelListing();
    AEvent->ignore();
    return;
  }
  if (FRunning) {
    if (!FDialogs.AskYesNo(CancelRunningTaskQuestion(), mkConfirmation)) {
      AEvent->ignore();
      return;
    }
    // Tested a second time because the question runs an event loop, in which LongTaskFinished may
    // have been called. Setting FCloseWhenFinished after that would leave it waiting for a command
    // that is no longer there.
    if (FRunning) {
      // The window closes once the command has stopped (and the save prompt was answered).
      AEvent->ignore();
      FCloseWhenFinished = true;
      CancelRunningTask();
      return;
    }
    // The command ended while the question was open: the close goes on now.
  }
  // Starts as false, so an exception while saving, which Guarded reports, keeps the window and the
  // unsaved project open.
  bool GoOn = false;
  Guarded([&] { GoOn = ConfirmLeaveProject(FProject, FDialogs); });
  if (GoOn) {
    // Kept for the next run; a settings file that cannot be written costs no message.
    WriteWindowState(WindowSettingsFile(), CaptureWindowState(this, RememberedSplitters(), CurrentPage()));
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

// ---- Commands ----

bool TfrmRavelstow::OpenStructureFile(const QString& AFileName) {
  bool Opened = false;
  Guarded([&] { Opened = OpenProjectFileAction(FProject, FDialogs, AFileName); });
  ShowProjectAnew();
  if (Opened) {
    RememberStructureFile();
  }
  return Opened;
}

// The error text is dropped: the callers treat remembered window state and recent files as a
// convenience.
QString TfrmRavelstow::WindowSettingsFile() {
  QString Error;
  return SettingsFileName(Error);
}

// Capture and restore both use this list, and the sizes are matched to it, so the order has to
// stay the same between saving and reading.
QList<QSplitter*> TfrmRavelstow::RememberedSplitters() const { return {FPagesSplitter, FStructureSplitter}; }

bool TfrmRavelstow::RestoreWindowState() {
  const TWindowState State = ReadWindowState(WindowSettingsFile());
  // When no usable state is found the window keeps the size and page given by the constructor, and
  // false tells the caller so.
  if (!ApplyWindowState(this, RememberedSplitters(), State)) {
    return false;
  }
  ShowPage(State.Page);
  return true;
}

void TfrmRavelstow::RememberStructureFile() {
  if (!FProject.StructureFileName().isEmpty()) {
    FRecentFiles->Add(FProject.StructureFileName());
  }
}

// Hands over names that were typed but not yet confirmed, for commands started by menu or shortcut
// while a box still has the focus. Boxes without a pending edit are skipped in FileBoxEdited, so
// this records at most one step per box.
void TfrmRavelstow::GiveFileBoxes() {
  FileBoxEdited(FReadmeBox);
  FileBoxEdited(FModelGeorefBox);
  FileBoxEdited(FGeorefBox);
  FileBoxEdited(FBrowseGraphicBox);
  FileBoxEdited(FMetadataBox);
}

void TfrmRavelstow::ShowProjectAnew() {
  ExpandTopLevel();
  UpdateCaption();
  FillStateBoxes();
  FillFileBoxes();
}

void TfrmRavelstow::NewClick() {
  // The refresh below runs whether the user agreed, cancelled or an error was shown, so the window
  // shows what the project holds now.
  Guarded([&] { NewProjectAction(FProject, FDialogs); });
  ShowProjectAnew();
}

void TfrmRavelstow::OpenClick() {
  bool Opened = false;
  Guarded([&] { Opened = OpenProjectAction(FProject, FDialogs); });
  ShowProjectAnew();
  if (Opened) {
    RememberStructureFile();
  }
}

void TfrmRavelstow::SaveClick() {
  bool Saved = false;
  Guarded([&] { Saved = SaveProjectAction(FProject, FDialogs); });
  UpdateCaption();
  if (Saved) {
    RememberStructureFile();
  }
}

void TfrmRavelstow::ExitClick() { close(); }

void TfrmRavelstow::UndoClick() {
  GiveFileBoxes();  // a name typed and not yet given is a step of its own first
  Guarded([&] { FUndo.Undo(); });
}

// Pending box texts are not handed over here as Undo does: recording a new step makes the undo
// stack discard the steps that could be redone.
void TfrmRavelstow::RedoClick() { Guarded([&] { FUndo.Redo(); }); }

void TfrmRavelstow::CheckArchiveClick() {
  const QList<TCheckItem> Items = RunCheck();
  if (Items.isEmpty()) {
    FDialogs.Inform(mkInformation, QStringLiteral("The check found no problem."));
  }
}

QList<TCheckItem> TfrmRavelstow::RunCheck() {
  // What the boxes hold is what is checked.
  GiveFileBoxes();
  QList<TCheckItem> Items;
  Guarded([&] {
    Items = ArchiveCheckItems(FProject, FileUrlRoot(FFileUrlRootBox->text().trimmed()),
                              PlaceholderFileUrlRootWindowMessage());
  });
  ShowCheckItems(Items);
  return Items;
}

void TfrmRavelstow::ShowCheckItems(const QList<TCheckItem>& AItems) {
  // The list rows and FCheckItems are filled in the same order, so a row number finds its item in
  // GoToProblem. They have to be changed together.
  FCheckItems = AItems;
  FProblemList->clear();
  for (const TCheckItem& Item : AItems) {
    auto* Row = new QListWidgetItem(Item.Message, FProblemList);
    // Stops is tested first, so an item marked with both flags is shown as one that prevents the
    // archive. An item with neither means an incomplete archive.
    if (Item.Stops) {
      Row->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
      Row->setToolTip(QStringLiteral("The archive cannot be made while this stands."));
    } else if (Item.Warning) {
      Row->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
      Row->setToolTip(QStringLiteral("Named only: the archive is made with it."));
    } else {
      Row->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
      Row->setToolTip(QStringLiteral("The archive would be incomplete."));
    }
  }
  if (AItems.isEmpty()) {
    FProblemDock->hide();
    return;
  }
  FProblemDock->setWindowTitle(QStringLiteral("Problems (%1)").arg(AItems.size()));
  ShowProblemDock();
}

void TfrmRavelstow::ShowProblemDock() {
  if (FProblemDock->isVisible()) {
    return;
  }
  // The list comes beside the pages: the window widens by it where the screen has room, so
  // that the pages keep the width their rows and buttons need.
  const bool Widen = isVisible() && !isMaximized() && !isFullScreen() && !FProblemDock->isFloating();
  FProblemDock->show();
  if (Widen) {
    // The dock's preferred width plus the separator beside it. A window 1180 wide with a 300 wide
    // dock and a 6 wide separator asks for 1486, which ResizeWithinScreen then fits to the screen.
    const int Extra = FProblemDock->sizeHint().width() +
                      style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    ResizeWithinScreen(this, width() + Extra, height());
    KeepWithinScreen(this);
  }
}

// Drops the last check's results. With a reason the dock stays as it is and shows that single
// line; without one it is hidden. An already empty result returns early, so that removing many
// nodes one after another adds the line once.
void TfrmRavelstow::ClearCheckItems(const QString& AWhy) {
  if (FCheckItems.isEmpty()) {
    return;
  }
  FCheckItems.clear();
  FProblemList->clear();
  if (AWhy.isEmpty()) {
    FProblemDock->hide();
  } else {
    FProblemList->addItem(AWhy);
    FProblemDock->setWindowTitle(QStringLiteral("Problems"));
  }
}

void TfrmRavelstow::GoToProblem(int ARow) {
  // Also catches a click on the explanatory line of ClearCheckItems, which is row 0 while
  // FCheckItems is empty.
  if (ARow < 0 || ARow >= FCheckItems.size()) {
    return;
  }
  const TCheckItem& Item = FCheckItems[ARow];
  switch (Item.Place) {
    case cpNode:
      if (Item.Node) {
        ShowPage(rpArchiveStructure);
        // The check hands out its nodes as const and the tree selects by a plain pointer; the cast
        // bridges the two, and the node is just selected here.
        TreeFrame().SelectNode(const_cast<TArchiveObject*>(Item.Node));
      }
      break;
    case cpArchiveList:
      ShowPage(rpArchiveLists);
      break;
    case cpArchiveDirectory:
      ShowPage(rpCreateArchive);
      FArchiveDirectoryBox->setFocus();
      break;
    case cpFileUrlRoot:
      ShowPage(rpMetadata);
      FFileUrlRootBox->setFocus();
      FFileUrlRootBox->selectAll();
      break;
    case cpMetadataFile:
      ShowPage(rpMetadata);
      FMetadataBox.Edit->setFocus();
      break;
  }
}

// Returns true when the command may go on: the directory exists, was made just now, or is blank. A
// blank name passes because there is nothing that could be made from it. A refusal or a failed
// attempt gives false, the latter after an error box.
bool TfrmRavelstow::OfferToMakeArchiveDirectory() {
  const QString Directory = FProject.ArchiveDirectory();
  if (Directory.trimmed().isEmpty() || QFileInfo::exists(Directory)) {
    return true;
  }
  if (!FDialogs.AskYesNo(QStringLiteral("The archive directory %1 does not exist. Do you want to make it?")
                             .arg(ShownPath(Directory)),
                         mkConfirmation)) {
    return false;
  }
  QString Error;
  if (!MakeFolder(Directory, Error)) {
    FDialogs.Beep();
    FDialogs.Inform(mkError, Error);
    return false;
  }
  return true;
}

void TfrmRavelstow::CreateArchiveClick() {
  // Tested before the question about the directory, so that the user is not asked for something
  // RunLongTask would drop anyway.
  if (FRunning) {
    return;
  }
  // Comes before the check, so that a directory made on request is already there when the project
  // is checked.
  if (!OfferToMakeArchiveDirectory()) {
    return;
  }
  // Every problem at once in the list; what stops the archive is not asked about one by one.
  const QList<TCheckItem> Items = RunCheck();
  // Items that do not stop the archive stay in the list beside the pages, and the command goes on.
  if (StoppingCount(Items) > 0) {
    FDialogs.Beep();
    FDialogs.Inform(mkError, CheckSummary(Items));
    return;
  }
  // Written by the worker, read once it has ended.
  const auto Made = std::make_shared<bool>(false);
  // Both functions share Made, which outlives this handler. The follow-up goes by *Made and not by
  // its argument, so a project whose archive was made is marked for saving even if a cancel was
  // asked for late in the run.
  RunLongTask(
      QStringLiteral("Creating the archive"),
      [Made](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
        *Made = CreateArchiveTask(AProject, AUrlRoot, ACallbacks);
      },
      [this, Made](bool) {
        if (*Made) {
          FProject.SetShouldSaveFile(true);
        }
      });
}

void TfrmRavelstow::MoveFilesClick() {
  // Like creating the archive, this needs a target directory, so it is offered first; the running
  // test stands in front to spare a pointless question.
  if (FRunning || !OfferToMakeArchiveDirectory()) {
    return;
  }
  RunLongTask(QStringLiteral("Copying the files"),
                 [](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
                   MoveFilesTask(AProject, AUrlRoot, ACallbacks);
                 });
}

void TfrmRavelstow::UpdateMetadataClick() {
  RunLongTask(QStringLiteral("Updating the metadata"),
                 [](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
                   UpdateMetadataTask(AProject, AUrlRoot, ACallbacks);
                 });
}

void TfrmRavelstow::UpdateReadmeClick() {
  RunLongTask(QStringLiteral("Updating readme.txt"),
                 [](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
                   UpdateReadmeTask(AProject, AUrlRoot, ACallbacks);
                 });
}

void TfrmRavelstow::UpdateArchiveClick() {
  // Drops the result of an earlier comparison, so that a failed or cancelled run cannot leave old
  // data for ShowArchiveUpdate.
  FComparison.reset();
  RunLongTask(
      QStringLiteral("Comparing the archive"),
      [this](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
        // Read on the window's thread only once the worker has finished.
        FComparison = UpdateArchiveTask(AProject, AUrlRoot, ACallbacks);
      },
      [this](bool ASucceeded) {
        // A comparison that failed or was cancelled, or a window about to close, gets no dialog.
        if (!ASucceeded || FCloseWhenFinished) {
          FComparison.reset();
          return;
        }
        // After this command has finished: the dialog's own loop does not run inside it.
        QTimer::singleShot(0, this, &TfrmRavelstow::ShowArchiveUpdate);
      });
}

// Shows the finished comparison and, on OK, starts the update. It runs from a posted call, so the
// state is tested again: another command may have begun, or the comparison may be gone.
void TfrmRavelstow::ShowArchiveUpdate() {
  if (FRunning) {
    FComparison.reset();  // another command started first
  }
  if (!FComparison) {
    return;
  }
  if (FArchiveUpdate == nullptr) {
    FArchiveUpdate = new TfrmArchiveUpdate(this);
  }
  HideHelpWindow(this);
  // The dialog gets a bare pointer while the window keeps ownership, so the comparison must not be
  // reset before exec returns.
  FArchiveUpdate->DisplayArchive(FComparison.get());
  if (FArchiveUpdate->exec() == QDialog::Accepted) {
    // The dialog is closed: the update runs as a command of the window, with its progress and
    // Cancel, and nothing can close the dialog half-way.
    ApplyArchiveUpdateClick();
  } else {
    // On Cancel the comparison is freed here; on OK it is still needed by the worker, and
    // ApplyArchiveUpdateClick frees it in its follow-up.
    FComparison.reset();
  }
}

void TfrmRavelstow::ApplyArchiveUpdateClick() {
  if (!FComparison) {
    return;
  }
  FUpdateResult.reset();
  RunLongTask(
      QStringLiteral("Updating the archive"),
      [this](TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
        // The worker uses the comparison by reference for the whole run. It is safe from being
        // replaced because UpdateArchiveClick is disabled meanwhile and the follow-up resets it at
        // the end.
        UpdateAndCloseTask(AProject, *FComparison, AUrlRoot, ACallbacks,
                              [this](const TArchiveUpdateResult& AResult) {
                                // Copies the result when the files' part reports it. If a later
                                // step throws, the copy remains and the follow-up can still report
                                // from it.
                                FUpdateResult = std::make_unique<TArchiveUpdateResult>(AResult);
                              });
      },
      [this](bool) {
        // What the files' update left out of line is reported also when the readme or the
        // metadata step failed after it.
        if (FUpdateResult) {
          const QString NotInLine = NotInLineMessage(*FUpdateResult);
          if (!NotInLine.isEmpty()) {
            FDialogs.Beep();
            FDialogs.Inform(mkError, NotInLine);
          }
        }
        FUpdateResult.reset();
        FComparison.reset();
      });
}

void TfrmRavelstow::ExportModelDescriptionsClick() { ExportDescriptions(dwModel); }

void TfrmRavelstow::ExportCompleteDescriptionsClick() { ExportDescriptions(dwAll); }

void TfrmRavelstow::ExportDescriptions(TDescriptionWriting AWhat) {
  TFileDialogRequest Request;
  Request.Caption = AWhat == dwAll ? QStringLiteral("Export Complete Descriptions")
                                   : QStringLiteral("Export Model Descriptions");
  Request.Filter = QStringLiteral("Text files (*.txt)");
  const std::optional<QString> Chosen = FDialogs.SaveFileName(Request);
  if (!Chosen) {
    return;
  }
  QString FileName = *Chosen;
  // Adds ".txt" to a name without an extension: "summary" becomes "summary.txt", while
  // "summary.dat" is kept as typed.
  if (ExtractLastExtension(FileName).isEmpty()) {
    FileName += QStringLiteral(".txt");
  }
  const QString UrlRoot = FileUrlRoot(FFileUrlRootBox->text().trimmed());
  // Runs directly on the window's thread, without the worker or Cancel, and reports an exception
  // through Guarded.
  Guarded([&] { ExportDescriptionsTask(FProject, UrlRoot, FileName, AWhat); });
}

void TfrmRavelstow::ShowArchiveSizeClick() {
  Guarded([&] {
    FDialogs.Inform(mkInformation, UncompressedArchiveSizeText(UncompressedArchiveSize(FProject.Layout())));
  });
}

void TfrmRavelstow::SelectArchiveListDirectoryClick() { FListsFrame->SelectArchiveListDirectory(); }

void TfrmRavelstow::SelectArchiveListsClick() { FListsFrame->SelectArchiveLists(); }

void TfrmRavelstow::AddNameFileClick() { FListsFrame->SelectNameFiles(); }

void TfrmRavelstow::AddModelClick() {
  Guarded([&] {
    // Whatever the dialog leads to is recorded as one step, so a single Undo takes back the whole
    // added model.
    FUndo.Record(QStringLiteral("Add Model"),
                 [&] { AddModel(FProject, FTreeFrame->TreeDialogs(), FProject.LastDialogFolder()); });
  });
}

void TfrmRavelstow::ChangeModelOrderClick() {
  HideHelpWindow(this);
  // Loads the current order into the dialog before recording starts, so the step covers what the
  // user does and not the filling.
  FArrangeModels->GetModelData(FProject.Layout().InputNode());
  // The dialog works on the project while it is open. Running it inside the recorded function
  // makes its changes one step, however many moves were made.
  FUndo.Record(QStringLiteral("Change Model Order"), [&] { FArrangeModels->exec(); });
}

void TfrmRavelstow::UpdatePathsClick() { FTreeFrame->UpdatePaths(); }

void TfrmRavelstow::UseDefaultExtensionsClick() {
  FUndo.Record(QStringLiteral("Use Default File Extensions"), [&] { FProject.UseDefaultExtensions(&FDialogs); });
}

void TfrmRavelstow::EditExtensionsClick() {
  if (FExtensionsDialog == nullptr) {
    // Made on first use and kept: the column of the last sort is remembered between uses.
    FExtensionsDialog = new TfrmExtensions(FProject, FDialogs, this);
  }
  HideHelpWindow(this);
  // The dialog is kept between uses, so its table has to be read from the project anew each time;
  // an undo or a newly opened project may have changed the rules since.
  FExtensionsDialog->GetExtensionData();
  FUndo.Record(QStringLiteral("Edit File Extensions"), [&] { FExtensionsDialog->exec(); });
}

void TfrmRavelstow::EditReadmeClick() { EditTextFile(FReadmeBox, etfReadme); }

void TfrmRavelstow::EditModelGeorefClick() { EditTextFile(FModelGeorefBox, etfModelGeoref); }

// Edits the readme or modelgeoref file named in ABox. Without a name it asks for one, by a save
// dialog for modelgeoref and an open dialog for the readme, then prepares the file and opens the
// shared text editor. The name goes into the project before the editor opens, as an undo step of
// its own.
void TfrmRavelstow::EditTextFile(TFileBox& ABox, int AKind) {
  const auto Kind = static_cast<TEditedTextFile>(AKind);
  FileBoxEdited(ABox);  // a name typed and not yet given goes into the tree first
  if (ABox.Edit->text().trimmed().isEmpty()) {
    if (Kind == etfModelGeoref) {
      // The page promises a new file made from the outline: a save dialog names it.
      TFileDialogRequest Request;
      Request.Caption = QStringLiteral("New modelgeoref.txt file");
      Request.Filter = ABox.Filter;
      Request.FileName = QStringLiteral("modelgeoref.txt");
      const QString Readme = FProject.ReadmeFileName();
      if (!Readme.isEmpty()) {
        // Suggests the folder of the readme for the new file; without a readme the dialog picks
        // its own start.
        Request.StartFolder = QFileInfo(Readme).absolutePath();
      }
      if (const std::optional<QString> Chosen = FDialogs.SaveFileName(Request)) {
        FFilling = true;
        ABox.Edit->setText(NativePath(*Chosen));
        ABox.Edit->setModified(false);
        FFilling = false;
        Guarded([&] { FUndo.Record(ABox.StepName, [&] { (FProject.*(ABox.Set))(*Chosen); }); });
      }
    } else {
      SelectFileForBox(ABox);
    }
  }
  const QString FileName = InternalPath(ABox.Edit->text().trimmed());
  // The box is read again because the dialog above may have filled it. Still empty means that the
  // user cancelled there.
  if (FileName.isEmpty()) {
    FDialogs.Beep();
    FDialogs.Inform(mkWarning, EditWithoutFileNameWarning(Kind));
    return;
  }
  QString Error;
  QString Note;
  // The modelgeoref case also gets the shapefile's name and can return a note for the user, shown
  // below before the editor opens. Both cases fill Error when they fail.
  const bool Prepared = Kind == etfModelGeoref
                            ? PrepareModelGeorefToEdit(FileName, FProject.GeorefShapefileName(), Error, Note)
                            : PrepareTextFileToEdit(FileName, Kind, Error);
  if (!Prepared) {
    FDialogs.Beep();
    FDialogs.Inform(mkError, Error);
    return;
  }
  // The file may have been made just now: the tree's marks follow it.
  TreeModel().RefreshFileExistence();
  if (!Note.isEmpty()) {
    FDialogs.Inform(mkInformation, Note);
  }
  HideHelpWindow(this);
  // A file the editor cannot load ends the command's dialog part; the refresh below still runs,
  // since preparing may have made the file.
  if (FReadmeEditor->GetFile(FileName)) {
    FReadmeEditor->exec();
  }
  TreeModel().RefreshFileExistence();
  UpdateStaleNotice();
}

void TfrmRavelstow::EditMetadataClick() {
  FileBoxEdited(FMetadataBox);  // a name typed and not yet given goes into the tree first
  if (FMetadataBox.Edit->text().trimmed().isEmpty()) {
    SelectFileForBox(FMetadataBox);
  }
  const QString FileName = InternalPath(FMetadataBox.Edit->text().trimmed());
  if (FileName.isEmpty()) {
    FDialogs.Beep();
    FDialogs.Inform(mkWarning, EditMetadataWithoutFileNameWarning());
    return;
  }
  if (FMetadataEditor == nullptr) {
    // Made on first use and kept: the record it holds survives between uses.
    FMetadataEditor = new TfrmEditMetadata(FDialogs, this);
    FMetadataEditor->SetShowHelp([](QWidget* ADialog) { ShowHelpPage(ADialog, HelpPages::MetadataDialog); });
  }
  HideHelpWindow(this);
  // Set before each use, as the editor is kept and the project's shapefile may be another one by
  // now.
  FMetadataEditor->SetGeorefShapefile(FProject.GeorefShapefileName());
  FMetadataEditor->EditFile(FileName);
  FMetadataEditor->exec();
  TreeModel().RefreshFileExistence();  // the marks follow the file the dialog wrote
  UpdateStaleNotice();
  // The box names the file written, which is another one when a file was dropped on the editor.
  const QString Saved = FMetadataEditor->SavedFileName();
  // An empty name means that nothing was saved, and an equal one that the project already has it.
  // In the remaining case the new name goes into the box as already given and into the project as
  // one step, the same way as in SelectFileForBox.
  if (!Saved.isEmpty() && Saved != FileName) {
    FFilling = true;
    FMetadataBox.Edit->setText(NativePath(Saved));
    FMetadataBox.Edit->setModified(false);
    FFilling = false;
    Guarded([&] { FUndo.Record(FMetadataBox.StepName, [&] { FProject.SetMetadataFileName(Saved); }); });
  }
}

void TfrmRavelstow::SelectModelFilesClick() {
  if (FModelFiles == nullptr) {
    // Made on first use and kept: the extensions it met stay known between uses.
    FModelFiles = new TfrmModelFiles(FProject, FDialogs, this);
  }
  // The window still handles events while a directory is listed, so the command can be given
  // again; a second listing must not start in the same dialog.
  if (FModelFiles->IsListing()) {
    return;
  }
  // The dialog starts at the directory listed last, which the kept model files dialog still knows.
  const std::optional<QString> Chosen =
      FDialogs.FolderName(FolderRequest(QStringLiteral("Model Files Directory"), FModelFiles->Files().DirectoryName()));
  if (!Chosen) {
    return;
  }
  HideHelpWindow(this);
  // False means that the listing was cancelled, in which case there is nothing to choose from and
  // no step to record. Otherwise the dialog runs inside the step, so the files it adds on OK can
  // be taken back together.
  if (FModelFiles->GetFileData(*Chosen)) {
    FUndo.Record(QStringLiteral("Select Model Files"), [&] { FModelFiles->exec(); });
  }
}

void TfrmRavelstow::HelpContentsClick() { ShowHelpPage(this, HelpPages::Contents); }

// The help page follows the page on show, through the table behind HelpPageName, so F1 explains
// what the user is looking at.
void TfrmRavelstow::HelpPageClick() { ShowHelpPage(this, HelpPageName(CurrentPage())); }

void TfrmRavelstow::AboutClick() { FAboutBox->exec(); }

// ShowPage ignores a number outside the range, so stepping past either end does nothing even if
// the action were triggered there.
void TfrmRavelstow::NextPageClick() { ShowPage(CurrentPage() + 1); }

void TfrmRavelstow::PreviousPageClick() { ShowPage(CurrentPage() - 1); }
