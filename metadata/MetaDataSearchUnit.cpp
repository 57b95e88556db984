#include "MetaDataSearchUnit.h"

#include "StringHelpersUnit.h"

#include <algorithm>

namespace {

char16_t FoldAscii(char16_t AChar) { return AChar >= u'A' && AChar <= u'Z' ? char16_t(AChar + (u'a' - u'A')) : AChar; }

// APart holds the term (already folded when the search ignores case) as a contiguous
// substring; without case sensitivity only A to Z are folded, and nothing is copied.
bool PartContains(const QString& APart, const QString& AFoldedTerm, bool ACaseSensitive) {
  if (ACaseSensitive) {
    return APart.contains(AFoldedTerm);
  }
  const qsizetype Length = AFoldedTerm.size();
  const qsizetype Last = APart.size() - Length;
  const char16_t* Part = reinterpret_cast<const char16_t*>(APart.constData());
  const char16_t* Term = reinterpret_cast<const char16_t*>(AFoldedTerm.constData());
  for (qsizetype Start = 0; Start <= Last; ++Start) {
    qsizetype I = 0;
    while (I < Length && FoldAscii(Part[Start + I]) == Term[I]) {
      ++I;
    }
    if (I == Length) {
      return true;
    }
  }
  return false;
}

// The rows of a tree in pre-order, one step at a time in either direction, from a row. The
// path of child positions from the root is kept, so that no list of siblings is searched
// while walking (an element knows its position only by searching its parent's children).
class TPreOrderWalk {
 public:
  explicit TPreOrderWalk(TCustomMetaDataItem* ARoot) : FCurrent(ARoot) {}
  TCustomMetaDataItem* Current() const { return FCurrent; }
  // Places the walk on AItem, a row of the tree; false when it is not one.
  bool MoveTo(const TCustomMetaDataItem* AItem, const TCustomMetaDataItem* ARoot) {
    std::vector<std::pair<TCustomMetaDataItem*, int>> Path;
    const TCustomMetaDataItem* Item = AItem;
    for (; Item != ARoot && Item != nullptr && Item->ParentItem() != nullptr; Item = Item->ParentItem()) {
      Path.emplace_back(Item->ParentItem(), Item->Index());
    }
    if (Item != ARoot) {
      return false;
    }
    std::reverse(Path.begin(), Path.end());
    FPath = std::move(Path);
    FCurrent = const_cast<TCustomMetaDataItem*>(AItem);
    return true;
  }
  // The deepest last row below the current one.
  void MoveToLastBelow() {
    while (FCurrent->ChildCount() > 0) {
      const int Last = FCurrent->ChildCount() - 1;
      FPath.emplace_back(FCurrent, Last);
      FCurrent = FCurrent->Child(Last);
    }
  }
  bool Next() {
    if (FCurrent->ChildCount() > 0) {
      FPath.emplace_back(FCurrent, 0);
      FCurrent = FCurrent->Child(0);
      return true;
    }
    while (!FPath.empty()) {
      auto& [Parent, Index] = FPath.back();
      if (Index + 1 < Parent->ChildCount()) {
        ++Index;
        FCurrent = Parent->Child(Index);
        return true;
      }
      FPath.pop_back();
    }
    return false;
  }
  bool Previous() {
    if (FPath.empty()) {
      return false;
    }
    auto& [Parent, Index] = FPath.back();
    if (Index > 0) {
      --Index;
      FCurrent = Parent->Child(Index);
      MoveToLastBelow();
    } else {
      FCurrent = Parent;
      FPath.pop_back();
    }
    return true;
  }

 private:
  TCustomMetaDataItem* FCurrent;
  std::vector<std::pair<TCustomMetaDataItem*, int>> FPath;
};

}  // namespace

namespace {

// ItemMatchesSearch with the term folded already (once per search, not per row).
bool MatchesFolded(const TCustomMetaDataItem& AItem, const TSearchOptions& AOptions, const QString& ATerm) {
  if (AOptions.Restriction == srUsed && !AItem.FullUsed()) {
    return false;
  }
  if (AOptions.Restriction == srUnused && AItem.FullUsed()) {
    return false;
  }
  if (ATerm.isEmpty()) {
    return false;
  }
  const bool Case = AOptions.CaseSensitive;
  return (AOptions.Items.Contains(siValue) && PartContains(AItem.GetStringContent(), ATerm, Case)) ||
         (AOptions.Items.Contains(siDescription) && PartContains(AItem.Description(), ATerm, Case)) ||
         (AOptions.Items.Contains(siName) && PartContains(AItem.LongName(), ATerm, Case)) ||
         (AOptions.Items.Contains(siAbbreviation) && PartContains(AItem.ShortName(), ATerm, Case));
}

// Folding both sides to lower case finds exactly what folding both to upper case finds.
QString FoldedTerm(const TSearchOptions& AOptions) {
  return AOptions.CaseSensitive ? AOptions.Term : AsciiLower(AOptions.Term);
}

}  // namespace

bool ItemMatchesSearch(const TCustomMetaDataItem& AItem, const TSearchOptions& AOptions) {
  return MatchesFolded(AItem, AOptions, FoldedTerm(AOptions));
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
  return DoSearch(ARecord.RootItem(), ASelected, AOptions);
}

TSearchResult DoSearch(TCustomMetaDataItem* ARoot, const TCustomMetaDataItem* ASelected,
                       const TSearchOptions& AOptions) {
  TSearchResult Result;
  if (AOptions.Items.IsEmpty()) {
    return Result;
  }
  if (ARoot == nullptr) {
    Result.Outcome = soNoStartingRow;
    return Result;
  }
  const bool Forward = AOptions.Direction == sdForward;
  TPreOrderWalk Walk(ARoot);
  if (ASelected != nullptr && Walk.MoveTo(ASelected, ARoot)) {
    if (!(Forward ? Walk.Next() : Walk.Previous())) {
      Result.Outcome = soNoStartingRow;
      return Result;
    }
  } else if (!Forward) {
    Walk.MoveToLastBelow();
  }
  const QString Term = FoldedTerm(AOptions);
  do {
    TCustomMetaDataItem* Row = Walk.Current();
    if (MatchesFolded(*Row, AOptions, Term)) {
      Result.Outcome = soMatch;
      Result.Match = Row;
      for (TCustomMetaDataItem* Up = Row->ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
        Result.Expand.push_back(Up);
      }
      return Result;
    }
  } while (Forward ? Walk.Next() : Walk.Previous());
  Result.Outcome = soNoMatch;
  return Result;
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
  const QString Term = FoldedTerm(AOptions);
  for (; Position >= 0 && Position < Count; Position += Step) {
    TCustomMetaDataItem* Row = ARows[static_cast<size_t>(Position)];
    if (MatchesFolded(*Row, AOptions, Term)) {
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
