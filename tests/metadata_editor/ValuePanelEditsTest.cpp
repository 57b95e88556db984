// The sub-panels and the panels with rules of their own: the date edits, the time edits, the
// bounding box's tints, and the ring's grid with its paste and its number of vertices.
#include "ValuePanelTestHelpers.h"

#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"
#include "frameDateEditsUnit.h"
#include "frameDateTimeUnit.h"
#include "frameExtentUnit.h"
#include "framePolygonUnit.h"
#include "frameTimeEditsUnit.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace {

// The date edits of a date panel and the date they are bound to.
struct TDatePanel {
  // The members are initialised in this order and each needs the ones before it: the item comes
  // from the record, the panel shows the item, and the edits are found inside the panel.
  // Destruction runs backwards, so the panel goes while the record it is bound to still exists.
  TPanelRecord Doc{PanelFixture()};
  TDateMetaDataItem* Item = static_cast<TDateMetaDataItem*>(Doc.At("metainfo/metd"));
  std::unique_ptr<TframeCustomMetaData> Panel = ShowPanel(Item);
  // A pointer into the panel, which owns the edits; it is valid for as long as Panel is.
  TframeDateEdits* Edits = Panel->findChild<TframeDateEdits*>();
  QLineEdit* Year() const { return Edits->YearBox(); }
  QLineEdit* Month() const { return Edits->MonthEdit(); }
  QLineEdit* Day() const { return Edits->DayEdit(); }
};

}  // namespace

// Every case types its steps into a fresh panel and then checks three things apart from each
// other: the parts the item holds, the format that says which of them count, and the tints. A part
// can stay held while the format leaves it out.
TEST(DateEdits, PartsAndTheirFormat) {
  struct TStep {
    // Any name other than "year" and "month" is taken as the day box by the loop below.
    const char* Box;  // "year", "month" or "day"
    const char* Typed;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    // What the item holds afterwards, not what the boxes show. With "13" typed the month stays 7
    // and the format drops to dfYear.
    int Year, Month, Day;
    TDateFormat Format;
    bool MonthTinted, DayTinted;
  };
  // The fixture's date is 2013-07-15.
  const TCase Cases[] = {
      {"month 13 is left out", {{"month", "13"}}, 2013, 7, 15, dfYear, true, false},
      {"month x is left out", {{"month", "x"}}, 2013, 7, 15, dfYear, true, false},
      {"29 February 2023", {{"year", "2023"}, {"month", "2"}, {"day", "29"}}, 2023, 2, 29, dfYearMonth, false, true},
      {"29 February 2024", {{"year", "2023"}, {"month", "2"}, {"day", "29"}, {"year", "2024"}}, 2024, 2, 29,
       dfYearMonthDay, false, false},
      {"no month", {{"month", ""}}, 2013, 7, 15, dfYear, false, false},
      {"no day", {{"day", ""}}, 2013, 7, 15, dfYearMonth, false, false},
      {"day 0", {{"day", "0"}}, 2013, 7, 15, dfYearMonth, false, true},
      {"day 45 is not kept", {{"day", "45"}}, 2013, 7, 15, dfYearMonth, false, true},
      {"day x", {{"day", "x"}}, 2013, 7, 15, dfYearMonth, false, true},
      {"year before -9999", {{"year", "-10000"}}, -10000, 7, 15, dfYear, false, false},
      {"year 500 BC", {{"year", "-500"}, {"month", "2"}, {"day", "31"}}, -500, 2, 31, dfYearMonthDay, false, false},
      {"halves to even", {{"year", "2012.5"}}, 2012, 7, 15, dfYearMonthDay, false, false},
      {"year beyond 9999 is kept as typed", {{"year", "12345"}}, 12345, 7, 15, dfYearMonthDay, false, false},
  };
  // The two 29 February cases share their first three steps. With 2023 the day does not exist, so
  // the format is dfYearMonth and the day is tinted; typing 2024 as a fourth step gives
  // dfYearMonthDay and takes the tint off. A change of year must therefore judge the day again.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDatePanel P;
    for (const TStep& Step : Case.Steps) {
      // The names are wrapped in std::string because == on two char pointers would compare
      // addresses, not text.
      QLineEdit* Box = std::string(Step.Box) == "year" ? P.Year() : std::string(Step.Box) == "month" ? P.Month() : P.Day();
      Enter(Box, QString::fromLatin1(Step.Typed));
    }
    EXPECT_EQ(P.Item->Year(), Case.Year);
    EXPECT_EQ(P.Item->Month(), Case.Month);
    EXPECT_EQ(P.Item->Day(), Case.Day);
    EXPECT_EQ(P.Item->DateFormat(), Case.Format);
    EXPECT_EQ(IsTinted(P.Month()), Case.MonthTinted);
    EXPECT_EQ(IsTinted(P.Day()), Case.DayTinted);
    // The year is tinted above 9999 only. The case of -10000 stays untinted although its format
    // falls back to dfYear.
    EXPECT_EQ(IsTinted(P.Year()), Case.Year > 9999);
    // Holds too where year, month and day keep the fixture's values, as with month 13: the format
    // alone has changed, and with it the element's text.
    EXPECT_TRUE(P.Doc.Changed());
    // The boxes keep what was typed; the element's text follows its format.
    EXPECT_EQ(S(P.Item->GetStringContent()), S(FormatCsdgmDate(*P.Item)));
  }
}

