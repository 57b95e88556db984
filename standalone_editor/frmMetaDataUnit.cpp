#include "frmMetaDataUnit.h"

#include "frameValidationUnit.h"

#include <QDockWidget>

#include "MetaDataFileDropUnit.h"
#include "QuenmarkHelpPagesUnit.h"
#include "QuenmarkSettingsUnit.h"
#include "RecentFilesMenuUnit.h"
#include "ShellOpenUnit.h"
#include "ValuePanelsUnit.h"
#include "WindowSizeUnit.h"
#include "frameCustomMetaDataUnit.h"
#include "frmFillFromDataSetUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <exception>

namespace {

// The client area it opens with, in average characters and lines of its font: the tree's
// numbered names several levels deep beside a value panel, and the legend below.
constexpr int OpeningColumns = 150;
constexpr int OpeningLines = 44;
// Room left on the screen for the window's frame and title.
constexpr int FrameRoomWidth = 16;
constexpr int FrameRoomHeight = 48;
// Where the caption shows that the record differs from its file (setWindowModified).
const QString ChangedMark = QStringLiteral("[*]");

}  // namespace

TfrmMetaData::TfrmMetaData(IDialogService& ADialogs, const QStringList& AArguments, QWidget* AParent)
    : QMainWindow(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmMetaData"));
  OpenAddress = &OpenInShell;
  FValidationAddress = ValidationServiceAddress();

  frameMetaDataEditor = new TframeMetaDataEditor(this);
  frameMetaDataEditor->setObjectName(QStringLiteral("frameMetaDataEditor"));
  frameMetaDataEditor->SetDialogs(&FDialogs);
  frameMetaDataEditor->SetValuePanelFactory(&CreateValuePanel);
  setCentralWidget(frameMetaDataEditor);
  // On a window larger than designed the tree widens too (two parts of five), so that the
  // element names are not cut; the user's splitter moves still hold.
  frameMetaDataEditor->spl1->setStretchFactor(0, 2);
  frameMetaDataEditor->spl1->setStretchFactor(1, 3);
  // A file dropped on the panel (its tree, its value panel) or on the window is opened once
  // the question about unsaved changes has been answered.
  FDropGate = new TMetaDataFileDropGate(*frameMetaDataEditor, [this] { return ConfirmLeave(); });
  connect(frameMetaDataEditor, &TframeMetaDataEditor::FileDropped, this,
          &TfrmMetaData::frameMetaDataEditorDragDrop);
  connect(frameMetaDataEditor, &TframeMetaDataEditor::DroppedFileNotRead, this, &TfrmMetaData::FileNotRead);
  // The caption marks a record that differs from its file.
  connect(frameMetaDataEditor, &TframeMetaDataEditor::ChangedStateChanged, this, &QWidget::setWindowModified);
  setAcceptDrops(true);

  CreateMenus();
  frmAbout = new TfrmAboutQuenmark(this);
  frmAbout->OpenAddress = [this](const QString& AAddress) { return OpenAddress && OpenAddress(AAddress); };
  if (const QScreen* Screen = screen()) {
    resize(OpeningSize(Screen->availableGeometry().size()));
  }

  // FormCreate.
  FCaptionRoot = QStringLiteral("Quenmark 1.0");
  setWindowTitle(FCaptionRoot + ChangedMark);
  if (!AArguments.isEmpty() && QFileInfo(AArguments.front()).isFile()) {
    FFileName = AArguments.front();
  }
}

TfrmMetaData::~TfrmMetaData() = default;

