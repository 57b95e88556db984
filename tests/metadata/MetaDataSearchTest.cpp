// Search over the catalog tree: start rules, order, restriction, case folding, no wrapping.
#include "CatalogTestHelpers.h"
#include "MetaDataSearchUnit.h"

namespace {

TSearchOptions Options(const char* ATerm, TSearchItems AItems,
                       TSearchDirection ADirection = sdForward,
                       TSearchRestriction ARestriction = srAll, bool ACase = false) {
  TSearchOptions O;
  O.Term = QString::fromUtf8(ATerm);
  O.Items = AItems;
  O.Direction = ADirection;
  O.Restriction = ARestriction;
  O.CaseSensitive = ACase;
  return O;
}

}  // namespace

TEST(MetaDataSearch, ForwardFromNothingStartsAtTheRootAndContinuesAfterEachMatch) {
  TCatalogRecord R;
  const TSearchOptions ByShortName = Options("metadata", {siAbbreviation});
  TSearchResult First = DoSearch(R.Record, nullptr, ByShortName);
  ASSERT_EQ(First.Outcome, soMatch);
  EXPECT_EQ(First.Match, R.Root());
  EXPECT_TRUE(First.Expand.empty());
  // No other short name holds "metadata": the second press ends without a match.
  EXPECT_EQ(DoSearch(R.Record, First.Match, ByShortName).Outcome, soNoMatch);

  const TSearchOptions ByName = Options("Metadata", {siName});
  First = DoSearch(R.Record, nullptr, ByName);
  const TSearchResult Second = DoSearch(R.Record, First.Match, ByName);
  ASSERT_EQ(Second.Outcome, soMatch);
  EXPECT_EQ(Second.Match, R.At(QStringLiteral("metainfo")));
  EXPECT_EQ(Second.Expand, std::vector<TCustomMetaDataItem*>{R.Root()});
}

TEST(MetaDataSearch, StartRulesAndNoWrapAround) {
  TCatalogRecord R;
  const std::vector<TCustomMetaDataItem*> Rows = CollectRows(R.Root());
  ASSERT_EQ(Rows.size(), 598u);
  // Backward from the root: nothing, and no message.
  EXPECT_EQ(DoSearch(R.Record, R.Root(), Options("a", {siName}, sdBackward)).Outcome, soNoStartingRow);
  // Forward from the last row likewise.
  EXPECT_EQ(DoSearch(R.Record, Rows.back(), Options("a", {siName})).Outcome, soNoStartingRow);
  // Backward from the first child examines the root.
  const TSearchResult Back = DoSearch(R.Record, R.At(QStringLiteral("idinfo")),
                                      Options("Metadata", {siName}, sdBackward));
  EXPECT_EQ(Back.Match, R.Root());
  // Backward from nothing starts at the deepest last row of the whole tree (collapsed or not).
  const TSearchResult Last = DoSearch(R.Record, nullptr, Options("metprof", {siAbbreviation}, sdBackward));
  ASSERT_EQ(Last.Outcome, soMatch);
  EXPECT_EQ(Last.Match, Rows.back());
  EXPECT_EQ(Last.Expand.size(), 3u);  // metextns, metainfo, metadata
  EXPECT_EQ(Last.Expand.front(), R.At(QStringLiteral("metainfo/metextns")));
  // Past the last match there is no wrapping to the start.
  const TSearchOptions Abstract = Options("abstract", {siAbbreviation});
  const TSearchResult Found = DoSearch(R.Record, nullptr, Abstract);
  ASSERT_EQ(Found.Outcome, soMatch);
  EXPECT_EQ(DoSearch(R.Record, Found.Match, Abstract).Outcome, soNoMatch);
}

