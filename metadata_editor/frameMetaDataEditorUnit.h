// The metadata editor panel that both programs embed: the record's element tree on the left
// (a tree view over TMetaDataTreeModel, rows drawn by TMetaDataRowDelegate), the value panel
// of the selected element on the right, and a button bar with the duplicate and
// expand/collapse commands and the legend of the requirement colours below.
//
// The panel is thin: every effect of a check change, a duplication, opening and saving is
// the record's (metadata/); the panel turns clicks and keys into those calls and follows
// the record's notifications through the model. Questions go through the dialog service.
//
// Keyboard: Space switches the current row's check control (a checked radio button whose
// alternative may be deselected is switched off), Ctrl+D duplicates the current row, Ctrl+F
// opens the search window, F3 and Shift+F3 find the next and the previous match, the
// platform's Undo and Redo keys take back and do again the record's edits; the
// context menu (menu key, Shift+F10) offers the same and the expand/collapse commands.
#pragma once

#include "MetaDataRecordUnit.h"
#include "MetaDataSearchUnit.h"
#include "QtDialogServiceUnit.h"
#include "frmSearchUnit.h"

#include <QLabel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>
#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;
class TframeMetaDataEditor;
class TMetaDataRowDelegate;
class TMetaDataTreeModel;

// The panel that exists (exactly one per process), or null.
TframeMetaDataEditor* ActiveMetaDataEditor();

// The tree of the panel: a QTreeView that hands presses, double-clicks and the Space key on
// a row to the panel, lays out once for a batch of expand and collapse calls, and expands a
// row with many expanded rows below it in one layout (see ExpandRow).
class TMetaDataTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TMetaDataTreeView(TframeMetaDataEditor& APanel, QWidget* AParent = nullptr);
  // Expanding and collapsing between these only records the rows' states; the tree lays
  // out once at the end.
  void BeginBulkLayout();
  void EndBulkLayout();
  // Expands a row. QTreeView lays out each expanded row below it with an insertion that
  // moves every row shown after it, which for a record of thousands of attributes near its
  // start takes seconds. Where this build can, the subtree goes in with one insertion
  // (TreeViewLayoutUnit); otherwise, when those insertions cost more than laying out the
  // whole tree once, the whole tree is laid out instead. The arrow, the double-click, Right
  // and + come here.
  void ExpandRow(const QModelIndex& ARow);
  void ToggleExpanded(const QModelIndex& ARow);
  // The rows shown now and the place of a shown row among them (-1 when it is not shown),
  // from the scroll range (the rows are of one height).
  long long ShownRowCount() const;
  long long ShownPosition(const QModelIndex& ARow) const;

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  // The point lies on the expand arrow of the row (left of its item rectangle).
  bool OnArrow(const QModelIndex& ARow, const QPoint& APos) const;

  TframeMetaDataEditor& FPanel;
};

class TframeMetaDataEditor : public QWidget, public IMetaDataSearchTarget {
  Q_OBJECT

 public:
  // What the right side shows for the selected element: a new widget, parented to
  // AParent, owned by the panel and deleted as soon as another element is selected.
  using TValuePanelFactory = std::function<QWidget*(TCustomMetaDataItem& AItem, QWidget* AParent)>;

  // Builds the default catalog tree (no file is read), registers the panel as
  // ActiveMetaDataEditor and draws the legend. ARootBuilder defaults to the program's
  // catalog.
  explicit TframeMetaDataEditor(QWidget* AOwner = nullptr, TRootBuilder ARootBuilder = {});
  ~TframeMetaDataEditor() override;

  TMetaDataRecord& Record() { return *FRecord; }
  TCompoundItemMetaDataItem* RootItem() const { return FRecord->RootItem(); }
  TMetaDataTreeModel& Model() const { return *FModel; }
  // The document last opened or saved (null before that).
  pugi::xml_document* Xml() const { return FRecord->Document(); }

  // The dialog service of the panel's questions and messages (the Qt one unless set).
  IDialogService& Dialogs() { return FDialogs != nullptr ? *FDialogs : FQtDialogs; }
  void SetDialogs(IDialogService* ADialogs) { FDialogs = ADialogs; }

