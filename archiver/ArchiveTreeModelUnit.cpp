/*
 * Answers a view's questions straight from the layout's nodes and turns the layout's notifications
 * into the signals Qt requires. Each change arrives as a pair, before and after: the first call
 * opens the Qt operation while the old rows still stand, the second closes it, and the move mode
 * and reorder lists carry what was decided from one to the other. Rows whose problem fills may
 * have changed are gathered as dirty parents and reported by one flush, at once or when a batch
 * ends. Changes to subtrees outside the layout are filtered out first.
 */
#include "ArchiveTreeModelUnit.h"

#include "PathHelpersUnit.h"

#include <QApplication>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace {

// The model's address in hex tells its own drags from those of another model that offers the same
// MIME type.
QByteArray ModelToken(const TArchiveTreeModel* AModel) {
  return QByteArray::number(reinterpret_cast<quintptr>(AModel), 16);
}

}  // namespace

QString TArchiveTreeModel::NodesMimeType() { return QStringLiteral("application/x-ravelstow-archive-nodes"); }

TArchiveTreeModel::TArchiveTreeModel(TArchiveLayout& ALayout, QObject* AParent,
                                     TNodeProblemCache::TFileExists AFileExists)
    : QAbstractItemModel(AParent), FLayout(ALayout), FProblems(ALayout, std::move(AFileExists)) {
  // Standard icons come from a widget style, so without a QApplication both icons stay null and
  // rows have no decoration.
  if (QApplication::instance() && qobject_cast<QApplication*>(QApplication::instance())) {
    FFolderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    FFileIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  }
  FLayout.AddObserver(this);
}

// The layout is used here through a reference, so it must outlive the model.
TArchiveTreeModel::~TArchiveTreeModel() { FLayout.RemoveObserver(this); }

TArchiveObject* TArchiveTreeModel::Node(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? static_cast<TArchiveObject*>(AIndex.internalPointer()) : nullptr;
}

// Top-level nodes have the root as parent and still get a real index. Membership of the layout is
// not checked: a node inside a detached subtree would get an index too, so the notification
// handlers ask InLayout first.
QModelIndex TArchiveTreeModel::IndexOfNode(TArchiveObject* ANode) const {
  return !ANode || ANode->IsRoot() || !ANode->Parent() ? QModelIndex() : createIndex(ANode->Row(), 0, ANode);
}

QModelIndex TArchiveTreeModel::IndexOf(const TArchiveObject* ANode) const {
  return IndexOfNode(const_cast<TArchiveObject*>(ANode));
}

QColor TArchiveTreeModel::FillColor(const TProblemFill& AFill) {
  QColor Colour = QColor::fromRgba(AFill.Argb);
  // The fill's opacity scales the alpha already in the ARGB value: alpha 0.5 with opacity 0.5
  // paints at 0.25.
  Colour.setAlphaF(static_cast<float>(Colour.alphaF() * AFill.Opacity));
  return Colour;
}

void TArchiveTreeModel::RefreshFileExistence() {
  FProblems.RefreshFileExistence();
  // Every row may paint otherwise now: the rows of each parent with children, once.
  const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* AParent) {
    // A leaf has no first or last row to name in the signal, and it ends the recursion.
    if (AParent->ChildCount() == 0) {
      return;
    }
    // Both corners of a dataChanged range must share a parent, hence one signal for each parent
    // instead of one for the whole tree.
    emit dataChanged(index(0, 0, IndexOfNode(AParent)), index(AParent->ChildCount() - 1, 0, IndexOfNode(AParent)),
                     {ProblemFillsRole});
    for (int I = 0; I < AParent->ChildCount(); ++I) {
      Visit(AParent->Child(I));
    }
  };
  Visit(FLayout.Root());
}

// ---- QAbstractItemModel ----

QModelIndex TArchiveTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  const TArchiveObject* Parent = AParent.isValid() ? Node(AParent) : FLayout.Root();
  if (AColumn != 0 || ARow < 0 || ARow >= Parent->ChildCount() || (AParent.isValid() && AParent.column() != 0)) {
    return QModelIndex();
  }
  return createIndex(ARow, 0, Parent->Child(ARow));
}

