// The archive-lists list of the main window as an item model over the layout's list of
// archive lists: one row per list, its full path shown natively, the path as its tooltip.
// It holds no copy: rows are read from the layout, and the layout's lsArchiveLists state
// change resets it (the window forwards it through ArchiveListsChanged).
#pragma once

#include "layout/ArchiveLayoutUnit.h"

#include <QAbstractListModel>

class TArchiveListsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TArchiveListsModel(const TArchiveLayout& ALayout, QObject* AParent = nullptr)
      : QAbstractListModel(AParent), FLayout(ALayout) {}

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

  // The layout's list of archive lists took a new value.
  void ArchiveListsChanged();

 private:
  const TArchiveLayout& FLayout;
};