  // The right side. The default (also when AFactory is empty) is the value panel of the
  // element's class (ValuePanelOf); DefinitionMemo shows only the definition, coloured by
  // the requirement level. A value panel leaves file drops to the panel (its widgets do not
  // take them): dropping a file opens it, which deletes the value panel.
  void SetValuePanelFactory(TValuePanelFactory AFactory);
  static QWidget* ValuePanelOf(TCustomMetaDataItem& AItem, QWidget* AParent);
  static QWidget* DefinitionMemo(TCustomMetaDataItem& AItem, QWidget* AParent);
  // The colour of the definition memo for a requirement level.
  static QColor RequirementColour(TRequiredType ALevel);
  // The value panel shown now (null when nothing is selected).
  QWidget* ValuePanel() const { return FValuePanel; }

  // Replaces the record by a file's content: a fresh catalog tree filled from the file,
  // the used rows expanded, nothing selected, Changed False. The busy cursor shows
  // meanwhile. On failure AError holds the loader's message and the tree is the default.
  bool OpenFile(const QString& AFileName, QString& AError);
  // Replaces the record by new content of the same record (the bytes of a record filled from
  // a data set): read as OpenFile reads a file, the used rows expanded, nothing selected,
  // Changed True. On failure AError holds the reader's message and the record is the default.
  bool ReplaceContent(const QByteArray& ABytes, const QString& AName, QString& AError);
  // Writes the record to a file; asks the review date question when the Metadata Date is
  // not today. Changed is False after a successful save.
  bool SaveXml(const QString& AFileName, QString& AError);

  // Finds and selects the next (or previous) matching row from the selected one, expanding
  // its ancestors; shows "No match found" when there is none.
  TSearchOutcome DoSearch(const QString& SearchTerm, TSearchItems SearchItems, TSearchDirection SearchDirection,
                          TSearchRestriction SearchRestriction, bool CaseSensitive) override;

  TCustomMetaDataItem* SelectedItem() const { return FSelectedItem; }
  // Shows AValue's value panel (freeing the one shown); the tree's selection is the
  // caller's.
  void SetSelectedItem(TCustomMetaDataItem* AValue);
  // The record differs from its file (or, with no file, from the new record): the undo stack
  // is not at its clean state, or a change was made past it.
  bool Changed() const { return FRecord->Changed(); }
  // Takes an entry still being typed in a box of the value panel (a number, a month, a day),
  // as when the box loses the focus. Saving does it first; a host does it before it asks
  // whether the record changed, so that an entry made just before Save or Close is not lost.
  void CommitPendingEdit();
  // Marks the record as differing from its file (no state on the undo stack is the file's
  // then), or as the file's where the stack stands now.
  void SetChanged(bool AValue);

  // The record's edits, one stack for the record shown: opening a file clears it, saving marks
  // its clean state, and Changed follows it (undone back to the saved state, the record is
  // unchanged). The Undo and Redo actions (the platform's keys, the command named: "Undo
  // Abstract") act while the focus is in the panel; a host adds them to its Edit menu.
  QUndoStack& UndoStack() const { return *FUndoStack; }
  QAction* UndoAction() const { return FUndoAction; }
  QAction* RedoAction() const { return FRedoAction; }
  // Makes AChange one edit of the record on the undo stack, named AName: the value of
  // AValueItem (may be null) and whatever AChange switches, copies or replaces with it. Edits
  // of one value with the same AMergeKey merge (null: never); an edit made inside another is
  // part of it; an edit that changes nothing is not kept.
  void RunEdit(const QString& AName, TCustomMetaDataItem* AValueItem, const void* AMergeKey,
               const std::function<void()>& AChange);

  // The index of an element in the tree, and selecting a row (its value panel follows).
  QModelIndex IndexOf(const TCustomMetaDataItem* AItem) const;
  void SelectRow(const QModelIndex& AIndex);

