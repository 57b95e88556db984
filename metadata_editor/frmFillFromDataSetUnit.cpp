/*
 * Turns a chosen data set into a reviewed change of the panel's record. FillFromDataSet asks for
 * the file, has ReadOffThread gather the facts, plans the changes against the record, shows them
 * in TfrmFillFromDataSet and swaps the panel's content for the result. Each step needs the one
 * before it, and a step that fails or is cancelled ends the command with false. The check marks
 * live in the dialog's model: its count signal drives the OK button, and its selection decides
 * what is applied.
 */
#include "frmFillFromDataSetUnit.h"

#include "DataSetReaderUnit.h"
#include "DialogServiceUnit.h"
#include "frameMetaDataEditorUnit.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace {

// The progress box shows only for a read that takes longer than this.
constexpr int KProgressDelayMs = 400;

// Carries the outcome through the future as one value; the caller reads Error only when Ok is
// false.
struct TReadResult {
  bool Ok = false;
  TDataSetFacts Facts;
  QString Error;
};

// Reads the data set on another thread; meanwhile a progress box with Cancel shows (after a
// short delay) and the window keeps repainting.
TReadResult ReadOffThread(const QString& AFileName, QWidget* AParent) {
  // The worker holds references to these two locals, so the function must not return before the
  // read has ended. Cancelling therefore only raises the flag, and the function goes on waiting
  // for the worker.
  std::atomic<bool> Cancel{false};
  std::atomic<int> Permille{0};
  QEventLoop Loop;
  QFutureWatcher<TReadResult> Watcher;
  // Connected before setFuture, so that even a read that ends at once has its finished signal
  // wired to the loop.
  QObject::connect(&Watcher, &QFutureWatcher<TReadResult>::finished, &Loop, &QEventLoop::quit);
  Watcher.setFuture(QtConcurrent::run([AFileName, &Cancel, &Permille] {
    TReadResult Result;
    Result.Ok = ReadDataSetFacts(AFileName, Result.Facts, Result.Error, [&](double AFraction) {
      // A fraction of 0.375 becomes 375, matching the box's range of 0 to 1000. The answer turns
      // false once Cancel has been set.
      Permille = static_cast<int>(AFraction * 1000);
      return !Cancel.load();
    });
    return Result;
  }));
  QProgressDialog Progress(AParent);
  Progress.setObjectName(QStringLiteral("dlgFillProgress"));
  Progress.setWindowTitle(FillDataSetCaption());
  Progress.setLabelText(QStringLiteral("Reading %1…").arg(QFileInfo(AFileName).fileName()));
  Progress.setWindowModality(Qt::WindowModal);
  Progress.setRange(0, 1000);
  Progress.setMinimumDuration(24 * 3600 * 1000);  // shown by the timer below only
  // With auto close and auto reset on, reaching 1000 would reset and hide the box while the worker
  // may still be busy.
  Progress.setAutoClose(false);
  Progress.setAutoReset(false);
  QObject::connect(&Progress, &QProgressDialog::canceled, &Progress, [&Cancel] { Cancel = true; });
  QTimer Ticker;
  Ticker.setInterval(100);
  // The worker only stores a number; the box is updated from this timer because widgets may be
  // touched in the window's thread only.
  QObject::connect(&Ticker, &QTimer::timeout, &Progress, [&] { Progress.setValue(Permille.load()); });
  // Progress is the timer's context, so a read that ends within the 400 ms takes the pending call
  // away with the box, and the lambda can't run on dead locals.
  QTimer::singleShot(KProgressDelayMs, &Progress, [&] {
    if (!Watcher.isFinished()) {
      Progress.show();
      Ticker.start();
    }
  });
  // The watcher reports the end through this thread's events, so a read that ends just before
  // exec() still quits the loop.
  if (!Watcher.isFinished()) Loop.exec();
  Ticker.stop();
  return Watcher.result();
}

}  // namespace

QString FillDataSetCaption() { return QStringLiteral("Fill from data set"); }

