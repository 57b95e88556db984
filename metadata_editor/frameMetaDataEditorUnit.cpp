/*
 * Runs the editor of one metadata record: a tree of its elements beside a value panel for the
 * selected one, with commands, search, undo and file drop. A selection in the tree goes through
 * tvMetaDataChange to SetSelectedItem, which replaces the value panel. Duplicating, switching use,
 * value edits and replaced content go through RunEdit, which has the record collect the change and
 * pushes it on the undo stack; the clean state of that stack drives the record's changed mark. The
 * value panel and the pending radio button refer to elements, so they are dropped before the
 * record's tree is rebuilt or destroyed.
 */
#include "frameMetaDataEditorUnit.h"

#include "CatalogBuilderUnit.h"
#include "MetaDataRowDelegateUnit.h"
#include "MetaDataTreeModelUnit.h"
#include "MetaDataUndoUnit.h"
#include "TreeViewLayoutUnit.h"
#include "ValuePanelsUnit.h"
#include "frameCustomMetaDataUnit.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// The editor constructed last. Its destructor resets this to null and does not go back to an
// earlier editor; destroying an earlier one leaves it alone.
TframeMetaDataEditor* ActiveEditor = nullptr;

// The designed sizes.
constexpr int DesignedWidth = 625;
constexpr int DesignedHeight = 588;
constexpr int TreeWidth = 289;
constexpr int SplitterWidth = 8;
constexpr int SplitterMinimum = 20;
constexpr int ButtonBarHeight = 81;
constexpr int RadioDeselectDelayMs = 80;

}  // namespace

TframeMetaDataEditor* ActiveMetaDataEditor() { return ActiveEditor; }

// --- The tree ----------------------------------------------------------------------------

TMetaDataTreeView::TMetaDataTreeView(TframeMetaDataEditor& APanel, QWidget* AParent)
    : QTreeView(AParent), FPanel(APanel) {}

// While a layout is pending, QTreeView's expand and collapse only record the state of a row. Many
// calls between BeginBulkLayout and EndBulkLayout therefore cost one layout instead of one each.
void TMetaDataTreeView::BeginBulkLayout() { scheduleDelayedItemsLayout(); }

void TMetaDataTreeView::EndBulkLayout() { executeDelayedItemsLayout(); }

// Laying out one shown row costs about as much as moving this many rows in an insertion.
constexpr long long RelayoutCostInMoves = 64;

// Works the count out from the scroll bar instead of walking the tree. With rows of 20 pixels and
// a viewport of 400, scrolling per pixel with a maximum of 1600 gives (1600 + 400) / 20 = 100
// rows; scrolling per item with a maximum of 80 gives 80 + 400 / 20 = 100 as well. The height is
// at least 1, because sizeHintForRow returns -1 when there is no row to measure.
long long TMetaDataTreeView::ShownRowCount() const {
  const int Height = std::max(1, sizeHintForRow(0));
  const QScrollBar* Bar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerPixel) {
    return (Bar->maximum() + viewport()->height()) / Height;
  }
  return Bar->maximum() + viewport()->height() / Height;
}

// The place of the row among all rows laid out, counted from 0, or -1 if it lies below a collapsed
// row. Scrolled by 300 pixels, a row of height 20 at top 100 is at (100 + 300) / 20 = 20.
long long TMetaDataTreeView::ShownPosition(const QModelIndex& ARow) const {
  const QRect Rect = visualRect(ARow);
  if (!Rect.isValid()) {
    return -1;
  }
  const int Height = std::max(1, Rect.height());
  if (verticalScrollMode() == ScrollPerPixel) {
    return (Rect.top() + verticalScrollBar()->value()) / Height;
  }
  return verticalScrollBar()->value() + Rect.top() / Height;
}

// Opens a row in the cheapest way available: with a single insertion if ExpandWithOneInsertion
// manages it, otherwise with QTreeView's expand, which is wrapped in a bulk layout when many
// insertions would each move many rows.
void TMetaDataTreeView::ExpandRow(const QModelIndex& ARow) {
  if (!ARow.isValid() || isExpanded(ARow)) {
    return;
  }
  if (ExpandWithOneInsertion(*this, ARow)) {
    // This path does not go through expand, so the scroll range, the repaint and the expanded
    // signal are taken care of here.
    updateGeometries();
    viewport()->update();
    emit expanded(ARow);
    return;
  }
  const long long Position = ShownPosition(ARow);
  if (Position < 0) {
    expand(ARow);  // not shown: only its state is recorded
    return;
  }
  // The expanded rows below it, each of which the tree lays out with its own insertion.
  long long Expanded = 0;
  // An explicit stack instead of recursion. Only expanded children are followed, since nothing
  // below a collapsed row will be shown.
  std::vector<QModelIndex> Stack{ARow};
  while (!Stack.empty()) {
    const QModelIndex Row = Stack.back();
    Stack.pop_back();
    for (int I = 0; I < model()->rowCount(Row); ++I) {
      const QModelIndex Child = model()->index(I, 0, Row);
      if (isExpanded(Child)) {
        ++Expanded;
        Stack.push_back(Child);
      }
    }
  }
  const long long Shown = ShownRowCount();
  const long long After = std::max(0LL, Shown - Position - 1);
  // Each insertion moves the After rows that follow. With 1000 rows shown and the row at position
  // 99, After is 900 and the limit is 64 * 1000 = 64000: 71 insertions cost 63900 and are done one
  // by one, 72 cost 64800 and a full layout is chosen. For the last row After is 0, so a plain
  // expand is used.
  if ((Expanded + 1) * After > RelayoutCostInMoves * Shown) {
    BeginBulkLayout();
    expand(ARow);
    EndBulkLayout();
  } else {
    expand(ARow);
  }
}

