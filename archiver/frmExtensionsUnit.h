// The extensions dialog: the project's live extension rules as a table of extension, file type
// and description, edited in place ("File type" through a list of the eleven type captions
// that covers the cell), with the number of rows, a sort by a click on a column header, and
// OK, Cancel and Help. The table is the core's working copy (rules/ExtensionTableUnit); OK
// hands it to the project, which replaces the live rules. Made once and reused by the main
// window, so the column of the last sort is kept between uses.
#pragma once

#include "DialogServiceUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "rules/ExtensionTableUnit.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

class QLabel;
class QPushButton;
class QSpinBox;

// The item model of the grid over the core's table (not owned): one row per table row, one
// column per table column; edits are the table's cells.
class TExtensionTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TExtensionTableModel(TExtensionTable& ATable, QObject* AParent = nullptr);

  TExtensionTable& Table() const { return FTable; }
  // The table filled from AList (FillGrid).
  void Fill(const TExtensionList& AList);
  // The table's number of rows (rows added or removed at the end).
  void SetRowCount(int ACount);
  // A click on AColumn's header; false when it does not sort (the column of the last sort).
  bool SortByColumn(int AColumn);

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

 private:
  bool IsCell(const QModelIndex& AIndex) const;
  TExtensionTable& FTable;
};

// The "File type" cells are edited through a drop-down list of the type captions that covers
// the cell and opens at once; picking an entry writes its caption. Other cells are edited as text.
class TFileTypeDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
  void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// The grid; CommitEdit takes a cell being edited into the table.
class TExtensionsGrid final : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  bool IsEditing() const { return state() == EditingState; }
  void CommitEdit();
};

class TfrmExtensions : public QDialog {
  Q_OBJECT

 public:
  // The rules are AProject's; the question before rows are left out is asked through ADialogs.
  TfrmExtensions(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent = nullptr);

  // Fills the table from the project's live rules.
  void GetExtensionData();
  // Replaces the project's live rules by the table's (rows that make no rule are left out).
  void SetExtensionData();
  // "OK": rows with something typed that makes no rule are asked about first; No goes back to
  // the table at the first of them, Yes (or no such row) takes the table and closes.
  void accept() override;

  TExtensionTableModel& Model() { return FModel; }

  TExtensionsGrid* sgExtensions = nullptr;
  QSpinBox* sbExtensionCount = nullptr;
  QLabel* lblExtensionCount = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void HeaderClicked(int AColumn);
  void ShowRowCount();
  void ShowSortColumn();

  TArchiveProject& FProject;
  IDialogService& FDialogs;
  TExtensionTable FTable;
  TExtensionTableModel FModel;
  bool FSettingCount = false;  // the spin box is being set from the table
};