TEST(MetaDataSearch, MatchRulesOfItemMatchesSearch) {
  TCatalogRecord R;
  R.Open(QStringLiteral("<metadata><idinfo><descript><abstract>Écoulement souterrain</abstract>"
                        "</descript></idinfo></metadata>").toUtf8());
  TCustomMetaDataItem* Abstract = R.At(QStringLiteral("idinfo/descript/abstract"));
  TCustomMetaDataItem* Supplemental = R.At(QStringLiteral("idinfo/descript/supplinf"));
  struct TCase {
    const char* Name;
    TCustomMetaDataItem* Item;
    TSearchOptions Options;
    bool Matches;
  };
  const TCase Cases[] = {
      {"long name folded", Abstract, Options("abstract", {siName}), true},
      {"long name case", Abstract, Options("abstract", {siName}, sdForward, srAll, true), false},
      {"value", Abstract, Options("SOUTERRAIN", {siValue}), true},
      {"accented letters keep their case", Abstract, Options("écoulement", {siValue}), false},
      {"accented same case", Abstract, Options("Écoul", {siValue}), true},
      {"description", Abstract, Options("narrative summary", {siDescription}), true},
      {"term only in an unchecked part", Abstract, Options("narrative", {siValue, siName}), false},
      {"empty term", Abstract, Options("", {siValue, siDescription, siName, siAbbreviation}), false},
      {"used only: used", Abstract, Options("abstract", {siAbbreviation}, sdForward, srUsed), true},
      {"unused only: used", Abstract, Options("abstract", {siAbbreviation}, sdForward, srUnused), false},
      {"unused only: unused", Supplemental, Options("supplinf", {siAbbreviation}, sdForward, srUnused), true},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(ItemMatchesSearch(*Case.Item, Case.Options), Case.Matches) << Case.Name;
  }
  // Own row checked, parent not: skipped with "used only", examined with "unused only".
  TCustomMetaDataItem* Title = R.At(QStringLiteral("idinfo/crossref/citeinfo/title"));
  ASSERT_TRUE(Title->Used() && !Title->FullUsed());
  EXPECT_FALSE(ItemMatchesSearch(*Title, Options("title", {siAbbreviation}, sdForward, srUsed)));
  EXPECT_TRUE(ItemMatchesSearch(*Title, Options("title", {siAbbreviation}, sdForward, srUnused)));
  EXPECT_EQ(DoSearch(R.Record, nullptr, Options("abstract", TSearchItems())).Outcome, soNothingToSearch);
}

TEST(MetaDataSearch, MatchInsideCollapsedRowsListsExactlyItsAncestors) {
  TCatalogRecord R;
  const TSearchResult Result = DoSearch(R.Record, nullptr, Options("utmzone", {siAbbreviation}));
  ASSERT_EQ(Result.Outcome, soMatch);
  QStringList Tags;
  for (const TCustomMetaDataItem* Item : Result.Expand) Tags << Item->ShortName();
  EXPECT_EQ(Tags, QString("utm gridsys planar horizsys spref metadata").split(u' '));
}

// The walk of the tree from the selected row finds what the scan of the whole row list
// finds, from every row and from none, in both directions, also after copies were made (so
// that sibling positions shift) and for terms that match rarely or often.
TEST(MetaDataSearch, WalkingTheTreeFindsWhatScanningTheRowListFinds) {
  TCatalogRecord R;
  TCustomMetaDataItem* Theme = R.At(QStringLiteral("idinfo/keywords/theme"));
  Theme->NewItem(Theme->ParentItem());
  Theme->NewItem(Theme->ParentItem());
  R.At(QStringLiteral("idinfo/citation/citeinfo/lworkcit"))->SetUsed(true);  // children built now
  const std::vector<TCustomMetaDataItem*> Rows = CollectRows(R.Root());
  const TSearchOptions Searches[] = {Options("theme", {siAbbreviation}), Options("zzz no such text", {siName}),
                                     Options("a", {siName}), Options("Date", {siName}, sdForward, srUnused, true)};
  int Matches = 0;
  for (TSearchOptions Search : Searches) {
    for (TSearchDirection Direction : {sdForward, sdBackward}) {
      Search.Direction = Direction;
      std::vector<const TCustomMetaDataItem*> Starts(Rows.begin(), Rows.end());
      Starts.push_back(nullptr);
      for (const TCustomMetaDataItem* Start : Starts) {
        const TSearchResult Walked = DoSearch(R.Record, Start, Search);
        const TSearchResult Scanned = DoSearch(Rows, Start, Search);
        ASSERT_EQ(Walked.Outcome, Scanned.Outcome) << Search.Term.toStdString();
        ASSERT_EQ(Walked.Match, Scanned.Match) << Search.Term.toStdString();
        ASSERT_EQ(Walked.Expand, Scanned.Expand);
        Matches += Walked.Outcome == soMatch;
      }
    }
  }
  EXPECT_GT(Matches, int(Rows.size()));
}