// Showing a date that cannot be read must neither invent a date nor touch the element's text.
TEST(DateEdits, AnEmptyOrUnreadableDateShowsNoDate) {
  const char* Texts[] = {"", "sometime in 2001", "Unknown"};
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    for (const char* Path : {"metainfo/metd", "idinfo/citation/citeinfo/pubdate"}) {
      SCOPED_TRACE(Path);
      // The same text goes into both elements, so one record serves either path. The leading
      // QByteArray makes the + signs join text; plain char pointers cannot be added.
      TPanelRecord Doc(QByteArray("<metadata><idinfo><citation><citeinfo><pubdate>") + Text +
                       "</pubdate></citeinfo></citation></idinfo><metainfo><metd>" + Text +
                       "</metd></metainfo></metadata>");
      TCustomMetaDataItem* Item = Doc.At(Path);
      auto Panel = ShowPanel(Item);
      auto* Edits = Panel->findChild<TframeDateEdits*>();
      ASSERT_NE(Edits, nullptr);
      EXPECT_EQ(S(Edits->YearBox()->text()), "");
      EXPECT_EQ(S(Edits->MonthEdit()->text()), "");
      EXPECT_EQ(S(Edits->DayEdit()->text()), "");
      EXPECT_EQ(S(Item->GetStringContent()), Text);
      // Filling the boxes must not count as an edit, or merely selecting the element would mark
      // the record as changed.
      EXPECT_FALSE(Doc.Changed());
      // A year typed is the date then.
      Enter(Edits->YearBox(), QStringLiteral("2001"));
      // The year stands alone: the month and day boxes were empty, so nothing is added for them.
      EXPECT_EQ(S(Item->GetStringContent()), "2001");
    }
  }
}

