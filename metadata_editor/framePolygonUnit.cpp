/*
 * Edits a polygon's ring as a grid of longitude and latitude, one row for each point. The table
 * model reads numbers straight from the element and keeps aside only the typed texts that are no
 * number, so the ring itself holds nothing but numbers. Typing and pasting end in SetCellTexts, a
 * new row count in SetRowCount; both build a changed copy of the ring and store it through the
 * panel's Edit. The spin box owns the row count: a paste that needs more rows sets the box, and
 * the model follows its signal.
 */
#include "framePolygonUnit.h"

#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Vertices the spin box offers at most: a ring of a million points is far beyond any
// record, and the box must not make the program claim memory without end.
constexpr int MaximumRows = 1000000;

}  // namespace

// ---------------------------------------------------------------------------------------
// TPolygonGridModel

TPolygonGridModel::TPolygonGridModel(QObject* AParent) : QAbstractTableModel(AParent) {}

// Points the model at another element without writing to it. A ring shorter than MinimumRows is
// padded on screen only, and texts left from the previous element are dropped, since their keys
// are mere cell positions. With null the table is empty.
void TPolygonGridModel::Bind(IPolygonDataItem* AData, TEditRoute::TEditor AEditor) {
  beginResetModel();
  FData = AData;
  Edit.Set(std::move(AEditor));
  FRows = AData == nullptr ? 0 : std::max(AData->Polygon().Count(), MinimumRows);
  FTexts.clear();
  endResetModel();
}

int TPolygonGridModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TPolygonGridModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : 2; }

double TPolygonGridModel::Coordinate(int ARow, int AColumn) const {
  if (FData == nullptr || ARow >= FData->Polygon().Count()) {
    return 0;  // a padding point
  }
  const TPolyPoint& Point = FData->Polygon().GetItem(ARow);
  return AColumn == 0 ? Point.Longitude() : Point.Latitude();
}

// A copy of the ring brought to exactly FRows points, cut or padded at its end: with 4 points and
// 6 rows, two are added. Both writing methods store this copy, so padding becomes part of the
// record with the first write.
TPolygon TPolygonGridModel::ShownRing() const {
  TPolygon Ring = FData != nullptr ? FData->Polygon() : TPolygon();
  while (Ring.Count() > FRows) {
    Ring.Delete(Ring.Count() - 1);
  }
  while (Ring.Count() < FRows) {
    Ring.Add();
  }
  return Ring;
}

bool TPolygonGridModel::CellMarked(int ARow, int AColumn) const {
  if (FTexts.contains(Key(ARow, AColumn))) {
    return true;  // no number
  }
  // The rules of the ring; the closing rule only between cells that hold numbers.
  const bool Padded = FData == nullptr || FData->Polygon().Count() != FRows;
  // This runs for each cell drawn, so the ring is copied only when its length differs from the
  // rows shown.
  const TPolygonPointMarks Marks =
      Padded ? PolygonPointMarks(ShownRing(), ARow) : PolygonPointMarks(FData->Polygon(), ARow);
  const bool Marked = AColumn == 0 ? Marks.Longitude : Marks.Latitude;
  if (!Marked) {
    return false;
  }
  // A longitude of 180 is wrong by itself, so its mark stays whatever the first row holds. Other
  // marks are dropped while the first cell of the column holds a text, as there is no number there
  // to compare with.
  if (AColumn == 0 && Coordinate(ARow, 0) >= 180) {
    return true;
  }
  return !FTexts.contains(Key(0, AColumn));
}

QVariant TPolygonGridModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid() || AIndex.row() >= FRows || AIndex.column() > 1) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // A kept text is returned for editing too, so opening the cell again brings back what was
      // typed and not the ring's old number.
      const auto Found = FTexts.constFind(Key(AIndex.row(), AIndex.column()));
      if (Found != FTexts.constEnd()) {
        return *Found;
      }
      return LocaleNumberText(Coordinate(AIndex.row(), AIndex.column()));
    }
    case Qt::BackgroundRole:
      return CellMarked(AIndex.row(), AIndex.column()) ? QVariant(QBrush(InvalidTintColor())) : QVariant();
    case Qt::TextAlignmentRole:
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return QVariant();
  }
}

QVariant TPolygonGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (ARole != Qt::DisplayRole) {
    return QVariant();
  }
  if (AOrientation == Qt::Horizontal) {
    if (ASection == 0) {
      return tr("Longitude");
    }
    if (ASection == 1) {
      return tr("Latitude");
    }
    return QVariant();
  }
  return ASection + 1;
}

Qt::ItemFlags TPolygonGridModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool TPolygonGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (ARole != Qt::EditRole || !AIndex.isValid() || AIndex.row() >= FRows || AIndex.column() > 1) {
    return false;
  }
  // A text that is no number also counts as accepted: SetCellTexts keeps it and the cell turns
  // red.
  SetCellTexts({{AIndex.row(), AIndex.column(), AValue.toString()}});
  return true;
}

