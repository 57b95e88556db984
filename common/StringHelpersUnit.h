// Text helpers used by both programs.
#pragma once

#include <QString>
#include <QStringList>

// Lower case of the letters A to Z only; every other character unchanged.
QString AsciiLower(const QString& AText);
// Upper case of the letters a to z only.
QString AsciiUpper(const QString& AText);

// Locale-aware comparison ignoring letter case ("sorted ignoring case"), independent of the
// process locale: <0, 0 or >0.
int CompareIgnoringCase(const QString& A, const QString& B);
void SortIgnoringCase(QStringList& AList);
