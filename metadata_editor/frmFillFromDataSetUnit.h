// "Fill from data set…": the record's bounding coordinates, spatial data organisation,
// spatial reference and entities and attributes from a data set the user chooses. The open
// dialog proposes a data set when the host has one (the metadata dialog, the layout's georef
// shapefile); the data set is read off the window's thread with progress and Cancel; the
// review dialog then shows every element the fill would set, the record's value beside the
// data set's, each with a check box (values the author gave start unchecked), and the
// sections the data cannot tell with the reason. OK applies the checked ones to the panel's
// record as one change.
//
// The window holds no rule: reading is DataSetReaderUnit's, what changes is
// MetaDataFillUnit's, the table is TFillReviewModel.
//
// Keyboard: Space checks or unchecks the current row, Ctrl+A checks all, Ctrl+Shift+A none;
// Enter is OK, Escape Cancel.
#pragma once

#include "FillReviewModelUnit.h"

#include <QDialog>

#include <functional>

class IDialogService;
class QLabel;
class QPushButton;
class QTreeView;
class TframeMetaDataEditor;

class TfrmFillFromDataSet : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFillFromDataSet(QWidget* AParent = nullptr);

  // Shows the plan of a fill from the data set ADataSet.
  void SetReview(const QString& ADataSet, const TFillPlan& APlan);
  TFillReviewModel& Model() { return *FModel; }

  // The designed controls.
  QLabel* lblDataSet = nullptr;
  QTreeView* tvChanges = nullptr;
  QLabel* lblNotes = nullptr;
  QPushButton* btnCheckAll = nullptr;
  QPushButton* btnCheckNone = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void UpdateOK(int ACheckedCount);
  TFillReviewModel* FModel = nullptr;
};

// The open dialog's caption and filter.
QString FillDataSetCaption();
QString FillDataSetFilter();

// Runs the command on APanel's record: the open dialog (proposing AProposed when it names an
// existing file), reading, the review (AReview shows it and answers whether OK was chosen;
// by default the dialog is shown modally over AParent), applying. Messages go through
// ADialogs. Answers whether the record changed.
bool FillFromDataSet(TframeMetaDataEditor& APanel, IDialogService& ADialogs, QWidget* AParent,
                     const QString& AProposed = QString(),
                     const std::function<bool(TfrmFillFromDataSet& ADialog)>& AReview = {});