// Grows or shrinks the table at its end. AWrite is false while the panel loads an element, so that
// showing it changes nothing in the record. FRows has to be set before the write, because
// ShownRing takes its length from it.
void TPolygonGridModel::SetRowCount(int ARows, bool AWrite) {
  ARows = std::max(ARows, 0);
  if (ARows > FRows) {
    beginInsertRows(QModelIndex(), FRows, ARows - 1);
    FRows = ARows;
    endInsertRows();
  } else if (ARows < FRows) {
    beginRemoveRows(QModelIndex(), ARows, FRows - 1);
    for (auto It = FTexts.begin(); It != FTexts.end();) {
      // The key shifted right by one is the row: 10 and 11 both give row 5. Without this, a text
      // from a removed row would reappear when the row is added again.
      It = static_cast<int>(It.key() >> 1) >= ARows ? FTexts.erase(It) : std::next(It);
    }
    FRows = ARows;
    endRemoveRows();
  }
  if (AWrite && FData != nullptr) {
    Edit([&] { FData->SetPolygon(ShownRing()); });
  }
  RepaintAll();
}

// Applies a batch of cells to one copy of the ring and stores it once, so a paste of many cells is
// a single write. Under a text that is no number the ring keeps its former coordinate, and if no
// cell holds a number nothing is written.
void TPolygonGridModel::SetCellTexts(const std::vector<TCellText>& ACells) {
  if (FData == nullptr) {
    return;
  }
  TPolygon Ring = ShownRing();
  bool Stored = false;
  for (const TCellText& Cell : ACells) {
    if (Cell.Row < 0 || Cell.Row >= FRows || Cell.Column < 0 || Cell.Column > 1) {
      // Cells outside the table are skipped, such as the tail of a paste longer than the spin box
      // allows.
      continue;
    }
    const quint64 CellKey = Key(Cell.Row, Cell.Column);
    const std::optional<double> Typed = ParseLocaleNumber(Cell.Text);
    if (!Typed) {
      FTexts.insert(CellKey, Cell.Text);  // left out of the ring, shown red
      continue;
    }
    FTexts.remove(CellKey);
    // Held inside the globe; the cell then shows the bound.
    const double Limit = Cell.Column == 0 ? 180 : 90;
    // A longitude of 200 is stored as 180, a latitude of -95 as -90.
    const double Value = std::clamp(*Typed, -Limit, Limit);
    TPolyPoint& Point = Ring.GetItem(Cell.Row);
    if (Cell.Column == 0) {
      Point.SetLongitude(Value);
    } else {
      Point.SetLatitude(Value);
    }
    Stored = true;
  }
  if (Stored) {
    Edit([&] { FData->SetPolygon(Ring); });
  }
  RepaintAll();
}

