// The review of a fill from a data set as a table: one row per element the fill would set,
// with a check box (whether it is applied), the element's number and name, its path, the
// value the record holds and the value from the data set. Rows where the author gave a value
// start unchecked (TFillPlan::DefaultSelection).
#pragma once

#include "MetaDataFillUnit.h"

#include <QAbstractTableModel>

#include <vector>

class TFillReviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { colElement, colPath, colOld, colNew, colCount };

  explicit TFillReviewModel(QObject* AParent = nullptr);

  void SetPlan(const TFillPlan& APlan);
  const TFillPlan& Plan() const { return FPlan; }
  const std::vector<bool>& Selection() const { return FSelection; }
  int CheckedCount() const;
  // Checks or unchecks every row.
  void SetAllChecked(bool AChecked);

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

 signals:
  void CheckedCountChanged(int AChecked);

 private:
  TFillPlan FPlan;
  std::vector<bool> FSelection;
};
