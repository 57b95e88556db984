/*
 * Shows how an archive differs from the project and lets the user tick the differences to act on.
 * DisplayArchive hands a comparison to the item model, which answers the view straight from the
 * comparison's items through the pointers in its indexes. A click or Space goes through setData
 * into the comparison, and the model then reports the item and its subtree as changed. The
 * delegate asks the same model for a row's colours and lays them over the painted row. Closing
 * runs done, which takes the comparison out of the model, so its owner has to keep it alive until
 * then.
 */
#include "frmArchiveUpdateUnit.h"
#include "WindowSizeUnit.h"

#include "HelpPagesUnit.h"
#include "frmHelpUnit.h"

#include <QColor>
#include <QFontMetrics>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The designed client area, the memo's width, the bottom panel and its buttons.
constexpr int DesignedWidth = 640;
constexpr int DesignedHeight = 480;
constexpr int MemoWidth = 336;
// The narrowest that either side of the splitter can be dragged to.
constexpr int SplitterMinimum = 20;
constexpr int BottomPanelHeight = 40;
constexpr int UpdateButtonWidth = 144;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 25;
// The memo's and the buttons' font: 16 pixels high (12 points on a 96 dpi screen), which
// lets the memo hold its four paragraphs at its designed width.
constexpr int DialogFontPixels = 16;

}  // namespace

// ---- The item model ----

void TArchiveUpdateModel::SetComparison(TArchiveComparison* AComparison) {
  // The same pointer again is no refresh: the views keep what they show. To show a comparison that
  // has been rebuilt in place, set nullptr first.
  if (AComparison == FComparison) {
    return;
  }
  // Indexes hold raw pointers to items of the old comparison. The reset makes the views drop them
  // all; swapping the pointer without it would leave indexes into a comparison that may be gone.
  beginResetModel();
  FComparison = AComparison;
  endResetModel();
}

// Gives nullptr for an invalid index and for one of another model, so callers test the item and
// not the index. The cast is unchecked: every index this model creates must carry an item.
TExistingArchiveItem* TArchiveUpdateModel::Item(const QModelIndex& AIndex) const {
  return AIndex.isValid() && AIndex.model() == this ? static_cast<TExistingArchiveItem*>(AIndex.internalPointer())
                                                    : nullptr;
}

// A null item gives the invalid index, which is Qt's root. parent relies on that for top-level
// items. The row is the item's own Row(), which must agree with its position in index().
QModelIndex TArchiveUpdateModel::IndexOf(const TExistingArchiveItem* AItem) const {
  if (!FComparison || !AItem) {
    return {};
  }
  return createIndex(AItem->Row(), 0, const_cast<TExistingArchiveItem*>(AItem));
}

QModelIndex TArchiveUpdateModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  // Children hang below column 0 only. The upper bound of the row is tested further down, since it
  // depends on the parent.
  if (!FComparison || AColumn != 0 || ARow < 0 || (AParent.isValid() && AParent.column() != 0)) {
    return {};
  }
  if (const TExistingArchiveItem* Parent = Item(AParent)) {
    return ARow < Parent->ChildCount() ? createIndex(ARow, 0, Parent->Child(ARow)) : QModelIndex();
  }
  // A valid parent without an item belongs to another model. Falling through would show the
  // top-level items below it.
  if (AParent.isValid()) {
    return {};
  }
  return ARow < FComparison->TopLevelCount() ? createIndex(ARow, 0, FComparison->TopLevel(ARow)) : QModelIndex();
}

QModelIndex TArchiveUpdateModel::parent(const QModelIndex& AIndex) const {
  const TExistingArchiveItem* It = Item(AIndex);
  return It ? IndexOf(It->Parent()) : QModelIndex();
}

// The root counts the top-level items, any other index the children of its item. An index of
// another model counts none.
int TArchiveUpdateModel::rowCount(const QModelIndex& AParent) const {
  if (!FComparison) {
    return 0;
  }
  if (!AParent.isValid()) {
    return FComparison->TopLevelCount();
  }
  const TExistingArchiveItem* It = Item(AParent);
  return It && AParent.column() == 0 ? It->ChildCount() : 0;
}

int TArchiveUpdateModel::columnCount(const QModelIndex&) const { return 1; }

bool TArchiveUpdateModel::hasChildren(const QModelIndex& AParent) const { return rowCount(AParent) > 0; }

