/*
 * Shows the project's archive lists as rows and turns buttons, keys, mouse moves and file drops
 * into edits of them. The view changes nothing itself: it emits MoveRequested and FilesDropped,
 * which the frame connects to its own methods. Those hand a command to Run, which records it for
 * the undo stack and shows layout errors. When the layout reports a changed list, the model
 * resets, and the view thereby loses its selection and current row, so MoveEntry sets the current
 * row after the command. The project has to outlive the frame, whose model refers to the project's
 * layout.
 */
#include "ArchiveListsFrameUnit.h"

#include "ArchiveTreeViewUnit.h"
#include "LayoutUndoUnit.h"
#include "PathHelpersUnit.h"
#include "frmUpdatePathsUnit.h"
#include "io/NameFileUnit.h"
#include "project/ArchiveListEditUnit.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

// ---- The model ----

TArchiveListEntriesModel::TArchiveListEntriesModel(TArchiveLayout& ALayout, QObject* AParent)
    : QAbstractListModel(AParent), FLayout(ALayout) {
  // The layout keeps a pointer to this model from here on, so the destructor has to take it back,
  // and the layout must still exist then.
  FLayout.AddObserver(this);
}

TArchiveListEntriesModel::~TArchiveListEntriesModel() { FLayout.RemoveObserver(this); }

int TArchiveListEntriesModel::rowCount(const QModelIndex& AParent) const {
  // The list is flat: a valid parent is itself a row and has no children.
  return AParent.isValid() ? 0 : static_cast<int>(FLayout.ArchiveLists().size());
}

QVariant TArchiveListEntriesModel::data(const QModelIndex& AIndex, int ARole) const {
  // A valid index has a row of at least 0, so the upper bound is the one left to check; it catches
  // an index kept from before the list became shorter.
  if (!AIndex.isValid() || AIndex.row() >= FLayout.ArchiveLists().size()) {
    return QVariant();
  }
  if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole) {
    return NativePath(FLayout.ArchiveLists()[AIndex.row()]);
  }
  return QVariant();
}

void TArchiveListEntriesModel::LayoutReset() {
  beginResetModel();
  endResetModel();
}

void TArchiveListEntriesModel::LayoutStateChanged(TLayoutState AState) {
  // Other states may be reported from a worker thread; this one only by the window's edits.
  if (AState == lsArchiveLists) {
    // The layout does not say which rows changed, so everything is read again. A reset also makes
    // persistent indexes invalid, among them the view's FSelectedList and FHovered.
    beginResetModel();
    endResetModel();
  }
}

// ---- The list ----

TArchiveListView::TArchiveListView(QWidget* AParent) : QListView(AParent) {
  setObjectName(QStringLiteral("lstArchives"));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setAcceptDrops(true);
  // Without tracking, move events come only while a button is down, and the hover hint in
  // mouseMoveEvent needs them without one.
  setMouseTracking(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The entries' font is 20 pixels high.
  QFont Font = font();
  Font.setPixelSize(20);
  setFont(Font);
}

void TArchiveListView::mousePressEvent(QMouseEvent* AEvent) {
  QListView::mousePressEvent(AEvent);
  // Remembers the start of a possible move. A press over no entry gives an invalid index, and so
  // does another button, which ends a move begun with the left one.
  FSelectedList = AEvent->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(AEvent->position().toPoint()))
                                                     : QPersistentModelIndex();
}

