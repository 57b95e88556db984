/*
 * Builds the page with the archive tree, its colour legend, the description box and the popup
 * menu, and turns presses, keys and drops into edits of the project. Presses and keyboard moves
 * set two remembered rows: FCurrentItem, which the description box shows, and FPasteItem, where
 * Paste goes. Most commands work instead on SelectedNode, read from the view when they start.
 * Edits go through RecordEdit, mostly by way of Run, which also shows archive errors; the work
 * itself is done by free functions that get the project and FTreeDialogs. Changes come back as
 * signals of the model, which the box follows.
 */
#include "ArchiveTreeFrameUnit.h"

#include "LayoutUndoUnit.h"
#include "frmModelOrClassUnit.h"
#include "frmUpdatePathsUnit.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TframeArchiveTree::TframeArchiveTree(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent,
                                     TNodeProblemCache::TFileExists AFileExists)
    : QWidget(AParent), FProject(AProject), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frameArchiveTree"));
  FTreeDialogs.Dialogs = &FDialogs;
  // The dialog is looked up at each question, so one set later through SetNameDialog is used
  // without setting this again.
  FTreeDialogs.AskName = [this](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
    return NameDialog().Ask(ARequest, AAnswer);
  };

  lblArchiveStructure = new QLabel(QStringLiteral("Archive Structure"), this);
  QFont Bold = lblArchiveStructure->font();
  Bold.setBold(true);
  lblArchiveStructure->setFont(Bold);
  // AFileExists is moved into the model and is empty afterwards.
  FModel = new TArchiveTreeModel(FProject.Layout(), this, std::move(AFileExists));
  tvArchive = new TArchiveTreeView(this);
  tvArchive->setModel(FModel);
  lblArchiveStructure->setBuddy(tvArchive);
  lblDescription = new QLabel(QStringLiteral("Item Description"), this);
  memoDescription = new QPlainTextEdit(this);
  memoDescription->setObjectName(QStringLiteral("memoDescription"));
  memoDescription->setTabChangesFocus(true);  // Tab moves on, as in every form
  memoDescription->setEnabled(false);
  // Room for four lines and a margin: with a line spacing of 16 pixels this is 4 * 16 + 12 = 76.
  memoDescription->setFixedHeight(memoDescription->fontMetrics().lineSpacing() * 4 + 12);
  lblDescription->setBuddy(memoDescription);
  btnUpdatePaths = new QPushButton(QStringLiteral("Update Paths"), this);
  btnUpdatePaths->setObjectName(QStringLiteral("btnUpdatePaths"));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(lblArchiveStructure);
  Layout->addWidget(tvArchive, 1);
  Layout->addWidget(MakeLegend());
  Layout->addWidget(lblDescription);
  Layout->addWidget(memoDescription);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnUpdatePaths);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);

  // The popup menu; its shortcuts work while the tree has the focus.
  pmTree = new QMenu(this);
  pmTree->setObjectName(QStringLiteral("pmTree"));
  // Makes one action and appends it to the popup, so the order of the calls below is the order in
  // the menu.
  const auto Make = [this](const char* AName, const QString& AText, void (TframeArchiveTree::*ACommand)(),
                           const QKeySequence& AShortcut = QKeySequence()) {
    auto* Action = new QAction(AText, this);
    Action->setObjectName(QString::fromLatin1(AName));
    if (!AShortcut.isEmpty()) {
      Action->setShortcut(AShortcut);
      Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // Only an action with a shortcut is added to the tree as well; that is what makes the key
      // work there while the popup is closed.
      tvArchive->addAction(Action);
    }
    connect(Action, &QAction::triggered, this, ACommand);
    pmTree->addAction(Action);
    return Action;
  };
  acAddFile = Make("acAddFile", QStringLiteral("Add File"), &TframeArchiveTree::AddFile);
  acAddFolder = Make("acAddFolder", QStringLiteral("Add Folder   "), &TframeArchiveTree::AddFolder);
  acAddCategory = Make("acAddCategory", QStringLiteral("Add Category"), &TframeArchiveTree::AddCategory);
  acDelete = Make("acDelete", QStringLiteral("Delete"), &TframeArchiveTree::DeleteNode, QKeySequence::Delete);
  acUndelete =
      Make("acUndelete", QStringLiteral("Undelete Archive List Item"), &TframeArchiveTree::UndeleteNode);
  acEditName = Make("acEditName", QStringLiteral("Edit Name"), &TframeArchiveTree::EditName, QKeySequence(Qt::Key_F2));
  acPreview = Make("acPreview", QStringLiteral("Preview Document"), &TframeArchiveTree::PreviewDocument);
  pmTree->addSeparator();
  acCut = Make("acCut", QStringLiteral("Cut"), &TframeArchiveTree::Cut, QKeySequence(Qt::CTRL | Qt::Key_X));
  acPaste = Make("acPaste", QStringLiteral("Paste"), &TframeArchiveTree::Paste, QKeySequence(Qt::CTRL | Qt::Key_V));
  // Stays off until SetPreviewDocument brings a function to call.
  acPreview->setEnabled(false);

  connect(tvArchive, &TArchiveTreeView::Pressed, this, &TframeArchiveTree::Pressed);
  connect(tvArchive, &TArchiveTreeView::Released, this, &TframeArchiveTree::UpdateEnabling);
  // setModel gives the view a new selection model, so this connection has to come after it and
  // would be lost with another setModel.
  connect(tvArchive->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& ACurrent) { CurrentChanged(ACurrent); });
  connect(tvArchive, &TArchiveTreeView::NodesDropped, this, &TframeArchiveTree::NodesDropped);
  connect(tvArchive, &TArchiveTreeView::FilesDropped, this, &TframeArchiveTree::FilesDropped);
  connect(tvArchive, &TArchiveTreeView::ReorderRequested, this, &TframeArchiveTree::Reorder);
  connect(tvArchive, &TArchiveTreeView::PopupRequested, this, &TframeArchiveTree::ShowPopup);
  connect(memoDescription, &QPlainTextEdit::textChanged, this, &TframeArchiveTree::DescriptionEdited);
  connect(btnUpdatePaths, &QPushButton::clicked, this, &TframeArchiveTree::UpdatePaths);
  // Both signals come after the persistent indexes have been brought up to date, so RowsGone can
  // tell from FCurrentItem whether its row is gone.
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TframeArchiveTree::RowsGone);
  connect(FModel, &QAbstractItemModel::modelReset, this, &TframeArchiveTree::RowsGone);
  // A description changed otherwise than by typing into the box (an undo): the box follows.
  connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
    const TArchiveObject* Node = CurrentItem();
    // Compared without outer blanks so that typing is not disturbed: with "abc " in the box and
    // "abc" in the node the texts count as equal, and the box keeps its blank and its cursor.
    if (Node && memoDescription->toPlainText().trimmed() != Node->Description()) {
      FillDescriptionBox();
    }
  });

  // Nothing has been pressed yet, so these four actions get their starting state here; later
  // UpdateEnabling sets the same four.
  const TTreePopupEnabling Start = PopupEnablingAtStart();
  acAddFile->setEnabled(Start.AddFile);
  acAddFolder->setEnabled(Start.AddFolder);
  acDelete->setEnabled(Start.Delete);
  acEditName->setEnabled(Start.EditName);
}

