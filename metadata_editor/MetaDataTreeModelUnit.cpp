/*
 * Presents the record's element tree to Qt views and turns the record's notifications into model
 * signals. An index carries a pointer to its element, so it must not be used once that element is
 * gone. A user's check goes through setData to the element, and the repaint comes back through the
 * observer methods. Two caches, the rows of long child lists and the marks below each row, are
 * filled on demand by const methods; the observer methods drop them when the tree changes. The
 * methods named for a coming change and for a finished one have to arrive in pairs, because they
 * open and close Qt's begin and end calls.
 */
#include "MetaDataTreeModelUnit.h"

#include <QColor>

namespace {

// Below this many children a search of the parent's list is as quick as a lookup.
constexpr int IndexedChildCount = 32;

}  // namespace

TMetaDataTreeModel::TMetaDataTreeModel(TMetaDataRecord& ARecord, QObject* AParent)
    : QAbstractItemModel(AParent), FRecord(ARecord) {
  FRecord.AddObserver(this);
}

// The record is held by reference and called here, so it has to outlive the model.
TMetaDataTreeModel::~TMetaDataTreeModel() { FRecord.RemoveObserver(this); }

TCustomMetaDataItem* TMetaDataTreeModel::ItemOf(const QModelIndex& AIndex) {
  return AIndex.isValid() ? static_cast<TCustomMetaDataItem*>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TMetaDataTreeModel::IndexOf(const TCustomMetaDataItem* AItem) const {
  if (AItem == nullptr) {
    return QModelIndex();
  }
  return createIndex(RowOf(AItem), 0, const_cast<TCustomMetaDataItem*>(AItem));
}

QString TMetaDataTreeModel::RowText(const TCustomMetaDataItem& AItem, bool AReviewItem) {
  static const QString Indent = QStringLiteral("      ");
  if (AReviewItem) {
    return Indent + QStringLiteral("7.1: Metadata Date");
  }
  return Indent + AItem.ID() + QStringLiteral(": ") + AItem.LongName();
}

QColor TMetaDataTreeModel::TintColour(TValidityMark AMark) {
  switch (AMark) {
    case vmMissingValue:
      return QColor::fromRgba(0xFF0000FFu);  // blue
    case vmInvalidValue:
    case vmConflictingAlternatives:
      return QColor::fromRgba(0xFFFF0000u);  // red
    case vmNoAlternativeChosen:
      return QColor::fromRgba(0xFFFFFF00u);  // yellow
    case vmNone:
      break;
  }
  return QColor();
}

void TMetaDataTreeModel::SetItemUsed(TCustomMetaDataItem* AItem, bool AUsed) {
  if (AItem != nullptr) {
    // The element takes the row's new state; the row then shows the element's Used, so a
    // required element stays checked.
    AItem->SetUsed(AUsed);
  }
}

int TMetaDataTreeModel::RowOf(const TCustomMetaDataItem* AItem) const {
  const TCustomMetaDataItem* Parent = AItem->ParentItem();
  if (Parent == nullptr) {
    // The root element is the only top-level row.
    return 0;
  }
  if (Parent->ChildCount() < IndexedChildCount) {
    return AItem->Index();
  }
  // The insert succeeds only on the first request for this parent, so its children are walked once
  // and later requests are lookups.
  if (FIndexedParents.insert(Parent).second) {
    for (int I = 0; I < Parent->ChildCount(); ++I) {
      FRows[Parent->Child(I)] = I;
    }
  }
  const auto Found = FRows.find(AItem);
  return Found != FRows.end() ? Found->second : AItem->Index();
}

// Erases the entries of the children the parent has at this moment. A child about to leave must
// therefore still be in the list when this runs, or its entry would stay behind.
void TMetaDataTreeModel::ForgetRowsOf(const TCustomMetaDataItem* AParent) {
  if (FIndexedParents.erase(AParent) > 0) {
    for (int I = 0; I < AParent->ChildCount(); ++I) {
      FRows.erase(AParent->Child(I));
    }
  }
}

QModelIndex TMetaDataTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  if (AColumn != 0 || ARow < 0) {
    return QModelIndex();
  }
  // The invalid index stands above the root element, so its only row is 0, and an empty record has
  // none.
  if (!AParent.isValid()) {
    TCustomMetaDataItem* Root = FRecord.RootItem();
    return ARow == 0 && Root != nullptr ? createIndex(0, 0, Root) : QModelIndex();
  }
  const TCustomMetaDataItem* Parent = ItemOf(AParent);
  // The model is compared first, because the pointer inside another model's index need not be an
  // element.
  if (AParent.model() != this || ARow >= Parent->ChildCount()) {
    return QModelIndex();
  }
  return createIndex(ARow, 0, Parent->Child(ARow));
}

QModelIndex TMetaDataTreeModel::parent(const QModelIndex& AChild) const {
  const TCustomMetaDataItem* Item = ItemOf(AChild);
  if (Item == nullptr || Item->ParentItem() == nullptr) {
    return QModelIndex();
  }
  return IndexOf(Item->ParentItem());
}