TEST(DateEdits, PickingADayInTheCalendar) {
  TDatePanel P;
  // Clearing the box takes the day out of the format, but the item still holds 15. That is why the
  // calendar below still selects 15 July.
  Enter(P.Day(), QString());  // dfYearMonth
  ASSERT_EQ(P.Item->DateFormat(), dfYearMonth);
  QCalendarWidget* Calendar = P.Edits->Calendar();
  EXPECT_EQ(Calendar->selectedDate(), QDate(2013, 7, 15));
  // The calendar widget handles its arrow keys in an inner item view, so the key press is sent
  // there.
  auto* Days = Calendar->findChild<QAbstractItemView*>();
  ASSERT_NE(Days, nullptr);
  // One step to the right is the next day, 15 to 16. The pick also brings the day back into the
  // format, so the text has all three parts again.
  QTest::keyClick(Days, Qt::Key_Right);
  EXPECT_EQ(P.Item->Day(), 16);
  EXPECT_EQ(P.Item->DateFormat(), dfYearMonthDay);
  EXPECT_EQ(S(P.Day()->text()), "16");
  EXPECT_EQ(S(P.Item->GetStringContent()), "20130716");

  // In a date-or-choice panel, picking a day also drops the choice.
  TPanelRecord Doc("<metadata><idinfo><citation><citeinfo><pubdate>Unknown</pubdate></citeinfo></citation>"
                   "</idinfo></metadata>");
  auto* PubDate = static_cast<TChoicePlusDateMetaDataItem*>(Doc.At("idinfo/citation/citeinfo/pubdate"));
  auto Panel = ShowPanel(PubDate);
  auto* List = Control<QComboBox>(Panel.get(), "comboChoices");
  EXPECT_EQ(S(List->currentText()), "Unknown");
  auto* Edits = Panel->findChild<TframeDateEdits*>();
  // The element held a choice and no date of its own, so the test names no expected day; below it
  // compares the text with the item's own formatted date.
  QTest::keyClick(Edits->Calendar()->findChild<QAbstractItemView*>(), Qt::Key_Left);
  // An index of -1 means that no entry of the list is selected.
  EXPECT_EQ(List->currentIndex(), -1);
  EXPECT_TRUE(PubDate->Choice().isEmpty());
  EXPECT_EQ(S(PubDate->GetStringContent()), S(FormatCsdgmDate(*PubDate)));
  EXPECT_EQ(PubDate->DateFormat(), dfYearMonthDay);
  // Choosing from the list leaves the date alone.
  const QString Date = FormatCsdgmDate(*PubDate);
  // With nothing selected, Down moves to the first entry, which is "Unknown".
  QTest::keyClick(List, Qt::Key_Down);
  EXPECT_EQ(S(PubDate->GetStringContent()), "Unknown");
  // The choice takes the place of the date in the element's text, while the date stays held
  // beneath it.
  EXPECT_EQ(S(FormatCsdgmDate(*PubDate)), S(Date));
}

TEST(DateEdits, AnImpossibleDateLeavesTheCalendar) {
  TDatePanel P;
  // The order matters: 31 is a real day while the month is still July, so the calendar moves to 31
  // July. The month typed next makes the date impossible, and the calendar stays on the last date
  // it could show.
  Enter(P.Day(), QStringLiteral("31"));
  Enter(P.Month(), QStringLiteral("2"));  // 31 February
  EXPECT_EQ(P.Item->Month(), 2);
  // The text falls back to year and month, since the day does not exist in February.
  EXPECT_EQ(P.Item->DateFormat(), dfYearMonth);
  EXPECT_EQ(P.Edits->Calendar()->selectedDate(), QDate(2013, 7, 31));
  EXPECT_TRUE(IsTinted(P.Day()));
}