  // The commands of the button bar (the metadata dialog calls btnExpandUsedClick itself).
  void btnDuplicateClick();
  void btnExpandAllClick();
  void btnExpandUsedClick();
  void btnCollapseAllClick();
  // The pending radio deselection, 80 ms after the double-click.
  void tmr1Timer();

  // A press of any mouse button on a row at APos (view coordinates): the Duplicate
  // button follows the row; the duplicate icon duplicates, the check control switches.
  // Answers whether the press was taken (so the tree does not also select the row).
  bool RowMouseDown(const QModelIndex& ARow, Qt::MouseButton AButton, const QPoint& APos);
  // A double-click at APos: a checked radio button that may be deselected is switched off
  // 80 ms later. Answers whether the double-click was taken.
  bool RadioButtonDblClick(const QModelIndex& ARow, const QPoint& APos);
  // Space on the current row.
  void ToggleCheckControl(const QModelIndex& ARow);

  // A drag carrying a file name whose first names an existing file (not a folder) may be
  // dropped: the link operation. Dropping it opens the file, then FileDropped is sent; when
  // it cannot be read the error is shown and DroppedFileNotRead is sent (the panel then
  // holds the default tree, with no file behind it).
  bool FrameDragOver(const QMimeData* AData) const;
  bool FrameDragDrop(const QMimeData* AData);

  // The search window (one instance, made on first use); F3 and Shift+F3 search with its
  // options, opening it when it was never shown.
  void ShowSearchWindow();
  void FindAgain(TSearchDirection ADirection);

  // The designed controls.
  TMetaDataTreeView* tvMetaData = nullptr;
  QSplitter* spl1 = nullptr;
  QWidget* pnl1 = nullptr;
  QPushButton* btnDuplicate = nullptr;
  QPushButton* btnExpandAll = nullptr;
  QPushButton* btnExpandUsed = nullptr;
  QPushButton* btnCollapseAll = nullptr;
  QLabel* imgManditory = nullptr;
  QLabel* imgMandIfAppl = nullptr;
  QLabel* imgOptional = nullptr;
  QTimer* tmr1 = nullptr;

 signals:
  void FileDropped(const QString& AFileName);
  void DroppedFileNotRead(const QString& AFileName);
  void ChangedStateChanged(bool AChanged);
  void SelectedItemChanged(TCustomMetaDataItem* AItem);

 protected:
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void CreateControls();
  void CreateActions();
  // OpenFile and ReplaceContent: ARead fills the record; Changed is AChanged afterwards.
  bool ReadIntoRecord(const std::function<bool()>& ARead, bool AChanged);
  // Clears the image to AColour and centres ACaption on it in black.
  static void DrawLegendImage(QLabel* AImage, const QColor& AColour, const QString& ACaption);
  void tvMetaDataChange();
  void ExpandCheckedRows(const QModelIndex& ARow);
  void SetDuplicateButton(bool AAllowed);
  void Duplicate(TCustomMetaDataItem* AItem);
  // What a gesture on the element's check control does (the record's rule).
  void SwitchUse(TCustomMetaDataItem& AItem, TUseGesture AGesture);
  void DropRecordPointers();
  // Before (true) and after (false) an edit is taken back or done again: the value panel is
  // made anew from the record.
  void AroundUndo(bool ABefore);
  // The tree after the whole record changed: the used rows expanded, nothing selected.
  void ShowNewContent();

  std::unique_ptr<TMetaDataRecord> FRecord;
  TMetaDataTreeModel* FModel = nullptr;
  TMetaDataRowDelegate* FDelegate = nullptr;
  TQtDialogService FQtDialogs;
  IDialogService* FDialogs = nullptr;
  TValuePanelFactory FValuePanelFactory;
  QWidget* FValueArea = nullptr;
  QPointer<QWidget> FValuePanel;
  TCustomMetaDataItem* FSelectedItem = nullptr;
  QUndoStack* FUndoStack = nullptr;
  QAction* FUndoAction = nullptr;
  QAction* FRedoAction = nullptr;
  const TCustomMetaDataItem* FRootBeforeUndo = nullptr;
  // The radio button whose deselection is pending.
  QPersistentModelIndex FRadioButton;
};