int TMetaDataTreeModel::rowCount(const QModelIndex& AParent) const {
  if (!AParent.isValid()) {
    return FRecord.RootItem() != nullptr ? 1 : 0;
  }
  // By Qt's convention only the first column has children.
  if (AParent.column() != 0) {
    return 0;
  }
  return ItemOf(AParent)->ChildCount();
}

int TMetaDataTreeModel::columnCount(const QModelIndex& AParent) const {
  (void)AParent;
  return 1;
}

bool TMetaDataTreeModel::hasChildren(const QModelIndex& AParent) const { return rowCount(AParent) > 0; }

QVariant TMetaDataTreeModel::data(const QModelIndex& AIndex, int ARole) const {
  const TCustomMetaDataItem* Item = ItemOf(AIndex);
  if (Item == nullptr) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
      return RowText(*Item, Item == FRecord.ReviewItem());
    case Qt::ToolTipRole: {
      // The full text (the tree may cut it), and what the tint means.
      QString Tip = RowText(*Item, Item == FRecord.ReviewItem()).trimmed();
      if (const TValidityMark Mark = ItemValidity(*Item); Mark != vmNone) {
        Tip += QStringLiteral(" (") + ValidityMarkText(Mark) + QLatin1Char(')');
      }
      // Asks its own role, so the tip and the dot use the same marks.
      if (const int Below = data(AIndex, MarkBelowRole).toInt(); Below != vmNone) {
        Tip += QStringLiteral(" (a row inside: ") + ValidityMarkText(static_cast<TValidityMark>(Below)) +
               QLatin1Char(')');
      }
      return Tip;
    }
    case Qt::CheckStateRole:
      return static_cast<int>(Item->Used() ? Qt::Checked : Qt::Unchecked);
    case ValidityRole:
      return static_cast<int>(ItemValidity(*Item));
    case CheckTypeRole:
      return static_cast<int>(Item->CheckType());
    case RepeatableRole:
      return Item->MoreThanOneAllowed();
    case CheckEnabledRole:
      // A required element's check box is disabled; a radio button never is.
      return Item->CheckType() == ctRadioButton || !Item->Required();
    case RequiredTypeRole:
      return static_cast<int>(Item->RequiredType());
    case MarkBelowRole: {
      const TMarksBelow& Marks = CurrentMarksBelow();
      const auto Found = Marks.find(Item);
      return static_cast<int>(Found != Marks.end() ? Found->second : vmNone);
    }
    default:
      return QVariant();
  }
}

bool TMetaDataTreeModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TCustomMetaDataItem* Item = ItemOf(AIndex);
  // Going through flags keeps the check box of a required element from being switched by an edit.
  if (Item == nullptr || ARole != Qt::CheckStateRole || !(flags(AIndex) & Qt::ItemIsUserCheckable)) {
    return false;
  }
  // No dataChanged is sent here; that is left to ItemUsedChanged. The true below means that the
  // request was passed on, while the element decides which state it ends up in.
  SetItemUsed(Item, static_cast<Qt::CheckState>(AValue.toInt()) == Qt::Checked);
  return true;
}

Qt::ItemFlags TMetaDataTreeModel::flags(const QModelIndex& AIndex) const {
  const TCustomMetaDataItem* Item = ItemOf(AIndex);
  if (Item == nullptr) {
    return Qt::NoItemFlags;
  }
  Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The same condition as CheckEnabledRole. If the two differed, a control could look enabled and
  // not react, or the reverse.
  if (Item->CheckType() == ctRadioButton || !Item->Required()) {
    Flags |= Qt::ItemIsUserCheckable;
  }
  // Compound elements can gain children (built on first use, copies, a file's unknown
  // elements); the others never have any.
  if (Item->ChildCount() == 0 && Item->Kind() != mkCompound) {
    Flags |= Qt::ItemNeverHasChildren;
  }
  return Flags;
}

// --- The record's notifications ---------------------------------------------------------

void TMetaDataTreeModel::RecordAboutToBeReset() {
  // Sent before the reset begins, while the old elements and their indexes can still be used for
  // letting go of them.
  emit RecordAboutToBeRebuilt();
  beginResetModel();
}

const TMarksBelow& TMetaDataTreeModel::CurrentMarksBelow() const {
  // The marks of the whole tree are counted in one go and kept until a change drops them. The
  // returned reference holds only until then.
  if (!FMarksBelow) {
    FMarksBelow = FRecord.RootItem() != nullptr ? MarksBelow(*FRecord.RootItem()) : TMarksBelow();
  }
  return *FMarksBelow;
}

