/*
 * Answers a view's questions from the layout's archive lists at each call, with no rows kept here.
 */
#include "ArchiveListsModelUnit.h"

#include "PathHelpersUnit.h"

int TArchiveListsModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FLayout.ArchiveLists().size());
}

QVariant TArchiveListsModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return NativePath(FLayout.ArchiveLists().at(AIndex.row()));
    default:
      return QVariant();
  }
}

void TArchiveListsModel::ArchiveListsChanged() {
  // An empty reset is enough: the list has already changed, and views then read the rows again.
  beginResetModel();
  endResetModel();
}
