#include "MetaDataSearchUnit.h"

#include "StringHelpersUnit.h"

#include <algorithm>

namespace {

bool PartContains(const QString& APart, const QString& AFoldedTerm, bool ACaseSensitive) {
  return ACaseSensitive ? APart.contains(AFoldedTerm) : AsciiLower(APart).contains(AFoldedTerm);
}

}  // namespace

bool ItemMatchesSearch(const TCustomMetaDataItem& AItem, const TSearchOptions& AOptions) {
  if (AOptions.Restriction == srUsed && !AItem.FullUsed()) {
    return false;
  }
  if (AOptions.Restriction == srUnused && AItem.FullUsed()) {
    return false;
  }
  if (AOptions.Term.isEmpty()) {
    return false;
  }
  // Folding both sides to lower case finds exactly what folding both to upper case finds.
  const QString Term = AOptions.CaseSensitive ? AOptions.Term : AsciiLower(AOptions.Term);
  const bool Case = AOptions.CaseSensitive;
  return (AOptions.Items.Contains(siValue) && PartContains(AItem.GetStringContent(), Term, Case)) ||
         (AOptions.Items.Contains(siDescription) && PartContains(AItem.Description(), Term, Case)) ||
         (AOptions.Items.Contains(siName) && PartContains(AItem.LongName(), Term, Case)) ||
         (AOptions.Items.Contains(siAbbreviation) && PartContains(AItem.ShortName(), Term, Case));
}

std::vector<TCustomMetaDataItem*> CollectRows(TCustomMetaDataItem* ARoot) {
  std::vector<TCustomMetaDataItem*> Rows;
  if (ARoot == nullptr) {
    return Rows;
  }
  // Depth-first with an explicit stack: nested attributes can make deep trees.
  std::vector<TCustomMetaDataItem*> Stack{ARoot};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Row = Stack.back();
    Stack.pop_back();
    Rows.push_back(Row);
    for (int I = Row->ChildCount() - 1; I >= 0; --I) {
      Stack.push_back(Row->Child(I));
    }
  }
  return Rows;
}

TSearchResult DoSearch(const TMetaDataRecord& ARecord, const TCustomMetaDataItem* ASelected,
                       const TSearchOptions& AOptions) {
  if (AOptions.Items.IsEmpty()) {
    return {};
  }
  return DoSearch(CollectRows(ARecord.RootItem()), ASelected, AOptions);
}

TSearchResult DoSearch(const std::vector<TCustomMetaDataItem*>& ARows,
                       const TCustomMetaDataItem* ASelected, const TSearchOptions& AOptions) {
  long long Selected = -1;
  if (ASelected != nullptr) {
    // A selection outside the list counts as none.
    const auto Found = std::find(ARows.begin(), ARows.end(), ASelected);
    Selected = Found == ARows.end() ? -1 : Found - ARows.begin();
  }
  return DoSearchAt(ARows, Selected, AOptions);
}

TSearchResult DoSearchAt(const std::vector<TCustomMetaDataItem*>& ARows, long long ASelected,
                         const TSearchOptions& AOptions) {
  TSearchResult Result;
  if (AOptions.Items.IsEmpty()) {
    return Result;
  }
  const long long Count = static_cast<long long>(ARows.size());
  const long long Step = AOptions.Direction == sdForward ? 1 : -1;
  long long Position;
  if (ASelected >= 0 && ASelected < Count) {
    Position = ASelected + Step;
  } else {
    Position = Step > 0 ? 0 : Count - 1;
  }
  if (Position < 0 || Position >= Count) {
    Result.Outcome = soNoStartingRow;
    return Result;
  }
  for (; Position >= 0 && Position < Count; Position += Step) {
    TCustomMetaDataItem* Row = ARows[static_cast<size_t>(Position)];
    if (ItemMatchesSearch(*Row, AOptions)) {
      Result.Outcome = soMatch;
      Result.Match = Row;
      Result.Position = Position;
      for (TCustomMetaDataItem* Up = Row->ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
        Result.Expand.push_back(Up);
      }
      return Result;
    }
  }
  Result.Outcome = soNoMatch;
  return Result;
}