// Repaints the whole table, because changing one point can change the mark of another, as with the
// first and the closing point. An empty table has no last row to name.
void TPolygonGridModel::RepaintAll() {
  if (FRows > 0) {
    emit dataChanged(index(0, 0), index(FRows - 1, 1), {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
  }
}

// ---------------------------------------------------------------------------------------
// TframePolygon

TframePolygon::TframePolygon(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframePolygon"));
  FClipboardSvc = QGuiApplication::clipboard();
  FModel = new TPolygonGridModel(this);

  sgPolygon = new QTableView;
  sgPolygon->setObjectName(QStringLiteral("sgPolygon"));
  sgPolygon->setModel(FModel);
  sgPolygon->setFocusPolicy(Qt::StrongFocus);
  // Tab leaves the grid; the arrows move between cells, typing or F2 edits one.
  sgPolygon->setTabKeyNavigation(false);
  sgPolygon->setSelectionMode(QAbstractItemView::ContiguousSelection);
  sgPolygon->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  sgPolygon->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  sgPolygon->verticalHeader()->setDefaultSectionSize(std::max(21, sgPolygon->fontMetrics().height() + 6));
  sgPolygon->setMinimumHeight(84);

  spnbxRows = new QSpinBox;
  spnbxRows->setObjectName(QStringLiteral("spnbxRows"));
  spnbxRows->setRange(TPolygonGridModel::MinimumRows, MaximumRows);
  spnbxRows->setValue(TPolygonGridModel::MinimumRows);
  // The ring follows the box only when an entry is done (Enter, leaving the box, the
  // arrows): typing "60" must not cut a ring to 6 points on the way.
  spnbxRows->setKeyboardTracking(false);
  spnbxRows->setMinimumWidth(100);
  spnbxRows->setToolTip(tr("Number of vertices"));
  btnPaste = new QPushButton(tr("Paste from Clipboard"));
  btnPaste->setObjectName(QStringLiteral("btnPaste"));
  btnPaste->setMinimumWidth(169);
  btnPaste->setToolTip(tr("Rows of longitude, tab, latitude from the current cell on (Ctrl+V)"));

  auto* Strip = new QHBoxLayout;
  Strip->addWidget(spnbxRows);
  Strip->addSpacing(12);
  Strip->addWidget(btnPaste);
  Strip->addStretch(1);
  AddValueControl(BottomLayout(), sgPolygon, 520, 1);
  BottomLayout()->addLayout(Strip);

  connect(spnbxRows, &QSpinBox::valueChanged, this, &TframePolygon::spnbxRowsChange);
  connect(btnPaste, &QPushButton::clicked, this, &TframePolygon::btnPasteClick);
  auto* Paste = new QShortcut(QKeySequence::Paste, sgPolygon, this, &TframePolygon::btnPasteClick);
  // Limited to the grid's own focus, so that an open cell editor keeps Ctrl+V and Ctrl+C for its
  // text.
  Paste->setContext(Qt::WidgetShortcut);
  auto* Copy = new QShortcut(QKeySequence::Copy, sgPolygon, this, &TframePolygon::CopyCells);
  Copy->setContext(Qt::WidgetShortcut);
}

void TframePolygon::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  // The spin box signals while it is set below; the flag makes spnbxRowsChange pass on the count
  // without writing the ring.
  FGettingData = true;
  auto* Data = dynamic_cast<IPolygonDataItem*>(AData);
  FModel->Bind(Data, [this](const std::function<void()>& AChange) { Edit(AChange); });
  spnbxRows->setValue(FModel->rowCount());
  sgPolygon->setCurrentIndex(FModel->index(0, 0));
  FData = Data;
  FGettingData = false;
}

void TframePolygon::spnbxRowsChange(int AValue) {
  FModel->SetRowCount(AValue, !FGettingData && FData != nullptr);
}

void TframePolygon::btnPasteClick() {
  const QModelIndex Current = sgPolygon->currentIndex();
  if (FData == nullptr || !Current.isValid() || FClipboardSvc == nullptr) {
    return;
  }
  const QString Text = FClipboardSvc->text();
  if (Text.isEmpty()) {
    return;
  }
  DistributePastedText(Current.column(), Current.row(), Text);
}

// Lines go to rows and tabs to columns, starting at the given cell. Pasting "10, tab, 50" and "11,
// tab, 51" at column 0, row 2 fills rows 2 and 3 and needs 4 rows.
void TframePolygon::DistributePastedText(int AColumn, int ARow, const QString& AText) {
  static const QRegularExpression LineBreak(QStringLiteral("\r\n|\n|\r"));
  // One paste is one edit, the rows it adds with it.
  const auto Paste = [&] {
    QStringList Lines = AText.split(LineBreak);
    if (Lines.size() > 1 && Lines.last().isEmpty()) {
      Lines.removeLast();  // the break that ends the last line
    }
    std::vector<TPolygonGridModel::TCellText> Cells;
    // A single value with a line break after it has one line left here and no tab, so it takes the
    // other branch, where trimming removes the break.
    if (Lines.size() > 1 || AText.contains(u'\t')) {
      const int Needed = ARow + static_cast<int>(Lines.size());
      if (FModel->rowCount() < Needed) {
        // The box's signal runs SetRowCount before this call returns, so the new rows exist when
        // SetCellTexts checks the range.
        spnbxRows->setValue(std::min(Needed, spnbxRows->maximum()));
      }
      for (qsizetype I = 0; I < Lines.size(); ++I) {
        const QStringList Fields = Lines[I].split(u'\t');
        // Fields past the latitude column are dropped; a paste that starts there uses only the
        // first field of each line.
        for (qsizetype J = 0; J < Fields.size() && AColumn + J < FModel->columnCount(); ++J) {
          QString Field = Fields[J];
          if (Field.size() >= 2 && Field.startsWith(u'"') && Field.endsWith(u'"')) {
            Field = Field.mid(1, Field.size() - 2);
          }
          Cells.push_back({ARow + static_cast<int>(I), AColumn + static_cast<int>(J), Field});
        }
      }
    } else {
      // One value: it goes into the current cell as if typed there.
      Cells.push_back({ARow, AColumn, AText.trimmed()});
    }
    FModel->SetCellTexts(Cells);
  };
  // The row change and SetCellTexts each call Edit themselves; inside this outer call they become
  // part of it, so one Undo takes back both.
  Edit(Paste, false);
}

void TframePolygon::CopyCells() {
  if (FClipboardSvc == nullptr) {
    return;
  }
  // The selection comes in no promised order; the nested maps sort it by row, then column. The
  // result has the form DistributePastedText reads, including the final line break it drops.
  std::map<int, std::map<int, QString>> Rows;
  for (const QModelIndex& Index : sgPolygon->selectionModel()->selectedIndexes()) {
    Rows[Index.row()][Index.column()] = Index.data(Qt::DisplayRole).toString();
  }
  QStringList Lines;
  for (const auto& [Row, Columns] : Rows) {
    QStringList Fields;
    for (const auto& [Column, Text] : Columns) {
      Fields << Text;
    }
    Lines << Fields.join(u'\t');
  }
  if (!Lines.isEmpty()) {
    FClipboardSvc->setText(Lines.join(u'\n') + u'\n');
  }
}
