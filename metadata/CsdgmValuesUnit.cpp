/*
 * Writes numbers, calendar dates and times of day as CSDGM text and reads such text back. The
 * readers check the characters themselves before they convert, and report bad text by answering
 * false or the caller's default. The date and time readers store parts in the object passed in
 * while they are still reading, so a false answer can leave it partly changed. HoldsDateFields
 * ties both directions together by formatting a date's fields and comparing the result with the
 * text.
 */
#include "CsdgmValuesUnit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// AWidth is a minimum: 7 at width 2 gives 07, while 12345 at width 4 keeps its five digits.
QString ZeroPadded(long long AValue, int AWidth) {
  return QStringLiteral("%1").arg(AValue, AWidth, 10, QLatin1Char('0'));
}

// A run of ASCII digits, possibly signed, as an integer (false for anything else).
bool ReadInteger(QStringView AText, int& AValue) {
  if (AText.isEmpty()) {
    return false;
  }
  qsizetype Start = 0;
  if (AText[0] == u'+' || AText[0] == u'-') {
    Start = 1;
  }
  // A sign with no digit after it is no number.
  if (Start == AText.size()) {
    return false;
  }
  long long Value = 0;
  for (qsizetype I = Start; I < AText.size(); ++I) {
    const QChar C = AText[I];
    if (C < u'0' || C > u'9') {
      return false;
    }
    Value = Value * 10 + (C.unicode() - u'0');
    // Checked after each digit, so Value cannot overflow however long the text is. The limit
    // applies before the sign, which makes -2147483647 the lowest number read.
    if (Value > 2147483647LL) {
      return false;
    }
  }
  AValue = static_cast<int>(AText[0] == u'-' ? -Value : Value);
  return true;
}

// Unlike ReadInteger this refuses signs, and it refuses an empty text too, so a missing part
// counts as an error.
bool AllDigits(QStringView AText) {
  if (AText.isEmpty()) {
    return false;
  }
  for (const QChar C : AText) {
    if (C < u'0' || C > u'9') {
      return false;
    }
  }
  return true;
}

// Sign, digits, optional fraction, optional exponent; at least one digit before the exponent.
bool IsPlainNumber(const QByteArray& AText) {
  qsizetype I = 0;
  const qsizetype N = AText.size();
  if (I < N && (AText[I] == '+' || AText[I] == '-')) {
    ++I;
  }
  int Digits = 0;
  while (I < N && AText[I] >= '0' && AText[I] <= '9') {
    ++I;
    ++Digits;
  }
  if (I < N && AText[I] == '.') {
    ++I;
    while (I < N && AText[I] >= '0' && AText[I] <= '9') {
      ++I;
      ++Digits;
    }
  }
  // Digits counts both sides of the point, so "5." and ".5" pass while "." and a lone sign fail.
  if (Digits == 0) {
    return false;
  }
  if (I < N && (AText[I] == 'e' || AText[I] == 'E')) {
    ++I;
    if (I < N && (AText[I] == '+' || AText[I] == '-')) {
      ++I;
    }
    int ExponentDigits = 0;
    while (I < N && AText[I] >= '0' && AText[I] <= '9') {
      ++I;
      ++ExponentDigits;
    }
    if (ExponentDigits == 0) {
      return false;
    }
  }
  // Characters left over after the number, such as a second point, make the text fail.
  return I == N;
}

}  // namespace