void TArchiveListView::mouseMoveEvent(QMouseEvent* AEvent) {
  if (AEvent->buttons() == Qt::NoButton) {
    const QModelIndex Under = indexAt(AEvent->position().toPoint());
    // The hint is touched only when the mouse comes to another entry, not at each pixel it moves
    // within one.
    if (Under != FHovered) {
      FHovered = Under;
      if (Under.isValid()) {
        // The entry's rectangle is handed over so that the hint goes away by itself once the mouse
        // leaves it.
        QToolTip::showText(AEvent->globalPosition().toPoint(), Under.data(Qt::ToolTipRole).toString(), viewport(),
                           visualRect(Under));
      } else {
        QToolTip::hideText();
      }
    }
    QListView::mouseMoveEvent(AEvent);
    return;
  }
  // Dragging an entry shows where it goes instead of selecting a range.
  if (FSelectedList.isValid() && (AEvent->buttons() & Qt::LeftButton)) {
    // An entry can take the drop, the empty space below the last one cannot. Returning here keeps
    // the base class from stretching the selection.
    viewport()->setCursor(indexAt(AEvent->position().toPoint()).isValid() ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    return;
  }
  QListView::mouseMoveEvent(AEvent);
}

void TArchiveListView::mouseReleaseEvent(QMouseEvent* AEvent) {
  // The pressed entry is copied and cleared first, so the member is empty again whatever this
  // release leads to. The copy is persistent too: if the model resets meanwhile, it turns invalid
  // and no move is asked for.
  const QPersistentModelIndex Pressed = FSelectedList;
  FSelectedList = QPersistentModelIndex();
  viewport()->unsetCursor();
  QListView::mouseReleaseEvent(AEvent);
  const QModelIndex Onto = indexAt(AEvent->position().toPoint());
  // Pressing on row 2 and releasing on row 5 emits MoveRequested(2, 5). A release on the same row
  // stays a plain click.
  if (AEvent->button() == Qt::LeftButton && Pressed.isValid() && Onto.isValid() && Onto != Pressed) {
    emit MoveRequested(Pressed.row(), Onto.row());
  }
}

void TArchiveListView::leaveEvent(QEvent* AEvent) {
  // Forgetting the entry lets the hint appear again when the mouse returns to the same one.
  FHovered = QPersistentModelIndex();
  QToolTip::hideText();
  QListView::leaveEvent(AEvent);
}

void TArchiveListView::keyPressEvent(QKeyEvent* AEvent) {
  const bool Up = AEvent->key() == Qt::Key_Up;
  if ((AEvent->modifiers() & Qt::ControlModifier) && (Up || AEvent->key() == Qt::Key_Down) &&
      currentIndex().isValid()) {
    const int From = currentIndex().row();
    const int To = From + (Up ? -1 : 1);
    // At the ends nothing moves: Ctrl+Up on row 0 gives To = -1. The key still counts as handled,
    // so the base class does not move the current row instead.
    if (To >= 0 && To < model()->rowCount()) {
      emit MoveRequested(From, To);
      // The connected move may have reset the model, so the index is made anew from the row number
      // rather than kept across the signal.
      setCurrentIndex(model()->index(To, 0));
    }
    AEvent->accept();
    return;
  }
  QListView::keyPressEvent(AEvent);
}

void TArchiveListView::dragEnterEvent(QDragEnterEvent* AEvent) {
  // The base class would ask the model whether it takes the data; here the presence of local paths
  // decides.
  if (!DroppedLocalPaths(AEvent->mimeData()).isEmpty()) {
    AEvent->acceptProposedAction();
  } else {
    AEvent->ignore();
  }
}

void TArchiveListView::dragMoveEvent(QDragMoveEvent* AEvent) {
  // Tested again on each move, since the base class's handler would otherwise refuse what
  // dragEnterEvent accepted.
  if (!DroppedLocalPaths(AEvent->mimeData()).isEmpty()) {
    AEvent->acceptProposedAction();
  } else {
    AEvent->ignore();
  }
}

void TArchiveListView::dropEvent(QDropEvent* AEvent) {
  const QStringList Paths = DroppedLocalPaths(AEvent->mimeData());
  if (Paths.isEmpty()) {
    AEvent->ignore();
    return;
  }
  // Reports a copy whatever the source proposed, so that a file manager offering a move does not
  // take its files for moved away. FilesDropped never carries an empty list.
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
  emit FilesDropped(Paths);
}

// ---- The frame ----

TframeArchiveLists::TframeArchiveLists(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent)
    : QWidget(AParent), FProject(AProject), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frameArchiveLists"));
  lblArchiveLists = new QLabel(QStringLiteral("Archive Lists"), this);
  QFont Bold = lblArchiveLists->font();
  Bold.setBold(true);
  lblArchiveLists->setFont(Bold);
  FModel = new TArchiveListEntriesModel(FProject.Layout(), this);
  lstArchives = new TArchiveListView(this);
  lstArchives->setModel(FModel);
  lblArchiveLists->setBuddy(lstArchives);
  btnSelectArchiveLists = new QPushButton(QStringLiteral("Select individual archive lists"), this);
  btnSelectArchiveLists->setObjectName(QStringLiteral("btnSelectArchiveLists"));
  btnSelectArchiveListDirectory = new QPushButton(QStringLiteral("Select Archive List Directory"), this);
  btnSelectArchiveListDirectory->setObjectName(QStringLiteral("btnSelectArchiveListDirectory"));
  btnAddNameFile = new QPushButton(QStringLiteral("Add name file…"), this);
  btnAddNameFile->setObjectName(QStringLiteral("btnAddNameFile"));
  btnUpdatePaths = new QPushButton(QStringLiteral("Update paths"), this);
  btnUpdatePaths->setObjectName(QStringLiteral("btnUpdatePaths"));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(lblArchiveLists);
  Layout->addWidget(lstArchives, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnSelectArchiveLists);
  Buttons->addWidget(btnSelectArchiveListDirectory);
  Buttons->addWidget(btnAddNameFile);
  Buttons->addWidget(btnUpdatePaths);
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);

  pmArchiveLists = new QMenu(this);
  acDelete = new QAction(QStringLiteral("Delete"), this);
  acDelete->setObjectName(QStringLiteral("acDeleteArchiveLists"));
  acDelete->setShortcut(QKeySequence::Delete);
  // The action is added to the list, so the Delete key works while the list has the focus and not
  // from elsewhere in the window.
  acDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  lstArchives->addAction(acDelete);
  pmArchiveLists->addAction(acDelete);
  lstArchives->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the signal gives the position in viewport coordinates, hence the mapping
  // through the viewport.
  connect(lstArchives, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& APos) { pmArchiveLists->popup(lstArchives->viewport()->mapToGlobal(APos)); });

  connect(acDelete, &QAction::triggered, this, &TframeArchiveLists::DeleteSelected);
  connect(btnSelectArchiveLists, &QPushButton::clicked, this, &TframeArchiveLists::SelectArchiveLists);
  connect(btnSelectArchiveListDirectory, &QPushButton::clicked, this, &TframeArchiveLists::SelectArchiveListDirectory);
  connect(btnAddNameFile, &QPushButton::clicked, this, &TframeArchiveLists::SelectNameFiles);
  connect(btnUpdatePaths, &QPushButton::clicked, this, &TframeArchiveLists::UpdatePaths);
  connect(lstArchives, &TArchiveListView::MoveRequested, this, &TframeArchiveLists::MoveEntry);
  connect(lstArchives, &TArchiveListView::FilesDropped, this, &TframeArchiveLists::DropFiles);
}

