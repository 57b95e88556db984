/*
 * Lets the user put the models in order and passes the result to the project on OK only.
 * GetModelData fills the entries model with pointers to nodes, the list view and the Alphabetize
 * button reorder those pointers, and accept turns them into names for SortModels. The nodes belong
 * to the tree and must stay alive while they are listed. Reordering is reported to Qt as moves or
 * layout changes, not as resets, so the current entry and the pressed one stay with their nodes.
 */
#include "frmArrangeModelsUnit.h"
#include "WindowSizeUnit.h"

#include "HelpPagesUnit.h"
#include "StringHelpersUnit.h"
#include "frmHelpUnit.h"
#include "project/ModelOrderUnit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

// ---- The entries ----

void TModelEntriesModel::SetNodes(const QList<const TArchiveObject*>& ANodes) {
  beginResetModel();
  FNodes = ANodes;
  endResetModel();
}

const TArchiveObject* TModelEntriesModel::Node(const QModelIndex& AIndex) const {
  // Callers rely on nullptr for an invalid index or a row past the end, as when the list is empty.
  return AIndex.isValid() && AIndex.row() < FNodes.size() ? FNodes[AIndex.row()] : nullptr;
}

// Both rows must exist. Ctrl+Up on the first entry asks for row -1 and Ctrl+Down on the last for a
// row past the end; both come back false with nothing changed.
bool TModelEntriesModel::MoveEntry(int AFrom, int ATo) {
  if (AFrom == ATo || AFrom < 0 || ATo < 0 || AFrom >= FNodes.size() || ATo >= FNodes.size()) {
    return false;
  }
  // Qt numbers the destination as before the move.
  beginMoveRows(QModelIndex(), AFrom, AFrom, QModelIndex(), ATo > AFrom ? ATo + 1 : ATo);
  // The list counts the destination after the move. Taking A B C D from 0 to 2 gives B C A D,
  // while Qt was told 3 above.
  FNodes.move(AFrom, ATo);
  endMoveRows();
  return true;
}

// Sorts a copy first, so that a list already in order sends no signals.
void TModelEntriesModel::Alphabetize() {
  QList<const TArchiveObject*> Sorted = FNodes;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const TArchiveObject* A, const TArchiveObject* B) {
    return CompareIgnoringCase(A->Text(), B->Text()) < 0;
  });
  if (Sorted == FNodes) {
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The view's current and selected entries are persistent indexes. Their nodes are noted before
  // FNodes changes, because Node looks them up by row in the old order.
  const QModelIndexList Before = persistentIndexList();
  QList<const TArchiveObject*> Held;
  for (const QModelIndex& Index : Before) {
    Held.append(Node(Index));
  }
  FNodes = Sorted;
  QModelIndexList After;
  for (const TArchiveObject* N : Held) {
    // Finds each node's new row by its pointer, in the order of Before, since the two lists are
    // matched by position. If the current entry "b" is at row 0 above "a", it moves to row 1 and
    // stays current.
    After.append(index(static_cast<int>(FNodes.indexOf(N))));
  }
  changePersistentIndexList(Before, After);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TModelEntriesModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FNodes.size());
}

QVariant TModelEntriesModel::data(const QModelIndex& AIndex, int ARole) const {
  const TArchiveObject* N = Node(AIndex);
  if (!N) {
    return QVariant();
  }
  if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole) {
    return N->Text();
  }
  return QVariant();
}

// ---- The list ----

void TModelNamesView::mousePressEvent(QMouseEvent* AEvent) {
  QListView::mousePressEvent(AEvent);
  // A persistent index keeps to its entry should rows move before the release. A press on empty
  // space or with another button leaves it invalid, and the release then moves nothing.
  FItem = AEvent->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(AEvent->position().toPoint()))
                                             : QPersistentModelIndex();
}

void TModelNamesView::mouseReleaseEvent(QMouseEvent* AEvent) {
  const QModelIndex Onto = indexAt(AEvent->position().toPoint());
  const QPersistentModelIndex Pressed = FItem;
  // Cleared at once, so that one press serves one release at most.
  FItem = QPersistentModelIndex();
  // The view finishes its own mouse handling before the rows move under it.
  QListView::mouseReleaseEvent(AEvent);
  auto* Entries = qobject_cast<TModelEntriesModel*>(model());
  // A plain click has press and release on the same entry and falls out here.
  if (AEvent->button() == Qt::LeftButton && Entries && Pressed.isValid() && Onto.isValid() && Onto != Pressed) {
    const int To = Onto.row();
    if (Entries->MoveEntry(Pressed.row(), To)) {
      // Dragging may have made another entry current; this returns to the moved one.
      setCurrentIndex(Entries->index(To));
    }
  }
}

