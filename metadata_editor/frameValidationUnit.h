// The findings of a record's validation beside the editor panel (Quenmark's dock, the metadata
// dialog's lower pane): a sortable table of errors and warnings over TMetaDataFindingsModel.
// Validate writes the record's bytes as a save would (on the window's thread), and the schema
// judges them on a worker thread; once validated, every edit of the record validates again a
// moment later. A double-click selects the element's row in the panel (a missing element: its
// parent) and expands the tree down to it.
#pragma once

#include "MetaDataFindingsModelUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataValidationUnit.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class TframeMetaDataEditor;

class TframeValidation : public QWidget, private IMetaDataRecordObserver {
  Q_OBJECT

 public:
  TframeValidation(TframeMetaDataEditor& AEditor, QWidget* AParent = nullptr);
  ~TframeValidation() override;

  // Validates the record now (or once the run under way ends).
  void Validate();
  bool Running() const { return FRunning; }
  TMetaDataFindingsModel& Model() const { return *FModel; }
  QTableView* View() const { return FView; }
  // Selects the element of the finding at a row of the view (the proxy's).
  void ShowFindingAt(const QModelIndex& AViewIndex);

 signals:
  // A validation's findings are shown.
  void Validated();

 private:
  void Finished();
  void EditMade();
  void RecordReset() override { EditMade(); }
  void ItemInserted(TCustomMetaDataItem*) override { EditMade(); }
  void ItemMoved(TCustomMetaDataItem*) override { EditMade(); }
  void ItemChanged(TCustomMetaDataItem*) override { EditMade(); }
  void ItemUsedChanged(TCustomMetaDataItem*) override { EditMade(); }

  QPointer<TframeMetaDataEditor> FEditor;  // the panel may go first (the window's children)
  TMetaDataFindingsModel* FModel = nullptr;
  QSortFilterProxyModel* FProxy = nullptr;
  QTableView* FView = nullptr;
  QLabel* FSummary = nullptr;
  QTimer* FAfterEdit = nullptr;
  QFutureWatcher<TMetaDataValidation> FWatcher;
  bool FRunning = false;
  bool FAgain = false;
  bool FFollowing = false;  // validated once: edits validate again
};
