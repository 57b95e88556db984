// The panel of a ring of vertices (a G-polygon): a two-column grid of longitude and latitude,
// a spin box with the number of vertices, and a button that pastes rows of
// "longitude<Tab>latitude" from the clipboard. A cell whose text is no number, a longitude of
// 180 and a last vertex that does not close the ring are tinted red.
#pragma once

#include "ValuePanelSupportUnit.h"
#include "frameCustomMetaDataUnit.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

class QClipboard;
class QPushButton;
class QSpinBox;
class QTableView;

// The grid's table over the element's ring: one row per vertex, the columns longitude and
// latitude, numbers in the user's locale. A ring of fewer than four points is shown padded
// with points at 0, 0 and written padded with the user's first change. A text that is no
// number is kept in its cell (and left out of the ring) until the cell gets a number.
class TPolygonGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The smallest ring the grid shows.
  static constexpr int MinimumRows = 4;
  struct TCellText {
    int Row;
    int Column;
    QString Text;
  };

  explicit TPolygonGridModel(QObject* AParent = nullptr);
  // Binds the ring and shows it; writes nothing. The user's changes of the ring go through
  // AEditor (the panel's Edit).
  void Bind(IPolygonDataItem* AData, TEditRoute::TEditor AEditor);

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;

  // The grid shows ARows rows; with AWrite the ring follows (points removed from the end or
  // appended at 0, 0).
  void SetRowCount(int ARows, bool AWrite);
  // The texts of several cells at once, as typed: numbers are held inside the globe
  // (longitude -180 to 180, latitude -90 to 90) and stored in the ring with one change.
  void SetCellTexts(const std::vector<TCellText>& ACells);
  // The cell is tinted red.
  bool CellMarked(int ARow, int AColumn) const;

 private:
  // The points as the grid shows them (the ring padded to the row count).
  TPolygon ShownRing() const;
  double Coordinate(int ARow, int AColumn) const;
  static quint64 Key(int ARow, int AColumn) { return (static_cast<quint64>(ARow) << 1) | static_cast<quint64>(AColumn); }
  void RepaintAll();

  IPolygonDataItem* FData = nullptr;
  TEditRoute Edit;
  int FRows = 0;
  QHash<quint64, QString> FTexts;
};

class TframePolygon : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframePolygon(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;

  QTableView* Grid() const { return sgPolygon; }
  TPolygonGridModel* GridModel() const { return FModel; }
  QSpinBox* RowsBox() const { return spnbxRows; }
  QPushButton* PasteButton() const { return btnPaste; }

  // Spreads a pasted text over the grid from the cell at AColumn, ARow: one vertex a line,
  // longitude and latitude separated by a tab (a field in double quotes loses them), the grid
  // and the ring growing to take every line.
  void DistributePastedText(int AColumn, int ARow, const QString& AText);

 private:
  void spnbxRowsChange(int AValue);
  void btnPasteClick();
  // The selected cells as lines of tab-separated fields.
  void CopyCells();

  IPolygonDataItem* FData = nullptr;
  bool FGettingData = false;
  QClipboard* FClipboardSvc = nullptr;
  TPolygonGridModel* FModel = nullptr;
  QTableView* sgPolygon = nullptr;
  QSpinBox* spnbxRows = nullptr;
  QPushButton* btnPaste = nullptr;
};
