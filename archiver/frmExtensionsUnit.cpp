/*
 * Edits the project's file extension rules in a grid that works on a table of its own.
 * GetExtensionData fills that table from the project, the model carries cell edits, row counts and
 * sorting into it, and accept writes it back through SetExtensionData once its checks are passed,
 * so Cancel leaves the project as it was. Text in an open editor is not in the table yet, which is
 * why OK and a click on a column title first call CommitEdit. The spin box and the number of rows
 * follow each other through ShowRowCount.
 */
#include "frmExtensionsUnit.h"
#include "WindowSizeUnit.h"

#include "HelpPagesUnit.h"
#include "frmHelpUnit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grid's and the spin box's font: 16 pixels high.
constexpr int GridFontSize = 16;
constexpr int FileTypeWidth = 160;
constexpr int DescriptionWidth = 600;
constexpr int ClientWidth = 800;
constexpr int ClientHeight = 480;
constexpr int BottomPanelHeight = 40;
constexpr int HelpButtonWidth = 80;

}  // namespace

// ---- The model ----

TExtensionTableModel::TExtensionTableModel(TExtensionTable& ATable, QObject* AParent)
    : QAbstractTableModel(AParent), FTable(ATable) {}

void TExtensionTableModel::Fill(const TExtensionList& AList) {
  beginResetModel();
  FTable.FillGrid(AList);
  endResetModel();
}

// Qt has to be told the exact rows before they come or go, so the count is clamped first. From 10
// rows, a count of 12 inserts rows 10 to 11 and a count of 7 removes rows 7 to 9. An equal count
// sends no signal.
void TExtensionTableModel::SetRowCount(int ACount) {
  const int Old = FTable.RowCount();
  const int New = FTable.ClampedRowCount(ACount);
  if (New > Old) {
    beginInsertRows(QModelIndex(), Old, New - 1);
    FTable.SetRowCount(New);
    endInsertRows();
  } else if (New < Old) {
    beginRemoveRows(QModelIndex(), New, Old - 1);
    FTable.SetRowCount(New);
    endRemoveRows();
  }
}

// Returns false, with the views left alone, for a column the table does not sort by. HeaderClicked
// updates the row count only on true.
bool TExtensionTableModel::SortByColumn(int AColumn) {
  if (!FTable.SortsByColumn(AColumn)) {
    return false;
  }
  // Rows may go (the empty ones), so the views start anew.
  beginResetModel();
  FTable.SortByColumn(AColumn);
  endResetModel();
  return true;
}

// Guards every access to the table's cells: an index of another model, or one kept from before
// rows were removed, does not count as a cell.
bool TExtensionTableModel::IsCell(const QModelIndex& AIndex) const {
  return AIndex.isValid() && AIndex.model() == this && !AIndex.parent().isValid() && AIndex.row() < FTable.RowCount() &&
         AIndex.column() < ExtensionColumnCount;
}

int TExtensionTableModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : FTable.RowCount();
}

int TExtensionTableModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : ExtensionColumnCount;
}

QVariant TExtensionTableModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!IsCell(AIndex)) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return FTable.Cell(AIndex.row(), AIndex.column());
    case Qt::ToolTipRole: {
      // A description is often longer than its column.
      const QString Text = FTable.Cell(AIndex.row(), AIndex.column());
      // Only a description that is not empty gets a tool tip.
      return AIndex.column() == ecDescription && !Text.isEmpty() ? QVariant(Text) : QVariant();
    }
    default:
      return QVariant();
  }
}

bool TExtensionTableModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (ARole != Qt::EditRole || !IsCell(AIndex)) {
    return false;
  }
  // An unchanged text counts as success but sends no signal. If SetCell refuses the text, the cell
  // keeps its old one and the editor's value is lost.
  const QString Text = AValue.toString();
  if (Text == FTable.Cell(AIndex.row(), AIndex.column())) {
    return true;
  }
  if (!FTable.SetCell(AIndex.row(), AIndex.column(), Text)) {
    return false;
  }
  // The tool tip role is included because a description's tip is the same text.
  emit dataChanged(AIndex, AIndex, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
  return true;
}

Qt::ItemFlags TExtensionTableModel::flags(const QModelIndex& AIndex) const {
  if (!IsCell(AIndex)) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Columns have titles; rows are numbered from 1, so section 0 shows 1.
QVariant TExtensionTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (ARole != Qt::DisplayRole) {
    return QVariant();
  }
  if (AOrientation == Qt::Horizontal) {
    return ASection >= 0 && ASection < ExtensionColumnCount ? QVariant(TExtensionTable::ColumnTitle(ASection))
                                                            : QVariant();
  }
  return ASection >= 0 && ASection < FTable.RowCount() ? QVariant(ASection + 1) : QVariant();
}

