/*
 * Checks how numbers, dates and times turn into record text and back. Most tests walk a table of
 * cases, and each parsing table mixes accepted forms with refused ones. A refused number shows as
 * the fallback the caller passed in; a refused date or time shows as false, and the tests also
 * look at what the item holds afterwards.
 */
#include "CsdgmValuesUnit.h"
#include "MetaDataElementsUnit.h"

#include <gtest/gtest.h>

#include <cmath>

// Pins where plain notation ends: 0.0001 stays plain but 0.00005 becomes "5E-5", and 15 whole
// digits stay plain but 1e15 becomes "1E15". Exponents carry no plus sign or padding, a third is
// cut to 15 digits, and negative zero loses its sign.
TEST(CsdgmNumber, GeneralFormat) {
  const struct {
    double Value;
    const char* Text;
  } Cases[] = {{0.000001, "1E-6"}, {0.0001, "0.0001"},   {0.00005, "5E-5"},        {2.5, "2.5"},
               {100.0, "100"},     {0, "0"},             {-7, "-7"},               {-0.0, "0"},
               {1e15, "1E15"},     {123456789012345.0, "123456789012345"},       {1.0 / 3, "0.333333333333333"},
               {-1.25e-7, "-1.25E-7"}, {2147483647.0, "2147483647"}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(FormatCsdgmNumber(Case.Value), QString::fromLatin1(Case.Text)) << Case.Text;
  }
}

// Accepted are a decimal comma, D or d as the exponent letter, and an exponent with only its sign:
// "1.5+03" is 1500. A second sign, as in "1-2-3", is refused.
TEST(CsdgmNumber, Parsing) {
  const struct {
    const char* Text;
    double Value;
  } Cases[] = {{"12,5", 12.5},   {"1.5D+03", 1500}, {"1.5+03", 1500}, {"1.5d3", 1500}, {"-7", -7},
               {"  42 \t", 42},  {"abc", -1},       {"", -1},         {"1.5E-3", 0.0015}, {"+3", 3},
               {".5", 0.5},      {"1e", -1},        {"1-2-3", -1},    {"Unknown", -1}};
  for (const auto& Case : Cases) {
    // The -1 is the fallback for unreadable text. No readable case has that value, so the two
    // cannot be confused.
    EXPECT_DOUBLE_EQ(ParseCsdgmNumber(QString::fromLatin1(Case.Text), -1), Case.Value) << Case.Text;
  }
}

// Years up to 0 get a prefix in place of a minus sign: -500 is "bc0500" and -12000 is "cc12000",
// the latter without month and day even when the format asks for them. Short years are padded to
// four digits.
TEST(CsdgmDate, Formatting) {
  const struct {
    int Year, Month, Day;
    TDateFormat Format;
    const char* Text;
  } Cases[] = {{0, 1, 1, dfYearMonthDay, "bc00000101"}, {-500, 1, 1, dfYear, "bc0500"},
               {-12000, 3, 4, dfYearMonthDay, "cc12000"}, {1999, 7, 1, dfYearMonth, "199907"},
               {12, 1, 1, dfYear, "0012"},                {2024, 3, 5, dfYearMonthDay, "20240305"},
               {2024, 3, 5, dfYear, "2024"}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(FormatCsdgmDate(Case.Year, Case.Month, Case.Day, Case.Format), QString::fromLatin1(Case.Text));
  }
  // The shorter text must not alter the item: the year is still -12000 after it was written.
  TDateMetaDataItem Date;
  Date.SetYear(-12000);
  Date.SetDateFormat(dfYearMonthDay);
  EXPECT_EQ(Date.GetStringContent(), QStringLiteral("cc12000"));
  EXPECT_EQ(Date.Year(), -12000);
}

