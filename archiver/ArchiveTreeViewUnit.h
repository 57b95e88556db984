// The archive tree's view: a QTreeView over TArchiveTreeModel with rows 25 pixels high, the
// problem fills painted over each row, the hover hint shown at once, and drag and drop. The
// view performs no edit itself: a drop or a keyboard reorder becomes a signal that the page
// (TframeArchiveTree) turns into a call of the core.
#pragma once

#include "ArchiveTreeModelUnit.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>

// Paints a row as usual, then its problem fills over the whole row rectangle; rows are
// TArchiveTreeView::RowHeight high.
class QMimeData;

class TArchiveTreeDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                 const QModelIndex& AIndex) override;
  // The fills of a row over the rectangle ARect, in order.
  static void PaintFills(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex);
};

// The files and folders of the file system that a drag carries (internal paths); empty when
// it carries none. The tree and the archive lists take drops through it.
QStringList DroppedLocalPaths(const QMimeData* AData);

class TArchiveTreeView final : public QTreeView {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 25;
  explicit TArchiveTreeView(QWidget* AParent = nullptr);

  TArchiveTreeModel* TreeModel() const { return qobject_cast<TArchiveTreeModel*>(model()); }
  // The row pressed with the left button, until the next press (the drag's source).
  QModelIndex PressedIndex() const { return FPressed; }
  // The hover hint of a row: its text, a line break and its description, as plain text.
  static QString HintText(const QModelIndex& AIndex);

 signals:
  // A mouse button went down over AIndex (invalid: over no row).
  void Pressed(const QModelIndex& AIndex, Qt::MouseButton AButton);
  // The button went up again (the selection may have changed with it).
  void Released();
  // The view's own rows, pressed on APressed, were dropped onto ATarget.
  void NodesDropped(const QModelIndex& APressed, const QModelIndex& ATarget);
  // Files or folders of the file system were dropped onto ATarget.
  void FilesDropped(const QModelIndex& ATarget, const QStringList& APaths);
  // Ctrl+Up or Ctrl+Down on ANode: it takes the place of its sibling AOnto.
  void ReorderRequested(const QModelIndex& ANode, const QModelIndex& AOnto);
  // The popup menu is asked for at AGlobalPos (right button, the menu key, Shift+F10).
  void PopupRequested(const QPoint& AGlobalPos);

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  QPersistentModelIndex FPressed;
  QPersistentModelIndex FHovered;
};
