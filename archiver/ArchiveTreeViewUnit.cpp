/*
 * Draws the tree's rows and turns mouse, key and drop events into signals, leaving the edit itself
 * to whoever is connected. A left press is remembered in FPressed, and a later drop of the view's
 * own rows pairs that index with the row under the mouse; other drags count only when
 * DroppedLocalPaths finds local files in them. The hint text has one source, HintText, used both
 * by the delegate's tooltip event and by the hover tracking in mouseMoveEvent.
 */
#include "ArchiveTreeViewUnit.h"

#include "PathHelpersUnit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

// ---- The delegate ----

void TArchiveTreeDelegate::PaintFills(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex) {
  const QVariantList Fills = AIndex.data(TArchiveTreeModel::ProblemFillsRole).toList();
  for (const QVariant& Fill : Fills) {
    APainter->fillRect(ARect, Fill.value<QColor>());
  }
}

void TArchiveTreeDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                 const QModelIndex& AIndex) const {
  QStyledItemDelegate::paint(APainter, AOption, AIndex);
  // The painter goes on to draw other rows, so the composition mode is put back afterwards. The
  // fills come after the base painting and blend over text and selection by their alpha.
  APainter->save();
  APainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  PaintFills(APainter, AOption.rect, AIndex);
  APainter->restore();
}

QSize TArchiveTreeDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QSize Size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  Size.setHeight(TArchiveTreeView::RowHeight);
  return Size;
}

bool TArchiveTreeDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem&,
                                     const QModelIndex& AIndex) {
  if (!AEvent || !AView || AEvent->type() != QEvent::ToolTip || !AIndex.isValid()) {
    return false;
  }
  QToolTip::showText(AEvent->globalPos(), TArchiveTreeView::HintText(AIndex), AView->viewport(),
                     AView->visualRect(AIndex));
  return true;
}

// ---- The view ----

