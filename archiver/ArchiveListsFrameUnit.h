// The "Archive lists" page's list: the archive lists of the project, one row each, with the
// popup "Delete" (and the Delete key), drops of .axml files from the file manager, reordering
// by pressing on one entry and releasing on another (or Ctrl+Up, Ctrl+Down), the full path as
// the hover hint, and the buttons "Select individual archive lists", "Select Archive List
// Directory", "Add name file…" (name files beside the lists, one model each) and "Update
// paths". Each change goes through the core (project/ArchiveListEditUnit),
// which reads the lists again; a failed reading is shown as an error.
//
// Placing it: `auto* Lists = new TframeArchiveLists(Project, Dialogs, Page);` in the page's
// layout. The main window's menu entries may call SelectArchiveLists and
// SelectArchiveListDirectory; SetUpdatePathsDialog shares the window's update-paths dialog.
#pragma once

#include "DialogServiceUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TfrmUpdatePaths;

// The project's archive lists as rows: the path shown natively, the full path as tooltip. It
// reads the layout's list and starts afresh when the layout reports that the list changed.
class TArchiveListEntriesModel final : public QAbstractListModel, private IArchiveLayoutObserver {
  Q_OBJECT

 public:
  explicit TArchiveListEntriesModel(TArchiveLayout& ALayout, QObject* AParent = nullptr);
  ~TArchiveListEntriesModel() override;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

 private:
  void LayoutReset() override;
  void LayoutStateChanged(TLayoutState AState) override;

  TArchiveLayout& FLayout;
};

// The list: a press on one entry and a release on another asks for a move; files dropped on
// it are handed on.
class TArchiveListView final : public QListView {
  Q_OBJECT

 public:
  explicit TArchiveListView(QWidget* AParent = nullptr);

 signals:
  void MoveRequested(int AFrom, int ATo);
  void FilesDropped(const QStringList& APaths);

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  QPersistentModelIndex FSelectedList;  // the entry pressed with the mouse
  QPersistentModelIndex FHovered;
};

class TLayoutUndo;

class TframeArchiveLists : public QWidget {
  Q_OBJECT

 public:
  TframeArchiveLists(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent = nullptr);

  TfrmUpdatePaths& UpdatePathsDialog();
  void SetUpdatePathsDialog(TfrmUpdatePaths* ADialog);
  // The document's undo stack: every change of the lists becomes one step of it (not owned).
  void SetUndo(TLayoutUndo* AUndo) { FUndo = AUndo; }

  // "Select individual archive lists", "Select Archive List Directory", the popup's "Delete",
  // "Update paths".
  void SelectArchiveLists();
  void SelectArchiveListDirectory();
  // "Add name file…": name files taken in beside the archive lists.
  void SelectNameFiles();
  void DeleteSelected();
  void UpdatePaths();
  // A drop of files, and a move of entry AFrom onto entry ATo.
  void DropFiles(const QStringList& APaths);
  void MoveEntry(int AFrom, int ATo);

  QLabel* lblArchiveLists = nullptr;
  TArchiveListView* lstArchives = nullptr;
  QPushButton* btnSelectArchiveLists = nullptr;
  QPushButton* btnSelectArchiveListDirectory = nullptr;
  QPushButton* btnAddNameFile = nullptr;
  QPushButton* btnUpdatePaths = nullptr;
  QMenu* pmArchiveLists = nullptr;
  QAction* acDelete = nullptr;

 private:
  // Runs a command as one step named AName of the undo stack.
  void Run(const QString& AName, const std::function<void()>& ACommand);
  TArchiveProject& FProject;
  IDialogService& FDialogs;
  TLayoutUndo* FUndo = nullptr;
  TArchiveListEntriesModel* FModel = nullptr;
  QPointer<TfrmUpdatePaths> FUpdatePathsDialog;
  bool FOwnUpdatePathsDialog = false;
};
