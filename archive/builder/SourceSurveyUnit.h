// One look at each source file of a layout: whether it is there, can be read, is reached
// through a link of its own, and its size, time and mode, taken once on several threads and
// kept for the checks, the progress, the size report and the zip writer of the same run.
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <ctime>

struct TSourceStatus {
  bool IsFile = false;       // a regular file (a link followed)
  bool Unreachable = false;  // not found because a folder on its way may not be entered
  bool Readable = false;     // by its mode and owner, for this process (checked by opening when not)
  bool IsLink = false;       // the path itself is a symbolic link
  std::uint64_t Size = 0;
  std::time_t Modified = 0;
  std::uint32_t Mode = 0644;  // the permission bits
};

class TSourceSurvey {
 public:
  // Looks at the source of every file node below ARoots (those below deleted nodes too); the
  // nodes are not owned and must stay valid while the survey is used.
  explicit TSourceSurvey(const QList<IArchiveNodeInterface*>& ARoots);
  // What was seen of a file node's source; null for a node that was not looked at.
  const TSourceStatus* Of(const IArchiveNodeInterface* ANode) const;
  // The bytes of a file node's source (0 when it is no file or was not looked at).
  std::uint64_t SizeOf(const IArchiveNodeInterface* ANode) const {
    const TSourceStatus* Status = Of(ANode);
    return Status && Status->IsFile ? Status->Size : 0;
  }
  // The bytes of every source that is a file.
  std::uint64_t TotalBytes() const { return FTotalBytes; }


  // Looks at one path (what the survey does for each node).
  static TSourceStatus Look(const QString& APath);

 private:
  QHash<const IArchiveNodeInterface*, TSourceStatus> FStatus;
  std::uint64_t FTotalBytes = 0;
};
