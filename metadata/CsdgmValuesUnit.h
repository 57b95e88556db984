// The text forms of CSDGM values: numbers, calendar dates and times of day, written with
// "." as decimal separator whatever the locale, and read in the forms files use.
#pragma once

#include "MetaDataInterfacesUnit.h"

#include <QString>
#include <QStringView>

// General number format: up to 15 significant digits, trailing zeros and an unneeded point
// dropped; fixed notation when the value has at most 15 integer digits and its magnitude is
// at least 0.0001 (or it is 0), else scientific with "E" (0.000001 gives 1E-6).
QString FormatCsdgmNumber(double AValue);
// Four-digit year (at least), then month and day as DateFormat says; "bc" for years 0 to
// -9999, "cc" and the year alone for -10000 and before.
QString FormatCsdgmDate(const IDate& ADate);
QString FormatCsdgmDate(int AYear, int AMonth, int ADay, TDateFormat AFormat);
// hhmmss and three digits of milliseconds, then nothing, "+hhmm"/"-hhmm" or "Z".
QString FormatCsdgmTime(const ITime& ATime);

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
