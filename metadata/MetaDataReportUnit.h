// Plain-text lines describing elements, for the subcommands that list a record's elements.
#pragma once

#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"

#include <QString>

#include <functional>

// Levels above the element (0 for the root).
int ElementDepth(const TCustomMetaDataItem& AItem);
// The tags from the root down to the element, separated by "/"; an element with siblings
// of the same tag carries its position among them, counted from 1 ("attr[2]").
QString ElementTagPath(const TCustomMetaDataItem& AItem);
// Every row of the tree below and including ARoot that the validity rules mark, in row
// order, with its mark and its ElementTagPath. Sibling positions and radio groups are
// counted once per parent, so the time is linear in the number of rows.
using TMarkedRowVisit =
    std::function<void(const TCustomMetaDataItem& AItem, TValidityMark AMark, const QString& ATagPath)>;
void ForEachMarkedRow(const TCustomMetaDataItem& ARoot, const TMarkedRowVisit& AVisit);
// Two blanks per level, then ID, tab, tag, tab, "used" or "unused" (used: the element and
// all its ancestors are switched on, so it is written to the file), tab, the value text with
// backslash, tab, CR and LF written as \\, \t, \r and \n.
QString ElementTreeLine(const TCustomMetaDataItem& AItem);
QString EscapeLineText(const QString& AText);
// The element's definition as further tab-separated columns, in the words of the catalog
// table: kind; "required" or blank; level M, MA or O; "repeatable" or blank; "check box" or
// "radio " and the group name; text height; limits ("-180 <= value < 180"); illegal values;
// choices ("A", "B"); marks (radio check, deselectable, children built on first use,
// choices rebuilt), separated by ", ".
QString ElementDetailColumns(const TCustomMetaDataItem& AItem);
