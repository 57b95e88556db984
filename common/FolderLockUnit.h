// The lock a command holds on a folder it writes (the archive directory) for its whole run.
// It is advisory (flock on the folder itself, so nothing is left in the folder) and held by
// the process: it ends with the process, so a run that is killed or crashes leaves none
// behind. Within one process the lock is shared: a command that runs another command on the
// same folder (the update runs "Update Readme.txt") takes it again without waiting.
#pragma once

#include <QString>

class TFolderLock {
 public:
  // Tries to take the lock on AFolder at once; Held() tells whether it was taken.
  explicit TFolderLock(const QString& AFolder);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  bool Held() const { return !FKey.isEmpty(); }
  // Why the lock was not taken: another process holds it (InUse), or the system's reason.
  bool InUse() const { return FInUse; }
  const QString& Error() const { return FError; }

 private:
  QString FKey;  // the folder's canonical path while held
  bool FInUse = false;
  QString FError;
};