QModelIndex TArchiveTreeModel::parent(const QModelIndex& AChild) const {
  return AChild.isValid() ? IndexOfNode(Node(AChild)->Parent()) : QModelIndex();
}

int TArchiveTreeModel::rowCount(const QModelIndex& AParent) const {
  if (!AParent.isValid()) {
    return FLayout.Root()->ChildCount();
  }
  // By Qt's convention only column 0 has children.
  return AParent.column() == 0 ? Node(AParent)->ChildCount() : 0;
}

int TArchiveTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TArchiveTreeModel::hasChildren(const QModelIndex& AParent) const { return rowCount(AParent) > 0; }

QVariant TArchiveTreeModel::data(const QModelIndex& AIndex, int ARole) const {
  const TArchiveObject* N = Node(AIndex);
  if (!N) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return N->StoredNodeType() == ntFile ? NativePath(N->Text()) : N->Text();
    case Qt::ToolTipRole:
      return (N->StoredNodeType() == ntFile ? NativePath(N->Text()) : N->Text()) + QLatin1Char('\n') + N->Description();
    case Qt::DecorationRole:
      // The stored kind decides, so a deleted file keeps its file icon although its reported kind
      // differs.
      return N->StoredNodeType() == ntFile ? FFileIcon : FFolderIcon;
    case ProblemFillsRole: {
      QVariantList Colours;
      for (const TProblemFill& Fill : FProblems.Fills(N)) {
        Colours.append(FillColor(Fill));
      }
      return Colours;
    }
    case NodeTypeRole:
      return static_cast<int>(N->StoredNodeType());
    case ReportedNodeTypeRole:
      return static_cast<int>(N->GetNodeType());
    case FileSourceRole:
      return static_cast<int>(N->FileSource());
    case DescriptionRole:
      return N->Description();
    default:
      return QVariant();
  }
}

Qt::ItemFlags TArchiveTreeModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TArchiveTreeModel::mimeTypes() const { return {NodesMimeType(), QStringLiteral("text/uri-list")}; }

QMimeData* TArchiveTreeModel::mimeData(const QModelIndexList& AIndexes) const {
  if (AIndexes.isEmpty()) {
    return nullptr;
  }
  auto* Data = new QMimeData;
  // The data carries no rows, only the sender's token; Qt takes ownership of the returned object.
  Data->setData(NodesMimeType(), ModelToken(this));
  return Data;
}

bool TArchiveTreeModel::IsOwnDrag(const QMimeData* AData) const {
  return AData && AData->hasFormat(NodesMimeType()) && AData->data(NodesMimeType()) == ModelToken(this);
}

bool TArchiveTreeModel::canDropMimeData(const QMimeData* AData, Qt::DropAction, int ARow, int,
                                        const QModelIndex& AParent) const {
  // Only onto a row: its own rows from this model, or files of the file system.
  if (!AData || !AParent.isValid() || ARow >= 0) {
    return false;
  }
  if (IsOwnDrag(AData)) {
    return true;
  }
  // One local file is enough: a drag of a web link and a local file is accepted as a whole.
  for (const QUrl& Url : AData->urls()) {
    if (Url.isLocalFile()) {
      return true;
    }
  }
  return false;
}

bool TArchiveTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) {
  return false;  // the view carries drops out through the core
}

Qt::DropActions TArchiveTreeModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions TArchiveTreeModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

// ---- The layout's notifications ----

bool TArchiveTreeModel::InLayout(const TArchiveObject* ANode) const {
  // The climb ends at a root, or at null when the chain has none; neither null nor a different
  // root equals the layout's own.
  while (ANode && !ANode->IsRoot()) {
    ANode = ANode->Parent();
  }
  return ANode == FLayout.Root();
}