// The child widgets are deleted by the base destructor after this body, when the frame's own
// members are already gone. Hence the view lets go of the model here.
TframeArchiveTree::~TframeArchiveTree() {
  // The model goes before the tree it belongs to would be told of anything more.
  tvArchive->setModel(nullptr);
}

TfrmModelOrClass& TframeArchiveTree::NameDialog() {
  // Made on first use; the flag records that the frame made it and may delete it.
  if (!FNameDialog) {
    FNameDialog = new TfrmModelOrClass(FDialogs, this);
    FOwnNameDialog = true;
  }
  return *FNameDialog;
}

void TframeArchiveTree::SetNameDialog(TfrmModelOrClass* ADialog) {
  // A dialog of the frame's own is deleted when another takes its place, so a reference got
  // earlier from NameDialog must not be kept across this call. A shared dialog is just let go.
  if (FOwnNameDialog && FNameDialog && FNameDialog != ADialog) {
    delete FNameDialog.data();
  }
  FNameDialog = ADialog;
  FOwnNameDialog = false;
}

TfrmUpdatePaths& TframeArchiveTree::UpdatePathsDialog() {
  // Has its own ownership flag, so this dialog can be shared with the window while the name dialog
  // stays private, or the other way round.
  if (!FUpdatePathsDialog) {
    FUpdatePathsDialog = new TfrmUpdatePaths(FDialogs, this);
    FOwnUpdatePathsDialog = true;
  }
  return *FUpdatePathsDialog;
}

