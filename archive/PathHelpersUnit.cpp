#include "PathHelpersUnit.h"

#include <QDir>
#include <QFile>

Qt::CaseSensitivity FileSystemCaseSensitivity() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return Qt::CaseInsensitive;
#else
  return Qt::CaseSensitive;
#endif
}

bool SamePath(const QString& A, const QString& B) {
  return QString::compare(A, B, FileSystemCaseSensitivity()) == 0;
}

bool PathStartsWith(const QString& APath, const QString& APrefix) {
  return APath.startsWith(APrefix, FileSystemCaseSensitivity());
}

QString PathKey(const QString& APath) {
  return FileSystemCaseSensitivity() == Qt::CaseSensitive ? APath : APath.toCaseFolded();
}

QString InternalPath(const QString& APath) { return QDir::fromNativeSeparators(APath); }

QString IncludeTrailingDelimiter(const QString& ADirectory) {
  QString Result = InternalPath(ADirectory);
  if (!Result.isEmpty() && !Result.endsWith(QLatin1Char('/'))) {
    Result.append(QLatin1Char('/'));
  }
  return Result;
}

QString ExcludeTrailingDelimiter(const QString& ADirectory) {
  QString Result = InternalPath(ADirectory);
  while (Result.size() > 1 && Result.endsWith(QLatin1Char('/')) && !Result.endsWith(QLatin1String(":/"))) {
    Result.chop(1);
  }
  return Result;
}

std::filesystem::path FsPath(const QString& APath) {
#ifdef Q_OS_WIN
  return std::filesystem::path(QDir::toNativeSeparators(APath).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(APath).toStdString());
#endif
}
