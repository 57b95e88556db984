// The archive update dialog: the comparison of the archive with the layout as a tree with
// check boxes and coloured rows, an explanation of the colours beside it, and "Update and
// Close", "Cancel" and "Help" below. The dialog holds no rule: the tree is an item model over
// the core's comparison (TArchiveComparison), a check mark is the core's SetChecked, and what
// the colours mean is the core's State and Colours. "Update and Close" only closes the dialog
// accepted; the main window then applies the comparison as one of its long commands.
#pragma once

#include "update/ArchiveUpdateUnit.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTreeView>

class QPlainTextEdit;
class QPushButton;
class QSplitter;

// The tree's item model: each index points at its TExistingArchiveItem (no copy). Column 0
// only; the text is the item's name, the tooltip its hint, the check state its check mark,
// ColoursRole its colours in drawing order.
class TArchiveUpdateModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  // The row colours (a QVariantList of opaque QColor, in drawing order).
  static constexpr int ColoursRole = Qt::UserRole + 1;

  using QAbstractItemModel::QAbstractItemModel;
  // Shows AComparison (not owned; it must live while it is shown); nullptr empties the tree.
  void SetComparison(TArchiveComparison* AComparison);
  TArchiveComparison* Comparison() const { return FComparison; }

  TExistingArchiveItem* Item(const QModelIndex& AIndex) const;
  QModelIndex IndexOf(const TExistingArchiveItem* AItem) const;

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& AIndex) const override;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  // The check state: the core's SetChecked, which sets everything below the item too.
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  // dataChanged for the children of AItem and everything below them.
  void ReportSubtreeChanged(const TExistingArchiveItem* AItem);
  TArchiveComparison* FComparison = nullptr;
};

// Paints a row as usual, then its colours over the whole row rectangle (square corners) at
// UpdateColourOpacity, in drawing order; rows are TArchiveUpdateTreeView::RowHeight high.
class TArchiveUpdateDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// The tree: several rows selectable; Space sets the check of every selected row to the
// opposite of the current row's.
class TArchiveUpdateTreeView final : public QTreeView {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 25;
  explicit TArchiveUpdateTreeView(QWidget* AParent = nullptr);

  // Toggles the check marks of the selected rows (what Space does).
  void ToggleSelectedChecks();

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
};

class TfrmArchiveUpdate : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmArchiveUpdate(QWidget* AParent = nullptr);

  // Shows AComparison in the tree (not owned: it must live until the dialog has closed),
  // with the items that hold differences expanded.
  void DisplayArchive(TArchiveComparison* AComparison);
  TArchiveUpdateModel& Model() { return FModel; }

  // The four paragraphs of the memo.
  static QString ExplanationText();

  TArchiveUpdateTreeView* tvArchive = nullptr;
  QSplitter* splitter = nullptr;
  QPlainTextEdit* memoExplanation = nullptr;
  QWidget* pnlBottom = nullptr;
  QPushButton* btnUpdate = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  // Closing the dialog, however it closes, clears the tree.
  void done(int AResult) override;

 protected:
  // Enter or Space in the tree is no "Update and Close": it is no default button.
  void showEvent(QShowEvent* AEvent) override;

 private:
  // The dialog's height at which the memo shows its four paragraphs whole, at its designed
  // width and in its font.
  int MemoFitHeight() const;
  TArchiveUpdateModel FModel;
};