void TframeArchiveTree::SetUpdatePathsDialog(TfrmUpdatePaths* ADialog) {
  // Null is allowed: the next UpdatePathsDialog call then makes a dialog for this frame.
  if (FOwnUpdatePathsDialog && FUpdatePathsDialog && FUpdatePathsDialog != ADialog) {
    delete FUpdatePathsDialog.data();
  }
  FUpdatePathsDialog = ADialog;
  FOwnUpdatePathsDialog = false;
}

void TframeArchiveTree::SetAskName(std::function<bool(const TNameDialogRequest&, TNameDialogAnswer&)> AAskName) {
  // Takes the place of the question set up in the constructor, so commands no longer reach
  // NameDialog through it.
  FTreeDialogs.AskName = std::move(AAskName);
}

void TframeArchiveTree::SetPreviewDocument(std::function<void(const QString&)> APreview) {
  FPreviewDocument = std::move(APreview);
  // An empty function switches the menu entry off again.
  acPreview->setEnabled(static_cast<bool>(FPreviewDocument));
}

QWidget* TframeArchiveTree::MakeLegend() {
  auto* Legend = new QWidget(this);
  Legend->setObjectName(QStringLiteral("legend"));
  auto* Grid = new QGridLayout(Legend);
  Grid->setContentsMargins(0, 2, 0, 2);
  Grid->setHorizontalSpacing(4);
  // The rows and their fills are the tree's own (ProblemLegend, ProblemFills), so the legend
  // shows every colour it paints; where several problems meet, their fills mix.
  const int Side = fontMetrics().height();
  constexpr int PerRow = 3;
  int Index = 0;
  for (const TProblemLegendRow& Entry : ProblemLegend()) {
    QPixmap Swatch(Side, Side);
    // A new pixmap has undefined content, so it is filled before anything is painted. The tree's
    // base colour lies under the fills.
    Swatch.fill(palette().color(QPalette::Base));
    {
      // The inner block ends the painter before the pixmap is handed to the label.
      QPainter Painter(&Swatch);
      for (const TProblemFill& Fill : ProblemFills(Entry.Problems)) {
        Painter.fillRect(Swatch.rect(), TArchiveTreeModel::FillColor(Fill));
      }
      Painter.setPen(palette().color(QPalette::Mid));
      // A one-pixel outline reaches one pixel past the rectangle's width and height. For a side of
      // 16 the rectangle is made 15 by 15, and the frame covers pixels 0 to 15.
      Painter.drawRect(Swatch.rect().adjusted(0, 0, -1, -1));
    }
    auto* Box = new QLabel(Legend);
    Box->setPixmap(Swatch);
    // Each entry takes two columns, swatch and text. Index 4 gives row 4 / 3 = 1 and column (4 %
    // 3) * 2 = 2, with its text in column 3.
    const int GridRow = Index / PerRow;
    const int Column = (Index % PerRow) * 2;
    Grid->addWidget(Box, GridRow, Column);
    Grid->addWidget(new QLabel(QString::fromLatin1(Entry.Text), Legend), GridRow, Column + 1);
    ++Index;
  }
  // The empty column after the last text takes the spare width, so the entries stay close together
  // at the left.
  Grid->setColumnStretch(PerRow * 2, 1);
  return Legend;
}

// ---- What the tree shows and follows ----