TEST(TimeEdits, ConventionAndDifferential) {
  TPanelRecord Doc(PanelFixture());
  auto* Item = static_cast<TTimeMetaDataItem*>(Doc.At("dataqual/lineage/procstep/proctime"));
  auto Panel = ShowPanel(Item, QSize(420, 400));
  auto* Edits = Panel->findChild<TframeTimeEdits*>();
  ASSERT_NE(Edits, nullptr);
  TNumberBox* Hours = Edits->HoursBox();
  TNumberBox* Minutes = Edits->MinutesBox();
  // The differential only for local time with a differential.
  EXPECT_TRUE(Edits->RadioButton(tcLocal)->isChecked());
  EXPECT_FALSE(Hours->isEnabled());
  EXPECT_FALSE(Minutes->isEnabled());
  // Choosing this convention is what enables the two boxes, so it must come before anything is
  // typed into them.
  QTest::mouseClick(Edits->RadioButton(tcLocalDifferential), Qt::LeftButton);
  EXPECT_EQ(Item->FormatChoice(), tcLocalDifferential);
  EXPECT_TRUE(Hours->isEnabled());
  EXPECT_TRUE(Minutes->isEnabled());
  // The cases run one after another on the same panel, so each row also states what the other box
  // still holds. Minutes of 61 typed in the third row, for example, remain through the three hour
  // entries that follow.
  struct TCase {
    TNumberBox* Box;
    const char* Typed;
    int Hours, Minutes;
  };
  // What is typed is kept; what is out of range is tinted.
  const TCase Cases[] = {
      {Hours, "-5", -5, 0}, {Minutes, "60", -5, 60}, {Minutes, "61", -5, 61},
      {Hours, "14", 14, 61}, {Hours, "15", 15, 61}, {Hours, "-13", -13, 61}, {Minutes, "30", -13, 30},
      {Hours, "-12", -12, 30},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Enter(Case.Box, QString::fromLatin1(Case.Typed));
    EXPECT_EQ(Item->DifferentialHours(), Case.Hours);
    EXPECT_EQ(Item->DifferentialMinutes(), Case.Minutes);
    // Hours from -12 to 14 are untinted, both ends included: 14 and -12 pass, 15 and -13 are
    // tinted. Minutes are tinted from 60 on.
    EXPECT_EQ(IsTinted(Hours), Case.Hours < -12 || Case.Hours > 14);
    EXPECT_EQ(IsTinted(Minutes), Case.Minutes > 59);
  }
  // The last case leaves -12 hours and 30 minutes, written after the time as -1230.
  EXPECT_EQ(S(Item->GetStringContent()), "093000000-1230");
  QTest::mouseClick(Edits->RadioButton(tcUniversal), Qt::LeftButton);
  EXPECT_EQ(Item->FormatChoice(), tcUniversal);
  EXPECT_FALSE(Hours->isEnabled());
  // Universal time ends in Z, and the differential typed before no longer appears in the text.
  EXPECT_EQ(S(Item->GetStringContent()), "093000000Z");
  // The time itself, section by section.
  QTimeEdit* Time = Edits->TimeEdit();
  // The arrow key steps the current section, so the minutes are made current first: 09:30 becomes
  // 09:29 and the hour stays.
  Time->setCurrentSection(QDateTimeEdit::MinuteSection);
  QTest::keyClick(Time, Qt::Key_Down);
  EXPECT_EQ(S(Item->GetStringContent()), "092900000Z");
  EXPECT_TRUE(Doc.Changed());
}

TEST(TimeEdits, ChangingTheTimeDropsTheChoice) {
  TPanelRecord Doc("<metadata><idinfo><citation><citeinfo><pubtime>Unknown</pubtime></citeinfo></citation>"
                   "</idinfo></metadata>");
  auto* Item = static_cast<TChoicePlusTimeDataItem*>(Doc.At("idinfo/citation/citeinfo/pubtime"));
  auto Panel = ShowPanel(Item, QSize(420, 400));
  auto* List = Control<QComboBox>(Panel.get(), "comboChoices");
  EXPECT_EQ(S(List->currentText()), "Unknown");
  auto* Edits = Panel->findChild<TframeTimeEdits*>();
  // No time is typed here. Changing the convention is enough to count as setting the time, and so
  // to drop the choice.
  QTest::mouseClick(Edits->RadioButton(tcUniversal), Qt::LeftButton);
  EXPECT_EQ(List->currentIndex(), -1);
  // The record gave no time, so the text is compared with what the item itself formats instead of
  // a fixed value.
  EXPECT_EQ(S(Item->GetStringContent()), S(FormatCsdgmTime(*Item)));
  EXPECT_TRUE(Item->GetStringContent().endsWith(u'Z'));
}

