// The text forms of CSDGM values: numbers, calendar dates and times of day, written with
// "." as decimal separator whatever the locale, and read in the forms files use.
#pragma once

#include "MetaDataInterfacesUnit.h"

#include <QString>
#include <QStringView>

#include <optional>

// General number format: up to 15 significant digits, trailing zeros and an unneeded point
// dropped; fixed notation when the value has at most 15 integer digits and its magnitude is
// at least 0.0001 (or it is 0), else scientific with "E" (0.000001 gives 1E-6).
QString FormatCsdgmNumber(double AValue);
// Four-digit year (at least), then month and day as DateFormat says; "bc" for years 0 to
// -9999, "cc" and the year alone for -10000 and before.
QString FormatCsdgmDate(const IDate& ADate);
QString FormatCsdgmDate(int AYear, int AMonth, int ADay, TDateFormat AFormat);
// The date fields of ADate are the value its element holds: the element's text (AText) is
// the date they form. Not so for an empty text, a choice, or a text kept as read that is no
// date: the date panel then shows no date rather than the fields' stand-in (today's).
bool HoldsDateFields(const QString& AText, const IDate& ADate);
// hhmmss and three digits of milliseconds, then nothing, "+hhmm"/"-hhmm" or "Z".
QString FormatCsdgmTime(const ITime& ATime);

// The days of month AMonth (1 to 12) of year AYear, counting leap years from year 1 on; 31
// for every month of a year before 1, where the calendar does not reach.
int CsdgmDaysInMonth(int AYear, int AMonth);
// Which parts of a date being entered are significant: the year alone for a year below
// -9999 or without a month from 1 to 12; otherwise the year and month, and the day too when
// it lies from 1 to the days of that month.
TDateFormat CsdgmDateFormatFor(int AYear, std::optional<int> AMonth, std::optional<int> ADay);

// A CSDGM number: blanks trimmed, "," read as ".", Fortran exponents ("d", "D", or a sign
// without letter as in 1.5+3). ADefault when the text is not a number.
double ParseCsdgmNumber(QStringView AText, double ADefault);
// Fills ADate from a CSDGM date text, each part stored as soon as it is read; answers
// whether the text was a date.
bool ParseCsdgmDate(IDate& ADate, const QString& AText);
// Fills ATime from a CSDGM time text; answers whether the text was a time. The seconds
// part (characters 5 on) is two digits of whole seconds followed by any number of digits
// of a decimal fraction (so hhmmss, hhmmssd, hhmmssdd, hhmmssddd...); a single digit is
// whole seconds.
bool ParseCsdgmTime(ITime& ATime, const QString& AText);