// ---- The file type list ----

namespace {

// Tab and Shift+Tab in the open list take the entry it is on and go on to the next (or the
// previous) cell, as in a form, instead of doing nothing.
class TTabLeavesTypeList final : public QObject {
 public:
  // The combo box is the parent, so the filter is deleted along with the editor it serves.
  TTabLeavesTypeList(TFileTypeDelegate* ADelegate, QComboBox* ACombo)
      : QObject(ACombo), FDelegate(ADelegate), FCombo(ACombo) {}

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() != QEvent::KeyPress) {
      return QObject::eventFilter(AWatched, AEvent);
    }
    const int Key = static_cast<QKeyEvent*>(AEvent)->key();
    if (Key != Qt::Key_Tab && Key != Qt::Key_Backtab) {
      return QObject::eventFilter(AWatched, AEvent);
    }
    // The highlighted entry is not the combo box's current one until it is taken over here;
    // without this, commitData would write the old entry. setCurrentIndex does not emit activated,
    // so the entry is not committed twice.
    const QModelIndex Highlighted = FCombo->view()->currentIndex();
    if (Highlighted.isValid()) {
      FCombo->setCurrentIndex(Highlighted.row());
    }
    FCombo->hidePopup();
    // The commit has to come before the close, as closing lets the editor go and writes nothing by
    // itself.
    emit FDelegate->commitData(FCombo);
    emit FDelegate->closeEditor(FCombo, Key == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                           : QAbstractItemDelegate::EditPreviousItem);
    // The key is used up here, so the open list does not see it too.
    return true;
  }

 private:
  TFileTypeDelegate* FDelegate;
  QComboBox* FCombo;
};

}  // namespace

QWidget* TFileTypeDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const {
  // The other columns get the standard editor. That is why the methods below first test whether
  // the editor is a combo box.
  if (AIndex.column() != ecFileType) {
    return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
  }
  auto* Combo = new QComboBox(AParent);
  Combo->setObjectName(QStringLiteral("comboExtensions"));
  Combo->addItems(ExtensionTypeCaptions());
  Combo->setFrame(false);
  // Picking an entry writes it at once and closes the list.
  auto* Self = const_cast<TFileTypeDelegate*>(this);
  // activated comes only from the user's choice. With currentIndexChanged, setEditorData would
  // commit and close the editor as soon as it was filled.
  connect(Combo, &QComboBox::activated, Self, [Self, Combo](int) {
    emit Self->commitData(Combo);
    emit Self->closeEditor(Combo, QAbstractItemDelegate::NoHint);
  });
  // The filter sits on the list's view, because the open list gets the keys and not the combo box.
  Combo->view()->installEventFilter(new TTabLeavesTypeList(Self, Combo));
  // The list opens as soon as the cell is edited, by a click, F2 or a key typed.
  QTimer::singleShot(0, Combo, [Combo] {
    // The call waits for the next turn of the event loop, when the view has placed and shown the
    // editor. By then the editor may be hidden again; if it has been deleted, the timer's context
    // object is gone and the call is dropped.
    if (Combo->isVisible()) {
      Combo->showPopup();
    }
  });
  return Combo;
}

// The caption is looked up without regard to case. A cell whose text is no caption gives -1, and
// the box opens blank.
void TFileTypeDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  auto* Combo = qobject_cast<QComboBox*>(AEditor);
  if (Combo == nullptr) {
    QStyledItemDelegate::setEditorData(AEditor, AIndex);
    return;
  }
  // The entry the cell names, or none.
  Combo->setCurrentIndex(Combo->findText(AIndex.data(Qt::EditRole).toString(), Qt::MatchFixedString));
}

void TFileTypeDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const {
  auto* Combo = qobject_cast<QComboBox*>(AEditor);
  if (Combo == nullptr) {
    QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    return;
  }
  // With no entry chosen the cell keeps its text, so opening and leaving the list does not wipe a
  // type that is not among the captions.
  if (Combo->currentIndex() >= 0) {
    AModel->setData(AIndex, Combo->currentText(), Qt::EditRole);
  }
}

void TFileTypeDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const {
  if (qobject_cast<QComboBox*>(AEditor) != nullptr) {
    AEditor->setGeometry(AOption.rect);  // covers the cell
    return;
  }
  QStyledItemDelegate::updateEditorGeometry(AEditor, AOption, AIndex);
}

// ---- The grid ----