QVariant TArchiveUpdateModel::data(const QModelIndex& AIndex, int ARole) const {
  const TExistingArchiveItem* It = Item(AIndex);
  if (!It) {
    return {};
  }
  switch (ARole) {
    case Qt::DisplayRole:
      return It->Name();
    case Qt::ToolTipRole:
      return It->Hint();
    case Qt::CheckStateRole:
      return It->Checked() ? Qt::Checked : Qt::Unchecked;
    // Each 32-bit value becomes a QColor with its alpha kept. The order must stay as it is,
    // because the delegate paints in it and later colours lie over earlier ones.
    case ColoursRole: {
      QVariantList Colours;
      for (const std::uint32_t Colour : It->Colours()) {
        Colours.append(QColor::fromRgba(Colour));
      }
      return Colours;
    }
    default:
      return {};
  }
}

// Refuses other roles, indexes without an item and entries that flags does not make checkable, and
// returns false for them without a signal.
bool TArchiveUpdateModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TExistingArchiveItem* It = Item(AIndex);
  if (!It || ARole != Qt::CheckStateRole || !(flags(AIndex) & Qt::ItemIsUserCheckable)) {
    return false;
  }
  // Anything but Qt::Checked, a partial mark included, counts as unchecked. The comparison is
  // changed at once and not on accept, so Cancel does not take the marks back.
  FComparison->SetChecked(It, static_cast<Qt::CheckState>(AValue.toInt()) == Qt::Checked);
  // The item and everything below it. The colours follow the states, not the check marks,
  // and the items above keep theirs: nothing else changes.
  emit dataChanged(AIndex, AIndex, {Qt::CheckStateRole});
  // One dataChanged covers only siblings under one parent, so the levels below need signals of
  // their own.
  ReportSubtreeChanged(It);
  return true;
}

// Sends one signal for each group of siblings, then goes down into each child. For a folder with
// three files and a subfolder of two files, it reports rows 0 to 3 and then rows 0 to 1 of the
// subfolder. The leaf test has to come first, as Child(0) is read right after it.
void TArchiveUpdateModel::ReportSubtreeChanged(const TExistingArchiveItem* AItem) {
  if (AItem->IsLeaf()) {
    return;
  }
  emit dataChanged(IndexOf(AItem->Child(0)), IndexOf(AItem->Child(AItem->ChildCount() - 1)), {Qt::CheckStateRole});
  for (int I = 0; I < AItem->ChildCount(); ++I) {
    ReportSubtreeChanged(AItem->Child(I));
  }
}

// setData and ToggleSelectedChecks both ask these flags, so this is the one place that decides
// whether a row can be ticked, by mouse or by keyboard.
Qt::ItemFlags TArchiveUpdateModel::flags(const QModelIndex& AIndex) const {
  const TExistingArchiveItem* It = Item(AIndex);
  if (!It) {
    return Qt::NoItemFlags;
  }
  Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!It->Unsafe()) {
    // An unsafe entry is shown with its (empty) check box and never checked.
    Flags |= Qt::ItemIsUserCheckable;
  }
  return Flags;
}

// ---- The delegate ----

void TArchiveUpdateDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                   const QModelIndex& AIndex) const {
  // The usual painting comes first. The other way round, a selected row's background would cover
  // the colours.
  QStyledItemDelegate::paint(APainter, AOption, AIndex);
  const QVariantList Colours = AIndex.data(TArchiveUpdateModel::ColoursRole).toList();
  if (Colours.isEmpty()) {
    return;
  }
  // The painter is shared by all rows. Without the save and restore, the next rows would be drawn
  // with this opacity too.
  APainter->save();
  APainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  APainter->setOpacity(UpdateColourOpacity);
  for (const QVariant& Colour : Colours) {
    APainter->fillRect(AOption.rect, Colour.value<QColor>());
  }
  APainter->restore();
}

QSize TArchiveUpdateDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QSize Size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  Size.setHeight(TArchiveUpdateTreeView::RowHeight);
  return Size;
}

// ---- The tree ----

