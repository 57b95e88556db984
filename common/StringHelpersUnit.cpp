/*
 * Changes the case of ASCII letters by code value and sorts through one shared US English
 * collator, so the process locale affects neither.
 */
#include "StringHelpersUnit.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

QString AsciiLower(const QString& AText) {
  QString Result = AText;
  for (QChar& C : Result) {
    const char16_t U = C.unicode();
    if (U >= u'A' && U <= u'Z') {
      // The distance is 32: 'A' (65) becomes 'a' (97).
      C = QChar(static_cast<char16_t>(U + (u'a' - u'A')));
    }
  }
  return Result;
}

QString AsciiUpper(const QString& AText) {
  QString Result = AText;
  for (QChar& C : Result) {
    const char16_t U = C.unicode();
    if (U >= u'a' && U <= u'z') {
      C = QChar(static_cast<char16_t>(U - (u'a' - u'A')));
    }
  }
  return Result;
}

namespace {
const QCollator& CaseInsensitiveCollator() {
  // Built on the first call and reused by later ones.
  static const QCollator Collator = [] {
    QCollator C{QLocale(QLocale::English, QLocale::UnitedStates)};
    C.setCaseSensitivity(Qt::CaseInsensitive);
    return C;
  }();
  return Collator;
}
}  // namespace

int CompareIgnoringCase(const QString& A, const QString& B) {
  return CaseInsensitiveCollator().compare(A, B);
}

void SortIgnoringCase(QStringList& AList) {
  // Stable, so strings that compare equal, such as "a" and "A", keep their order.
  std::stable_sort(AList.begin(), AList.end(),
                   [](const QString& A, const QString& B) { return CompareIgnoringCase(A, B) < 0; });
}