void TExtensionsGrid::CommitEdit() {
  // Without an open editor there is nothing to commit, so callers need not check first.
  if (!IsEditing()) {
    return;
  }
  // The open editor is found as the widget at the current cell. Its text is committed before it is
  // closed, because closing alone would discard it.
  if (QWidget* Editor = indexWidget(currentIndex())) {
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
  }
}

// ---- The dialog ----

TfrmExtensions::TfrmExtensions(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent)
    : QDialog(AParent), FProject(AProject), FDialogs(ADialogs), FModel(FTable, this) {
  setObjectName(QStringLiteral("frmExtensions"));
  setWindowTitle(QStringLiteral("File Extensions"));
  QFont GridFont = font();
  GridFont.setPixelSize(GridFontSize);

  sgExtensions = new TExtensionsGrid(this);
  sgExtensions->setObjectName(QStringLiteral("sgExtensions"));
  sgExtensions->setFont(GridFont);
  sgExtensions->setModel(&FModel);
  // The grid does not own its delegate; as its parent, it deletes it.
  sgExtensions->setItemDelegate(new TFileTypeDelegate(sgExtensions));
  sgExtensions->setSelectionMode(QAbstractItemView::SingleSelection);
  sgExtensions->setSelectionBehavior(QAbstractItemView::SelectItems);
  sgExtensions->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Tab leaves the grid for the buttons; while a cell is edited it goes on to the next cell.
  sgExtensions->setTabKeyNavigation(false);
  sgExtensions->setWordWrap(false);
  // Each row is the font's height plus 10 pixels: 29 for a font 19 high.
  sgExtensions->verticalHeader()->setDefaultSectionSize(QFontMetrics(GridFont).height() + 10);
  sgExtensions->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  sgExtensions->verticalHeader()->hide();  // three text columns, no row numbers: room for the descriptions
  QHeaderView* Header = sgExtensions->horizontalHeader();
  // The header emits sectionClicked only while its sections are clickable; sorting depends on it.
  Header->setSectionsClickable(true);
  Header->setHighlightSections(false);
  Header->setSortIndicatorShown(true);
  Header->setToolTip(QStringLiteral("Click a column title to sort by it"));
  connect(Header, &QHeaderView::sectionClicked, this, &TfrmExtensions::HeaderClicked);
  // One click on a file type opens its list.
  connect(sgExtensions, &QAbstractItemView::clicked, this, [this](const QModelIndex& AIndex) {
    // The edit triggers need a double click, or a click on a cell already selected, so a first
    // click is handled here. The test keeps a second editor from being opened when a trigger has
    // already done so.
    if (AIndex.column() == ecFileType && !sgExtensions->IsEditing()) {
      sgExtensions->edit(AIndex);
    }
  });

  sbExtensionCount = new QSpinBox(this);
  sbExtensionCount->setObjectName(QStringLiteral("sbExtensionCount"));
  sbExtensionCount->setFont(GridFont);
  sbExtensionCount->setRange(0, MaxExtensionRows);
  // A number being typed counts when it is complete (Enter, Tab, the arrows), not at every
  // digit: 372 typed over 369 must not cut the table to 3 rows on the way.
  sbExtensionCount->setKeyboardTracking(false);
  sbExtensionCount->installEventFilter(this);
  connect(sbExtensionCount, &QSpinBox::valueChanged, this, [this](int AValue) {
    // setValue emits valueChanged too. The flag lets only the user's changes through to the table.
    if (!FSettingCount) {
      FModel.SetRowCount(AValue);
      // The model may have clamped the number, so the box is set to the rows there really are.
      ShowRowCount();
    }
  });
  lblExtensionCount = new QLabel(QStringLiteral("Number of extensions"), this);
  lblExtensionCount->setObjectName(QStringLiteral("lblExtensionCount"));
  lblExtensionCount->setBuddy(sbExtensionCount);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* Button : {btnOK, btnCancel, btnHelp}) {
    Button->setMinimumWidth(HelpButtonWidth);
  }
  connect(btnOK, &QPushButton::clicked, this, &TfrmExtensions::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmExtensions::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(this, HelpPages::ExtensionsDialog); });
  AddHelpKey(this, HelpPages::ExtensionsDialog);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(sgExtensions, 1);
  auto* Bottom = new QWidget(this);
  Bottom->setObjectName(QStringLiteral("pnlBottom"));
  Bottom->setFixedHeight(BottomPanelHeight);
  auto* Buttons = new QHBoxLayout(Bottom);
  Buttons->setContentsMargins(8, 4, 8, 4);
  Buttons->addWidget(sbExtensionCount);
  Buttons->addWidget(lblExtensionCount);
  Buttons->addStretch(1);
  // The platform orders the buttons.
  auto* Box = new QDialogButtonBox(Bottom);
  Box->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Box->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Box->addButton(btnHelp, QDialogButtonBox::HelpRole);
  Buttons->addWidget(Box);
  Layout->addWidget(Bottom);
  // The buttons keep the order OK, Cancel, Help for Tab, wherever the platform places them.
  setTabOrder(sgExtensions, sbExtensionCount);
  setTabOrder(sbExtensionCount, btnOK);
  setTabOrder(btnOK, btnCancel);
  setTabOrder(btnCancel, btnHelp);

  // The columns exist only since setModel above; before it there would be no sections to resize.
  Header->resizeSection(ecFileType, FileTypeWidth);
  Header->resizeSection(ecDescription, DescriptionWidth);
  ResizeWithinScreen(this, ClientWidth, ClientHeight);
  ShowSortColumn();
}

