/*
 * Runs the dialog that loads a metadata file into the editor panel, lets the user edit it and
 * saves it on closing. EditFile only notes the name and starts a short timer; its tick reads the
 * file and enables the panel. FXmlFileName is the file a save writes to, and FUnreadFileName is
 * one that could not be read and so must not be overwritten unasked. Reading, saving and dropping
 * a file all keep these two names in step. btnOKClick sets FSavedFileName only after a successful
 * save.
 */
#include "frmEditMetadataUnit.h"
#include "WindowSizeUnit.h"

#include "frameValidationUnit.h"

#include "MetaDataFileActionsUnit.h"
#include "MetaDataFileDropUnit.h"
#include "ValuePanelsUnit.h"
#include "frameCustomMetaDataUnit.h"
#include "frmFillFromDataSetUnit.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The designed client area, the bottom bar and the load delay.
constexpr int DesignedWidth = 625;
constexpr int DesignedHeight = 605;
constexpr int BottomBarHeight = 40;
// The leftmost place for "Search"; it moves further right when "Collapse All" reaches into it.
constexpr int SearchButtonX = 360;
constexpr int LoadDelayMs = 100;

}  // namespace

TfrmEditMetadata::TfrmEditMetadata(IDialogService& ADialogs, QWidget* AParent)
    : QDialog(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmEditMetadata"));
  // Qt shows its modified mark in place of "[*]"; without it setWindowModified would have nothing
  // to change in the caption.
  setWindowTitle(QStringLiteral("Edit Metadata[*]"));
  setSizeGripEnabled(true);

  frameMetaDataEd = new TframeMetaDataEditor(this);
  frameMetaDataEd->setObjectName(QStringLiteral("frameMetaDataEd"));
  frameMetaDataEd->SetDialogs(&FDialogs);
  frameMetaDataEd->SetValuePanelFactory(&CreateValuePanel);
  // ConfirmDrop is handed over as the question to ask about the record at hand when a file is
  // dropped.
  FDropGate = new TMetaDataFileDropGate(*frameMetaDataEd, [this] { return ConfirmDrop(); });
  connect(frameMetaDataEd, &TframeMetaDataEditor::FileDropped, this, &TfrmEditMetadata::frameMetaDataEdDragDrop);
  connect(frameMetaDataEd, &TframeMetaDataEditor::DroppedFileNotRead, this, &TfrmEditMetadata::FileNotRead);
  // The caption marks a record that differs from its file.
  connect(frameMetaDataEd, &TframeMetaDataEditor::ChangedStateChanged, this, &QWidget::setWindowModified);

  pnl1 = new QWidget(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFixedHeight(BottomBarHeight);
  btnHelp = new QPushButton(QStringLiteral("&Help"), pnl1);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnOK = new QPushButton(QStringLiteral("&Save and Close"), pnl1);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), pnl1);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnFillFromDataSet = new QPushButton(QStringLiteral("&Fill from data set…"), pnl1);
  btnFillFromDataSet->setObjectName(QStringLiteral("btnFillFromDataSet"));
  for (QPushButton* Button : {btnFillFromDataSet, btnHelp, btnOK, btnCancel}) {
    // Enter in the tree or a value panel is no "Save and Close".
    Button->setAutoDefault(false);
  }
  btnHelp->setMinimumWidth(80);
  btnOK->setMinimumWidth(112);
  btnCancel->setMinimumWidth(75);
  auto* Bar = new QHBoxLayout(pnl1);
  Bar->setContentsMargins(8, 4, 8, 4);
  Bar->addWidget(btnFillFromDataSet);
  Bar->addStretch(1);
  Bar->addWidget(btnHelp);
  Bar->addWidget(btnOK);
  Bar->addWidget(btnCancel);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // The findings of Validate below the panel, shown once it is used.
  splFindings = new QSplitter(Qt::Vertical, this);
  splFindings->setObjectName(QStringLiteral("splFindings"));
  // Keeps the user from dragging the panel or the findings down to nothing.
  splFindings->setChildrenCollapsible(false);
  splFindings->addWidget(frameMetaDataEd);
  frameValidation = new TframeValidation(*frameMetaDataEd, splFindings);
  splFindings->addWidget(frameValidation);
  splFindings->setStretchFactor(0, 3);
  splFindings->setStretchFactor(1, 1);
  frameValidation->hide();
  Layout->addWidget(splFindings, 1);
  Layout->addWidget(pnl1);

  // "Search" in the panel's button bar, right of "Collapse All", level with "Duplicate".
  btnSearch = new QPushButton(QStringLiteral("Search"), frameMetaDataEd->pnl1);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  btnSearch->setAutoDefault(false);
  btnSearch->setFocusPolicy(Qt::TabFocus);
  // The two buttons added to the panel's bar are placed by hand, with their places taken from the
  // panel's own buttons, so those must already have their geometry here.
  const QRect Collapse = frameMetaDataEd->btnCollapseAll->geometry();
  const QRect Duplicate = frameMetaDataEd->btnDuplicate->geometry();
  // QRect::right() is one less than the true edge, hence the + 1; the 8 is the gap. A "Collapse
  // All" at x 270 with width 100 has right() 369, so "Search" starts at 378 and not at 360.
  btnSearch->setGeometry(std::max(SearchButtonX, Collapse.right() + 1 + 8), Duplicate.y(),
                         std::max(Collapse.width(), btnSearch->sizeHint().width()), Duplicate.height());

  connect(btnOK, &QPushButton::clicked, this, &TfrmEditMetadata::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmEditMetadata::btnCancelClick);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmEditMetadata::btnHelpClick);
  connect(btnSearch, &QPushButton::clicked, this, &TfrmEditMetadata::btnSearchClick);
  // "Validate" right of "Search".
  btnValidate = new QPushButton(QStringLiteral("Validate"), frameMetaDataEd->pnl1);
  btnValidate->setObjectName(QStringLiteral("btnValidate"));
  btnValidate->setAutoDefault(false);
  btnValidate->setFocusPolicy(Qt::TabFocus);
  // Follows the final geometry of "Search", so it has to come after that button is placed.
  btnValidate->setGeometry(btnSearch->geometry().right() + 1 + 8, Duplicate.y(),
                           std::max(Collapse.width(), btnValidate->sizeHint().width()), Duplicate.height());
  connect(btnValidate, &QPushButton::clicked, this, &TfrmEditMetadata::btnValidateClick);
  connect(btnFillFromDataSet, &QPushButton::clicked, this, &TfrmEditMetadata::btnFillFromDataSetClick);
  auto* Help = new QAction(this);
  Help->setShortcut(QKeySequence(Qt::Key_F1));
  Help->setShortcutContext(Qt::WindowShortcut);
  connect(Help, &QAction::triggered, this, &TfrmEditMetadata::btnHelpClick);
  addAction(Help);
  // Without a help handler the button is disabled; the F1 action stays active, and btnHelpClick
  // checks the handler itself.
  SetShowHelp({});

  ResizeWithinScreen(this, DesignedWidth, DesignedHeight);

  // The first tick comes about 100 ms after creation and expands the used rows of the
  // default record; EditFile starts it again for its file.
  tmrLoadFile = new QTimer(this);
  tmrLoadFile->setSingleShot(true);
  tmrLoadFile->setInterval(LoadDelayMs);
  connect(tmrLoadFile, &QTimer::timeout, this, &TfrmEditMetadata::tmrLoadFileTimer);
  // Disabled until the tick, so that nothing typed in the first moments is lost to a file loaded
  // over it.
  frameMetaDataEd->setEnabled(false);
  tmrLoadFile->start();
}