TArchiveTreeView::TArchiveTreeView(QWidget* AParent) : QTreeView(AParent) {
  setObjectName(QStringLiteral("tvArchive"));
  // setItemDelegate takes no ownership; the view as parent is what deletes the delegate.
  setItemDelegate(new TArchiveTreeDelegate(this));
  setHeaderHidden(true);
  // The view measures one row and uses that height for the rest, which holds because the
  // delegate's sizeHint always answers RowHeight.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(true);
  setDragDropOverwriteMode(true);  // a drop goes onto a row, never between rows
  // Without tracking, moves arrive only while a button is down, and the hover branch of
  // mouseMoveEvent would not run.
  setMouseTracking(true);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

QString TArchiveTreeView::HintText(const QModelIndex& AIndex) {
  const QString Text = AIndex.data(Qt::ToolTipRole).toString();
  // Shown as plain text even when a path or description looks like markup.
  if (!Qt::mightBeRichText(Text)) {
    return Text;
  }
  // Escaping comes before the line breaks are replaced, or the <br> itself would be escaped:
  // "<b>x", newline, "y" becomes "&lt;b&gt;x<br>y". The pre style keeps runs of spaces.
  return QStringLiteral("<p style='white-space:pre'>") + Text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

void TArchiveTreeView::mousePressEvent(QMouseEvent* AEvent) {
  const QModelIndex Under = indexAt(AEvent->position().toPoint());
  // Persistent, so it follows its row through model changes until the drop; a press of another
  // button clears it.
  FPressed = AEvent->button() == Qt::LeftButton ? QPersistentModelIndex(Under) : QPersistentModelIndex();
  QTreeView::mousePressEvent(AEvent);
  emit Pressed(Under, AEvent->button());
}

void TArchiveTreeView::mouseMoveEvent(QMouseEvent* AEvent) {
  if (AEvent->buttons() == Qt::NoButton) {
    // The hint follows the row under the mouse at once, and goes over no row.
    const QModelIndex Under = indexAt(AEvent->position().toPoint());
    // Moves within the same row do not show the hint again.
    if (Under != FHovered) {
      FHovered = Under;
      if (Under.isValid()) {
        QToolTip::showText(AEvent->globalPosition().toPoint(), HintText(Under), viewport(), visualRect(Under));
      } else {
        QToolTip::hideText();
      }
    }
  }
  QTreeView::mouseMoveEvent(AEvent);
}

void TArchiveTreeView::mouseReleaseEvent(QMouseEvent* AEvent) {
  QTreeView::mouseReleaseEvent(AEvent);
  emit Released();
}

void TArchiveTreeView::leaveEvent(QEvent* AEvent) {
  // Forgetting the row lets the hint appear again when the mouse returns to it.
  FHovered = QPersistentModelIndex();
  QToolTip::hideText();
  QTreeView::leaveEvent(AEvent);
}

void TArchiveTreeView::keyPressEvent(QKeyEvent* AEvent) {
  const QModelIndex Current = currentIndex();
  const bool Up = AEvent->key() == Qt::Key_Up;
  if ((AEvent->modifiers() & Qt::ControlModifier) && (Up || AEvent->key() == Qt::Key_Down) && Current.isValid()) {
    // From row 3, Up gives row 2; from row 0 it gives -1, an invalid index, so no signal goes out.
    // The key is still consumed, which keeps the base class from moving the current row.
    const QModelIndex Onto = Current.siblingAtRow(Current.row() + (Up ? -1 : 1));
    if (Onto.isValid()) {
      emit ReorderRequested(Current, Onto);
    }
    AEvent->accept();
    return;
  }
  if (AEvent->key() == Qt::Key_F10 && AEvent->modifiers() == Qt::ShiftModifier) {
    const QRect Rect = visualRect(Current);
    emit PopupRequested(viewport()->mapToGlobal(Current.isValid() ? Rect.center() : QPoint(0, 0)));
    AEvent->accept();
    return;
  }
  QTreeView::keyPressEvent(AEvent);
}

void TArchiveTreeView::contextMenuEvent(QContextMenuEvent* AEvent) {
  QPoint Global = AEvent->globalPos();
  // A menu opened by key belongs at the current row, not wherever the mouse happens to be.
  if (AEvent->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()) {
    Global = viewport()->mapToGlobal(visualRect(currentIndex()).center());
  }
  emit PopupRequested(Global);
  AEvent->accept();
}

QStringList DroppedLocalPaths(const QMimeData* AData) {
  QStringList Paths;
  if (AData && AData->hasUrls()) {
    for (const QUrl& Url : AData->urls()) {
      if (Url.isLocalFile()) {
        Paths.append(InternalPath(Url.toLocalFile()));
      }
    }
  }
  return Paths;
}

void TArchiveTreeView::dragEnterEvent(QDragEnterEvent* AEvent) {
  const TArchiveTreeModel* Model = TreeModel();
  if (Model && (Model->IsOwnDrag(AEvent->mimeData()) || !DroppedLocalPaths(AEvent->mimeData()).isEmpty())) {
    QTreeView::dragEnterEvent(AEvent);
    // Accepts the drag even if the base class has just ignored it.
    AEvent->acceptProposedAction();
  } else {
    AEvent->ignore();
  }
}

void TArchiveTreeView::dropEvent(QDropEvent* AEvent) {
  const QModelIndex Target = indexAt(AEvent->position().toPoint());
  const TArchiveTreeModel* Model = TreeModel();
  // The base dropEvent is not called, so its tidying up is done here, ahead of the early returns,
  // to cover refused drops too.
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
  if (!Model || !Target.isValid()) {
    AEvent->ignore();
    return;
  }
  if (Model->IsOwnDrag(AEvent->mimeData())) {
    // Accepted as a copy, so that the drag does not remove the dragged rows afterwards: the
    // core has moved the nodes, and the model has told the view.
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
    // Invalid when the pressed row has since left the model; the drop is then accepted without a
    // signal.
    if (FPressed.isValid()) {
      emit NodesDropped(FPressed, Target);
    }
    return;
  }
  const QStringList Paths = DroppedLocalPaths(AEvent->mimeData());
  if (Paths.isEmpty()) {
    AEvent->ignore();
    return;
  }
  // Reported as a copy, so that the source of the drag has no reason to delete its files as after
  // a move.
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
  emit FilesDropped(Target, Paths);
}
