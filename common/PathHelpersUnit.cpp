#include "PathHelpersUnit.h"
#include "FaultPointUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <io.h>
#endif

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

QString NativePath(const QString& APath) { return QDir::toNativeSeparators(APath); }

QString ShownName(const QString& AName) {
  const auto IsControl = [](QChar AChar) { return AChar.unicode() < 0x20 || (AChar.unicode() >= 0x7F && AChar.unicode() <= 0x9F); };
  if (std::none_of(AName.begin(), AName.end(), IsControl)) {
    return AName;
  }
  QString Shown;
  Shown.reserve(AName.size() + 8);
  for (const QChar Char : AName) {
    if (IsControl(Char)) {
      Shown += QStringLiteral("\\x") + QString::number(Char.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    } else {
      Shown += Char;
    }
  }
  return Shown;
}

QString ShownPath(const QString& APath) { return ShownName(NativePath(APath)); }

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

bool IsSameExistingFile(const QString& A, const QString& B) {
  std::error_code Error;
  return std::filesystem::equivalent(FsPath(A), FsPath(B), Error) && !Error;
}

bool MakeFolder(const QString& AFolder, QString& AError) {
  std::error_code Error;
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

#ifdef Q_OS_UNIX
namespace {

// Copies ASource to ATarget as CopyFileKeepingTime does, in as few system calls as the
// kernel allows (many small files are copied): one status query, the data in the kernel
// where it can, the mode and the time set on the open copy.
bool CopyFilePosix(const QString& ASource, const QString& ATarget, QString& AError) {
  auto Failed = [&AError](int ACode) {
    AError = QString::fromLocal8Bit(std::generic_category().message(ACode));
    return false;
  };
  const QByteArray From = QFile::encodeName(ASource);
  const int In = ::open(From.constData(), O_RDONLY | O_CLOEXEC);
  if (In < 0) {
    return Failed(errno);
  }
  struct stat Status;
  const bool HaveStatus = ::fstat(In, &Status) == 0;
  if (!HaveStatus || !S_ISREG(Status.st_mode)) {
    const int Code = HaveStatus ? EINVAL : errno;
    ::close(In);
    return Failed(Code);
  }
  QByteArray Temporary;
  int Out = -1;
  for (int Attempt = 0; Attempt <= 100 && Out < 0; ++Attempt) {
    Temporary = QFile::encodeName(TemporaryFileNameFor(ATarget));
    Out = ::open(Temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (Out < 0 && errno != EEXIST) {
      break;
    }
  }
  if (Out < 0) {
    const int Code = errno;
    ::close(In);
    return Failed(Code);
  }
  int Code = 0;
  const off_t Size = Status.st_size;
  off_t Done = 0;
#ifdef Q_OS_LINUX
  while (Done < Size) {
    const ssize_t Got = ::copy_file_range(In, nullptr, Out, nullptr, static_cast<size_t>(Size - Done), 0);
    if (Got <= 0) {
      break;  // not supported here (or the file shrank): the loop below goes on
    }
    Done += Got;
  }
#endif
  if (Done < Size) {
    if (::lseek(In, Done, SEEK_SET) < 0 || ::lseek(Out, Done, SEEK_SET) < 0) {
      Code = errno;
    }
    char Buffer[65536];
    while (Code == 0) {
      const ssize_t Got = ::read(In, Buffer, sizeof Buffer);
      if (Got < 0) {
        if (errno == EINTR) continue;
        Code = errno;
        break;
      }
      if (Got == 0) {
        break;
      }
      for (ssize_t Written = 0; Written < Got && Code == 0;) {
        const ssize_t W = ::write(Out, Buffer + Written, static_cast<size_t>(Got - Written));
        if (W < 0) {
          if (errno != EINTR) Code = errno;
        } else {
          Written += W;
        }
      }
    }
  }
  // The copy is the archive's own: writable by its owner even when the source is not, so
  // that its readme and metadata can be completed.
  if (Code == 0 && ::fchmod(Out, (Status.st_mode & 0777) | S_IWUSR) != 0) {
    Code = errno;
  }
  const struct timespec Times[2] = {{0, UTIME_OMIT}, Status.st_mtim};
  if (Code == 0 && ::futimens(Out, Times) != 0) {
    Code = errno;
  }
  // On the disk before it takes its name: a crash never leaves a named copy that is cut.
  if (Code == 0 && ::fsync(Out) != 0) {
    Code = errno;
  }
  if (::close(Out) != 0 && Code == 0) {
    Code = errno;
  }
  ::close(In);
  if (Code == 0) {
    try {
      FaultPoint(QStringLiteral("copy ") + ATarget);
    } catch (...) {
      ::unlink(Temporary.constData());
      throw;
    }
  }
  if (Code == 0 && ::rename(Temporary.constData(), QFile::encodeName(ATarget).constData()) != 0) {
    Code = errno;
  }
  if (Code != 0) {
    ::unlink(Temporary.constData());
    return Failed(Code);
  }
  return true;
}

}  // namespace
#endif

bool CopyFileKeepingTime(const QString& ASource, const QString& ATarget, QString& AError) {
#ifdef Q_OS_UNIX
  return CopyFilePosix(ASource, ATarget, AError);
#else
  namespace fs = std::filesystem;
  const fs::path From = FsPath(ASource);
  std::error_code Error;
  fs::path Temporary;
  for (int Attempt = 0;; ++Attempt) {
    Temporary = FsPath(TemporaryFileNameFor(ATarget));
    if (fs::copy_file(From, Temporary, fs::copy_options::none, Error)) {
      break;
    }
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
#endif
}

bool SyncToDisk(int AHandle) {
#ifdef Q_OS_UNIX
  return AHandle < 0 || ::fsync(AHandle) == 0;
#else
  return AHandle < 0 || ::_commit(AHandle) == 0;
#endif
}
