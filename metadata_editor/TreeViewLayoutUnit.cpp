#include "TreeViewLayoutUnit.h"

#include <QTreeView>

#include <cstring>

#ifdef TREE_VIEW_PRIVATE_LAYOUT
#include <QtWidgets/private/qtreeview_p.h>
#endif

#ifdef TREE_VIEW_PRIVATE_LAYOUT

// The private data is read only with the Qt this was built against.
bool CanExpandWithOneInsertion() {
  static const bool SameQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
  return SameQt;
}

bool ExpandWithOneInsertion(QTreeView& AView, const QModelIndex& ARow) {
  if (!CanExpandWithOneInsertion()) {
    return false;
  }
  auto* D = static_cast<QTreeViewPrivate*>(QObjectPrivate::get(&AView));
  if (!ARow.isValid() || ARow.model() != AView.model() || D->delayedPendingLayout || AView.isAnimated() ||
      (ARow.flags() & Qt::ItemNeverHasChildren)) {
    return false;
  }
  const int Row = D->viewIndex(ARow);
  if (Row < 0 || D->viewItems.at(Row).expanded) {
    return false;
  }
  // The rows after ARow, set aside; the layout then finds the table ending at ARow and
  // appends the subtree, as it does for the last row of a complete layout.
  QList<QTreeViewItem> After(D->viewItems.cbegin() + Row + 1, D->viewItems.cend());
  D->viewItems.resize(Row + 1);
  D->storeExpanded(ARow);
  D->viewItems[Row].expanded = true;
  D->layout(Row, false, true);
  const int Added = static_cast<int>(D->viewItems.size()) - (Row + 1);
  // Rows whose parent lies after ARow move down by the rows added.
  for (QTreeViewItem& Item : After) {
    if (Item.parentItem > Row) {
      Item.parentItem += Added;
    }
  }
  D->viewItems.append(After);
  return true;
}

#else

bool CanExpandWithOneInsertion() { return false; }

bool ExpandWithOneInsertion(QTreeView&, const QModelIndex&) { return false; }

#endif
