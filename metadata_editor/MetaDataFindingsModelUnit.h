// The findings of a record's validation as a table for the editors' dock: kind (errors and
// warnings told apart by text and icon), line, element, message, the schema's detail. Sorting
// goes through a proxy on SortRole (errors before warnings at the same value).
#pragma once

#include "MetaDataSchemaUnit.h"

#include <QAbstractTableModel>

#include <vector>

class TMetaDataFindingsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { fcKind, fcLine, fcElement, fcMessage, fcDetail, fcCount };
  static constexpr int SortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;
  void SetFindings(std::vector<TMetaDataFinding> AFindings);
  const TMetaDataFinding& Finding(int ARow) const { return FFindings.at(static_cast<size_t>(ARow)); }

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

 private:
  std::vector<TMetaDataFinding> FFindings;
};