TArchiveObject* TframeArchiveTree::SelectedNode() const {
  const QModelIndex Current = tvArchive->currentIndex();
  // The current row alone is not enough: the view can have a current row that is not selected, for
  // instance after merely getting the focus. Commands then get null.
  return Current.isValid() && tvArchive->selectionModel()->isSelected(Current) ? FModel->Node(Current) : nullptr;
}

// The node the description box belongs to. It can differ from SelectedNode, as it stays when the
// selection is taken away, and it is null once its row is gone.
TArchiveObject* TframeArchiveTree::CurrentItem() const { return FModel->Node(FCurrentItem); }

void TframeArchiveTree::SelectNode(TArchiveObject* ANode) {
  const QModelIndex Index = FModel->IndexOf(ANode);
  if (!Index.isValid()) {
    return;
  }
  // Opens every ancestor, since a row inside a closed branch cannot be scrolled to.
  for (QModelIndex Parent = Index.parent(); Parent.isValid(); Parent = Parent.parent()) {
    tvArchive->expand(Parent);
  }
  tvArchive->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tvArchive->scrollTo(Index);
  tvArchive->setFocus();
  // Called directly because currentChanged does not come when the row was the current one already;
  // the box and the menu would then stay as they were.
  Pressed(Index, Qt::NoButton);
}

// Kept apart from CurrentItem because Cut clears this one while the box goes on showing its node.
TArchiveObject* TframeArchiveTree::PasteItem() const { return FModel->Node(FPasteItem); }

QSet<const TArchiveObject*> TframeArchiveTree::SelectedNodes() const {
  QSet<const TArchiveObject*> Nodes;
  for (const QModelIndex& Index : tvArchive->selectionModel()->selectedIndexes()) {
    // The set counts a node once even if several indexes lead to it, and it keeps no order.
    Nodes.insert(FModel->Node(Index));
  }
  return Nodes;
}

void TframeArchiveTree::Pressed(const QModelIndex& AIndex, Qt::MouseButton) {
  // Any button: the row under the mouse is shown and is where "Paste" goes (none over no row).
  FCurrentItem = AIndex;
  FPasteItem = AIndex;
  FillDescriptionBox();
  UpdateEnabling();
}

void TframeArchiveTree::CurrentChanged(const QModelIndex& ACurrent) {
  // Moving through the tree with the keyboard (which selects the row it goes to) does what a
  // press does; the focus putting the current row on the first one selects nothing and
  // changes nothing.
  if (!ACurrent.isValid() || !tvArchive->selectionModel()->isSelected(ACurrent)) {
    return;
  }
  FCurrentItem = ACurrent;
  FPasteItem = ACurrent;
  FillDescriptionBox();
  UpdateEnabling();
}

void TframeArchiveTree::FillDescriptionBox() {
  // Setting or clearing the text emits textChanged at once. The flag makes DescriptionEdited
  // ignore it; without it, merely showing a node would be recorded as an edit.
  FSelectingItem = true;
  if (const TArchiveObject* Node = CurrentItem()) {
    memoDescription->setEnabled(true);
    // Setting the text again would put the cursor at the start and drop the box's own undo steps,
    // so equal text is left alone.
    if (memoDescription->toPlainText() != Node->Description()) {
      memoDescription->setPlainText(Node->Description());
    }
  } else {
    memoDescription->clear();
    memoDescription->setEnabled(false);
  }
  FSelectingItem = false;
}

void TframeArchiveTree::DescriptionEdited() {
  if (FSelectingItem) {
    return;
  }
  if (TArchiveObject* Node = CurrentItem()) {
    // The keystrokes into the box for one node are one step.
    Run(QStringLiteral("Description"), [&] { SetDescriptionFromBox(Node, memoDescription->toPlainText()); }, Node);
  }
}

void TframeArchiveTree::UpdateEnabling() {
  // Looks at the selected node, not at CurrentItem, and runs on the release as well as on the
  // press, since the selection may settle only then. With no selection the node is null.
  const TTreePopupEnabling E = PopupEnablingFor(FProject.Layout(), SelectedNode());
  acAddFile->setEnabled(E.AddFile);
  acAddFolder->setEnabled(E.AddFolder);
  acDelete->setEnabled(E.Delete);
  acEditName->setEnabled(E.EditName);
}

