/*
 * Takes an exclusive flock on a folder without waiting and shares it inside the process through a
 * counted table keyed by canonical path. The first TFolderLock on a folder opens and locks a
 * descriptor, later ones raise the count, and the destructor that brings the count to zero closes
 * the descriptor and drops the entry. One mutex guards the table.
 */
#include "FolderLockUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

struct THeldLock {
  int Handle = -1;
  int Count = 0;
};

// The locks this process holds, by the folder's canonical path.
QMutex& LocksMutex() {
  static QMutex Mutex;
  return Mutex;
}
QHash<QString, THeldLock>& HeldLocks() {
  static QHash<QString, THeldLock> Locks;
  return Locks;
}

}  // namespace

TFolderLock::TFolderLock(const QString& AFolder) {
  const QString Key = QFileInfo(AFolder).canonicalFilePath();
  if (Key.isEmpty() || !QFileInfo(Key).isDir()) {
    FError = QStringLiteral("the folder does not exist");
    return;
  }
  const QMutexLocker Locker(&LocksMutex());
  // A second open and flock from this process would be refused by its own first lock, so the
  // existing entry is reused.
  auto Found = HeldLocks().find(Key);
  if (Found != HeldLocks().end()) {
    ++Found->Count;
    FKey = Key;
    return;
  }
#ifdef Q_OS_UNIX
  const int Handle = ::open(QFile::encodeName(Key).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0) {
    FError = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  int Result = 0;
  do {
    Result = ::flock(Handle, LOCK_EX | LOCK_NB);
  } while (Result != 0 && errno == EINTR);
  if (Result != 0) {
    // Saved before close, which may change errno.
    const int Code = errno;
    ::close(Handle);
    FInUse = Code == EWOULDBLOCK;
    FError = QString::fromLocal8Bit(std::strerror(Code));
    return;
  }
#else
  const int Handle = -1;  // the lock is kept among this process's commands only
#endif
  HeldLocks().insert(Key, {Handle, 1});
  FKey = Key;
}

TFolderLock::~TFolderLock() {
  if (FKey.isEmpty()) {
    return;
  }
  const QMutexLocker Locker(&LocksMutex());
  auto Found = HeldLocks().find(FKey);
  if (Found == HeldLocks().end() || --Found->Count > 0) {
    return;
  }
#ifdef Q_OS_UNIX
  ::close(Found->Handle);  // closing the last descriptor releases the lock
#endif
  HeldLocks().erase(Found);
}
