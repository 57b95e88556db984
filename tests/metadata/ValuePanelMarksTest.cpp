// What the value panels mark in their own controls: the sides of a bounding box, the points
// of a ring, the parts of a date being entered, and the date format those parts give.
#include "CatalogTestHelpers.h"
#include "CsdgmValuesUnit.h"
#include "MetaDataValidityUnit.h"

#include <optional>

namespace {

// The texts go in verbatim, so a case can put "Unknown" or nothing at all where a number belongs.
// They are not escaped: a text with markup characters would no longer give well-formed XML.
QByteArray Box(const char* AWest, const char* AEast, const char* ANorth, const char* ASouth) {
  return QByteArray("<metadata><idinfo><spdom><bounding><westbc>") + AWest + "</westbc><eastbc>" + AEast +
         "</eastbc><northbc>" + ANorth + "</northbc><southbc>" + ASouth + "</southbc></bounding></spdom></idinfo></metadata>";
}

}  // namespace

TEST(ValuePanelMarks, ExtentSidesFollowTheBoxRule) {
  struct TCase {
    const char* West;
    const char* East;
    const char* North;
    const char* South;
    bool W, E, N, S;
    // The row's mark is not simply "some side is marked": an empty side gives vmMissingValue while
    // all four sides stay unmarked, so both results are listed for each case.
    TValidityMark Mark;
  };
  // With north 5 and south 10 each latitude is in range on its own, and only the pair is wrong, so
  // both are marked. North 95 breaks its own range and is marked alone.
  const TCase Cases[] = {
      {"-10", "10", "5", "-5", false, false, false, false, vmNone},
      {"180", "180", "5", "-5", false, false, false, false, vmNone},           // west 180
      {"178.2", "-178.9", "5", "-5", false, false, false, false, vmNone},      // across 180 degrees
      {"-190", "10", "5", "-5", true, false, false, false, vmInvalidValue},    // beyond the globe
      {"-10", "10", "5", "10", false, false, true, true, vmInvalidValue},      // south above north
      {"Unknown", "10", "5", "-5", true, false, false, false, vmInvalidValue}, // no number
      {"-10", "10", "95", "-5", false, false, true, false, vmInvalidValue},    // beyond the pole
      {"", "10", "5", "-5", false, false, false, false, vmMissingValue},       // empty: not compared
      {"20", "", "5", "-5", false, false, false, false, vmMissingValue},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.West) + " " + Case.East + " " + Case.North + " " + Case.South);
    TCatalogRecord R;
    R.Open(Box(Case.West, Case.East, Case.North, Case.South));
    // The cast is not checked at run time, so the path has to name an element whose item is a
    // TExtentDataItem.
    auto* Extent = static_cast<TExtentDataItem*>(R.At(QStringLiteral("idinfo/spdom/bounding")));
    const TExtentSideMarks Marks = ExtentSideMarks(*Extent);
    EXPECT_EQ(Marks.West, Case.W);
    EXPECT_EQ(Marks.East, Case.E);
    EXPECT_EQ(Marks.North, Case.N);
    EXPECT_EQ(Marks.South, Case.S);
    // The row's rule and the boxes' marks agree.
    EXPECT_EQ(ValueValidity(*Extent), Case.Mark);
  }
}

TEST(ValuePanelMarks, ExtentSideGivenItsHeldValueReplacesTheFileText) {
  TCatalogRecord R;
  R.Open(Box("Unknown", "10", "5", "-5"));
  auto* Extent = static_cast<TExtentDataItem*>(R.At(QStringLiteral("idinfo/spdom/bounding")));
  // Sides are addressed by number: 0 is west and 1 is east. "As read" means that the file's own
  // text still stands for the side.
  ASSERT_TRUE(Extent->SideAsRead(0));
  EXPECT_EQ(Extent->SideText(0), QStringLiteral("Unknown"));
  EXPECT_EQ(Extent->SideText(1), QStringLiteral("10"));
  ASSERT_FALSE(R.Record.Changed());
  Extent->SetWest(Extent->West());  // equal: the setter sees no change
  EXPECT_TRUE(Extent->SideAsRead(0));
  // SetWest cannot drop "Unknown" when it is given the number already held, here 0, so this
  // explicit step does it. From then on the number is what gets written, and the other sides keep
  // their file text.
  Extent->ReplaceSideText(0);
  EXPECT_FALSE(Extent->SideAsRead(0));
  EXPECT_TRUE(Extent->SideAsRead(1));
  EXPECT_TRUE(R.Record.Changed());
  EXPECT_FALSE(ExtentSideMarks(*Extent).West);
  QByteArray Bytes;
  QString Error;
  ASSERT_TRUE(R.Record.WriteDocument(Bytes, Error));
  EXPECT_TRUE(Bytes.contains("<westbc>0</westbc>")) << Bytes.constData();
  EXPECT_TRUE(Bytes.contains("<eastbc>10</eastbc>"));
}