QString FillDataSetFilter() {
  return QStringLiteral(
      "Data sets (*.shp *.gpkg *.tif *.tiff *.geojson *.json *.csv *.gml *.kml *.sqlite *.asc *.img *.nc);;"
      "All files (*)");
}

TfrmFillFromDataSet::TfrmFillFromDataSet(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmFillFromDataSet"));
  setWindowTitle(FillDataSetCaption());
  resize(1120, 560);
  FModel = new TFillReviewModel(this);

  auto* Layout = new QVBoxLayout(this);
  lblDataSet = new QLabel(this);
  lblDataSet->setObjectName(QStringLiteral("lblDataSet"));
  lblDataSet->setWordWrap(true);
  Layout->addWidget(lblDataSet);

  tvChanges = new QTreeView(this);
  tvChanges->setObjectName(QStringLiteral("tvChanges"));
  tvChanges->setRootIsDecorated(false);
  // Lets the view measure one row for all of them, which holds only while every row has the same
  // height.
  tvChanges->setUniformRowHeights(true);
  tvChanges->setAlternatingRowColors(true);
  tvChanges->setModel(FModel);
  tvChanges->header()->setStretchLastSection(true);
  // The widths follow the first thousand rows' texts (the header's precision), up to a limit.
  tvChanges->header()->setResizeContentsPrecision(1000);
  Layout->addWidget(tvChanges, 1);

  lblNotes = new QLabel(this);
  lblNotes->setObjectName(QStringLiteral("lblNotes"));
  lblNotes->setWordWrap(true);
  Layout->addWidget(lblNotes);

  auto* Buttons = new QHBoxLayout;
  btnCheckAll = new QPushButton(QStringLiteral("Check &all"), this);
  btnCheckAll->setObjectName(QStringLiteral("btnCheckAll"));
  btnCheckNone = new QPushButton(QStringLiteral("Check &none"), this);
  btnCheckNone->setObjectName(QStringLiteral("btnCheckNone"));
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Buttons->addWidget(btnCheckAll);
  Buttons->addWidget(btnCheckNone);
  Buttons->addStretch(1);
  // The platform orders the buttons.
  auto* Box = new QDialogButtonBox(this);
  Box->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Box->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Buttons->addWidget(Box);
  Layout->addLayout(Buttons);

  // The actions are added to the dialog itself, since a shortcut works only for an action that
  // belongs to a widget. Both keys then work wherever the focus is in the window.
  auto* CheckAll = new QAction(this);
  CheckAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  auto* CheckNone = new QAction(this);
  CheckNone->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  addAction(CheckAll);
  addAction(CheckNone);
  connect(CheckAll, &QAction::triggered, this, [this] { FModel->SetAllChecked(true); });
  connect(CheckNone, &QAction::triggered, this, [this] { FModel->SetAllChecked(false); });
  connect(btnCheckAll, &QPushButton::clicked, this, [this] { FModel->SetAllChecked(true); });
  connect(btnCheckNone, &QPushButton::clicked, this, [this] { FModel->SetAllChecked(false); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FModel, &TFillReviewModel::CheckedCountChanged, this, &TfrmFillFromDataSet::UpdateOK);
}

// The plan goes into the model first, because the column widths and the current row below are
// taken from its rows.
void TfrmFillFromDataSet::SetReview(const QString& ADataSet, const TFillPlan& APlan) {
  FModel->SetPlan(APlan);
  lblDataSet->setText(QStringLiteral("Elements that %1 would set. Checked ones are applied; values the record "
                                     "holds already start unchecked.")
                          .arg(QDir::toNativeSeparators(ADataSet)));
  lblNotes->setText(APlan.Notes.join(u'\n'));
  lblNotes->setVisible(!APlan.Notes.isEmpty());
  for (int Column : {TFillReviewModel::colElement, TFillReviewModel::colPath, TFillReviewModel::colOld}) {
    tvChanges->resizeColumnToContents(Column);
    // Adds 12 pixels of air and caps the result: a 300 pixel column becomes 312, a 600 pixel one
    // 460. Longer texts are cut so that the last, stretching column keeps some room.
    tvChanges->setColumnWidth(Column, std::min(tvChanges->columnWidth(Column) + 12, 460));
  }
  // With a current row and the focus in the table, the keyboard works without a click first. An
  // empty plan has no index to select.
  if (FModel->rowCount() > 0) tvChanges->setCurrentIndex(FModel->index(0, 0));
  tvChanges->setFocus();
}

void TfrmFillFromDataSet::UpdateOK(int ACheckedCount) { btnOK->setEnabled(ACheckedCount > 0); }

bool FillFromDataSet(TframeMetaDataEditor& APanel, IDialogService& ADialogs, QWidget* AParent,
                     const QString& AProposed, const std::function<bool(TfrmFillFromDataSet& ADialog)>& AReview) {
  TFileDialogRequest Request;
  Request.Caption = FillDataSetCaption();
  Request.Filter = FillDataSetFilter();
  // A proposal that no longer names a file is dropped, and the open dialog starts with the
  // request's defaults.
  if (!AProposed.isEmpty() && QFileInfo(AProposed).isFile()) {
    Request.StartFolder = QFileInfo(AProposed).absolutePath();
    Request.FileName = QFileInfo(AProposed).fileName();
  }
  const std::optional<QString> DataSet = ADialogs.OpenFileName(Request);
  if (!DataSet) return false;

  const TReadResult Read = ReadOffThread(*DataSet, AParent);
  if (!Read.Ok) {
    // The user's own cancel gets no message. It is told apart by this exact text, so the reader's
    // wording and this literal must stay the same.
    if (Read.Error != QLatin1String("Cancelled")) ADialogs.Inform(mkError, Read.Error);
    return false;
  }
  // Must come before the plan is made, so that the plan compares the data set with the record as
  // it stands after the commit.
  APanel.CommitPendingEdit();
  TFillPlan Plan;
  QString Error;
  if (!PlanRecordFill(APanel.Record(), Read.Facts, flsAll, Plan, Error)) {
    ADialogs.Inform(mkError, Error);
    return false;
  }
  if (Plan.Changes.empty()) {
    QStringList Lines{QStringLiteral("The record already holds everything %1 tells.")
                          .arg(QDir::toNativeSeparators(*DataSet))};
    ADialogs.Inform(mkInformation, (Lines + Plan.Notes).join(u'\n'));
    return false;
  }
  TfrmFillFromDataSet Dialog(AParent);
  Dialog.SetReview(*DataSet, Plan);
  const bool Accepted = AReview ? AReview(Dialog) : Dialog.exec() == QDialog::Accepted;
  // OK is disabled at a count of zero, but a caller's AReview can answer true with nothing
  // checked, so the count is tested here as well.
  if (!Accepted || Dialog.Model().CheckedCount() == 0) return false;
  // What the record held, put back should the filled record not read (nothing is lost).
  QByteArray Original;
  const bool WasChanged = APanel.Changed();
  QByteArray Bytes;
  // Both byte forms are made before the panel's content is replaced, so a failure in either one
  // returns with nothing to undo.
  if (!APanel.Record().WriteDocument(Original, Error) ||
      !FilledRecordBytes(APanel.Record(), Plan, Dialog.Model().Selection(), Bytes, Error)) {
    ADialogs.Inform(mkError, Error);
    return false;
  }
  if (!APanel.ReplaceContent(Bytes, QFileInfo(*DataSet).fileName(), Error)) {
    // The second call gets its own error string, so the message shown is the one from the failed
    // fill. The changed flag is set last, to end as it was whatever the two replacements did to
    // it.
    QString Ignored;
    APanel.ReplaceContent(Original, QFileInfo(*DataSet).fileName(), Ignored);
    APanel.SetChanged(WasChanged);
    ADialogs.Inform(mkError, Error);
    return false;
  }
  return true;
}