// A subtree being built outside the layout, or taken out of it, is no part of the model.
void TArchiveTreeModel::NodesAboutToBeInserted(TArchiveObject* AParent, int AFirst, int ALast) {
  if (InLayout(AParent)) {
    beginInsertRows(IndexOfNode(AParent), AFirst, ALast);
  }
}

void TArchiveTreeModel::NodesInserted(TArchiveObject* AParent, int, int) {
  if (InLayout(AParent)) {
    endInsertRows();
    ChildrenChanged(AParent);
  }
}

void TArchiveTreeModel::NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) {
  if (!InLayout(AParent)) {
    return;
  }
  // Parents waiting for their repaint that go with the rows are forgotten.
  if (!FDirtyParents.isEmpty()) {
    for (int I = AFirst; I <= ALast; ++I) {
      const TArchiveObject* Going = AParent->Child(I);
      for (auto It = FDirtyParents.begin(); It != FDirtyParents.end();) {
        // Flush will dereference the waiting parents, so the departing node and its descendants
        // must leave the set now. Entries only wait here during a batch.
        if (*It == Going || Going->IsAncestorOf(*It)) {
          It = FDirtyParents.erase(It);
        } else {
          ++It;
        }
      }
    }
  }
  beginRemoveRows(IndexOfNode(AParent), AFirst, ALast);
}

void TArchiveTreeModel::NodesRemoved(TArchiveObject* AParent, int, int) {
  if (InLayout(AParent)) {
    endRemoveRows();
    ChildrenChanged(AParent);
  }
}

void TArchiveTreeModel::NodesAboutToBeMoved(TArchiveObject* ASource, int AFirst, int ALast,
                                            TArchiveObject* ADestination, int ADestinationRow) {
  const bool From = InLayout(ASource);
  const bool To = InLayout(ADestination);
  if (From && To) {
    // ADestinationRow counts rows as they stand before the move. Within one parent, moving row 1
    // to 3 puts it between old rows 2 and 3, while 1 or 2 would leave it in place and Qt refuses
    // them.
    FMove = beginMoveRows(IndexOfNode(ASource), AFirst, ALast, IndexOfNode(ADestination), ADestinationRow)
                ? mvMove
                : mvReset;
    if (FMove == mvReset) {
      beginResetModel();  // not expected: the layout reports no move that Qt refuses
    }
  } else if (From) {
    FMove = mvRemove;  // out of the layout
    // Going through the removal handler also drops waiting parents that leave with the subtree.
    NodesAboutToBeRemoved(ASource, AFirst, ALast);
  } else if (To) {
    FMove = mvInsert;  // into the layout, where it lands before ADestinationRow
    // The last row is inclusive: rows 4 to 6 moved to row 2 arrive as 2 to 2 + 6 - 4 = 4.
    beginInsertRows(IndexOfNode(ADestination), ADestinationRow, ADestinationRow + ALast - AFirst);
  } else {
    FMove = mvNone;
  }
}

void TArchiveTreeModel::NodesMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                                   int) {
  // The mode is taken and cleared before any signal goes out, so it cannot leak into a later move.
  // It must match what the first call began, as Qt needs each begin closed by its own end.
  const TMoveMode Mode = FMove;
  FMove = mvNone;
  switch (Mode) {
    case mvMove:
      endMoveRows();
      ChildrenChanged(ASource);
      if (ADestination != ASource) {
        ChildrenChanged(ADestination);
      }
      break;
    case mvReset:
      // After a reset views read everything anew, so waiting repaints are pointless.
      FDirtyParents.clear();
      endResetModel();
      break;
    case mvRemove:
      NodesRemoved(ASource, AFirst, ALast);
      break;
    case mvInsert:
      endInsertRows();
      ChildrenChanged(ADestination);
      break;
    case mvNone:
      break;
  }
}