void TMetaDataTreeView::ToggleExpanded(const QModelIndex& ARow) {
  if (isExpanded(ARow)) {
    collapse(ARow);
  } else {
    ExpandRow(ARow);
  }
}

// The arrow occupies the one indentation step left of the row's rectangle. With an indentation of
// 20 and a left edge at 60, x from 40 to 59 counts. A row without children has no arrow.
bool TMetaDataTreeView::OnArrow(const QModelIndex& ARow, const QPoint& APos) const {
  const QRect Rect = visualRect(ARow);
  return model()->hasChildren(ARow) && APos.x() < Rect.left() && APos.x() >= Rect.left() - indentation();
}

void TMetaDataTreeView::mousePressEvent(QMouseEvent* AEvent) {
  const QPoint Pos = AEvent->position().toPoint();
  const QModelIndex Row = indexAt(Pos);
  // The panel is asked first, so that a press on the check control or the duplicate icon does not
  // also select the row.
  if (Row.isValid() && FPanel.RowMouseDown(Row, AEvent->button(), Pos)) {
    AEvent->accept();
    return;
  }
  if (Row.isValid() && AEvent->button() == Qt::LeftButton && OnArrow(Row, Pos)) {
    // Handled here and not by the base class, so that opening by the arrow goes through ExpandRow
    // and its choice of layout.
    ToggleExpanded(Row);
    AEvent->accept();
    return;
  }
  QTreeView::mousePressEvent(AEvent);
}

void TMetaDataTreeView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  const QPoint Pos = AEvent->position().toPoint();
  const QModelIndex Row = indexAt(Pos);
  // On a radio button the double-click may deselect it; on the check box or the duplicate
  // icon it is a second press there (not a toggle of the row's expansion).
  if (Row.isValid() &&
      (FPanel.RadioButtonDblClick(Row, Pos) || FPanel.RowMouseDown(Row, AEvent->button(), Pos))) {
    AEvent->accept();
    return;
  }
  if (Row.isValid() && AEvent->button() == Qt::LeftButton && model()->hasChildren(Row)) {
    // On the arrow a second press; elsewhere the double-click opens or closes the row.
    ToggleExpanded(Row);
    if (!OnArrow(Row, Pos)) {
      // The base handler is skipped on this path, so the signal it would send is sent here.
      emit doubleClicked(Row);
    }
    AEvent->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(AEvent);
}

void TMetaDataTreeView::keyPressEvent(QKeyEvent* AEvent) {
  // Keys of the numeric keypad carry their own modifier; without masking it, the keypad's plus
  // would not count as pressed without modifiers.
  const Qt::KeyboardModifiers Modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
  if ((AEvent->key() == Qt::Key_Space || AEvent->key() == Qt::Key_Select) && Modifiers == Qt::NoModifier) {
    if (currentIndex().isValid()) {
      FPanel.ToggleCheckControl(currentIndex());
    }
    AEvent->accept();
    return;
  }
  const QModelIndex Current = currentIndex();
  // Only a closed row with children is opened here, through ExpandRow. On an open row or a leaf
  // the key goes on to QTreeView, which moves about the tree with it.
  if ((AEvent->key() == Qt::Key_Right || AEvent->key() == Qt::Key_Plus) && Modifiers == Qt::NoModifier &&
      Current.isValid() && !isExpanded(Current) && model()->hasChildren(Current)) {
    ExpandRow(Current);
    AEvent->accept();
    return;
  }
  QTreeView::keyPressEvent(AEvent);
}

// --- The panel ---------------------------------------------------------------------------

