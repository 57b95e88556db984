/*
 * Validates the editor's record in the background and lists the findings in a sortable table.
 * Validate writes the record to bytes on the window's thread and hands them to a worker; the
 * watcher then calls Finished, which fills the model and the summary. FRunning keeps it to one run
 * at a time, and FAgain remembers a request that came during a run. After the first request,
 * FFollowing lets the record's change notices start a timer that validates again.
 */
#include "frameValidationUnit.h"

#include "frameMetaDataEditorUnit.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TframeValidation::TframeValidation(TframeMetaDataEditor& AEditor, QWidget* AParent) : QWidget(AParent), FEditor(&AEditor) {
  setObjectName(QStringLiteral("frameValidation"));
  FModel = new TMetaDataFindingsModel(this);
  FProxy = new QSortFilterProxyModel(this);
  FProxy->setSourceModel(FModel);
  FProxy->setSortRole(TMetaDataFindingsModel::SortRole);
  FSummary = new QLabel(QStringLiteral("Not validated yet"), this);
  FSummary->setObjectName(QStringLiteral("lblValidationSummary"));
  FView = new QTableView(this);
  FView->setObjectName(QStringLiteral("tvFindings"));
  FView->setModel(FProxy);
  FView->setSortingEnabled(true);
  FView->sortByColumn(TMetaDataFindingsModel::fcKind, Qt::AscendingOrder);
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->setWordWrap(false);
  FView->verticalHeader()->hide();
  FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 6);
  FView->horizontalHeader()->setStretchLastSection(true);
  FView->setColumnWidth(TMetaDataFindingsModel::fcKind, 90);
  FView->setColumnWidth(TMetaDataFindingsModel::fcLine, 60);
  FView->setColumnWidth(TMetaDataFindingsModel::fcElement, 230);
  FView->setColumnWidth(TMetaDataFindingsModel::fcMessage, 600);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(4, 4, 4, 4);
  Layout->addWidget(FSummary);
  Layout->addWidget(FView, 1);
  connect(FView, &QTableView::doubleClicked, this, &TframeValidation::ShowFindingAt);
  // Enter on a finding does what a double-click does.
  connect(FView, &QTableView::activated, this, &TframeValidation::ShowFindingAt);
  FAfterEdit = new QTimer(this);
  FAfterEdit->setSingleShot(true);
  // The pause that has to follow the last edit: with edits at 0 and 300 ms, the validation starts
  // at about 700 ms.
  FAfterEdit->setInterval(400);
  connect(FAfterEdit, &QTimer::timeout, this, &TframeValidation::Validate);
  connect(&FWatcher, &QFutureWatcher<TMetaDataValidation>::finished, this, &TframeValidation::Finished);
  FEditor->Record().AddObserver(this);
}

// The record is reached through the editor, so the observer is removed only while the editor still
// exists. The wait keeps a run under way from outliving this frame.
TframeValidation::~TframeValidation() {
  if (FEditor) {
    FEditor->Record().RemoveObserver(this);
  }
  FWatcher.waitForFinished();
}

void TframeValidation::Validate() {
  if (FRunning) {
    // However many requests come during a run, they lead to one further run, which takes the
    // record as it is then.
    FAgain = true;
    return;
  }
  if (!FEditor) {
    return;
  }
  // Set before the record is written, so that a record that can't be written is also tried again
  // after the next edit.
  FFollowing = true;
  QByteArray Bytes;
  QString Error;
  // The schema is loaded on this thread first (libxml2's set-up), then shared.
  TMetaDataSchema::Standard(Error);
  if (!FEditor->Record().WriteDocument(Bytes, Error)) {
    FModel->SetFindings({});
    FSummary->setText(Error);
    return;
  }
  // Gathered here because the worker must not read the item tree while the user may be editing it.
  // The worker gets only its own copies of the bytes and warnings.
  std::vector<TMetaDataFinding> Warnings = RecordWarnings(*FEditor->Record().RootItem());
  FRunning = true;
  FSummary->setText(QStringLiteral("Validating..."));
  // The lambda is mutable because it moves the captured warnings out; a const capture would be
  // copied instead.
  FWatcher.setFuture(QtConcurrent::run([Bytes, Warnings = std::move(Warnings)]() mutable {
    return ValidateMetaData(Bytes, QStringLiteral("record"), std::move(Warnings));
  }));
}

void TframeValidation::Finished() {
  // Cleared before Validate is called below; otherwise that call would only set FAgain again and
  // no run would start.
  FRunning = false;
  const TMetaDataValidation Result = FWatcher.result();
  if (!Result.Read) {
    FModel->SetFindings({});
    FSummary->setText(Result.Error);
  } else {
    // The findings hold errors and warnings together: 5 findings with 2 errors leave 3 warnings.
    const int Warnings = static_cast<int>(Result.Findings.size()) - Result.ErrorCount;
    FSummary->setText((Result.Valid() ? QStringLiteral("The standard's schema accepts the record") :
                                        QStringLiteral("The standard's schema refuses the record")) +
                      QStringLiteral(": %1 error(s), %2 warning(s); lines as the record is saved. Double-click a finding to "
                                     "select its element.")
                          .arg(Result.ErrorCount)
                          .arg(Warnings));
    FModel->SetFindings(Result.Findings);
  }
  // The record was edited or a new request came during the run, so Validated waits for the later
  // result.
  if (FAgain) {
    FAgain = false;
    Validate();
  }
  emit Validated();
}

void TframeValidation::EditMade() {
  if (FFollowing) {
    // Starting a timer that is already running restarts its interval, which joins a burst of edits
    // into one run.
    FAfterEdit->start();
  }
}

void TframeValidation::ShowFindingAt(const QModelIndex& AViewIndex) {
  // The view's rows are in the proxy's sort order, so the row has to be mapped back before it can
  // pick a finding.
  const QModelIndex Source = FProxy->mapToSource(AViewIndex);
  if (!Source.isValid() || !FEditor) {
    return;
  }
  // The path is looked up in the tree as it is now. Edits since the validation may have changed
  // that tree, and without a match the selection stays as it is.
  TCustomMetaDataItem* Item = ItemAtTagPath(*FEditor->Record().RootItem(), FModel->Finding(Source.row()).Path);
  if (Item != nullptr) {
    FEditor->SelectRow(FEditor->IndexOf(Item));
  }
}