void TMetaDataTreeModel::AncestorsChanged(const TCustomMetaDataItem* AItem) {
  // Dropped before the signals, so that a view that reads MarkBelowRole in answer gets a new
  // count. The walk starts at the parent; the row of AItem itself is not reported.
  FMarksBelow.reset();
  for (const TCustomMetaDataItem* Up = AItem->ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
    const QModelIndex Index = IndexOf(Up);
    emit dataChanged(Index, Index, {MarkBelowRole, Qt::ToolTipRole});
  }
}

void TMetaDataTreeModel::RecordReset() {
  // Both caches are keyed by element pointers from the tree before the reset, and views read the
  // new tree as soon as endResetModel runs, so they are emptied first.
  FMarksBelow.reset();
  FRows.clear();
  FIndexedParents.clear();
  endResetModel();
}

void TMetaDataTreeModel::ItemAboutToBeInserted(TCustomMetaDataItem* AParent, int ARow) {
  beginInsertRows(IndexOf(AParent), ARow, ARow);
}

void TMetaDataTreeModel::ItemInserted(TCustomMetaDataItem* AItem) {
  const TCustomMetaDataItem* Parent = AItem->ParentItem();
  if (FIndexedParents.count(Parent) > 0) {
    // An appended element moves no sibling, so one new entry is enough: as the 40th child it gets
    // row 39. This keeps adding to a long list from indexing it again each time. It is done before
    // endInsertRows, after which views ask for rows.
    if (Parent->Child(Parent->ChildCount() - 1) == AItem) {
      FRows[AItem] = Parent->ChildCount() - 1;
    } else {
      ForgetRowsOf(Parent);  // put back among its siblings: the rows after it moved
    }
  }
  endInsertRows();
  AncestorsChanged(AItem);
}

void TMetaDataTreeModel::ItemAboutToBeRemoved(TCustomMetaDataItem* AParent, int ARow) {
  // Runs before the removal, while the leaving child is still listed and its entry can be found.
  ForgetRowsOf(AParent);
  beginRemoveRows(IndexOf(AParent), ARow, ARow);
}

void TMetaDataTreeModel::ItemRemoved(TCustomMetaDataItem* AParent) {
  endRemoveRows();
  AncestorsChanged(AParent);
  const QModelIndex Parent = IndexOf(AParent);
  // AncestorsChanged starts above AParent, so the parent's own dot and tip are reported
  // separately.
  emit dataChanged(Parent, Parent, {MarkBelowRole, Qt::ToolTipRole});
}

void TMetaDataTreeModel::ItemAboutToBeMoved(TCustomMetaDataItem* AParent, int AFrom, int ATo) {
  const QModelIndex Parent = IndexOf(AParent);
  // ATo is counted as Qt does, as the row before which the element goes, with the list as it was
  // before the move: taking row 1 to just after row 2 means 3. Qt refuses AFrom and AFrom + 1 as
  // targets, since neither moves anything.
  beginMoveRows(Parent, AFrom, AFrom, Parent, ATo);
}

void TMetaDataTreeModel::ItemMoved(TCustomMetaDataItem* AItem) {
  // A move keeps the same children, so their entries can still be found afterwards. They have to
  // go before endMoveRows lets views ask for the new rows.
  ForgetRowsOf(AItem->ParentItem());
  endMoveRows();
  FMarksBelow.reset();
}

void TMetaDataTreeModel::RowChanged(TCustomMetaDataItem* AItem) {
  const QModelIndex Index = IndexOf(AItem);
  // No roles are named, which tells views that all of them may have changed.
  emit dataChanged(Index, Index);
}

void TMetaDataTreeModel::ItemRegistered(TCustomMetaDataItem* AItem) {
  RowChanged(AItem);
  AncestorsChanged(AItem);
}

void TMetaDataTreeModel::ItemUsedChanged(TCustomMetaDataItem* AItem) {
  // The radio-group rule of every alternative among the siblings depends on this one.
  if (const TCustomMetaDataItem* Parent = AItem->ParentItem(); Parent != nullptr) {
    const QModelIndex ParentIndex = IndexOf(Parent);
    // Covers the first to the last sibling, so with three alternatives rows 0 to 2 are repainted.
    emit dataChanged(index(0, 0, ParentIndex), index(Parent->ChildCount() - 1, 0, ParentIndex));
  } else {
    RowChanged(AItem);
  }
  AncestorsChanged(AItem);
  // The rows below it: their own marks follow its use, and so do theirs below.
  FMarksBelow.reset();
  // No dataChanged is sent for the rows below the element, so a listener has to use this signal to
  // repaint them.
  emit UsedChanged(IndexOf(AItem));
}

void TMetaDataTreeModel::ItemChanged(TCustomMetaDataItem* AItem) {
  RowChanged(AItem);
  AncestorsChanged(AItem);
}

// The copy must already be in the tree, since its row is looked up among its parent's children.
void TMetaDataTreeModel::ItemDuplicated(TCustomMetaDataItem* ACopy) { emit CopyMade(IndexOf(ACopy)); }

void TMetaDataTreeModel::ChangedFlagChanged(bool AChanged) { emit ChangedStateChanged(AChanged); }