// The tints of the box's sides, from the rule of each side.
TEST(ExtentPanel, SidesAreTintedByTheirRule) {
  struct TCase {
    const char* Name;
    // Typed in this order into one panel. The "mended" case relies on it: north 5 with south 10
    // tints both sides, and south 1 afterwards must clear both, north included although it was not
    // typed again.
    std::vector<std::pair<const char*, const char*>> Typed;  // box, text
    bool West, East, North, South;
    // The box's value as text, in the order west, east, north, south.
    const char* Value;
  };
  // The fixture's box: west -125, east -66.5, north 49.5, south 24.25.
  const TCase Cases[] = {
      {"west 180", {{"numbxEast", "180"}, {"numbxWest", "180"}}, false, false, false, false, "180 180 49.5 24.25"},
      {"across 180 degrees", {{"numbxWest", "178.2"}, {"numbxEast", "-178.9"}}, false, false, false, false,
       "178.2 -178.9 49.5 24.25"},
      {"south above north", {{"numbxNorth", "5"}, {"numbxSouth", "10"}}, false, false, true, true, "-125 -66.5 5 10"},
      {"beyond the globe: kept as typed, tinted", {{"numbxNorth", "95"}, {"numbxWest", "-200"}}, true, false, true,
       false, "-200 -66.5 95 24.25"},
      {"mended", {{"numbxNorth", "5"}, {"numbxSouth", "10"}, {"numbxSouth", "1"}}, false, false, false, false,
       "-125 -66.5 5 1"},
  };
  // A west side greater than the east side is no error: 178.2 to -178.9 is a box across the 180
  // degree line. South above north is one, and it tints both sides because either could be the
  // wrong one.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPanelRecord Doc(PanelFixture());
    TCustomMetaDataItem* Item = Doc.At("idinfo/spdom/bounding");
    auto Panel = ShowPanel(Item, QSize(400, 420));
    for (const auto& [Box, Text] : Case.Typed) {
      Enter(Control<QLineEdit>(Panel.get(), Box), QString::fromLatin1(Text));
    }
    EXPECT_EQ(IsTinted(Control<QWidget>(Panel.get(), "numbxWest")), Case.West);
    EXPECT_EQ(IsTinted(Control<QWidget>(Panel.get(), "numbxEast")), Case.East);
    EXPECT_EQ(IsTinted(Control<QWidget>(Panel.get(), "numbxNorth")), Case.North);
    EXPECT_EQ(IsTinted(Control<QWidget>(Panel.get(), "numbxSouth")), Case.South);
    // Values beyond the globe reach the record as typed, -200 and 95 here. The ring's grid
    // differs: it holds such values to the limits.
    EXPECT_EQ(S(ValueOf(Item)), Case.Value);
    // The box's tints and the row's mark come from the same rule.
    EXPECT_EQ(Case.West || Case.East || Case.North || Case.South, ValueValidity(*Item) == vmInvalidValue);
    EXPECT_TRUE(Doc.Changed());
  }
}

