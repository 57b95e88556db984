// Expanding a row of a QTreeView whose subtree holds many expanded rows, with one insertion
// into the view's row table.
//
// QTreeView lays out an expanded row by inserting its children into its table of shown rows,
// and then each expanded child below it with an insertion of its own, every one of which
// moves all the rows shown after it: a subtree of a thousand expanded rows near the start of
// a record of half a million shown rows moves the rest of the tree a thousand times. Here the
// rows after the expanded one are set aside, the subtree is laid out at the end of the table
// by the view's own layout, and the rows set aside are put back once.
//
// This reaches into Qt's private tree-view data, so it is built only where those headers of
// the very Qt in use are installed (TREE_VIEW_PRIVATE_LAYOUT), and it acts only when the Qt
// the program runs with is the one it was built with; elsewhere it does nothing and the
// caller expands as usual.
#pragma once

#include <QModelIndex>

class QTreeView;

// Whether this build, with the Qt it runs with, can expand with one insertion.
bool CanExpandWithOneInsertion();

// Marks ARow expanded and lays out its subtree with one insertion. Returns false, changing
// nothing, when the row is not shown, is already expanded, can have no children, when a
// complete layout of the view is pending or the view animates, or when this build cannot; the
// caller then expands as usual. The caller updates the view's geometry and emits expanded().
bool ExpandWithOneInsertion(QTreeView& AView, const QModelIndex& ARow);
