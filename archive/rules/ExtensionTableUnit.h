// The extensions dialog's table: the working copy of the extension rules as rows of three
// texts (extension, file type caption, description), filled from a rule list and read back
// into one, with the number of rows, the sort by a column header and the rows that cannot
// become a rule. The dialog's grid is a view of it; the rules live here, not in the window.
#pragma once

#include "rules/ExtensionTypeUnit.h"

#include <QList>
#include <QString>

#include <vector>

// The table's columns, in order.
enum TExtensionColumn : int { ecExtension, ecFileType, ecDescription };
constexpr int ExtensionColumnCount = 3;

// One row as typed: the texts of its three cells.
struct TExtensionRow {
  QString Extension;
  QString FileType;  // a type caption (ExtensionTypeCaptions), or whatever was put there
  QString Description;
};

// What a row becomes when the table is read.
enum TExtensionRowState {
  ersEmpty,       // all three cells empty: left out without a word
  ersRule,        // an extension and a known type: a rule
  ersIncomplete,  // something typed, but no extension or no known type: cannot become a rule
};

// The most rows the number of extensions may ask for (far more than any rule list holds; a
// table of billions of rows would not fit in memory).
constexpr int MaxExtensionRows = 100000;

class TExtensionTable {
 public:
  // The column headers: "Extension", "File type", "Description".
  static QString ColumnTitle(int AColumn);
  // The type a File type text names: one of the captions, letter case ignored.
  static bool TypeOfCaption(const QString& AText, TExtensionType& AType);

  int RowCount() const { return static_cast<int>(FRows.size()); }
  const TExtensionRow& Row(int ARow) const { return FRows[static_cast<size_t>(ARow)]; }
  QString Cell(int ARow, int AColumn) const;
  // False for a cell outside the table.
  bool SetCell(int ARow, int AColumn, const QString& AText);
  // New rows are empty and appended at the end, surplus rows at the end are removed; the
  // count is kept between 0 and MaxExtensionRows (or the rows there are, when more).
  void SetRowCount(int ACount);
  // The number of rows SetRowCount(ACount) leaves.
  int ClampedRowCount(int ACount) const;

  // One row per rule, in list order: its extension, its type's caption, its description.
  void FillGrid(const TExtensionList& AList);
  // Clears AList and appends one rule per row that can become one (ersRule), in row order:
  // the extension exactly as typed, the type of the caption, the description.
  void ReadGrid(TExtensionList& AList) const;

  TExtensionRowState RowState(int ARow) const;
  // The rows with something typed that cannot become a rule, in order.
  QList<int> IncompleteRows() const;
  // The question before such rows are left out ("2 rows have no extension or no file type
  // and will be left out. Leave them out?").
  static QString IncompleteRowsQuestion(int ACount);
  // The first row that would make a second rule for one extension: its extension equals that
  // of an earlier rule row (AFirstRow) with letter case ignored (only one of them could
  // apply). -1 when there is none. Wildcard rules are never twins.
  int CaseTwinRow(int& AFirstRow) const;
  // The refusal for such a row, naming the first.
  QString CaseTwinMessage(int ARow, int AFirstRow) const;
  // Where the user goes to complete ARow: the extension cell when it is empty, else the file
  // type cell.
  int MissingColumn(int ARow) const;

  // A click on a column header. Nothing happens for the column of the last sort (false);
  // otherwise it becomes that column and the rows that make rules are sorted by it
  // (SortRecords, SortFunction or SortDescription of the rule list), followed by the
  // incomplete rows in their order; empty rows are dropped.
  bool SortByColumn(int AColumn);
  // Whether a click on AColumn's header sorts.
  bool SortsByColumn(int AColumn) const;
  // The column of the last sort; ecExtension at first (the rules are loaded in that order).
  int PriorColumn() const { return FPriorColumn; }

 private:
  std::vector<TExtensionRow> FRows;
  int FPriorColumn = ecExtension;
};
