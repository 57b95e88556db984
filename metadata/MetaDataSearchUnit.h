// Finding metadata elements by text: the rows of the whole tree in pre-order (collapsed or
// not), from the selected row onwards or backwards, without wrapping around. The search
// window and the subcommands both use it.
#pragma once

#include "MetaDataRecordUnit.h"

#include <QString>

#include <initializer_list>
#include <vector>

// Declaration order fixes the ordinal values.
enum TSearchItem { siValue, siDescription, siName, siAbbreviation };
enum TSearchDirection { sdForward, sdBackward };
enum TSearchRestriction { srAll, srUsed, srUnused };

// A set of TSearchItem.
class TSearchItems {
 public:
  TSearchItems() = default;
  TSearchItems(std::initializer_list<TSearchItem> AItems) {
    for (TSearchItem Item : AItems) Include(Item);
  }
  void Include(TSearchItem AItem) { FBits |= 1u << AItem; }
  bool Contains(TSearchItem AItem) const { return (FBits & (1u << AItem)) != 0; }
  bool IsEmpty() const { return FBits == 0; }

 private:
  unsigned FBits = 0;
};

struct TSearchOptions {
  QString Term;  // as typed (not trimmed)
  TSearchItems Items{siValue};
  TSearchDirection Direction = sdForward;
  TSearchRestriction Restriction = srAll;
  bool CaseSensitive = false;
};

// The message shown when the search reaches the end of the rows without a match.
inline QString NoMatchFoundMessage() { return QStringLiteral("No match found"); }

// Whether an element matches: the restriction by full use first, then the parts in the order
// value, description, long name, short name, each holding the term as a contiguous
// substring; without case sensitivity only the letters a to z and A to Z are folded. An
// empty term never matches.
bool ItemMatchesSearch(const TCustomMetaDataItem& AItem, const TSearchOptions& AOptions);

// ARoot and every element below it in pre-order (each row, then its child rows in order).
std::vector<TCustomMetaDataItem*> CollectRows(TCustomMetaDataItem* ARoot);

enum TSearchOutcome {
  soNothingToSearch,  // no part to examine: nothing happens
  soNoStartingRow,    // forward from the last row or backward from the root: no message
  soMatch,            // select Match after expanding Expand
  soNoMatch           // show NoMatchFoundMessage(); the selection stays
};

struct TSearchResult {
  TSearchOutcome Outcome = soNothingToSearch;
  TCustomMetaDataItem* Match = nullptr;
  long long Position = -1;  // of the match in the row list (-1 when the tree was walked)
  // The ancestors of the match to expand, from its parent up to the root.
  std::vector<TCustomMetaDataItem*> Expand;
};

// The next match after (or before) ASelected in the record's tree; with no selection (or one
// outside the tree) the search starts at the root (forward) or the last row (backward). The
// tree is walked from the selected row without listing its rows first, so that a step to a
// near match costs the rows between them.
TSearchResult DoSearch(const TMetaDataRecord& ARecord, const TCustomMetaDataItem* ASelected,
                       const TSearchOptions& AOptions);
TSearchResult DoSearch(TCustomMetaDataItem* ARoot, const TCustomMetaDataItem* ASelected,
                       const TSearchOptions& AOptions);
// The same over an explicit row list.
TSearchResult DoSearch(const std::vector<TCustomMetaDataItem*>& ARows,
                       const TCustomMetaDataItem* ASelected, const TSearchOptions& AOptions);
// The same with the selection given by its position in the list (-1: nothing selected), so
// that a caller that searches again from each match need not look the match up.
TSearchResult DoSearchAt(const std::vector<TCustomMetaDataItem*>& ARows, long long ASelected,
                         const TSearchOptions& AOptions);