void TArchiveTreeModel::LayoutAboutToBeReordered(TArchiveObject* AParent) {
  FReorderingInLayout = InLayout(AParent);
  if (!FReorderingInLayout) {
    return;
  }
  const QPersistentModelIndex Parent(IndexOfNode(AParent));
  emit layoutAboutToBeChanged({Parent}, QAbstractItemModel::VerticalSortHint);
  // Only the rows of AParent's children change; every other persistent index stays right.
  FReordering.clear();
  FReorderingNodes.clear();
  // Collected after the signal, because views may create persistent indexes in response to it. The
  // nodes are kept beside the indexes, since a node can still be found when its old row number no
  // longer holds.
  for (const QModelIndex& Index : persistentIndexList()) {
    if (Index.isValid() && Node(Index)->Parent() == AParent) {
      FReordering.append(Index);
      FReorderingNodes.append(Node(Index));
    }
  }
}

void TArchiveTreeModel::LayoutReordered(TArchiveObject* AParent) {
  if (!FReorderingInLayout) {
    return;
  }
  QModelIndexList After;
  After.reserve(FReorderingNodes.size());
  for (TArchiveObject* N : FReorderingNodes) {
    // Row numbers are read afresh here: a node that went from row 0 to row 2 maps its old index
    // (0) to the new one (2). Both lists must keep the same order and length.
    After.append(IndexOfNode(N));
  }
  changePersistentIndexList(FReordering, After);
  FReordering.clear();
  FReorderingNodes.clear();
  emit layoutChanged({QPersistentModelIndex(IndexOfNode(AParent))}, QAbstractItemModel::VerticalSortHint);
}

void TArchiveTreeModel::NodeChanged(TArchiveObject* ANode) {
  if (!InLayout(ANode)) {
    return;
  }
  // In a batch the row's own signal can be left out: its parent is marked below, and the flush
  // reports all the parent's rows for every role.
  if (!FInUpdate) {
    const QModelIndex Index = IndexOfNode(ANode);
    emit dataChanged(Index, Index);
  }
  // Its siblings may be duplicates no more (or now), its ancestors lose or gain a fill.
  if (ANode->Parent()) {
    ChildrenChanged(ANode->Parent());
  }
}

void TArchiveTreeModel::LayoutAboutToBeReset() {
  // Waiting parents may not survive the reset, so no pointer to them is kept.
  FDirtyParents.clear();
  beginResetModel();
}

void TArchiveTreeModel::LayoutReset() {
  FDirtyParents.clear();
  endResetModel();
}

// This is a flag and not a count: the first UpdateEnded ends the deferral.
void TArchiveTreeModel::UpdateBegun() { FInUpdate = true; }

void TArchiveTreeModel::UpdateEnded() {
  // Cleared before the flush, so that an edit made by a slot during it is reported at once.
  FInUpdate = false;
  Flush();
}

void TArchiveTreeModel::LayoutStateChanged(TLayoutState) {}

void TArchiveTreeModel::ChildrenChanged(TArchiveObject* AParent) {
  FDirtyParents.insert(AParent);
  if (!FInUpdate) {
    Flush();
  }
}

void TArchiveTreeModel::Flush() {
  // The set is moved out first, because a slot may cause new changes that insert into
  // FDirtyParents while this loop runs.
  const QSet<TArchiveObject*> Dirty = std::move(FDirtyParents);
  FDirtyParents.clear();
  QSet<TArchiveObject*> Reported;  // ancestors told once
  for (TArchiveObject* Parent : Dirty) {
    if (Parent->ChildCount() > 0) {
      const QModelIndex ParentIndex = IndexOfNode(Parent);
      // Without a role list the signal covers every role, which also serves text changes held back
      // during a batch.
      emit dataChanged(index(0, 0, ParentIndex), index(Parent->ChildCount() - 1, 0, ParentIndex));
    }
    for (TArchiveObject* Above = Parent; Above && !Above->IsRoot(); Above = Above->Parent()) {
      // A node is recorded together with its whole chain upwards. If B and C below A are both
      // dirty, the first walk reports B and A, the second reports C and stops at A.
      if (Reported.contains(Above)) {
        break;  // and so every node above it
      }
      Reported.insert(Above);
      const QModelIndex Index = IndexOfNode(Above);
      emit dataChanged(Index, Index, {ProblemFillsRole});
    }
  }
}