void TframeArchiveTree::RowsGone() {
  // An enabled box means that it shows a node. Removing other rows leaves FCurrentItem valid, and
  // nothing happens; when its own row goes, the box is emptied and disabled.
  if (!FCurrentItem.isValid() && memoDescription->isEnabled()) {
    FillDescriptionBox();
  }
}

void TframeArchiveTree::ShowPopup(const QPoint& AGlobalPos) { pmTree->popup(AGlobalPos); }

// ---- Commands ----

void TframeArchiveTree::Run(const QString& AName, const std::function<void()>& ACommand, const void* AMergeKey) {
  // Errors of these two types end here as a message; others pass on to the caller. What a command
  // does after the failing call, such as opening a branch, is skipped.
  try {
    RecordEdit(FUndo, AName, ACommand, AMergeKey);
  } catch (const EArchiveLayoutError& E) {
    FDialogs.Inform(mkError, E.Message());
  } catch (const EArchiveError& E) {
    FDialogs.Inform(mkError, E.Message());
  }
}

void TframeArchiveTree::AddFile() {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Add File");
  Request.StartFolder = FProject.LastDialogFolder();
  const QStringList Chosen = FDialogs.OpenFileNames(Request);
  if (Chosen.isEmpty()) {
    return;
  }
  // The selection is read after the file dialog has closed, so no node pointer is held while it is
  // open.
  TArchiveObject* Selected = SelectedNode();
  Run(QStringLiteral("Add File"), [&] {
    // The leading :: is needed: inside the class the plain name would find this method and not the
    // free function.
    if (::AddFile(FProject, Selected, Chosen, FTreeDialogs) && Selected) {
      // For a selected file its parent is opened, for another node the node itself. Without a
      // selection nothing is opened.
      tvArchive->expand(FModel->IndexOf(Selected->GetNodeType() == ntFile ? Selected->Parent() : Selected));
    }
  });
}

void TframeArchiveTree::AddFolder() {
  TArchiveObject* Selected = SelectedNode();
  Run(QStringLiteral("Add Folder"), [&] {
    if (TArchiveObject* Folder = AddFolderWithFiles(FProject, Selected, FTreeDialogs)) {
      // Opens the branch the new folder lies in, not the folder itself. A null result leaves the
      // tree as it is.
      tvArchive->expand(FModel->IndexOf(Folder->Parent()));
    }
  });
}

void TframeArchiveTree::AddCategory() {
  Run(QStringLiteral("Add Category"), [&] { ::AddCategory(FProject, FTreeDialogs); });
}

void TframeArchiveTree::DeleteNode() {
  TArchiveObject* Selected = SelectedNode();
  Run(QStringLiteral("Delete"), [&] { ::DeleteNode(FProject, Selected, FTreeDialogs); });
  // The deletion can change what the menu allows without any press or release that would update
  // it. The node pointer is not used again after the command.
  UpdateEnabling();
}

void TframeArchiveTree::UndeleteNode() {
  TArchiveObject* Selected = SelectedNode();
  Run(QStringLiteral("Undelete"), [&] { ::UndeleteNode(FProject, Selected); });
}

void TframeArchiveTree::EditName() {
  TArchiveObject* Selected = SelectedNode();
  Run(QStringLiteral("Edit Name"), [&] { ::EditName(FProject, Selected, FTreeDialogs); });
}

void TframeArchiveTree::PreviewDocument() {
  // The node may be null here; an empty file name means there is nothing to preview.
  const QString File = DocumentToPreview(SelectedNode());
  if (!File.isEmpty() && FPreviewDocument) {
    FPreviewDocument(File);
  }
}