TEST(ValuePanelMarks, PolygonPointsMarkTheOpenRingAndLongitude180) {
  TPolygon Ring;
  Ring.Add(TPolyPoint(1, 2));
  Ring.Add(TPolyPoint(180, 3));
  Ring.Add(TPolyPoint(4, 5));
  Ring.Add(TPolyPoint(1, 7));  // latitude differs from the first point's
  struct TCase {
    int Index;
    bool Longitude, Latitude;
  };
  // Index 3 is the closing point: its longitude 1 equals the first point's, its latitude 7 does
  // not equal 2, so only the latitude is marked. Index 1 is marked for longitude 180 alone. Index
  // 4 lies one past the end and must give no marks.
  const TCase Cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, false, true}, {4, false, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Index);
    const TPolygonPointMarks Marks = PolygonPointMarks(Ring, Case.Index);
    EXPECT_EQ(Marks.Longitude, Case.Longitude);
    EXPECT_EQ(Marks.Latitude, Case.Latitude);
  }
  // Repeating the first point closes the ring and clears the mark. Moving only the longitude to -1
  // afterwards shows that the two coordinates are compared separately.
  Ring.SetItem(3, TPolyPoint(1, 2));
  EXPECT_FALSE(PolygonPointMarks(Ring, 3).Latitude);
  Ring.SetItem(3, TPolyPoint(-1, 2));
  EXPECT_TRUE(PolygonPointMarks(Ring, 3).Longitude);
}

TEST(ValuePanelMarks, DatePartsAndTheFormatTheyGive) {
  using Opt = std::optional<int>;
  struct TCase {
    int Year;
    // An empty optional is a part that was not entered, which differs from an entered 0: month 0
    // is marked, a missing month is not.
    Opt Month, Day;
    bool MonthMarked, DayMarked;
    TDateFormat Format;
  };
  // A marked part is left out of the format together with what follows it: 2023 with month 13
  // gives dfYear, 2023-2-29 gives dfYearMonth. The rows for 1900 and 2000 hold the century rule:
  // only the century divisible by 400 has a 29 February.
  const TCase Cases[] = {
      {2023, 13, {}, true, false, dfYear},
      {2023, 0, {}, true, false, dfYear},
      {2023, 2, 29, false, true, dfYearMonth},
      {2024, 2, 29, false, false, dfYearMonthDay},
      {1900, 2, 29, false, true, dfYearMonth},
      {2000, 2, 29, false, false, dfYearMonthDay},
      {2023, 4, 31, false, true, dfYearMonth},
      {2023, 4, 0, false, true, dfYearMonth},
      {2023, {}, 5, false, false, dfYear},     // no month: the day is not looked at
      {2023, 7, {}, false, false, dfYearMonth},
      {0, 2, 31, false, false, dfYearMonthDay},  // before year 1 every month has 31 days
      {-500, 2, 32, false, true, dfYearMonth},
      {-10000, 2, 5, false, false, dfYear},   // before -9999 the year stands alone
      {-10000, 2, 45, false, false, dfYear},
  };
  for (const TCase& Case : Cases) {
    // Packs the case into one number for the failure message, with 99 for a missing part: 2023
    // without a month and with day 5 shows as 20239905.
    SCOPED_TRACE(Case.Year * 10000 + Case.Month.value_or(99) * 100 + Case.Day.value_or(99));
    const TDatePartMarks Marks = DatePartMarks(Case.Year, Case.Month, Case.Day);
    EXPECT_EQ(Marks.Month, Case.MonthMarked);
    EXPECT_EQ(Marks.Day, Case.DayMarked);
    EXPECT_EQ(CsdgmDateFormatFor(Case.Year, Case.Month, Case.Day), Case.Format);
  }
  EXPECT_EQ(CsdgmDaysInMonth(2023, 2), 28);
  EXPECT_EQ(CsdgmDaysInMonth(2024, 2), 29);
  EXPECT_EQ(CsdgmDaysInMonth(2023, 12), 31);
  EXPECT_EQ(CsdgmDaysInMonth(2023, 11), 30);
}

TEST(ValuePanelMarks, ValueValidityIgnoresUse) {
  TCatalogRecord R;
  R.Open("<metadata><dataqual><posacc><horizpa><qhorizpa><horizpav>Unknown</horizpav></qhorizpa></horizpa>"
         "</posacc></dataqual></metadata>");
  TCustomMetaDataItem* Value = R.At(QStringLiteral("dataqual/posacc/horizpa/qhorizpa/horizpav"));
  EXPECT_EQ(ValueValidity(*Value), vmInvalidValue);
  // Switching off the parent takes the value out of use without touching its text. ItemValidity
  // then has nothing to mark, while ValueValidity still judges the text "Unknown".
  Value->ParentItem()->SetUsed(false);
  EXPECT_EQ(ItemValidity(*Value), vmNone);
  EXPECT_EQ(ValueValidity(*Value), vmInvalidValue);
}