int CsdgmDaysInMonth(int AYear, int AMonth) {
  if (AYear < 1) {
    return 31;
  }
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup, which would otherwise read outside Days.
  if (AMonth < 1 || AMonth > 12) {
    return 31;
  }
  // 2000 divides by 400 and is a leap year; 1900 divides by 100 but not by 400 and is not.
  const bool Leap = (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
  return AMonth == 2 && Leap ? 29 : Days[AMonth - 1];
}

TDateFormat CsdgmDateFormatFor(int AYear, std::optional<int> AMonth, std::optional<int> ADay) {
  if (AYear < -9999 || !AMonth || *AMonth < 1 || *AMonth > 12) {
    return dfYear;
  }
  // The month is known to be from 1 to 12 here. 29 February 2023 is past that month's 28 days, so
  // only year and month count.
  if (ADay && *ADay >= 1 && *ADay <= CsdgmDaysInMonth(AYear, *AMonth)) {
    return dfYearMonthDay;
  }
  return dfYearMonth;
}

QString FormatCsdgmNumber(double AValue) {
  if (std::isnan(AValue)) {
    return QStringLiteral("NAN");
  }
  if (std::isinf(AValue)) {
    return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  }
  // Negative zero also compares equal to 0, so it is written without a sign.
  if (AValue == 0) {
    return QStringLiteral("0");
  }
  char Buffer[64];
  // to_chars ignores the locale, which keeps the decimal separator a point. It writes at least two
  // exponent digits, as in 1e-06, and the code below shortens that to 1E-6.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), AValue, std::chars_format::general, 15);
  const QByteArray Text(Buffer, static_cast<qsizetype>(Result.ptr - Buffer));
  const qsizetype E = Text.indexOf('e');
  if (E < 0) {
    return QString::fromLatin1(Text);
  }
  // Mantissa as written (no trailing zeros in general format), exponent without "+" and
  // without leading zeros.
  QByteArray Out = Text.left(E);
  Out += 'E';
  qsizetype I = E + 1;
  if (Text[I] == '-') {
    Out += '-';
    ++I;
  } else if (Text[I] == '+') {
    ++I;
  }
  // Stops before the last character so that at least one exponent digit remains.
  while (I < Text.size() - 1 && Text[I] == '0') {
    ++I;
  }
  Out += Text.mid(I);
  return QString::fromLatin1(Out);
}

QString FormatCsdgmDate(int AYear, int AMonth, int ADay, TDateFormat AFormat) {
  // Widened before it is negated below, since the lowest int has no positive counterpart.
  const long long Year = AYear;
  if (Year <= -10000) {
    return QStringLiteral("cc") + ZeroPadded(-Year, 4);
  }
  // The prefix stands in for the minus sign: year -44 gives bc0044, year 0 gives bc0000 and year
  // 800 gives 0800.
  QString Text = Year <= 0 ? QStringLiteral("bc") + ZeroPadded(-Year, 4) : ZeroPadded(Year, 4);
  if (AFormat == dfYearMonth || AFormat == dfYearMonthDay) {
    Text += ZeroPadded(AMonth, 2);
  }
  if (AFormat == dfYearMonthDay) {
    Text += ZeroPadded(ADay, 2);
  }
  return Text;
}

// The comparison is exact apart from outer blanks, so a date spelled differently from what
// FormatCsdgmDate writes does not count.
bool HoldsDateFields(const QString& AText, const IDate& ADate) {
  const QString Text = AText.trimmed();
  return !Text.isEmpty() && Text == FormatCsdgmDate(ADate);
}

QString FormatCsdgmDate(const IDate& ADate) {
  return FormatCsdgmDate(ADate.Year(), ADate.Month(), ADate.Day(), ADate.DateFormat());
}

QString FormatCsdgmTime(const ITime& ATime) {
  // Time is a fraction of a day: 0.5 becomes 43200000 ms and is written 120000000. Rounding to
  // whole milliseconds first lets a carry reach the seconds, minutes and hours.
  long long Milliseconds = std::llround(ATime.Time() * 86400000.0);
  // A time just short of midnight can round up to 86400000, which would print as hour 24; it stays
  // at 235959999 instead.
  Milliseconds = std::clamp(Milliseconds, 0LL, 86399999LL);
  const long long Hours = Milliseconds / 3600000;
  const long long Minutes = Milliseconds / 60000 % 60;
  const long long Seconds = Milliseconds / 1000 % 60;
  QString Text = ZeroPadded(Hours, 2) + ZeroPadded(Minutes, 2) + ZeroPadded(Seconds, 2) +
                 ZeroPadded(Milliseconds % 1000, 3);
  switch (ATime.FormatChoice()) {
    case tcLocal:
      break;
    case tcLocalDifferential: {
      // A differential under one hour west of universal time keeps its sign in the minutes.
      const bool Negative = ATime.DifferentialHours() < 0 ||
                            (ATime.DifferentialHours() == 0 && ATime.DifferentialMinutes() < 0);
      Text += Negative ? QLatin1Char('-') : QLatin1Char('+');
      Text += ZeroPadded(std::abs(ATime.DifferentialHours()), 2);
      Text += ZeroPadded(std::abs(ATime.DifferentialMinutes()), 2);
      break;
    }
    case tcUniversal:
      Text += QLatin1Char('Z');
      break;
  }
  return Text;
}

double ParseCsdgmNumber(QStringView AText, double ADefault) {
  // Trim blanks and control characters.
  qsizetype First = 0;
  qsizetype Last = AText.size();
  while (First < Last && AText[First].unicode() <= u' ') {
    ++First;
  }
  while (Last > First && AText[Last - 1].unicode() <= u' ') {
    --Last;
  }
  QByteArray Text;
  Text.reserve(Last - First + 1);
  for (qsizetype I = First; I < Last; ++I) {
    const char16_t C = AText[I].unicode();
    if (C > 127) {
      return ADefault;
    }
    char Ch = static_cast<char>(C);
    // A comma is a decimal separator here, never a thousands separator: "1,234" reads as 1.234,
    // and "1,234,567" ends up with two points and is refused.
    if (Ch == ',') {
      Ch = '.';
    } else if (Ch == 'd' || Ch == 'D') {
      Ch = 'e';
    }
    Text += Ch;
  }
  // A Fortran exponent written without its letter: 1.5+3 is 1.5E+3.
  const qsizetype Plus = Text.indexOf('+', 1);
  const qsizetype Minus = Text.indexOf('-', 1);
  const qsizetype Sign = std::max(Plus, Minus);
  if (Sign > 0 && Text[Sign - 1] != 'e' && Text[Sign - 1] != 'E') {
    Text.insert(Sign, 'E');
  }
  // from_chars would also take words such as "inf" and "nan". This check refuses them, so the NAN
  // and INF that FormatCsdgmNumber writes read back as ADefault.
  if (!IsPlainNumber(Text)) {
    return ADefault;
  }
  const char* Begin = Text.constData();
  const char* End = Begin + Text.size();
  // from_chars does not accept a leading plus. The check above guarantees a digit, so the text is
  // not empty here.
  if (*Begin == '+') {
    ++Begin;
  }
  double Value = 0;
  const auto Result = std::from_chars(Begin, End, Value);
  // A number beyond the range of double, such as 1E999, also gives ADefault.
  if (Result.ec != std::errc() || Result.ptr != End) {
    return ADefault;
  }
  return Value;
}

namespace {

// Step 4 of reading a date: year, then optional month and day.
bool ParseCalendarDate(IDate& ADate, QStringView AText) {
  int Value = 0;
  if (!ReadInteger(AText.left(4), Value)) {
    return false;
  }
  ADate.SetYear(Value);
  // The format is raised only after its part has been read, so it names the last part stored: 1999
  // gives the year, 199907 adds the month and 19990715 the day.
  ADate.SetDateFormat(dfYear);
  if (AText.size() <= 4) {
    return true;
  }
  if (!ReadInteger(AText.mid(4, 2), Value)) {
    return false;
  }
  ADate.SetMonth(Value);
  ADate.SetDateFormat(dfYearMonth);
  if (AText.size() <= 6) {
    return true;
  }
  if (!ReadInteger(AText.mid(6, 2), Value)) {
    return false;
  }
  ADate.SetDay(Value);
  ADate.SetDateFormat(dfYearMonthDay);
  return true;
}

}  // namespace

bool ParseCsdgmDate(IDate& ADate, const QString& AText) {
  const QStringView Text = QStringView(AText).trimmed();
  if (Text.isEmpty()) {
    return false;
  }
  const QString Prefix = Text.left(2).toString().toLower();
  if (Prefix == QLatin1String("cc")) {
    ADate.SetDateFormat(dfYear);
    int Value = 0;
    if (!ReadInteger(Text.mid(2), Value)) {
      return false;
    }
    // Everything after "cc" is the year, without month or day: "cc10000" gives -10000.
    ADate.SetYear(-Value);
    return true;
  }
  if (Prefix == QLatin1String("bc")) {
    const bool Result = ParseCalendarDate(ADate, Text.mid(2));
    // The digits are read as a positive year and then negated: "bc00440315" gives year -44, month
    // 3, day 15.
    ADate.SetYear(-ADate.Year());
    return Result;
  }
  return ParseCalendarDate(ADate, Text);
}

bool ParseCsdgmTime(ITime& ATime, const QString& AText) {
  const QStringView Text = QStringView(AText).trimmed();
  if (Text.isEmpty()) {
    return false;
  }
  qsizetype P = -1;
  int Sign = 1;
  // The first marker found ends the time of day, and its kind sets the format. For "12300050-0530"
  // the time part is "12300050" and the differential is -5 hours, 30 minutes.
  if ((P = Text.indexOf(u'+')) >= 0) {
    ATime.SetFormatChoice(tcLocalDifferential);
  } else if ((P = Text.indexOf(u'-')) >= 0) {
    ATime.SetFormatChoice(tcLocalDifferential);
    Sign = -1;
  } else if ((P = Text.indexOf(u'Z')) >= 0) {
    ATime.SetFormatChoice(tcUniversal);
  } else {
    ATime.SetFormatChoice(tcLocal);
  }
  QStringView TimePart = Text;
  if (P >= 0) {
    TimePart = Text.left(P);
    if (ATime.FormatChoice() == tcLocalDifferential) {
      const QStringView Differential = Text.mid(P + 1, 4);
      int Hours = 0;
      int Minutes = 0;
      // AllDigits comes first because ReadInteger alone would accept a second sign.
      if (!AllDigits(Differential.left(2)) || !ReadInteger(Differential.left(2), Hours)) {
        return false;
      }
      if (!AllDigits(Differential.mid(2, 2)) || !ReadInteger(Differential.mid(2, 2), Minutes)) {
        return false;
      }
      ATime.SetDifferentialHours(Sign * Hours);
      // Under one hour west of universal time, the minutes carry the sign.
      ATime.SetDifferentialMinutes(Sign < 0 && Hours == 0 ? -Minutes : Minutes);
    }
  }
  const QStringView HoursText = TimePart.left(2);
  const QStringView MinutesText = TimePart.mid(2, 2);
  // Without seconds this stays empty and fails the digit check below, so "1230" is not a time.
  const QStringView SecondsText = TimePart.size() > 4 ? TimePart.mid(4) : QStringView();
  if (!AllDigits(HoursText) || !AllDigits(MinutesText) || !AllDigits(SecondsText)) {
    return false;
  }
  double Seconds = 0;
  if (SecondsText.size() <= 2) {
    Seconds = SecondsText.toInt();
  } else {
    // Two digits of whole seconds, then the decimal fraction.
    Seconds = SecondsText.left(2).toInt();
    double Scale = 0.1;
    // Each digit weighs a tenth of the one before: "0050" is 0 whole seconds plus 5 * 0.1 + 0 *
    // 0.01, or 0.5 seconds.
    for (const QChar C : SecondsText.mid(2)) {
      Seconds += (C.unicode() - u'0') * Scale;
      Scale /= 10;
    }
  }
  const double Hours = HoursText.toInt();
  const double Minutes = MinutesText.toInt();
  // Stored as a fraction of a day, the unit FormatCsdgmTime reads: 18 hours give 0.75.
  ATime.SetTime((Hours + Minutes / 60.0 + Seconds / 3600.0) / 24.0);
  return true;
}
