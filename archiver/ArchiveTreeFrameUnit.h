// The "Archive structure" page's tree: the label, the archive tree with its popup menu and
// keyboard commands, the description box under it, the "Update Paths" button and the legend
// of the problem colours. Every command is a call of the core's tree-edit routines
// (project/ArchiveTreeEditUnit) on the project; questions and file dialogs go through the
// dialog service, names through the name-and-directory dialog.
//
// Placing it: `auto* Tree = new TframeArchiveTree(Project, Dialogs, Page);` and add it to the
// page's layout. The main window may share its own dialogs with it (SetNameDialog,
// SetUpdatePathsDialog; by default the frame makes its own), reach the tree's routines for its
// menus through TreeDialogs() ("Add Model..."), and set OnPreviewDocument to open the preview
// window ("Preview Document" is disabled without it).
#pragma once

#include "ArchiveTreeViewUnit.h"
#include "DialogServiceUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TLayoutUndo;
class TfrmModelOrClass;
class TfrmUpdatePaths;

class TframeArchiveTree : public QWidget {
  Q_OBJECT

 public:
  // AFileExists: how the problem colours look for files (the file system when empty).
  TframeArchiveTree(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent = nullptr,
                    TNodeProblemCache::TFileExists AFileExists = TNodeProblemCache::TFileExists());
  ~TframeArchiveTree() override;

  TArchiveTreeView* Tree() const { return tvArchive; }
  TArchiveTreeModel* Model() const { return FModel; }
  TArchiveProject& Project() const { return FProject; }

  // The dialogs it uses; the frame's own until others are set (not owned then).
  TfrmModelOrClass& NameDialog();
  void SetNameDialog(TfrmModelOrClass* ADialog);
  TfrmUpdatePaths& UpdatePathsDialog();
  void SetUpdatePathsDialog(TfrmUpdatePaths* ADialog);
  // The dialog service and the name dialog, as the tree-edit routines take them. The name
  // dialog can be answered otherwise (tests) with SetAskName.
  const TTreeDialogs& TreeDialogs() const { return FTreeDialogs; }
  void SetAskName(std::function<bool(const TNameDialogRequest&, TNameDialogAnswer&)> AAskName);
  // The document's undo stack: every edit of the tree becomes one step of it (not owned;
  // without it the edits are made as they are).
  void SetUndo(TLayoutUndo* AUndo) { FUndo = AUndo; }
  // Opens the preview window on a file; without it "Preview Document" is disabled.
  void SetPreviewDocument(std::function<void(const QString& AFileName)> APreview);

  // The tree's focused node when it is selected (the one most commands act on), the node the
  // description box shows, the node "Paste" goes to, and every selected node.
  TArchiveObject* SelectedNode() const;
  // Makes ANode the tree's current and only selected row, opened to and scrolled into view,
  // and shows its description; the focus goes to the tree.
  void SelectNode(TArchiveObject* ANode);
  TArchiveObject* CurrentItem() const;
  TArchiveObject* PasteItem() const;
  QSet<const TArchiveObject*> SelectedNodes() const;

  // The popup's commands.
  void AddFile();
  void AddFolder();
  void AddCategory();
  void DeleteNode();
  void UndeleteNode();
  void EditName();
  void PreviewDocument();
  // "Cut" and "Paste": on nodes, unless the focus is in an edit box, where they copy the
  // selected text and paste the clipboard.
  void Cut();
  void Paste();
  // "Update Paths": its dialog, then the core's path rewriting.
  void UpdatePaths();

  QLabel* lblArchiveStructure = nullptr;
  TArchiveTreeView* tvArchive = nullptr;
  QLabel* lblDescription = nullptr;
  QPlainTextEdit* memoDescription = nullptr;
  QPushButton* btnUpdatePaths = nullptr;
  QMenu* pmTree = nullptr;
  QAction* acAddFile = nullptr;
  QAction* acAddFolder = nullptr;
  QAction* acAddCategory = nullptr;
  QAction* acDelete = nullptr;
  QAction* acUndelete = nullptr;
  QAction* acEditName = nullptr;
  QAction* acPreview = nullptr;
  QAction* acCut = nullptr;
  QAction* acPaste = nullptr;

 private:
  // Runs a command as one step named AName of the undo stack; a failure the core reports is
  // shown as an error.
  void Run(const QString& AName, const std::function<void()>& ACommand, const void* AMergeKey = nullptr);
  void Pressed(const QModelIndex& AIndex, Qt::MouseButton AButton);
  void CurrentChanged(const QModelIndex& ACurrent);
  // The description box shows FCurrentItem (enabled) or nothing (disabled).
  void FillDescriptionBox();
  void DescriptionEdited();
  void UpdateEnabling();
  void NodesDropped(const QModelIndex& APressed, const QModelIndex& ATarget);
  void FilesDropped(const QModelIndex& ATarget, const QStringList& APaths);
  void Reorder(const QModelIndex& ANode, const QModelIndex& AOnto);
  void ShowPopup(const QPoint& AGlobalPos);
  // Rows the frame follows that an edit removed.
  void RowsGone();
  QWidget* MakeLegend();

  TArchiveProject& FProject;
  IDialogService& FDialogs;
  TLayoutUndo* FUndo = nullptr;
  TArchiveTreeModel* FModel = nullptr;
  TTreeDialogs FTreeDialogs;
  QPointer<TfrmModelOrClass> FNameDialog;
  bool FOwnNameDialog = false;
  QPointer<TfrmUpdatePaths> FUpdatePathsDialog;
  bool FOwnUpdatePathsDialog = false;
  std::function<void(const QString&)> FPreviewDocument;
  QPersistentModelIndex FCurrentItem;  // shown in the description box
  QPersistentModelIndex FPasteItem;    // the node last pressed: where "Paste" goes
  bool FSelectingItem = false;         // the box is being filled: its change is not the user's
};