TframeMetaDataEditor::TframeMetaDataEditor(QWidget* AOwner, TRootBuilder ARootBuilder)
    : QWidget(AOwner), FQtDialogs(this) {
  FValuePanelFactory = &TframeMetaDataEditor::ValuePanelOf;
  ActiveEditor = this;
  SetActiveSearchTarget(this);
  // Builds the default tree; no file is read, every element has its catalog default.
  FRecord = std::make_unique<TMetaDataRecord>(ARootBuilder ? std::move(ARootBuilder) : CsdgmCatalogRootBuilder());
  // The order matters: the model reads the record, CreateControls gives the model to the tree, and
  // CreateActions needs both the undo stack and the tree.
  FModel = new TMetaDataTreeModel(*FRecord, this);
  FUndoStack = new QUndoStack(this);
  CreateControls();
  CreateActions();
  FRecord->SetChanged(false);
  // Drawn after CreateControls, because the pictures take their size from the labels.
  DrawLegendImage(imgManditory, RequirementColour(rtManditory), QStringLiteral("Mandatory"));
  DrawLegendImage(imgMandIfAppl, RequirementColour(rtManditoryIfApplicable), QStringLiteral("Mandatory if Applicable"));
  DrawLegendImage(imgOptional, RequirementColour(rtOptional), QStringLiteral("Optional"));

  connect(FModel, &TMetaDataTreeModel::RecordAboutToBeRebuilt, this, &TframeMetaDataEditor::DropRecordPointers);
  connect(FModel, &TMetaDataTreeModel::CopyMade, this, &TframeMetaDataEditor::SelectRow);
  connect(FModel, &TMetaDataTreeModel::ChangedStateChanged, this, &TframeMetaDataEditor::ChangedStateChanged);
  // Switching an element on or off changes the tints of its whole subtree.
  connect(FModel, &TMetaDataTreeModel::UsedChanged, tvMetaData->viewport(), qOverload<>(&QWidget::update));
  // The selection model belongs to the setModel call in CreateControls. Another setModel would
  // bring a new one, and this connection would stay with the old.
  connect(tvMetaData->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TframeMetaDataEditor::tvMetaDataChange);
  connect(tmr1, &QTimer::timeout, this, &TframeMetaDataEditor::tmr1Timer);
  // The changed mark follows the stack: back at the saved state the record is unchanged.
  const auto FollowStack = [this] { FRecord->SetChanged(!FUndoStack->isClean()); };
  // Both signals are needed: setClean after a save changes the clean state without moving the
  // index.
  connect(FUndoStack, &QUndoStack::indexChanged, this, FollowStack);
  connect(FUndoStack, &QUndoStack::cleanChanged, this, FollowStack);
}

TframeMetaDataEditor::~TframeMetaDataEditor() {
  if (ActiveEditor == this) {
    ActiveEditor = nullptr;
  }
  if (ActiveSearchTarget() == this) {
    SetActiveSearchTarget(nullptr);
  }
  // Everything that points at the elements goes before the record.
  tmr1->stop();
  FRadioButton = QPersistentModelIndex();
  delete FValuePanel.data();
  // Set directly and not through SetSelectedItem, so that no SelectedItemChanged is sent from an
  // editor that is being destroyed.
  FSelectedItem = nullptr;
  // The stack clears itself when destroyed and may send its signals then; FollowStack would ask a
  // half-destroyed stack for its state.
  FUndoStack->disconnect(this);
  delete FUndoStack;  // its edits hold elements (copies taken out, contents replaced)
  FUndoStack = nullptr;
  // Taken apart from the outside in: the tree lets go of the model, the model goes before the
  // record it refers to.
  tvMetaData->setModel(nullptr);
  delete FModel;
  FModel = nullptr;
  FRecord.reset();
}

