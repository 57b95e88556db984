#include "ShellOpenUnit.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>

QUrl ShellAddress(const QString& ADocument) {
  const QString Text = ADocument.trimmed();
  // A scheme of two or more letters: "C:\..." (one letter, a drive) stays a file name.
  static const QRegularExpression Scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  if (Scheme.match(Text).hasMatch()) {
    return QUrl(Text, QUrl::TolerantMode);
  }
  return QUrl::fromLocalFile(QDir::fromNativeSeparators(QDir::current().absoluteFilePath(Text)));
}

bool OpenInShell(const QString& ADocument) {
  if (ADocument.trimmed().isEmpty()) {
    return false;
  }
  return QDesktopServices::openUrl(ShellAddress(ADocument));
}