namespace {

// A ring's panel with its model checked as it changes.
struct TPolygonPanel {
  explicit TPolygonPanel(const QByteArray& AXml = PanelFixture()) : Doc(AXml) {}
  // Declared first because the item, the panel, the frame and the tester are built from it in
  // turn. In the reverse order of destruction the tester goes before the panel, and the panel
  // before the record.
  TPanelRecord Doc;
  TPolygonMetaDataItem* Item = static_cast<TPolygonMetaDataItem*>(Doc.At("idinfo/spdom/dsgpoly/dsgpolyo"));
  std::unique_ptr<TframeCustomMetaData> Panel = ShowPanel(Item, QSize(420, 480));
  TframePolygon* Frame = qobject_cast<TframePolygon*>(Panel.get());
  // In this mode an inconsistency in the model's signals or indexes ends the test run at once
  // instead of being collected.
  QAbstractItemModelTester Tester{Frame->GridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
  QString Cell(int ARow, int AColumn) const { return Frame->GridModel()->index(ARow, AColumn).data().toString(); }
  bool Red(int ARow, int AColumn) const { return Frame->GridModel()->CellMarked(ARow, AColumn); }
  // Goes through the real clipboard and the button. The current cell is where the paste starts, so
  // it is set before the click.
  void Paste(const QString& AText, int ARow = 0, int AColumn = 0) {
    QGuiApplication::clipboard()->setText(AText);
    Frame->Grid()->setCurrentIndex(Frame->GridModel()->index(ARow, AColumn));
    QTest::mouseClick(Frame->PasteButton(), Qt::LeftButton);
  }
};

}  // namespace

TEST(PolygonPanel, AShortRingIsPaddedOnlyOnScreen) {
  TPolygonPanel P("<metadata><idinfo><spdom><dsgpoly><dsgpolyo><grngpoin><gringlat>1</gringlat><gringlon>2</gringlon>"
                  "</grngpoin><grngpoin><gringlat>3</gringlat><gringlon>4</gringlon></grngpoin></dsgpolyo></dsgpoly>"
                  "</spdom></idinfo></metadata>");
  // The grid shows four rows where the ring has two vertices. The two rows added are not in the
  // item until something is edited.
  EXPECT_EQ(P.Frame->GridModel()->rowCount(), 4);
  EXPECT_EQ(P.Frame->RowsBox()->value(), 4);
  EXPECT_EQ(P.Item->Polygon().Count(), 2);
  // Below four is not possible.
  QTest::keyClick(P.Frame->RowsBox(), Qt::Key_Down);
  EXPECT_EQ(P.Frame->RowsBox()->value(), 4);
  EXPECT_EQ(P.Item->Polygon().Count(), 2);
  EXPECT_FALSE(P.Doc.Changed());
  // The first change writes the ring as shown.
  P.Frame->GridModel()->setData(P.Frame->GridModel()->index(3, 0), QStringLiteral("2"));
  P.Frame->GridModel()->setData(P.Frame->GridModel()->index(3, 1), QStringLiteral("1"));
  // Longitude comes first here, so the record's latitude 1 and longitude 2 read "2 1". The third
  // row was never typed into and is written with its zeros, because the whole ring as shown goes
  // into the record.
  EXPECT_EQ(S(ValueOf(P.Item)), "2 1;4 3;0 0;2 1");
  EXPECT_TRUE(P.Doc.Changed());
  // The last row now equals the first, 2 1, so the ring is closed and neither cell is marked.
  EXPECT_FALSE(P.Red(3, 0));
  EXPECT_FALSE(P.Red(3, 1));
}

TEST(PolygonPanel, TheSpinBoxGrowsAndShrinksTheRing) {
  TPolygonPanel P;
  QSpinBox* Rows = P.Frame->RowsBox();
  // Each key press adds one row, taking the fixture's ring from four vertices to six. New rows are
  // zeros at the end.
  QTest::keyClick(Rows, Qt::Key_Up);
  QTest::keyClick(Rows, Qt::Key_Up);
  EXPECT_EQ(P.Item->Polygon().Count(), 6);
  EXPECT_EQ(P.Frame->GridModel()->rowCount(), 6);
  EXPECT_EQ(S(P.Cell(5, 0)), "0");
  // The ring is not closed now: the last row differs from the first.
  EXPECT_TRUE(P.Red(5, 0));
  EXPECT_TRUE(P.Red(5, 1));
  QTest::keyClick(Rows, Qt::Key_Down);
  EXPECT_EQ(P.Item->Polygon().Count(), 5);
  // A number of rows typed is taken when the entry is done, not at every key.
  Retype(Rows, QStringLiteral("4"));
  // The spin box already shows 4, but the ring keeps five vertices until Return. Acting at every
  // key would cut the ring at half-typed numbers.
  EXPECT_EQ(P.Item->Polygon().Count(), 5);
  QTest::keyClick(Rows, Qt::Key_Return);
  EXPECT_EQ(P.Item->Polygon().Count(), 4);
  // Rows are taken from the end, so the fixture's four vertices are left as they were and the ring
  // is closed again.
  EXPECT_EQ(S(ValueOf(P.Item)), "-125 24.25;-125 49.5;-66.5 49.5;-125 24.25");
  EXPECT_FALSE(P.Red(3, 0));
  EXPECT_TRUE(P.Doc.Changed());
}

TEST(PolygonPanel, PastingRows) {
  struct TCase {
    const char* Name;
    const char* Text;
    int Row, Column;
    const char* Value;  // the ring afterwards
    int Rows;
    // All the marked cells: the loop below expects any cell not listed to be unmarked.
    std::vector<std::pair<int, int>> RedCells;
  };
  // Growing: three lines pasted at row index 2 need rows 2 to 4, so the ring becomes five long,
  // and its last row 50 60 is marked because it differs from the first. Unreadable text: "abc" and
  // "foo" are marked in their cells while the ring keeps the old 49.5 and -66.5 there. Limits: 200
  // and -95 become 180 and -90; the cell at 180 is marked, the one at -180 is not.
  const TCase Cases[] = {
      {"four rows", "1\t2\n3\t4\n5\t6\n1\t2\n", 0, 0, "1 2;3 4;5 6;1 2", 4, {}},
      {"five rows into four", "1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n1\t2", 0, 0, "1 2;3 4;5 6;7 8;1 2", 5, {}},
      {"from the second row", "10\t20\n30\t40", 1, 0, "-125 24.25;10 20;30 40;-125 24.25", 4, {}},
      {"growing from the third row", "10\t20\n30\t40\n50\t60", 2, 0, "-125 24.25;-125 49.5;10 20;30 40;50 60", 5,
       {{4, 0}, {4, 1}}},
      {"a line that is not two numbers", "1\t2\n3\tabc\nfoo\n1\t2", 0, 0, "1 2;3 49.5;-66.5 49.5;1 2", 4,
       {{1, 1}, {2, 0}}},
      {"quoted fields", "\"1\"\t\"2\"\n", 3, 0, "-125 24.25;-125 49.5;-66.5 49.5;1 2", 4, {{3, 0}, {3, 1}}},
      {"into the latitude column", "7\n8\n9", 0, 1, "-125 7;-125 8;-66.5 9;-125 24.25", 4, {{3, 1}}},
      {"latitude only, extra fields dropped", "7\t99\t5", 0, 1, "-125 7;-125 49.5;-66.5 49.5;-125 24.25", 4, {{3, 1}}},
      {"held inside the globe", "200\t-95\n-200\t95", 0, 0, "180 -90;-180 90;-66.5 49.5;-125 24.25", 4,
       {{0, 0}, {3, 0}, {3, 1}}},
      {"one value goes into the cell", "12.5", 2, 1, "-125 24.25;-125 49.5;-66.5 12.5;-125 24.25", 4, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPolygonPanel P;
    // A paste starting in the latitude column has one column to fill, so of "7\t99\t5" the 7 is
    // used and the rest dropped. The first row's latitude is then 7 and the last row's still
    // 24.25, which marks that last cell.
    P.Paste(QString::fromLatin1(Case.Text), Case.Row, Case.Column);
    EXPECT_EQ(S(ValueOf(P.Item)), Case.Value);
    EXPECT_EQ(P.Frame->GridModel()->rowCount(), Case.Rows);
    EXPECT_EQ(P.Frame->RowsBox()->value(), Case.Rows);
    for (int Row = 0; Row < Case.Rows; ++Row) {
      for (int Column = 0; Column < 2; ++Column) {
        const bool Expected = std::find(Case.RedCells.begin(), Case.RedCells.end(), std::make_pair(Row, Column)) !=
                              Case.RedCells.end();
        EXPECT_EQ(P.Red(Row, Column), Expected) << Row << "," << Column << " " << S(P.Cell(Row, Column));
      }
    }
    EXPECT_TRUE(P.Doc.Changed());
  }
}

TEST(PolygonPanel, CellsShowWhatIsHeld) {
  TPolygonPanel P;
  QAbstractItemModel* Model = P.Frame->GridModel();
  // A text that is no number stays in its cell, red, and out of the ring.
  Model->setData(Model->index(1, 1), QStringLiteral("north"));
  EXPECT_EQ(S(P.Cell(1, 1)), "north");
  EXPECT_TRUE(P.Red(1, 1));
  // The cell and the ring part here: the cell shows the rejected text, the ring keeps its last
  // number, and so the record is not changed.
  EXPECT_EQ(P.Item->Polygon().Items(1).Latitude(), 49.5);
  EXPECT_FALSE(P.Doc.Changed());
  Model->setData(Model->index(1, 1), QStringLiteral("-95"));
  // A readable number replaces the rejected text and is held to the limit, -95 to -90. The mark
  // goes, since the cell and the ring agree again.
  EXPECT_EQ(S(P.Cell(1, 1)), "-90");
  EXPECT_EQ(P.Item->Polygon().Items(1).Latitude(), -90);
  EXPECT_FALSE(P.Red(1, 1));
  Model->setData(Model->index(2, 0), QStringLiteral("200"));
  EXPECT_EQ(S(P.Cell(2, 0)), "180");
  EXPECT_EQ(P.Item->Polygon().Items(2).Longitude(), 180);
  EXPECT_TRUE(P.Red(2, 0));
  // An open ring marks its last row.
  Model->setData(Model->index(3, 1), QStringLiteral("25"));
  // The closing rule works cell by cell: latitude 25 differs from the first row's 24.25 and is
  // marked, while the longitude still matches.
  EXPECT_TRUE(P.Red(3, 1));
  EXPECT_FALSE(P.Red(3, 0));
  EXPECT_EQ(Model->index(3, 1).data(Qt::BackgroundRole).value<QBrush>().color(), InvalidTintColor());
  // An unmarked cell gives no background at all, so the view paints its usual one.
  EXPECT_FALSE(Model->index(3, 0).data(Qt::BackgroundRole).isValid());
  // The columns run longitude, latitude, the reverse of the record's own elements, where gringlat
  // comes before gringlon.
  EXPECT_EQ(S(Model->headerData(0, Qt::Horizontal).toString()), "Longitude");
  EXPECT_EQ(S(Model->headerData(1, Qt::Horizontal).toString()), "Latitude");
  EXPECT_TRUE(P.Doc.Changed());
}

TEST(PolygonPanel, PasteWithoutTextOrCellDoesNothing) {
  TPolygonPanel P;
  const QString Before = ValueOf(P.Item);
  // The first press meets an empty clipboard. The second has text but no current cell, because an
  // invalid index clears it, and so no place to start.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(P.Frame->PasteButton(), Qt::LeftButton);
  P.Frame->Grid()->setCurrentIndex(QModelIndex());
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2"));
  QTest::mouseClick(P.Frame->PasteButton(), Qt::LeftButton);
  EXPECT_EQ(S(ValueOf(P.Item)), S(Before));
  EXPECT_FALSE(P.Doc.Changed());
}

TEST(PolygonPanel, CopyAndPasteWithTheKeyboard) {
  TPolygonPanel P;
  QTableView* Grid = P.Frame->Grid();
  P.Panel->activateWindow();
  // Keyboard focus needs an active window, so the test stops here if the window does not become
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(P.Panel.get()));
  Grid->setFocus();
  Grid->selectAll();
  QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
  // Tabs between the columns and a line end after every row, the last included: the form that
  // pasting reads back.
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "-125\t24.25\n-125\t49.5\n-66.5\t49.5\n-125\t24.25\n");
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4"));
  // Moves the start of the paste to the third row, so the two lines replace rows 2 and 3. The ring
  // is left open, as a paste does not close it.
  Grid->setCurrentIndex(Grid->model()->index(2, 0));
  QTest::keyClick(Grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(S(ValueOf(P.Item)), "-125 24.25;-125 49.5;1 2;3 4");
}