void TfrmMetaData::CreateMenus() {
  QMenuBar* Bar = menuBar();
  Bar->setObjectName(QStringLiteral("MenuBar1"));
  miFile = Bar->addMenu(QStringLiteral("&File"));
  miFile->setObjectName(QStringLiteral("miFile"));
  miOpen = miFile->addAction(QStringLiteral("&Open..."), this, &TfrmMetaData::miOpenClick);
  miOpen->setObjectName(QStringLiteral("miOpen"));
  miOpen->setShortcut(QKeySequence::Open);
  miSave = miFile->addAction(QStringLiteral("&Save..."), this, [this] { btnSaveXmlClick(); });
  miSave->setObjectName(QStringLiteral("miSave"));
  miSave->setShortcut(QKeySequence::Save);
  FRecentFiles = new TRecentFilesMenu(miFile, miSave, QuenmarkSettingsFileName(), FDialogs,
                                      [this](const QString& AFileName) { OpenRecentFile(AFileName); });
  miFillFromDataSet = miFile->addAction(QStringLiteral("&Fill from data set…"), this,
                                        &TfrmMetaData::miFillFromDataSetClick);
  miFillFromDataSet->setObjectName(QStringLiteral("miFillFromDataSet"));
  miFile->addSeparator();
  miExit = miFile->addAction(QStringLiteral("E&xit"), this, &TfrmMetaData::miExitClick);
  miExit->setObjectName(QStringLiteral("miExit"));

  // The panel's own Undo and Redo, named by the edit they take back or do again.
  miEdit = Bar->addMenu(QStringLiteral("&Edit"));
  miEdit->setObjectName(QStringLiteral("miEdit"));
  miEdit->addAction(frameMetaDataEditor->UndoAction());
  miEdit->addAction(frameMetaDataEditor->RedoAction());
  miExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  miValidation = Bar->addMenu(QStringLiteral("&Quality Control"));
  miValidation->setObjectName(QStringLiteral("miValidation"));
  // Validate: the findings of the standard's schema in a dock below the panel.
  miValidate = miValidation->addAction(QStringLiteral("&Validate"), this, &TfrmMetaData::miValidateClick);
  miValidate->setObjectName(QStringLiteral("miValidate"));
  miValidate->setShortcut(QKeySequence(Qt::Key_F7));
  QString Caption = ValidationServiceCaption(FValidationAddress);
  miValidationService = miValidation->addAction(Caption.replace(QLatin1Char('&'), QStringLiteral("&&")), this,
                                                &TfrmMetaData::miValidationServiceClick);
  miValidationService->setObjectName(QStringLiteral("miValidationService"));
  miValidationService->setToolTip(FValidationAddress);
  miValidationService->setStatusTip(FValidationAddress);
  miValidation->setToolTipsVisible(true);

  // Commands directly on the menu bar.
  miSearch = Bar->addAction(QStringLiteral("S&earch"), this, &TfrmMetaData::miSearchClick);
  miSearch->setObjectName(QStringLiteral("miSearch"));
  miHelp = Bar->addMenu(QStringLiteral("&Help"));
  miHelp->setObjectName(QStringLiteral("miHelp"));
  miHelpContents = miHelp->addAction(QStringLiteral("&Contents"), this, &TfrmMetaData::miHelpContentsClick);
  miHelpContents->setObjectName(QStringLiteral("miHelpContents"));
  // Anywhere in the window, the panel and its value panels included.
  miHelpContents->setShortcut(QKeySequence(Qt::Key_F1));
  miHelpContents->setShortcutContext(Qt::WindowShortcut);
  miAbout = Bar->addAction(QStringLiteral("&About"), this, &TfrmMetaData::miAboutClick);
  miAbout->setObjectName(QStringLiteral("miAbout"));
}

void TfrmMetaData::miFillFromDataSetClick() {
  FillFromDataSet(*frameMetaDataEditor, FDialogs, this);
}

// --- Showing -------------------------------------------------------------------------------

void TfrmMetaData::showEvent(QShowEvent* AEvent) {
  QMainWindow::showEvent(AEvent);
  // A window gets a show event again after being hidden, so the flag keeps the start file's
  // opening to the first one.
  if (!FShown) {
    FShown = true;
    // Once the window is on the screen, so that a message about the file sits over it.
    QTimer::singleShot(0, this, &TfrmMetaData::FormShow);
  }
}

void TfrmMetaData::FormShow() {
  if (FFileName.isEmpty()) {
    return;
  }
  // Taken, so that a later showing does not open it again.
  const QString FileName = FFileName;
  FFileName.clear();
  OpenAndShow(FileName);
  emit StartFileOpened();
}

QSize TfrmMetaData::OpeningSize(const QSize& AAvailable) const {
  const QFontMetrics Metrics(font());
  const QSize Wanted(OpeningColumns * Metrics.averageCharWidth(),
                     OpeningLines * Metrics.lineSpacing() + menuBar()->sizeHint().height());
  return Wanted.boundedTo(AAvailable - QSize(FrameRoomWidth, FrameRoomHeight));
}

void TfrmMetaData::ShowFileInCaption(const QString& AFileName) {
  setWindowTitle(MetaDataFileCaption(AFileName, FCaptionRoot) + ChangedMark);
}

// --- Opening and saving --------------------------------------------------------------------

bool TfrmMetaData::OpenInPanel(const QString& AFileName) {
  QString Error;
  bool Ok = false;
  try {
    Ok = frameMetaDataEditor->OpenFile(AFileName, Error);
  } catch (const std::exception& AError) {
    Error = QString::fromUtf8(AError.what());
  }
  if (!Ok) {
    FDialogs.Inform(mkError, Error);
    FileNotRead();
  }
  return Ok;
}

void TfrmMetaData::OpenAndShow(const QString& AFileName) {
  if (OpenInPanel(AFileName)) {
    MetaDataFileOpened(FFileNames, AFileName);
    ShowFileInCaption(AFileName);
    FRecentFiles->Add(AFileName);
  }
}