TArchiveUpdateTreeView::TArchiveUpdateTreeView(QWidget* AParent) : QTreeView(AParent) {
  setObjectName(QStringLiteral("tvArchive"));
  // A view does not own its delegate; the parent given here is what deletes it.
  setItemDelegate(new TArchiveUpdateDelegate(this));
  setHeaderHidden(true);
  // Lets the view measure one row and use its height for all. This holds only because the
  // delegate's sizeHint gives every row the same height.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TArchiveUpdateTreeView::ToggleSelectedChecks() {
  QAbstractItemModel* Model = model();
  if (!Model || !selectionModel()) {
    return;
  }
  QModelIndexList Rows = selectionModel()->selectedRows();
  const QModelIndex Current = currentIndex();
  // With nothing selected, the current row alone is toggled. That is the state DisplayArchive
  // leaves, so Space works right after opening.
  if (Rows.isEmpty() && Current.isValid()) {
    Rows.append(Current);
  }
  if (Rows.isEmpty()) {
    return;
  }
  // Every selected row takes the opposite of the current row's mark (of the first selected
  // one when the current row is not selected), so that one press gives one state to all.
  const QModelIndex Leading = Rows.contains(Current) ? Current : Rows.first();
  // Decided once, before the loop, because setting a folder also sets selected rows below it. With
  // the current row checked and two other selected rows unchecked, Check is false and all three
  // end unchecked.
  const bool Check = Leading.data(Qt::CheckStateRole).toInt() != Qt::Checked;
  for (const QModelIndex& Row : Rows) {
    if (Row.flags() & Qt::ItemIsUserCheckable) {
      Model->setData(Row, Check ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
  }
}

// Plain Space is taken before QTreeView sees it, so that it acts on the whole selection. Space
// with a modifier goes to the base class.
void TArchiveUpdateTreeView::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Space && AEvent->modifiers() == Qt::NoModifier) {
    ToggleSelectedChecks();
    AEvent->accept();
    return;
  }
  QTreeView::keyPressEvent(AEvent);
}

// ---- The dialog ----

TfrmArchiveUpdate::TfrmArchiveUpdate(QWidget* AParent) : QDialog(AParent), FModel(this) {
  setObjectName(QStringLiteral("frmArchiveUpdate"));
  setWindowTitle(QStringLiteral("Archive Update"));
  setSizeGripEnabled(true);

  splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  // Together with the minimum widths this keeps either side from being dragged out of sight.
  splitter->setChildrenCollapsible(false);
  tvArchive = new TArchiveUpdateTreeView(splitter);
  tvArchive->setModel(&FModel);
  tvArchive->setMinimumWidth(SplitterMinimum);
  memoExplanation = new QPlainTextEdit(splitter);
  memoExplanation->setObjectName(QStringLiteral("memoExplanation"));
  memoExplanation->setReadOnly(true);
  memoExplanation->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoExplanation->setMinimumWidth(SplitterMinimum);
  // MemoFitHeight measures with the memo's font, so the font has to be set before the
  // constructor's last line calls it.
  QFont MemoFont = memoExplanation->font();
  MemoFont.setPixelSize(DialogFontPixels);
  memoExplanation->setFont(MemoFont);
  memoExplanation->setPlainText(ExplanationText());
  // addWidget moves a widget already in the splitter to its end, so these two calls fix the order:
  // the tree is 0 and the memo 1. The stretch factors and sizes below count on it.
  splitter->addWidget(tvArchive);
  splitter->addWidget(memoExplanation);
  // The tree takes what the dialog gains; the memo keeps its width.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  // With a handle 4 pixels wide, the tree starts at 640 - 336 - 4 = 300 pixels.
  splitter->setSizes({DesignedWidth - MemoWidth - splitter->handleWidth(), MemoWidth});

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  pnlBottom->setFixedHeight(BottomPanelHeight);
  // The buttons are children of the panel and take their font from it.
  QFont PanelFont = pnlBottom->font();
  PanelFont.setPixelSize(DialogFontPixels);
  pnlBottom->setFont(PanelFont);
  btnUpdate = new QPushButton(QStringLiteral("&Update and Close"), pnlBottom);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), pnlBottom);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnUpdate->setMinimumSize(UpdateButtonWidth, ButtonHeight);
  for (QPushButton* Button : {btnCancel, btnHelp}) {
    Button->setMinimumSize(ButtonWidth, ButtonHeight);
  }
  for (QPushButton* Button : {btnUpdate, btnCancel, btnHelp}) {
    // Enter or Space in the tree is no "Update and Close".
    Button->setAutoDefault(false);
  }
  auto* Bar = new QHBoxLayout(pnlBottom);
  Bar->setContentsMargins(8, 2, 8, 2);
  Bar->addStretch(1);
  // The platform orders the buttons.
  auto* Box = new QDialogButtonBox(pnlBottom);
  Box->addButton(btnUpdate, QDialogButtonBox::AcceptRole);
  Box->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Box->addButton(btnHelp, QDialogButtonBox::HelpRole);
  Bar->addWidget(Box);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(splitter, 1);
  Layout->addWidget(pnlBottom);

  connect(btnUpdate, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(this, HelpPages::ArchiveUpdateDialog); });
  AddHelpKey(this, HelpPages::ArchiveUpdateDialog);
  // The height is 480 unless the memo needs more: a fit of 530 opens the dialog 530 high, as far
  // as the screen allows.
  ResizeWithinScreen(this, DesignedWidth, std::max(DesignedHeight, MemoFitHeight()));
}