void TframeArchiveTree::Cut() {
  QWidget* Focus = QApplication::focusWidget();
  if (auto* Line = qobject_cast<QLineEdit*>(Focus)) {
    Line->copy();
  } else if (auto* Plain = qobject_cast<QPlainTextEdit*>(Focus)) {
    Plain->copy();
  } else if (auto* Text = qobject_cast<QTextEdit*>(Focus)) {
    Text->copy();
  } else if (Focus == tvArchive) {
    // Reached only when the tree itself has the focus; with the focus on some other kind of widget
    // the command does nothing.
    Run(QStringLiteral("Cut"), [&] {
      if (CutNodes(FProject, SelectedNode(), SelectedNodes(), FTreeDialogs)) {
        // After a successful cut there is no paste target until a row is pressed or reached with
        // the keyboard, so Paste does not fall back on the row that was cut.
        FPasteItem = QPersistentModelIndex();
      }
    });
  }
}

void TframeArchiveTree::Paste() {
  QWidget* Focus = QApplication::focusWidget();
  if (auto* Line = qobject_cast<QLineEdit*>(Focus)) {
    Line->paste();
  } else if (auto* Plain = qobject_cast<QPlainTextEdit*>(Focus)) {
    Plain->paste();
  } else if (auto* Text = qobject_cast<QTextEdit*>(Focus)) {
    Text->paste();
  } else if (Focus == tvArchive) {
    // The target is the row remembered from the last press or keyboard move, not the selection,
    // and may be null.
    TArchiveObject* Target = PasteItem();
    // The step's name is made from the cut nodes before the command runs, as pasting may change
    // that list.
    Run(QStringLiteral("Move ") + NodesWords(FProject.CopiedNodes()), [&] {
      if (PasteNodes(FProject, Target, FTreeDialogs) && Target) {
        // Opens the branch the nodes went into: the parent when the target is a file, otherwise
        // the target.
        tvArchive->expand(FModel->IndexOf(Target->GetNodeType() == ntFile ? Target->Parent() : Target));
      }
    });
  }
}

void TframeArchiveTree::UpdatePaths() {
  RecordEdit(FUndo, QStringLiteral("Update Paths"), [&] { RunUpdatePaths(FProject, FDialogs, UpdatePathsDialog()); });
}

// ---- Mouse and keyboard moves, drops ----

void TframeArchiveTree::NodesDropped(const QModelIndex& APressed, const QModelIndex& ATarget) {
  TArchiveObject* Pressed = FModel->Node(APressed);
  TArchiveObject* Target = FModel->Node(ATarget);
  const QSet<const TArchiveObject*> Selected = SelectedNodes();
  // The name is made before the move, while the parents are still the old ones. Dropping on a
  // sibling names the pressed node alone, even with three nodes selected; dropping under another
  // parent names all the gathered nodes.
  const QString Name = Pressed && Target && Pressed->Parent() == Target->Parent()
                           ? QStringLiteral("Move ") + NodesWords({Pressed})
                           : QStringLiteral("Move ") + NodesWords(GatherSelectedNodes(FProject.Layout(), Selected));
  Run(Name, [&] { ReleaseMouse(FProject, Pressed, Target, Selected, FTreeDialogs); });
}

void TframeArchiveTree::FilesDropped(const QModelIndex& ATarget, const QStringList& APaths) {
  tvArchive->setCurrentIndex(ATarget);  // the row dropped on becomes the selected one
  TArchiveObject* Target = FModel->Node(ATarget);
  // Run sets no busy cursor in this frame, so the drop sets its own; it lasts until the method
  // returns.
  TBusyCursor Busy(&FDialogs);
  Run(QStringLiteral("Drop"), [&] { DropOnNode(FProject, Target, APaths, FTreeDialogs); });
}

void TframeArchiveTree::Reorder(const QModelIndex& ANode, const QModelIndex& AOnto) {
  TArchiveObject* Node = FModel->Node(ANode);
  // The empty set stands for the selection, so other selected rows are not handed along with the
  // node.
  Run(QStringLiteral("Reorder"), [&] { ReleaseMouse(FProject, Node, FModel->Node(AOnto), {}, FTreeDialogs); });
  // The index is looked up again from the node, because ANode may no longer point to its row after
  // the move.
  tvArchive->scrollTo(FModel->IndexOf(Node));
}