TfrmEditMetadata::~TfrmEditMetadata() = default;

void TfrmEditMetadata::SetShowHelp(std::function<void(QWidget*)> AShowHelp) {
  FShowHelp = std::move(AShowHelp);
  btnHelp->setEnabled(static_cast<bool>(FShowHelp));
}

// Returns before anything is read; FileLoaded tells when the attempt is over. Called before the
// first tick, it restarts the timer, so a call 60 ms after creation leads to a single load at
// about 160 ms.
void TfrmEditMetadata::EditFile(const QString& AXmlFileName) {
  FXmlFileName = AXmlFileName;
  // Both names belong to the file edited before and would otherwise be taken for results of this
  // one.
  FSavedFileName.clear();
  FUnreadFileName.clear();
  // No input while the file is loading.
  frameMetaDataEd->setEnabled(false);
  tmrLoadFile->start();
}

void TfrmEditMetadata::tmrLoadFileTimer() {
  tmrLoadFile->stop();
  // A name without a file behind it is no error: the panel keeps its record and FXmlFileName
  // stays, so a later save writes the record under that name.
  if (!FXmlFileName.isEmpty() && QFileInfo(FXmlFileName).isFile()) {
    QString Error;
    bool Ok = false;
    // An exception must not pass from a slot into Qt's event loop, so it is reported like an
    // ordinary failure.
    try {
      Ok = frameMetaDataEd->OpenFile(FXmlFileName, Error);
    } catch (const std::exception& AError) {
      Error = QString::fromUtf8(AError.what());
    }
    if (!Ok) {
      FDialogs.Inform(mkError, Error);
      // From here on the file is no longer the save target, so a save can't replace its content
      // with the record the panel shows.
      FileNotRead(FXmlFileName);
    }
  } else {
    // The record the panel holds: the default one, or what the last use left in it.
    frameMetaDataEd->btnExpandUsedClick();
  }
  // Reached after a failed read too: the user can go on with the record in the panel, and
  // FileLoaded is still emitted.
  frameMetaDataEd->setEnabled(true);
  frameMetaDataEd->tvMetaData->setFocus();
  emit FileLoaded();
}