TfrmUpdatePaths& TframeArchiveLists::UpdatePathsDialog() {
  // Made on first use. The pointer is a QPointer, so a dialog destroyed elsewhere reads as null
  // and a new one is made here.
  if (!FUpdatePathsDialog) {
    FUpdatePathsDialog = new TfrmUpdatePaths(FDialogs, this);
    FOwnUpdatePathsDialog = true;
  }
  return *FUpdatePathsDialog;
}

void TframeArchiveLists::SetUpdatePathsDialog(TfrmUpdatePaths* ADialog) {
  // Deletes a dialog this frame made, but not a shared one, nor the one being handed in. After a
  // null ADialog the next call of UpdatePathsDialog makes an own dialog again.
  if (FOwnUpdatePathsDialog && FUpdatePathsDialog && FUpdatePathsDialog != ADialog) {
    delete FUpdatePathsDialog.data();
  }
  FUpdatePathsDialog = ADialog;
  FOwnUpdatePathsDialog = false;
}

void TframeArchiveLists::Run(const QString& AName, const std::function<void()>& ACommand) {
  TBusyCursor Busy(&FDialogs);
  try {
    // The commands capture their callers' locals by reference, so they must have run before
    // RecordEdit returns. FUndo is null until SetUndo is called and is passed on as it is.
    RecordEdit(FUndo, AName, ACommand);
  } catch (const EArchiveLayoutError& E) {
    FDialogs.Inform(mkError, E.Message());
  }
}