void TfrmExtensions::GetExtensionData() {
  FModel.Fill(FProject.ExtensionRules().Extensions());
  ShowRowCount();
  // The extensions of the default table are up to 22 characters long.
  sgExtensions->resizeColumnToContents(ecExtension);
  // An empty table has no cell to make current.
  if (FModel.rowCount() > 0) {
    sgExtensions->setCurrentIndex(FModel.index(0, ecExtension));
  }
  sgExtensions->scrollToTop();
  sgExtensions->setFocus();
}

// The rules are read into a new list, which then replaces the project's rules as a whole.
void TfrmExtensions::SetExtensionData() {
  TExtensionList Rules;
  FTable.ReadGrid(Rules);
  FProject.SetExtensions(Rules);
}

// The checks run on the table, so the open editor is committed first; otherwise the last cell
// typed would be neither checked nor saved.
void TfrmExtensions::accept() {
  sgExtensions->CommitEdit();
  int FirstRow = -1;
  const int Twin = FTable.CaseTwinRow(FirstRow);
  // A negative row means no twin was found. A twin ends the attempt: the user is told, the dialog
  // stays open and its row becomes current.
  if (Twin >= 0) {
    FDialogs.Inform(mkError, FTable.CaseTwinMessage(Twin, FirstRow));
    const QModelIndex Cell = FModel.index(Twin, ecExtension);
    sgExtensions->setCurrentIndex(Cell);
    sgExtensions->scrollTo(Cell);
    sgExtensions->setFocus();
    return;
  }
  const QList<int> Incomplete = FTable.IncompleteRows();
  // Incomplete rows only raise a question. Yes goes on and saves; No returns to the first such
  // row, at the column that is missing. With no incomplete rows nothing is asked.
  if (!Incomplete.isEmpty() &&
      !FDialogs.AskYesNo(TExtensionTable::IncompleteRowsQuestion(static_cast<int>(Incomplete.size())))) {
    const QModelIndex First = FModel.index(Incomplete.first(), FTable.MissingColumn(Incomplete.first()));
    sgExtensions->setCurrentIndex(First);
    sgExtensions->scrollTo(First);
    sgExtensions->setFocus();
    return;
  }
  SetExtensionData();
  QDialog::accept();
}

bool TfrmExtensions::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Enter in the spin box takes the number; it does not close the dialog.
  if (AWatched == sbExtensionCount && AEvent->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(AEvent)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      // Keyboard tracking is off, so a typed number is not yet the box's value. interpretText
      // takes it over, and valueChanged then resizes the table.
      sbExtensionCount->interpretText();
      sbExtensionCount->selectAll();
      // Passing the key on would let it reach the dialog, where Enter presses the default button,
      // OK.
      return true;
    }
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmExtensions::HeaderClicked(int AColumn) {
  sgExtensions->CommitEdit();  // a cell being typed is part of what is sorted
  if (FModel.SortByColumn(AColumn)) {
    // Sorting may have dropped empty rows, so the spin box has to follow.
    ShowRowCount();
  }
  // Called even when nothing was sorted: the header moves its arrow to the clicked column by
  // itself, and this puts it back on the column the table is sorted by.
  ShowSortColumn();
}

void TfrmExtensions::ShowRowCount() {
  FSettingCount = true;
  // The maximum comes before the value, since the box would cut a value above it. A project with
  // more rows than MaxExtensionRows thus still shows its true count.
  sbExtensionCount->setMaximum(std::max(MaxExtensionRows, FModel.rowCount()));
  sbExtensionCount->setValue(FModel.rowCount());
  FSettingCount = false;
}

void TfrmExtensions::ShowSortColumn() {
  // The arrow is put back to ascending each time, so a second click on the same title does not
  // turn it round.
  sgExtensions->horizontalHeader()->setSortIndicator(FTable.PriorColumn(), Qt::AscendingOrder);
}