void TfrmArchiveUpdate::showEvent(QShowEvent* AEvent) {
  // The button box made its accept button the default as it was shown.
  QDialog::showEvent(AEvent);
  btnUpdate->setDefault(false);
}

// Wraps the text with font metrics at the designed width and does not ask the memo's own layout,
// since the memo has not been shown at that width when the constructor calls this.
int TfrmArchiveUpdate::MemoFitHeight() const {
  // The memo's text area at its designed width, without a scroll bar.
  const int Frame = 2 * memoExplanation->frameWidth();
  const int Margin = 2 * static_cast<int>(memoExplanation->document()->documentMargin());
  const QFontMetrics Metrics(memoExplanation->font());
  // With a frame of 1 and a document margin of 4, the text gets 336 - 2 - 8 - 2 = 324 pixels.
  const int TextWidth = MemoWidth - Frame - Margin - 2;  // the cursor's width
  const QRect Text =
      Metrics.boundingRect(QRect(0, 0, TextWidth, 100000), Qt::TextWordWrap, ExplanationText());
  // One spare line is added, and the panel's height because the result is for the whole dialog. A
  // text 400 high with lines of 19 gives 400 + 19 + 2 + 8 + 40 = 469, and the designed 480 is
  // used.
  return Text.height() + Metrics.lineSpacing() + Frame + Margin + BottomPanelHeight;
}

QString TfrmArchiveUpdate::ExplanationText() {
  return QStringList{
      QStringLiteral("Files that have a blue background are absent from the archive. If checked, they will be "
                     "added to the archive during the update process."),
      QStringLiteral("Files that have a red background are in the archive but are no longer included in the "
                     "Ravelstow project. If checked, they will be deleted from the archive during the update "
                     "process."),
      QStringLiteral("Files that have a yellow background have a different modification time in the archive than "
                     "in the original files. If checked, they will be replaced."),
      QStringLiteral("readme.txt and the metadata file always have a different modification time than their "
                     "originals, because they are rewritten when the archive is created. If nothing else has "
                     "changed, it is more efficient to update just them with \"Update Readme.txt\" and \"Update "
                     "Metadata\" on the \"Create archive\" page of the main window."),
  }
      .join(QStringLiteral("\n\n"));
}

void TfrmArchiveUpdate::DisplayArchive(TArchiveComparison* AComparison) {
  FModel.SetComparison(AComparison);
  if (!AComparison) {
    return;
  }
  // The items above a difference are opened, so that every coloured leaf shows.
  for (const TExistingArchiveItem* Leaf : AComparison->Leaves()) {
    // A leaf without colours has no difference to show, so a folder holding only such leaves stays
    // closed.
    if (Leaf->Colours().isEmpty()) {
      continue;
    }
    // Climbs from the leaf to the top level. In a freshly filled tree an open item has all items
    // above it open, as an earlier climb passed through them, so the climb can stop there: the
    // second changed file in a folder ends at its first step.
    for (const TExistingArchiveItem* Up = Leaf->Parent(); Up; Up = Up->Parent()) {
      const QModelIndex Index = FModel.IndexOf(Up);
      if (tvArchive->isExpanded(Index)) {
        break;
      }
      tvArchive->expand(Index);
    }
  }
  // An empty comparison has no first row to make current.
  if (FModel.rowCount() > 0) {
    // Current for the keyboard, not selected: the selection's colour would read as a state's.
    tvArchive->selectionModel()->setCurrentIndex(FModel.index(0, 0), QItemSelectionModel::NoUpdate);
  }
  tvArchive->scrollToTop();
  tvArchive->setFocus();
}

// The base call comes first, so slots on the dialog's finished or accepted signal still find the
// comparison in the model. Once it returns, Model().Comparison() is nullptr, and a caller that
// goes on to use the comparison needs its own pointer.
void TfrmArchiveUpdate::done(int AResult) {
  QDialog::done(AResult);
  FModel.SetComparison(nullptr);
}