void TframeArchiveLists::SelectArchiveLists() {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Select individual archive lists");
  Request.Filter = QStringLiteral("Archive File Lists(*.axml)");
  const QStringList Chosen = FDialogs.OpenFileNames(Request);
  Run(QStringLiteral("Add Archive Lists"), [&] { AddArchiveLists(FProject, Chosen); });  // read again also after a cancel
}

void TframeArchiveLists::SelectArchiveListDirectory() {
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Model Files Directory");
  const std::optional<QString> Folder = FDialogs.FolderName(Request);
  // A cancel turns into an empty folder name, and the command still runs.
  Run(QStringLiteral("Add Archive List Directory"), [&] { AddArchiveListDirectory(FProject, Folder.value_or(QString())); });
}

void TframeArchiveLists::SelectNameFiles() {
  QStringList Patterns;
  for (const QString& Extension : NameFileExtensions()) {
    // Extensions .a and .b would give the filter "Name files(*.a *.b)"; each extension has to
    // bring its own dot.
    Patterns.append(QLatin1Char('*') + Extension);
  }
  TFileDialogRequest Request;
  Request.Caption = QStringLiteral("Add name file");
  Request.Filter = QStringLiteral("Name files(%1)").arg(Patterns.join(QLatin1Char(' ')));
  const QStringList Chosen = FDialogs.OpenFileNames(Request);
  // Unlike the two commands above, a cancel runs nothing here.
  if (!Chosen.isEmpty()) {
    Run(QStringLiteral("Add Name Files"), [&] { AddArchiveLists(FProject, Chosen); });
  }
}

void TframeArchiveLists::DeleteSelected() {
  QList<int> Rows;
  for (const QModelIndex& Index : lstArchives->selectionModel()->selectedIndexes()) {
    Rows.append(Index.row());
  }
  // The selection comes in no fixed order: rows picked as 4, 1, 2 are handed over as 1, 2, 4.
  // Being plain numbers, they stay usable when the model resets during the command.
  std::sort(Rows.begin(), Rows.end());
  Run(QStringLiteral("Delete Archive Lists"), [&] { DeleteArchiveLists(FProject, Rows, &FDialogs); });
}

void TframeArchiveLists::UpdatePaths() {
  // Goes past Run, so no busy cursor is set here while the dialog is in use.
  RecordEdit(FUndo, QStringLiteral("Update Paths"), [&] { RunUpdatePaths(FProject, FDialogs, UpdatePathsDialog()); });
}

void TframeArchiveLists::DropFiles(const QStringList& APaths) {
  Run(QStringLiteral("Add Archive Lists"), [&] { DropArchiveLists(FProject, APaths); });
}

void TframeArchiveLists::MoveEntry(int AFrom, int ATo) {
  Run(QStringLiteral("Move Archive List"), [&] { MoveArchiveList(FProject, AFrom, ATo); });
  // Sets the current row on the entry's new place, so that pressing Ctrl+Down again carries the
  // same entry further.
  lstArchives->setCurrentIndex(FModel->index(ATo, 0));
}