void TfrmEditMetadata::FileNotRead(const QString& AFileName) {
  // Copied before the clear below, since tmrLoadFileTimer passes FXmlFileName itself by reference;
  // in the other order the name would be lost.
  FUnreadFileName = AFileName;
  FXmlFileName.clear();
}

// Returns true only once the record is written. A user who chooses no file and a failed write both
// give false and leave the two names unchanged.
bool TfrmEditMetadata::SaveToFile() {
  QString Target = FXmlFileName;
  // No target is known when no file was given or the last one could not be read, so the user is
  // asked for one.
  if (Target.isEmpty()) {
    const std::optional<QString> Chosen = ChooseMetaDataFileInsteadOfUnread(FDialogs, FUnreadFileName);
    if (!Chosen) {
      return false;
    }
    Target = *Chosen;
  }
  QString Error;
  bool Ok = false;
  try {
    Ok = frameMetaDataEd->SaveXml(Target, Error);
  } catch (const std::exception& AError) {
    Error = QString::fromUtf8(AError.what());
  }
  if (!Ok) {
    FDialogs.Inform(mkError, Error);
    return false;
  }
  // Taken over only after the write, so a failed save to a newly chosen file doesn't make that
  // file the target.
  FXmlFileName = Target;
  FUnreadFileName.clear();
  return true;
}

void TfrmEditMetadata::btnOKClick() {
  // Before the file is read there is nothing to save.
  if (!IsLoaded()) {
    return;
  }
  // Comes before Changed, so that a value still being typed counts as a change and is saved.
  frameMetaDataEd->CommitPendingEdit();
  // An unchanged record is not written; the dialog is still accepted, and FSavedFileName stays
  // empty unless an earlier save set it.
  if (frameMetaDataEd->Changed()) {
    // A failed save keeps the dialog open.
    if (!SaveToFile()) {
      return;
    }
    FSavedFileName = FXmlFileName;
  }
  accept();
}

void TfrmEditMetadata::btnCancelClick() { reject(); }

void TfrmEditMetadata::btnHelpClick() {
  if (FShowHelp) {
    FShowHelp(this);
  }
}

void TfrmEditMetadata::btnSearchClick() { frameMetaDataEd->ShowSearchWindow(); }

void TfrmEditMetadata::btnValidateClick() {
  // The findings pane stays visible from the first use on, and the frame itself then follows later
  // edits.
  frameValidation->show();
  frameValidation->Validate();
}

void TfrmEditMetadata::btnFillFromDataSetClick() {
  FillFromDataSet(*frameMetaDataEd, FDialogs, this, FGeorefShapefile);
}

// accept and reject both end here, as does Escape, so the search window is hidden however the
// dialog is closed. Existing gives null when there is no such window.
void TfrmEditMetadata::done(int AResult) {
  if (TfrmSearch* Search = TfrmSearch::Existing()) {
    Search->hide();
  }
  QDialog::done(AResult);
}

bool TfrmEditMetadata::ConfirmDrop() {
  return ConfirmLeaveMetaData(
      FDialogs,
      [this] {
        // Commits a value still being typed before asking for the changed state, as btnOKClick
        // does.
        frameMetaDataEd->CommitPendingEdit();
        return frameMetaDataEd->Changed();
      },
      [this] { SaveToFile(); });
}

void TfrmEditMetadata::frameMetaDataEdDragDrop(const QString& AFileName) {
  // "Save and Close" writes the record to the dropped file.
  FXmlFileName = AFileName;
  FUnreadFileName.clear();
  // Marks the record as changed even if the user edits nothing more; otherwise btnOKClick would
  // skip the save and leave FSavedFileName unset.
  frameMetaDataEd->SetChanged(true);
}
