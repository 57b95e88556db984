// The model files dialog ("Model Files"): every file below a model directory in a tree with
// check boxes, the extensions found in three check lists ("Model (Input and Georef)",
// "Output", "Ancillary"), and "OK" adding the checked files to the archive tree. The rules are
// the core's (project/ModelFilesUnit); the views are item models over its tree and lists.
// The directory is listed on a worker thread with a progress box, Cancel and the busy cursor.
#pragma once

#include "DialogServiceUnit.h"
#include "project/ModelFilesUnit.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QDialog>
#include <QStyledItemDelegate>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QTreeView;

// The file tree: each index points at its item (no copy); the item's check is the check
// state, which the user may change; a folder shows its name, a file its full path natively.
class TModelFilesTreeModel final : public QAbstractItemModel, private IModelFilesObserver {
  Q_OBJECT

 public:
  explicit TModelFilesTreeModel(TModelFiles& AFiles, QObject* AParent = nullptr);
  ~TModelFilesTreeModel() override;

  QModelIndex IndexOf(const TModelFileItem* AItem) const;
  static TModelFileItem* Item(const QModelIndex& AIndex);

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& AIndex) const override;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  void FilesAboutToBeReset() override { beginResetModel(); }
  void FilesReset() override { endResetModel(); }
  void ItemChecksChanged(const std::vector<const TModelFileItem*>& AItems) override;
  void EntryCheckChanged(TModelFilesList, int) override {}

  TModelFiles& FFiles;
};

// One of the three check lists: the entries of AList, each with its check.
class TExtensionCheckListModel final : public QAbstractListModel, private IModelFilesObserver {
  Q_OBJECT

 public:
  TExtensionCheckListModel(TModelFiles& AFiles, TModelFilesList AList, QObject* AParent = nullptr);
  ~TExtensionCheckListModel() override;

  TModelFilesList List() const { return FList; }
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  void FilesAboutToBeReset() override { beginResetModel(); }
  void FilesReset() override { endResetModel(); }
  void ItemChecksChanged(const std::vector<const TModelFileItem*>&) override {}
  void EntryCheckChanged(TModelFilesList AList, int ARow) override;

  TModelFiles& FFiles;
  TModelFilesList FList;
};

// Rows of a fixed height.
class TFixedRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TFixedRowDelegate(int AHeight, QObject* AParent) : QStyledItemDelegate(AParent), FHeight(AHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

 private:
  int FHeight;
};

class TfrmModelFiles : public QDialog {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 25;      // the file tree's rows
  static constexpr int ListRowHeight = 20;  // the check lists' rows

  // AProject receives the files on OK; ADialogs gives the busy cursor. Neither is owned.
  TfrmModelFiles(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent = nullptr);
  ~TfrmModelFiles() override;

  TModelFiles& Files() { return FFiles; }
  TModelFilesTreeModel& TreeModel() { return FTreeModel; }
  TExtensionCheckListModel& ListModel(TModelFilesList AList) { return *FListModels[AList]; }
  QListView* ListView(TModelFilesList AList) const;

  // Lists every file below ADirectoryName on a worker thread, with a progress box that offers
  // Cancel (shown when the listing takes a moment), then fills the tree and the lists.
  // False when cancelled: the dialog and the project stay as they were.
  bool GetFileData(const QString& ADirectoryName);
  // The listing is running (its progress box may be up).
  bool IsListing() const { return FListing; }
  // Stops the running listing, as the progress box's Cancel does.
  void CancelListing() { FCancelListing = true; }
  // Called on the window's thread once the listing has started (tests cancel it from here).
  std::function<void()> OnListingStarted;

  // "OK": the checked files into the archive tree, then the dialog closes.
  void accept() override;
  // What the last OK made (for taking it back as one step).
  const TModelFilesAddResult& LastAdd() const { return FLastAdd; }

  QTreeView* tvFiles = nullptr;
  QListView* lstInputExtensions = nullptr;
  QListView* lstOutputExtensions = nullptr;
  QListView* lstAncillaryExtensions = nullptr;
  QSplitter* splitLists = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QWidget* MakeListPanel(TModelFilesList AList, QListView*& AView, QWidget* AParent);

  IDialogService& FDialogs;
  TModelFiles FFiles;  // before its views' models: they leave it when they go
  TModelFilesTreeModel FTreeModel;
  std::unique_ptr<TExtensionCheckListModel> FListModels[ModelFilesListCount];
  TModelFilesAddResult FLastAdd;
  bool FListing = false;
  std::atomic<bool> FCancelListing{false};
  bool FListWidthsSet = false;
  QObject* FTreeViewport = nullptr;  // watched for its width
};