TEST(CsdgmDate, Parsing) {
  // The number of digits decides the format. The month's range is not checked, so "199913" gives
  // month 13. A refused text can still change the item: "2001xx" returns false but leaves the year
  // 2001.
  const struct {
    const char* Text;
    bool Ok;
    int Year, Month, Day;
    TDateFormat Format;
  } Cases[] = {{"bc1200", true, -1200, 1, 1, dfYear},      {"cc15000", true, -15000, 1, 1, dfYear},
               {"19990704", true, 1999, 7, 4, dfYearMonthDay}, {"199913", true, 1999, 13, 1, dfYearMonth},
               {"2001", true, 2001, 1, 1, dfYear},         {"Unknown", false, 1, 1, 1, dfYearMonthDay},
               {"", false, 1, 1, 1, dfYearMonthDay},       {"2001xx", false, 2001, 1, 1, dfYear}};
  for (const auto& Case : Cases) {
    TDateMetaDataItem Date;
    // Starting from 1 for each part shows which ones the text set and which it left alone.
    Date.SetYear(1);
    Date.SetMonth(1);
    Date.SetDay(1);
    EXPECT_EQ(ParseCsdgmDate(Date, QString::fromLatin1(Case.Text)), Case.Ok) << Case.Text;
    EXPECT_EQ(Date.Year(), Case.Year) << Case.Text;
    EXPECT_EQ(Date.Month(), Case.Month) << Case.Text;
    EXPECT_EQ(Date.Day(), Case.Day) << Case.Text;
    EXPECT_EQ(Date.DateFormat(), Case.Format) << Case.Text;
  }
}

TEST(CsdgmTime, FormattingAndReadingBack) {
  TTimeMetaDataItem Time;
  // Time is held as a fraction of a day, so 0.5 is noon. It is written as hours, minutes, seconds
  // and three digits of milliseconds.
  Time.SetTime(0.5);
  Time.SetFormatChoice(tcUniversal);
  EXPECT_EQ(Time.GetStringContent(), QStringLiteral("120000000Z"));
  Time.SetFormatChoice(tcLocalDifferential);
  Time.SetDifferentialHours(2);
  Time.SetDifferentialMinutes(30);
  EXPECT_EQ(Time.GetStringContent(), QStringLiteral("120000000+0230"));
  Time.SetTime((14 + 30 / 60.0 + 15 / 3600.0) / 24);
  Time.SetDifferentialHours(-5);
  Time.SetDifferentialMinutes(0);
  EXPECT_EQ(Time.GetStringContent(), QStringLiteral("143015000-0500"));

  // Every written form reads back as the same time.
  for (const char* Text : {"143015000-0500", "000000000", "235959999Z", "120000500+0230", "000000000-0030"}) {
    // The texts probe the edges: the last millisecond of the day must not round up to midnight,
    // and "-0030" must keep its minus although its hours are zero.
    TTimeMetaDataItem Read;
    ASSERT_TRUE(ParseCsdgmTime(Read, QString::fromLatin1(Text))) << Text;
    EXPECT_EQ(Read.GetStringContent(), QString::fromLatin1(Text));
  }
}

TEST(CsdgmTime, Parsing) {
  // Digits after the sixth are a fraction of a second: "1430155" is 14 * 3600 + 30 * 60 + 15.5 =
  // 52215.5. Seconds are required, but one digit will do: "14301" ends in second 1, "1430" is
  // refused.
  const struct {
    const char* Text;
    bool Ok;
    double Seconds;  // of the day
    TTimeChoice Choice;
  } Cases[] = {{"143015", true, 52215, tcLocal},        {"1430155", true, 52215.5, tcLocal},
               {"14301512", true, 52215.12, tcLocal},   {"143015000Z", true, 52215, tcUniversal},
               {"21550500", true, 78905, tcLocal},      {"1430", false, 0, tcLocal},
               {"14301", true, 52201, tcLocal},         {"12ab00", false, 0, tcLocal},
               {"", false, 0, tcLocal}};
  for (const auto& Case : Cases) {
    TTimeMetaDataItem Time;
    EXPECT_EQ(ParseCsdgmTime(Time, QString::fromLatin1(Case.Text)), Case.Ok) << Case.Text;
    // A fraction of a day is rarely exact in binary, hence the tolerance. Refused texts leave a
    // new item at 0.
    EXPECT_NEAR(Time.Time() * 86400, Case.Seconds, 1e-6) << Case.Text;
    EXPECT_EQ(Time.FormatChoice(), Case.Choice) << Case.Text;
  }
  TTimeMetaDataItem Differential;
  ASSERT_TRUE(ParseCsdgmTime(Differential, QStringLiteral("080000-0030")));
  // Zero hours cannot carry a sign, so the minutes hold it.
  EXPECT_EQ(Differential.DifferentialHours(), 0);
  EXPECT_EQ(Differential.DifferentialMinutes(), -30);
  // A bad differential makes the whole text fail, even after a good time.
  EXPECT_FALSE(ParseCsdgmTime(Differential, QStringLiteral("080000+xx30")));
}