// Ctrl with an arrow moves the current entry by one row: from row 2, Up goes to 1 and Down to 3.
void TModelNamesView::keyPressEvent(QKeyEvent* AEvent) {
  auto* Entries = qobject_cast<TModelEntriesModel*>(model());
  const bool Up = AEvent->key() == Qt::Key_Up;
  if (Entries && (AEvent->modifiers() & Qt::ControlModifier) && (Up || AEvent->key() == Qt::Key_Down) &&
      currentIndex().isValid()) {
    const int From = currentIndex().row();
    const int To = Up ? From - 1 : From + 1;
    if (Entries->MoveEntry(From, To)) {
      setCurrentIndex(Entries->index(To));
    }
    // The key counts as used even when MoveEntry refuses at either end, so the base class does not
    // act on it as well.
    AEvent->accept();
    return;
  }
  QListView::keyPressEvent(AEvent);
}

// ---- The dialog ----

TfrmArrangeModels::TfrmArrangeModels(TArchiveProject& AProject, QWidget* AParent)
    : QDialog(AParent), FProject(AProject), FEntries(this) {
  setObjectName(QStringLiteral("frmArrangeModels"));
  setWindowTitle(QStringLiteral("Arrange Models"));
  auto* Splitter = new QSplitter(Qt::Vertical, this);
  lbModelNames = new TModelNamesView(Splitter);
  lbModelNames->setObjectName(QStringLiteral("lbModelNames"));
  lbModelNames->setModel(&FEntries);
  lbModelNames->setSelectionMode(QAbstractItemView::SingleSelection);
  lbModelNames->setToolTip(QStringLiteral("Drag a model onto another to move it there (or Ctrl+Up, Ctrl+Down)"));
  memoDescription = new QPlainTextEdit(Splitter);
  memoDescription->setObjectName(QStringLiteral("memoDescription"));
  memoDescription->setReadOnly(true);
  Splitter->addWidget(lbModelNames);
  Splitter->addWidget(memoDescription);
  Splitter->setStretchFactor(0, 3);
  Splitter->setStretchFactor(1, 1);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnAlphabetize = new QPushButton(QStringLiteral("Alphabetize"), this);
  btnAlphabetize->setObjectName(QStringLiteral("btnAlphabetize"));
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Splitter, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnAlphabetize);
  Buttons->addStretch(1);
  // The platform orders the buttons.
  auto* Box = new QDialogButtonBox(this);
  Box->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Box->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Box->addButton(btnHelp, QDialogButtonBox::HelpRole);
  Buttons->addWidget(Box);
  Layout->addLayout(Buttons);

  connect(btnOK, &QPushButton::clicked, this, &TfrmArrangeModels::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmArrangeModels::reject);
  connect(btnAlphabetize, &QPushButton::clicked, this, &TfrmArrangeModels::Alphabetize);
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(this, HelpPages::ArrangeModelsDialog); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(lbModelNames->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& ACurrent) { ShowDescription(ACurrent); });
  AddHelpKey(this, HelpPages::ArrangeModelsDialog);
  ResizeWithinScreen(this, 440, 480);
}

// A null root gives an empty list.
void TfrmArrangeModels::GetModelData(const TArchiveObject* AModelRoot) {
  QList<const TArchiveObject*> Nodes;
  for (int I = 0; AModelRoot && I < AModelRoot->ChildCount(); ++I) {
    Nodes.append(AModelRoot->Child(I));
  }
  FEntries.SetNodes(Nodes);
  // The reset clears the current entry without a currentChanged signal, so the old description
  // would otherwise stay.
  memoDescription->clear();
}


QStringList TfrmArrangeModels::ModelNames() const {
  QStringList Names;
  for (const TArchiveObject* N : FEntries.Nodes()) {
    Names.append(N->Text());
  }
  return Names;
}

void TfrmArrangeModels::Alphabetize() { FEntries.Alphabetize(); }

// The project is put in order before the base class closes the dialog, so whatever reacts to its
// acceptance finds the new order.
void TfrmArrangeModels::accept() {
  SortModels(FProject, ModelNames());
  QDialog::accept();
}

// With no current entry the memo is emptied.
void TfrmArrangeModels::ShowDescription(const QModelIndex& AIndex) {
  const TArchiveObject* N = FEntries.Node(AIndex);
  memoDescription->setPlainText(N ? N->Description() : QString());
}
