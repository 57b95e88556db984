/*
 * Keeps the rules as editable texts and turns them back into typed rules on request. FillGrid
 * copies a rule list into rows, SetCell and SetRowCount change rows without judging them, and
 * ReadGrid rebuilds a list from the rows that make a rule. RowState applies the same condition as
 * ReadGrid and is what the checks and the sort go by. ReadGrid passes over incomplete rows
 * silently and keeps both rules of a case twin, so IncompleteRows and CaseTwinRow must be asked
 * beforehand if the user is to hear of them.
 */
#include "rules/ExtensionTableUnit.h"

#include "StringHelpersUnit.h"

#include <QHash>

#include <algorithm>

QString TExtensionTable::ColumnTitle(int AColumn) {
  switch (AColumn) {
    case ecExtension:
      return QStringLiteral("Extension");
    case ecFileType:
      return QStringLiteral("File type");
    case ecDescription:
      return QStringLiteral("Description");
    default:
      return QString();
  }
}

// The index of the caption is the ordinal of the type. Without a match AType is left as it was, so
// it may be read only after true.
bool TExtensionTable::TypeOfCaption(const QString& AText, TExtensionType& AType) {
  const QStringList& Captions = ExtensionTypeCaptions();
  for (int I = 0; I < Captions.size(); ++I) {
    if (Captions[I].compare(AText, Qt::CaseInsensitive) == 0) {
      AType = static_cast<TExtensionType>(I);
      return true;
    }
  }
  return false;
}

QString TExtensionTable::Cell(int ARow, int AColumn) const {
  if (ARow < 0 || ARow >= RowCount()) {
    return QString();
  }
  const TExtensionRow& R = Row(ARow);
  switch (AColumn) {
    case ecExtension:
      return R.Extension;
    case ecFileType:
      return R.FileType;
    case ecDescription:
      return R.Description;
    default:
      return QString();
  }
}

bool TExtensionTable::SetCell(int ARow, int AColumn, const QString& AText) {
  if (ARow < 0 || ARow >= RowCount()) {
    return false;
  }
  TExtensionRow& R = FRows[static_cast<size_t>(ARow)];
  switch (AColumn) {
    case ecExtension:
      R.Extension = AText;
      return true;
    case ecFileType:
      R.FileType = AText;
      return true;
    case ecDescription:
      R.Description = AText;
      return true;
    default:
      return false;
  }
}

// The upper limit is the larger of the two numbers, so a table that already holds 100500 rows is
// not cut when asked for 200000. A table of 10 rows asked for 200000 gets 100000, and a negative
// count gives 0.
int TExtensionTable::ClampedRowCount(int ACount) const {
  return std::clamp(ACount, 0, std::max(MaxExtensionRows, RowCount()));
}

void TExtensionTable::SetRowCount(int ACount) { FRows.resize(static_cast<size_t>(ClampedRowCount(ACount))); }

void TExtensionTable::FillGrid(const TExtensionList& AList) {
  FRows.clear();
  FRows.reserve(static_cast<size_t>(AList.Count()));
  for (int I = 0; I < AList.Count(); ++I) {
    const TExtensionObject* Rule = AList[I];
    FRows.push_back({Rule->Extension, ExtensionTypeCaption(Rule->ExtensionType), Rule->Description});
  }
}

void TExtensionTable::ReadGrid(TExtensionList& AList) const {
  AList.Clear();
  for (const TExtensionRow& R : FRows) {
    TExtensionType Type;
    if (!R.Extension.isEmpty() && TypeOfCaption(R.FileType, Type)) {
      AList.Add(R.Extension, Type, R.Description);
    }
  }
}

TExtensionRowState TExtensionTable::RowState(int ARow) const {
  const TExtensionRow& R = Row(ARow);
  TExtensionType Type;
  if (!R.Extension.isEmpty() && TypeOfCaption(R.FileType, Type)) {
    return ersRule;
  }
  // A row with nothing but a description fails this test too and counts as incomplete, so its text
  // is not dropped unasked.
  if (R.Extension.isEmpty() && R.FileType.isEmpty() && R.Description.isEmpty()) {
    return ersEmpty;
  }
  return ersIncomplete;
}

QList<int> TExtensionTable::IncompleteRows() const {
  QList<int> Rows;
  for (int I = 0; I < RowCount(); ++I) {
    if (RowState(I) == ersIncomplete) {
      Rows.append(I);
    }
  }
  return Rows;
}

QString TExtensionTable::IncompleteRowsQuestion(int ACount) {
  if (ACount == 1) {
    return QStringLiteral("1 row has no extension or no file type and will be left out. Leave it out?");
  }
  return QStringLiteral("%1 rows have no extension or no file type and will be left out. Leave them out?").arg(ACount);
}

int TExtensionTable::CaseTwinRow(int& AFirstRow) const {
  QHash<QString, int> Seen;
  for (int I = 0; I < RowCount(); ++I) {
    if (RowState(I) != ersRule || Row(I).Extension.contains(QLatin1Char('*'))) {
      continue;
    }
    const QString Key = AsciiLower(Row(I).Extension);
    const auto Found = Seen.constFind(Key);
    if (Found != Seen.constEnd()) {
      AFirstRow = *Found;
      return I;
    }
    // Entered after the lookup, so a row never meets itself and the map keeps the first row of
    // each key. With .nam, .rch and .NAM the result is 2 and AFirstRow is 0.
    Seen.insert(Key, I);
  }
  AFirstRow = -1;
  return -1;
}

// Both arguments must be rows of the table, as CaseTwinRow gives them when it finds a twin. The
// message counts from 1, so rows 2 and 0 appear as 3 and 1.
QString TExtensionTable::CaseTwinMessage(int ARow, int AFirstRow) const {
  return QStringLiteral("Row %1 gives a second rule for the extension \"%2\": row %3 has one for \"%4\", and "
                        "extensions that differ only in letter case share one rule. Change or empty one of the "
                        "two rows.")
      .arg(ARow + 1)
      .arg(Row(ARow).Extension)
      .arg(AFirstRow + 1)
      .arg(Row(AFirstRow).Extension);
}

int TExtensionTable::MissingColumn(int ARow) const {
  return Row(ARow).Extension.isEmpty() ? ecExtension : ecFileType;
}

bool TExtensionTable::SortsByColumn(int AColumn) const {
  return AColumn != FPriorColumn && AColumn >= 0 && AColumn < ExtensionColumnCount;
}

bool TExtensionTable::SortByColumn(int AColumn) {
  if (!SortsByColumn(AColumn)) {
    return false;
  }
  FPriorColumn = AColumn;
  // Set aside before the round trip through the rule list: ReadGrid skips these rows and FillGrid
  // clears the table, so what was typed in them would be lost.
  std::vector<TExtensionRow> Incomplete;
  for (int I = 0; I < RowCount(); ++I) {
    if (RowState(I) == ersIncomplete) {
      Incomplete.push_back(Row(I));
    }
  }
  TExtensionList Rules;
  ReadGrid(Rules);
  switch (AColumn) {
    case ecExtension:
      Rules.SortRecords();
      break;
    case ecFileType:
      Rules.SortFunction();
      break;
    // This is ecDescription, since SortsByColumn has already turned away columns outside the
    // table.
    default:
      Rules.SortDescription();
      break;
  }
  FillGrid(Rules);
  FRows.insert(FRows.end(), Incomplete.begin(), Incomplete.end());
  return true;
}
