/*
 * Compares, normalises and creates paths, and copies files so that the target name appears only
 * with the finished copy. Paths are held with "/" and turned native at the edge, in FsPath and in
 * messages. CopyFileKeepingTime works under a name from TemporaryFileNameFor and renames at the
 * end; IsTemporaryFileName knows such files by their prefix.
 */
#include "PathHelpersUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <system_error>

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

// Compares text, not folders: "/a/bc" starts with "/a/b", so a folder prefix needs its trailing
// "/".
bool PathStartsWith(const QString& APath, const QString& APrefix) {
  return APath.startsWith(APrefix, FileSystemCaseSensitivity());
}

QString PathKey(const QString& APath) {
  return FileSystemCaseSensitivity() == Qt::CaseSensitive ? APath : APath.toCaseFolded();
}

QString InternalPath(const QString& APath) { return QDir::fromNativeSeparators(APath); }

QString IncludeTrailingDelimiter(const QString& ADirectory) {
  QString Result = InternalPath(ADirectory);
  // An empty path stays empty; a "/" would turn it into the root.
  if (!Result.isEmpty() && !Result.endsWith(QLatin1Char('/'))) {
    Result.append(QLatin1Char('/'));
  }
  return Result;
}

QString ExcludeTrailingDelimiter(const QString& ADirectory) {
  QString Result = InternalPath(ADirectory);
  // "/" and "C:/" keep their slash, without which they would name nothing or another place.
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

bool IsSameExistingFile(const QString& A, const QString& B) {
  // A path that does not exist sets Error, and the answer is false.
  std::error_code Error;
  return std::filesystem::equivalent(FsPath(A), FsPath(B), Error) && !Error;
}

bool MakeFolder(const QString& AFolder, QString& AError) {
  std::error_code Error;
  // Its return value is false also for a folder that already exists, so the outcome is judged by
  // Error and isDir.
  std::filesystem::create_directories(FsPath(AFolder), Error);
  if (!Error && QFileInfo(AFolder).isDir()) {
    return true;
  }
  // A file in the way is no error of the system's, but leaves no folder.
  const QString Reason = Error ? QString::fromLocal8Bit(Error.message())
                               : QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message());
  AError = QStringLiteral("Cannot create the folder %1: %2").arg(QDir::toNativeSeparators(AFolder), Reason);
  return false;
}

void RemoveEmptyFoldersBelow(const QString& AFolder) {
  QStringList Folders;
  QDirIterator It(AFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    Folders.append(It.next());
  }
  // A folder's path is longer than its parent's, so taking the longest first empties the tree from
  // the bottom up. AFolder itself is not in the list and stays.
  std::sort(Folders.begin(), Folders.end(), [](const QString& A, const QString& B) { return A.size() > B.size(); });
  for (const QString& Folder : Folders) {
    QDir().rmdir(Folder);  // fails, as it should, while the folder holds anything
  }
}

bool IsTemporaryFileName(const QString& AFileName) { return AFileName.startsWith(QLatin1String(".ravelstow-")); }

QString TemporaryFileNameFor(const QString& APath) {
  // Short and of fixed length, so that it fits wherever the final name fits.
  return QFileInfo(APath).absolutePath() +
         QStringLiteral("/.ravelstow-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool CopyFileKeepingTime(const QString& ASource, const QString& ATarget, QString& AError) {
  namespace fs = std::filesystem;
  const fs::path From = FsPath(ASource);
  std::error_code Error;
  fs::path Temporary;
  for (int Attempt = 0;; ++Attempt) {
    Temporary = FsPath(TemporaryFileNameFor(ATarget));
    if (fs::copy_file(From, Temporary, fs::copy_options::none, Error)) {
      break;
    }
    // A name clash draws a new random name, up to 100 times; the clashing file is not this copy's,
    // so it is not removed below.
    if (Error != std::errc::file_exists || Attempt >= 100) {
      if (Error != std::errc::file_exists) {
        std::error_code Ignored;
        fs::remove(Temporary, Ignored);
      }
      AError = QString::fromLocal8Bit(Error.message());
      return false;
    }
  }
  // The copy is the archive's own: writable by its owner even when the source is not, so
  // that its readme and metadata can be completed.
  fs::permissions(Temporary, fs::perms::owner_write, fs::perm_options::add, Error);
  // Set after the copy, which gives the file a new time, and before the rename, so the target does
  // not show the wrong one. Once Error is set the remaining steps are skipped.
  const auto Time = Error ? fs::file_time_type() : fs::last_write_time(From, Error);
  if (!Error) {
    fs::last_write_time(Temporary, Time, Error);
  }
  if (!Error) {
    fs::rename(Temporary, FsPath(ATarget), Error);
  }
  if (Error) {
    std::error_code Ignored;
    fs::remove(Temporary, Ignored);
    AError = QString::fromLocal8Bit(Error.message());
    return false;
  }
  return true;
}
