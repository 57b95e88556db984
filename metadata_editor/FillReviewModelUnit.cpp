/*
 * Presents a fill plan as a flat table, one row per proposed change, where the user ticks the
 * changes to apply. The plan's changes and the tick marks are two parallel sequences indexed by
 * the same row, so they are replaced together and must stay equal in length. Every route that
 * alters ticks tells the views which cells to redraw, then announces the new count of ticked rows.
 */
#include "FillReviewModelUnit.h"

#include <algorithm>

TFillReviewModel::TFillReviewModel(QObject* AParent) : QAbstractTableModel(AParent) {}

void TFillReviewModel::SetPlan(const TFillPlan& APlan) {
  beginResetModel();
  FPlan = APlan;
  FSelection = FPlan.DefaultSelection();
  endResetModel();
  // Sent after the reset has ended, so that a listener asking the model back sees the new rows.
  emit CheckedCountChanged(CheckedCount());
}

int TFillReviewModel::CheckedCount() const {
  return static_cast<int>(std::count(FSelection.begin(), FSelection.end(), true));
}

void TFillReviewModel::SetAllChecked(bool AChecked) {
  // With no rows the last index below would be row -1, which is invalid.
  if (FSelection.empty()) return;
  std::fill(FSelection.begin(), FSelection.end(), AChecked);
  emit dataChanged(index(0, colElement), index(rowCount() - 1, colElement), {Qt::CheckStateRole});
  emit CheckedCountChanged(CheckedCount());
}

// A valid parent is a cell, and cells have no children; only the root has rows.
int TFillReviewModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FPlan.Changes.size());
}

int TFillReviewModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : colCount; }

QVariant TFillReviewModel::data(const QModelIndex& AIndex, int ARole) const {
  // Rejects an index of another model or one beyond the current rows, so that Row is in bounds for
  // both sequences.
  if (!AIndex.isValid() || !checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto Row = static_cast<size_t>(AIndex.row());
  const TFillChange& Change = FPlan.Changes[Row];
  if (ARole == Qt::CheckStateRole && AIndex.column() == colElement)
    return FSelection[Row] ? Qt::Checked : Qt::Unchecked;
  if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole) {
    switch (AIndex.column()) {
      case colElement:
        return Change.ID.isEmpty() ? Change.LongName : Change.ID + u' ' + Change.LongName;
      case colPath:
        return Change.Path;
      case colOld:
        return Change.Old;
      case colNew:
        return Change.New;
      default:
        break;
    }
  }
  return {};
}

bool TFillReviewModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (!AIndex.isValid() || !checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
      ARole != Qt::CheckStateRole || AIndex.column() != colElement)
    return false;
  // The value comes as a number: 2 is checked, while 0 and the partial state 1 both count as
  // unchecked.
  const bool Checked = AValue.toInt() == Qt::Checked;
  const auto Row = static_cast<size_t>(AIndex.row());
  // Setting the state a row already has succeeds without any signal.
  if (FSelection[Row] != Checked) {
    FSelection[Row] = Checked;
    emit dataChanged(AIndex, AIndex, {Qt::CheckStateRole});
    emit CheckedCountChanged(CheckedCount());
  }
  return true;
}

Qt::ItemFlags TFillReviewModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid() || !checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return Qt::NoItemFlags;
  Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only this column can be ticked; no cell gets the editable flag, so the texts stay read-only.
  if (AIndex.column() == colElement) Flags |= Qt::ItemIsUserCheckable;
  return Flags;
}

QVariant TFillReviewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  // Row headers get nothing, in place of the row numbers the base class would give.
  if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole) return {};
  switch (ASection) {
    case colElement:
      return QStringLiteral("Element");
    case colPath:
      return QStringLiteral("Path");
    case colOld:
      return QStringLiteral("Now");
    case colNew:
      return QStringLiteral("From the data set");
    default:
      return {};
  }
}