void TfrmMetaData::FileNotRead() {
  // The panel holds the default tree: no file is behind it, none is named.
  MetaDataFileNotRead(FFileNames);
  setWindowTitle(FCaptionRoot + ChangedMark);
}

bool TfrmMetaData::ConfirmLeave() {
  return ConfirmLeaveMetaData(
      FDialogs,
      [this] {
        // Takes over a value still being typed before asking whether anything changed. Without it,
        // an edit not yet committed could be lost without a question.
        frameMetaDataEditor->CommitPendingEdit();
        return frameMetaDataEditor->Changed();
      },
      [this] { btnSaveXmlClick(); });
}

void TfrmMetaData::miOpenClick() {
  if (!ConfirmLeave()) {
    return;
  }
  const std::optional<QString> FileName = ChooseMetaDataFileToOpen(FDialogs, FFileNames);
  if (!FileName) {
    return;
  }
  OpenAndShow(*FileName);
}

void TfrmMetaData::OpenRecentFile(const QString& AFileName) {
  if (!ConfirmLeave()) {
    return;
  }
  OpenAndShow(AFileName);
}

bool TfrmMetaData::RestoreWindowState() {
  return ApplyWindowState(this, {frameMetaDataEditor->spl1}, ReadWindowState(QuenmarkSettingsFileName()));
}

bool TfrmMetaData::btnSaveXmlClick() {
  const std::optional<QString> FileName = ChooseMetaDataFileToSave(FDialogs, FFileNames);
  if (!FileName) {
    return false;
  }
  QString Error;
  bool Ok = false;
  try {
    Ok = frameMetaDataEditor->SaveXml(*FileName, Error);
  } catch (const std::exception& AError) {
    Error = QString::fromUtf8(AError.what());
  }
  if (!Ok) {
    FDialogs.Inform(mkError, Error);
    return false;
  }
  MetaDataFileSaved(FFileNames, *FileName);
  ShowFileInCaption(*FileName);
  FRecentFiles->Add(*FileName);
  return true;
}

// Goes through closeEvent, so the command and the window's own close button ask the same question.
void TfrmMetaData::miExitClick() { close(); }

void TfrmMetaData::closeEvent(QCloseEvent* AEvent) {
  if (ConfirmLeave()) {
    // Kept for the next run; a settings file that cannot be written costs no message.
    WriteWindowState(QuenmarkSettingsFileName(), CaptureWindowState(this, {frameMetaDataEditor->spl1}, -1));
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

// --- Dropping a file -------------------------------------------------------------------------

void TfrmMetaData::frameMetaDataEditorDragDrop(const QString& AFileName) {
  // The caption stays as it is; the dialogs propose the dropped file.
  MetaDataFileOpened(FFileNames, AFileName);
}

void TfrmMetaData::dragEnterEvent(QDragEnterEvent* AEvent) {
  // The panel decides whether the data can be taken, so the window and the panel accept the same
  // files.
  if (frameMetaDataEditor->FrameDragOver(AEvent->mimeData())) {
    // The action is set before accept() and tells the source that the file is linked, so the
    // source does not treat it as moved.
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

void TfrmMetaData::dragMoveEvent(QDragMoveEvent* AEvent) {
  // Decided again while the drag moves, since a move event carries its own acceptance.
  if (frameMetaDataEditor->FrameDragOver(AEvent->mimeData())) {
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

void TfrmMetaData::dropEvent(QDropEvent* AEvent) { FDropGate->Drop(AEvent); }

// --- The other commands ----------------------------------------------------------------------

void TfrmMetaData::miSearchClick() { frameMetaDataEditor->ShowSearchWindow(); }

void TfrmMetaData::miValidateClick() {
  if (dockFindings == nullptr) {
    dockFindings = new QDockWidget(QStringLiteral("Findings"), this);
    dockFindings->setObjectName(QStringLiteral("dockFindings"));
    frameValidation = new TframeValidation(*frameMetaDataEditor, dockFindings);
    dockFindings->setWidget(frameValidation);
    addDockWidget(Qt::BottomDockWidgetArea, dockFindings);
  }
  dockFindings->show();
  frameValidation->Validate();
}

void TfrmMetaData::miValidationServiceClick() {
  // The busy cursor goes also when the desktop's call throws.
  const TBusyCursor Busy(&FDialogs);
  // Calling an empty std::function would throw.
  if (OpenAddress) {
    OpenAddress(FValidationAddress);
  }
}

// The dialog was created with the window and is shown again each time. exec() returns when it is
// closed.
void TfrmMetaData::miAboutClick() { frmAbout->exec(); }

void TfrmMetaData::miHelpContentsClick() { ShowHelpPage(this, QuenmarkHelpPages::Contents); }