void TframeMetaDataEditor::CreateControls() {
  resize(DesignedWidth, DesignedHeight);
  setAcceptDrops(true);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  spl1 = new QSplitter(Qt::Horizontal, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setHandleWidth(SplitterWidth);
  spl1->setChildrenCollapsible(false);
  tvMetaData = new TMetaDataTreeView(*this, spl1);
  tvMetaData->setObjectName(QStringLiteral("tvMetaData"));
  tvMetaData->setHeaderHidden(true);
  // Besides sparing the tree from measuring each row, equal heights are what ShownRowCount and
  // ShownPosition rely on when they divide by the height of one row.
  tvMetaData->setUniformRowHeights(true);
  tvMetaData->setIndentation(MetaDataRowIndent);
  tvMetaData->setRootIsDecorated(true);
  tvMetaData->setSelectionMode(QAbstractItemView::SingleSelection);
  tvMetaData->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvMetaData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvMetaData->setMinimumWidth(SplitterMinimum);
  // The tree is the parent and so deletes the delegate; setItemDelegate itself takes no ownership.
  FDelegate = new TMetaDataRowDelegate(tvMetaData);
  tvMetaData->setItemDelegate(FDelegate);
  tvMetaData->setModel(FModel);
  tvMetaData->header()->setStretchLastSection(true);

  FValueArea = new QWidget(spl1);
  FValueArea->setObjectName(QStringLiteral("ValueArea"));
  FValueArea->setMinimumWidth(SplitterMinimum);
  auto* ValueLayout = new QVBoxLayout(FValueArea);
  ValueLayout->setContentsMargins(0, 0, 0, 0);
  spl1->addWidget(tvMetaData);
  spl1->addWidget(FValueArea);
  spl1->setStretchFactor(0, 0);
  spl1->setStretchFactor(1, 1);
  // The two parts and the handle fill the designed width: 289 + 328 + 8 = 625.
  spl1->setSizes({TreeWidth, DesignedWidth - TreeWidth - SplitterWidth});
  Layout->addWidget(spl1, 1);

  pnl1 = new QWidget(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFixedHeight(ButtonBarHeight);
  Layout->addWidget(pnl1);

  // The buttons at their designed places, widened (and the next moved along) where the
  // style needs more room for a caption.
  struct TButtonPlace {
    QPushButton** Button;
    const char* Caption;
    int X;
  };
  const TButtonPlace Buttons[] = {{&btnDuplicate, "Duplicate", 8},
                                  {&btnExpandAll, "Expand All", 96},
                                  {&btnExpandUsed, "Expand Used", 184},
                                  {&btnCollapseAll, "Collapse All", 272}};
  int NextX = 0;
  for (const TButtonPlace& Place : Buttons) {
    auto* Button = new QPushButton(QString::fromLatin1(Place.Caption), pnl1);
    // The object name is the caption without its spaces: "Expand All" gives btnExpandAll.
    Button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(Place.Caption).remove(u' '));
    Button->setAutoDefault(false);
    Button->setFocusPolicy(Qt::TabFocus);
    *Place.Button = Button;
  }
  btnDuplicate->setObjectName(QStringLiteral("btnDuplicate"));
  // Sets the icon before the second loop measures the buttons, since an icon adds to the size
  // hint.
  SetDuplicateButton(false);
  for (const TButtonPlace& Place : Buttons) {
    QPushButton* Button = *Place.Button;
    const QSize Hint = Button->sizeHint();
    // A button of the usual width 80 at 8 makes NextX 96, just the next designed place. If the
    // first needs 100, NextX is 116 and the second button moves from 96 to 116, and so on along
    // the row.
    const int X = std::max(Place.X, NextX);
    const int Width = std::max(80, Hint.width());
    Button->setGeometry(X, 8, Width, std::min(30, std::max(25, Hint.height())));
    NextX = X + Width + 8;
  }
  connect(btnDuplicate, &QPushButton::clicked, this, &TframeMetaDataEditor::btnDuplicateClick);
  connect(btnExpandAll, &QPushButton::clicked, this, &TframeMetaDataEditor::btnExpandAllClick);
  connect(btnExpandUsed, &QPushButton::clicked, this, &TframeMetaDataEditor::btnExpandUsedClick);
  connect(btnCollapseAll, &QPushButton::clicked, this, &TframeMetaDataEditor::btnCollapseAllClick);

  imgManditory = new QLabel(pnl1);
  imgManditory->setObjectName(QStringLiteral("imgManditory"));
  imgManditory->setGeometry(8, 40, 81, 33);
  imgMandIfAppl = new QLabel(pnl1);
  imgMandIfAppl->setObjectName(QStringLiteral("imgMandIfAppl"));
  imgMandIfAppl->setGeometry(96, 40, 145, 33);
  imgOptional = new QLabel(pnl1);
  imgOptional->setObjectName(QStringLiteral("imgOptional"));
  imgOptional->setGeometry(248, 40, 81, 33);

  tmr1 = new QTimer(this);
  // The timer is not single-shot; tmr1Timer stops it at its first tick.
  tmr1->setInterval(RadioDeselectDelayMs);
}

void TframeMetaDataEditor::CreateActions() {
  struct TCommand {
    const char* Text;
    QKeySequence Keys;
    void (TframeMetaDataEditor::*Run)();
  };
  const TCommand Commands[] = {
      {"&Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D), &TframeMetaDataEditor::btnDuplicateClick},
      {"Expand &All", QKeySequence(), &TframeMetaDataEditor::btnExpandAllClick},
      {"Expand &Used", QKeySequence(), &TframeMetaDataEditor::btnExpandUsedClick},
      {"&Collapse All", QKeySequence(), &TframeMetaDataEditor::btnCollapseAllClick},
      {nullptr, QKeySequence(), nullptr},
      {"&Search...", QKeySequence(Qt::CTRL | Qt::Key_F), &TframeMetaDataEditor::ShowSearchWindow},
  };
  for (const TCommand& Command : Commands) {
    auto* Action = new QAction(this);
    if (Command.Text == nullptr) {
      Action->setSeparator(true);
    } else {
      Action->setText(QString::fromLatin1(Command.Text));
      Action->setShortcut(Command.Keys);
      // The shortcut works while the focus is in this panel or one of its children, such as an
      // edit of the value panel.
      Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      connect(Action, &QAction::triggered, this, Command.Run);
    }
    // Added twice on purpose: to the panel for the shortcut, and to the tree because its context
    // menu is made of the tree's own actions.
    addAction(Action);
    tvMetaData->addAction(Action);
  }
  const struct {
    const char* Text;
    QKeySequence Keys;
    TSearchDirection Direction;
  } Finds[] = {{"Find &Next", QKeySequence(Qt::Key_F3), sdForward},
               {"Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3), sdBackward}};
  for (const auto& Find : Finds) {
    auto* Action = new QAction(QString::fromLatin1(Find.Text), this);
    Action->setShortcut(Find.Keys);
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Copied, because the lambda runs long after the local array Finds is gone.
    const TSearchDirection Direction = Find.Direction;
    connect(Action, &QAction::triggered, this, [this, Direction] { FindAgain(Direction); });
    addAction(Action);
    tvMetaData->addAction(Action);
  }
  auto* Separator = new QAction(this);
  Separator->setSeparator(true);
  tvMetaData->addAction(Separator);
  // These actions are made by the stack, which keeps their text and their enabled state in step
  // with what can be undone or redone.
  FUndoAction = FUndoStack->createUndoAction(this, QStringLiteral("&Undo"));
  FUndoAction->setShortcuts(QKeySequence::Undo);
  FRedoAction = FUndoStack->createRedoAction(this, QStringLiteral("&Redo"));
  FRedoAction->setShortcuts(QKeySequence::Redo);
  for (QAction* Action : {FUndoAction, FRedoAction}) {
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Action);
    tvMetaData->addAction(Action);
  }
  tvMetaData->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TframeMetaDataEditor::DrawLegendImage(QLabel* AImage, const QColor& AColour, const QString& ACaption) {
  QPixmap Image(AImage->width(), AImage->height());
  Image.fill(AColour);
  QPainter Painter(&Image);
  Painter.setFont(AImage->font());
  Painter.setPen(Qt::black);
  Painter.drawText(Image.rect(), Qt::AlignCenter | Qt::TextSingleLine, ACaption);
  // Painting has to end before the pixmap is handed on, as the painter still holds it until then.
  Painter.end();
  AImage->setPixmap(Image);
  // The caption exists only as pixels in the picture, so screen readers get it as text here.
  AImage->setAccessibleName(ACaption);
  AImage->setToolTip(ACaption);
}

QColor TframeMetaDataEditor::RequirementColour(TRequiredType ALevel) {
  // The value panels' memo colour: one table for the memo and the legend.
  return QColor::fromRgba(RequiredTypeColor(ALevel));
}

// --- The value panel ---------------------------------------------------------------------

QWidget* TframeMetaDataEditor::ValuePanelOf(TCustomMetaDataItem& AItem, QWidget* AParent) {
  return CreateValuePanel(AItem, AParent);
}

QWidget* TframeMetaDataEditor::DefinitionMemo(TCustomMetaDataItem& AItem, QWidget* AParent) {
  auto* Memo = new QPlainTextEdit(AParent);
  Memo->setObjectName(QStringLiteral("memoDescription"));
  Memo->setReadOnly(true);
  Memo->setPlainText(AItem.Description());
  QPalette Palette = Memo->palette();
  Palette.setColor(QPalette::Base, RequirementColour(AItem.RequiredType()));
  // The background is fixed by the requirement level, so the text colour is fixed too; the light
  // text of a dark theme would be hard to read on it.
  Palette.setColor(QPalette::Text, Qt::black);
  Memo->setPalette(Palette);
  return Memo;
}

void TframeMetaDataEditor::SetValuePanelFactory(TValuePanelFactory AFactory) {
  FValuePanelFactory = AFactory ? std::move(AFactory) : TValuePanelFactory(&TframeMetaDataEditor::ValuePanelOf);
  // The shown panel is made anew by the new factory.
  TCustomMetaDataItem* Shown = FSelectedItem;
  // SetSelectedItem returns at once for the element already shown, so the selection is dropped and
  // set again. With an element shown, SelectedItemChanged is sent twice, first with null.
  SetSelectedItem(nullptr);
  SetSelectedItem(Shown);
}

// Shows the value panel of AValue, or leaves the value area empty for null. The old panel is
// deleted before the new one is made, so at most one panel is alive and none outlasts the
// selection of its element.
void TframeMetaDataEditor::SetSelectedItem(TCustomMetaDataItem* AValue) {
  if (AValue == FSelectedItem) {
    return;
  }
  // The shown value panel goes with the selection of another element.
  delete FValuePanel.data();
  FSelectedItem = AValue;
  if (AValue != nullptr) {
    FValuePanel = FValuePanelFactory(*AValue, FValueArea);
    if (auto* Panel = qobject_cast<TframeCustomMetaData*>(FValuePanel.data())) {
      // The panel's edits are edits of the record on the undo stack.
      Panel->SetEditRecorder([this](TCustomMetaDataItem& AItem, const void* AMergeKey,
                                    const std::function<void()>& AChange) {
        RunEdit(AItem.LongName(), &AItem, AMergeKey, AChange);
      });
    }
    // A factory may return no panel; the element is then selected with an empty value area.
    if (FValuePanel) {
      FValueArea->layout()->addWidget(FValuePanel);
      FValuePanel->show();
    }
  }
  // Sent last, so that a receiver finds the new panel already in place.
  emit SelectedItemChanged(AValue);
}

// Must run while the old elements still exist: the value panel works on one of them, and a timer
// still running would later switch off a row of a tree that has been replaced.
void TframeMetaDataEditor::DropRecordPointers() {
  tmr1->stop();
  FRadioButton = QPersistentModelIndex();
  SetSelectedItem(nullptr);
}

void TframeMetaDataEditor::tvMetaDataChange() {
  const QModelIndexList Selected = tvMetaData->selectionModel()->selectedIndexes();
  // An empty selection is ignored, so the shown value panel stays. Code that wants it gone calls
  // SetSelectedItem(nullptr) itself.
  if (!Selected.isEmpty()) {
    SetSelectedItem(TMetaDataTreeModel::ItemOf(Selected.front()));
  }
}

QModelIndex TframeMetaDataEditor::IndexOf(const TCustomMetaDataItem* AItem) const { return FModel->IndexOf(AItem); }

void TframeMetaDataEditor::SelectRow(const QModelIndex& AIndex) {
  if (!AIndex.isValid()) {
    return;
  }
  tvMetaData->selectionModel()->setCurrentIndex(AIndex, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
  tvMetaData->scrollTo(AIndex);
}

// --- Opening and saving ------------------------------------------------------------------

bool TframeMetaDataEditor::OpenFile(const QString& AFileName, QString& AError) {
  // Runs outside RunEdit, so opening a file is no step that can be undone, and the stack is
  // emptied even when reading fails.
  const bool Ok = ReadIntoRecord([&] { return FRecord->OpenFile(AFileName, AError); }, false);
  // The edits were the other record's.
  FUndoStack->clear();
  return Ok;
}

bool TframeMetaDataEditor::ReplaceContent(const QByteArray& ABytes, const QString& AName, QString& AError) {
  bool Ok = false;
  // The whole replacement is one step on the undo stack. It is marked as changed, because the new
  // content did not come from opening a file.
  RunEdit(QStringLiteral("Fill from Data Set"), nullptr, nullptr,
          [&] { Ok = ReadIntoRecord([&] { return FRecord->OpenBytes(ABytes, AName, AError); }, true); });
  return Ok;
}

bool TframeMetaDataEditor::ReadIntoRecord(const std::function<bool()>& ARead, bool AChanged) {
  TBusyCursor Busy(&Dialogs());
  // The value panel goes before the read, which replaces the element it shows.
  SetSelectedItem(nullptr);
  // The record rebuilds its tree and reads the content; the model follows with one reset.
  const bool Ok = ARead();
  ShowNewContent();
  // A failed read leaves the record marked unchanged, whatever AChanged says.
  FRecord->SetChanged(Ok && AChanged);
  return Ok;
}

void TframeMetaDataEditor::SetChanged(bool AValue) {
  if (AValue) {
    // resetClean leaves the stack without any clean state, so undoing cannot bring the record back
    // to unchanged before the next setClean.
    FUndoStack->resetClean();
  } else {
    FUndoStack->setClean();
  }
  // Set here as well, because the stack sends no signal when its clean state was already as asked.
  FRecord->SetChanged(AValue);
}

void TframeMetaDataEditor::ShowNewContent() {
  btnExpandUsedClick();
  tvMetaData->selectionModel()->clear();
}

// Brackets AChange between BeginEdit and EndEdit of the record and pushes what EndEdit returns as
// one undo step. If it returns null, nothing is pushed and the stack stays as it was. An exception
// from AChange is passed on after the step is kept.
void TframeMetaDataEditor::RunEdit(const QString& AName, TCustomMetaDataItem* AValueItem, const void* AMergeKey,
                                   const std::function<void()>& AChange) {
  const auto Keep = [&] {
    if (std::unique_ptr<TMetaDataEdit> Edit = FRecord->EndEdit()) {
      // The stack takes ownership of the command and calls its redo at once, at a time when
      // AChange has already been applied.
      FUndoStack->push(new TMetaDataEditCommand(*FRecord, std::move(Edit), AName, AMergeKey,
                                                [this](bool ABefore) { AroundUndo(ABefore); }));
    }
  };
  FRecord->BeginEdit(AValueItem);
  try {
    AChange();
  } catch (...) {
    Keep();  // what was changed before the failure can be taken back
    throw;
  }
  Keep();
}

void TframeMetaDataEditor::AroundUndo(bool ABefore) {
  if (ABefore) {
    // Kept only to be compared after the step; a different root then means that the whole content
    // was exchanged and not just something within it.
    FRootBeforeUndo = FRecord->RootItem();
    DropRecordPointers();
    return;
  }
  if (FRecord->RootItem() != FRootBeforeUndo) {
    ShowNewContent();  // a content replaced, or put back
  } else {
    tvMetaDataChange();  // the value panel of the selected row, as the record holds it now
  }
}

void TframeMetaDataEditor::CommitPendingEdit() {
  // The boxes take their entry on editingFinished, and take it only once.
  auto* Box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // A save by shortcut does not move the focus, so an entry still being typed would miss the file.
  // Only a line edit inside the value panel is concerned, not one elsewhere in the application.
  if (Box && FValuePanel && FValuePanel->isAncestorOf(Box)) {
    emit Box->editingFinished();
  }
}

bool TframeMetaDataEditor::SaveXml(const QString& AFileName, QString& AError) {
  CommitPendingEdit();
  bool Ok = false;
  // The review date the save may set is an edit of its own.
  TDateMetaDataItem* Review = FRecord->ReviewItem();
  RunEdit(Review != nullptr ? Review->LongName() : QString(), Review, nullptr,
          [&] { Ok = FRecord->SaveXml(AFileName, &Dialogs(), AError); });
  if (Ok) {
    // Comes after RunEdit: if the save pushed an edit of the review date, the clean mark has to
    // lie behind that step, or the saved record would count as changed. A failed save leaves the
    // mark where it was.
    FUndoStack->setClean();
  }
  return Ok;
}

// --- Commands ----------------------------------------------------------------------------

void TframeMetaDataEditor::SetDuplicateButton(bool AAllowed) {
  btnDuplicate->setEnabled(AAllowed);
  btnDuplicate->setIcon(AddButtonImage(AAllowed ? 0 : 1));
}

void TframeMetaDataEditor::Duplicate(TCustomMetaDataItem* AItem) {
  // The root has no parent to hold a copy, so it is refused like an element that may occur only
  // once.
  if (AItem == nullptr || !AItem->MoreThanOneAllowed() || AItem->ParentItem() == nullptr) {
    return;
  }
  // The copy is inserted after AItem; the record reports it and the model selects it.
  RunEdit(QStringLiteral("Duplicate %1").arg(AItem->LongName()), nullptr, nullptr,
          [AItem] { AItem->NewItem(AItem->ParentItem()); });
}

void TframeMetaDataEditor::btnDuplicateClick() {
  const QModelIndexList Selected = tvMetaData->selectionModel()->selectedIndexes();
  if (!Selected.isEmpty()) {
    Duplicate(TMetaDataTreeModel::ItemOf(Selected.front()));
  }
}

void TframeMetaDataEditor::btnExpandAllClick() { tvMetaData->expandAll(); }

void TframeMetaDataEditor::btnCollapseAllClick() { tvMetaData->collapseAll(); }

void TframeMetaDataEditor::btnExpandUsedClick() {
  tvMetaData->BeginBulkLayout();
  try {
    for (int Row = 0; Row < FModel->rowCount(); ++Row) {
      ExpandCheckedRows(FModel->index(Row, 0));
    }
  } catch (...) {
    // The bulk layout is ended on a failure too, so that the tree is laid out with the rows
    // treated so far.
    tvMetaData->EndBulkLayout();
    throw;
  }
  tvMetaData->EndBulkLayout();
  tvMetaData->viewport()->update();
}

// A checked row is expanded and its children are treated alike, in order; an unchecked row
// is collapsed and its descendants are left as they are.
void TframeMetaDataEditor::ExpandCheckedRows(const QModelIndex& ARow) {
  std::vector<QModelIndex> Stack{ARow};
  while (!Stack.empty()) {
    const QModelIndex Row = Stack.back();
    Stack.pop_back();
    const TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(Row);
    const int Children = Item->ChildCount();
    if (!Item->Used()) {
      tvMetaData->collapse(Row);
      continue;
    }
    if (Children == 0) {
      continue;  // nothing to show below it
    }
    tvMetaData->expand(Row);
    // Pushed from last to first, because the stack hands out the newest entry first: for children
    // 0, 1 and 2 the pushes are 2, 1, 0 and row 0 is treated next.
    for (int I = Children - 1; I >= 0; --I) {
      Stack.push_back(FModel->index(I, 0, Row));
    }
  }
}

// --- Check controls and the duplicate icon -------------------------------------------------

bool TframeMetaDataEditor::RowMouseDown(const QModelIndex& ARow, Qt::MouseButton AButton, const QPoint& APos) {
  TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(ARow);
  if (Item == nullptr) {
    return false;
  }
  const bool Allowed = Item->MoreThanOneAllowed();
  SetDuplicateButton(Allowed);
  const TRowPart Part = TMetaDataRowDelegate::PartAt(tvMetaData->visualRect(ARow), Allowed, APos);
  if (Part == rpDuplicateIcon) {
    Duplicate(Item);
    return true;
  }
  if (Part == rpCheckControl && AButton == Qt::LeftButton) {
    SwitchUse(*Item, ugClick);
    return true;
  }
  return false;
}

bool TframeMetaDataEditor::RadioButtonDblClick(const QModelIndex& ARow, const QPoint& APos) {
  TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(ARow);
  if (Item == nullptr || Item->CheckType() != ctRadioButton ||
      TMetaDataRowDelegate::PartAt(tvMetaData->visualRect(ARow), Item->MoreThanOneAllowed(), APos) !=
          rpCheckControl) {
    return false;
  }
  // Only the alternatives that may be left unchosen are deselected; the delay lets the
  // double-click end first.
  if (TMetaDataRecord::UseAfter(*Item, ugDeselect).has_value()) {
    // A persistent index follows its row if others are inserted during the delay, and becomes
    // invalid if the row is removed.
    FRadioButton = QPersistentModelIndex(ARow);
    tmr1->start();
  }
  // True even when nothing will be deselected: the double-click was on the radio button, so the
  // tree must not open or close the row for it.
  return true;
}

void TframeMetaDataEditor::tmr1Timer() {
  // Stopped whatever it finds: a button switched off meanwhile is not switched off later,
  // when the user has checked it again.
  tmr1->stop();
  const QPersistentModelIndex Pending = FRadioButton;
  // Cleared before the switch, so that each double-click leads to one deselection at most.
  FRadioButton = QPersistentModelIndex();
  TCustomMetaDataItem* Item = Pending.isValid() ? TMetaDataTreeModel::ItemOf(Pending) : nullptr;
  if (Item != nullptr) {
    SwitchUse(*Item, ugDeselect);
  }
}

void TframeMetaDataEditor::ToggleCheckControl(const QModelIndex& ARow) {
  if (TCustomMetaDataItem* Item = TMetaDataTreeModel::ItemOf(ARow)) {
    SwitchUse(*Item, ugKey);
  }
}

void TframeMetaDataEditor::SwitchUse(TCustomMetaDataItem& AItem, TUseGesture AGesture) {
  // Asks for the outcome before anything is changed. No value means the gesture has no effect on
  // this element, so no undo step is made; otherwise the new state picks the name of the step.
  const std::optional<bool> Used = TMetaDataRecord::UseAfter(AItem, AGesture);
  if (!Used) {
    return;
  }
  RunEdit((*Used ? QStringLiteral("Switch On %1") : QStringLiteral("Switch Off %1")).arg(AItem.LongName()), nullptr,
          nullptr, [&] { TMetaDataRecord::SwitchUse(AItem, AGesture); });
}

// --- Search ------------------------------------------------------------------------------

TSearchOutcome TframeMetaDataEditor::DoSearch(const QString& SearchTerm, TSearchItems SearchItems,
                                              TSearchDirection SearchDirection, TSearchRestriction SearchRestriction,
                                              bool CaseSensitive) {
  TSearchOptions Options;
  Options.Term = SearchTerm;
  Options.Items = SearchItems;
  Options.Direction = SearchDirection;
  Options.Restriction = SearchRestriction;
  Options.CaseSensitive = CaseSensitive;
  const QModelIndexList Selected = tvMetaData->selectionModel()->selectedIndexes();
  const TCustomMetaDataItem* From = Selected.isEmpty() ? nullptr : TMetaDataTreeModel::ItemOf(Selected.front());
  // The leading :: calls the free function; without it the name would mean this method.
  const TSearchResult Result = ::DoSearch(*FRecord, From, Options);
  switch (Result.Outcome) {
    case soMatch:
      // From the parent up: the rows below a collapsed one only record their state, and
      // the topmost collapsed one lays them all out at once.
      for (const TCustomMetaDataItem* Up : Result.Expand) {
        tvMetaData->ExpandRow(IndexOf(Up));
      }
      // Selected after its parents are open, so that scrollTo finds the row laid out. The
      // selection then brings up its value panel through tvMetaDataChange.
      SelectRow(IndexOf(Result.Match));
      break;
    case soNoMatch:
      Dialogs().Inform(mkInformation, NoMatchFoundMessage());
      break;
    case soNothingToSearch:
    // These two outcomes show no message here; the caller learns of them from the return value.
    case soNoStartingRow:
      break;
  }
  return Result.Outcome;
}

void TframeMetaDataEditor::ShowSearchWindow() {
  TfrmSearch* Window = TfrmSearch::Instance(this);
  Window->show();
  Window->raise();
  Window->activateWindow();
}

void TframeMetaDataEditor::FindAgain(TSearchDirection ADirection) {
  if (TfrmSearch* Window = TfrmSearch::Existing()) {
    Window->Find(ADirection);
  } else {
    ShowSearchWindow();
  }
}

// --- Dropping a file -----------------------------------------------------------------------

bool TframeMetaDataEditor::FrameDragOver(const QMimeData* AData) const {
  if (AData == nullptr || !AData->hasUrls()) {
    return false;
  }
  const QList<QUrl> Urls = AData->urls();
  // Only the first entry counts when several files are dragged. Web addresses, folders and files
  // that no longer exist are refused.
  if (Urls.isEmpty() || !Urls.front().isLocalFile()) {
    return false;
  }
  return QFileInfo(Urls.front().toLocalFile()).isFile();
}

bool TframeMetaDataEditor::FrameDragDrop(const QMimeData* AData) {
  if (!FrameDragOver(AData)) {
    return false;
  }
  // The extension is not checked: any existing file is opened as a record.
  const QString FileName = AData->urls().front().toLocalFile();
  QString Error;
  bool Ok = false;
  try {
    Ok = OpenFile(FileName, Error);
  } catch (const std::exception& AError) {
    // Nothing above the drop handles it: show it as a failed open.
    Error = QString::fromUtf8(AError.what());
  }
  // For accepted data exactly one of the two signals is sent, DroppedFileNotRead after the message
  // or FileDropped at the end. Data refused by FrameDragOver sends neither.
  if (!Ok) {
    Dialogs().Inform(mkError, Error);
    emit DroppedFileNotRead(FileName);
    return false;
  }
  emit FileDropped(FileName);
  return true;
}

void TframeMetaDataEditor::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (FrameDragOver(AEvent->mimeData())) {
    // A link tells the source of the drag that the file is only referred to, so it has no reason
    // to move or remove it. Accepting here is what makes Qt send the move and drop events that
    // follow.
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

void TframeMetaDataEditor::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (FrameDragOver(AEvent->mimeData())) {
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

void TframeMetaDataEditor::dropEvent(QDropEvent* AEvent) {
  if (FrameDragOver(AEvent->mimeData())) {
    AEvent->setDropAction(Qt::LinkAction);
    // Accepted whether or not the file can then be read; a failure is reported by FrameDragDrop
    // and not through the event.
    AEvent->accept();
    FrameDragDrop(AEvent->mimeData());
  } else {
    AEvent->ignore();
  }
}
