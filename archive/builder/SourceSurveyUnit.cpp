#include "builder/SourceSurveyUnit.h"

#include "builder/ArchivePlacesUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Whether this process may read a file of this owner and mode; a file the mode bits would
// refuse is tried by opening it (MoveProblems), so an access list that grants it is honoured.
bool ModeAllowsReading(const struct stat& AStatus) {
  static const uid_t User = ::geteuid();
  if (User == 0) {
    return true;
  }
  if (AStatus.st_uid == User) {
    return (AStatus.st_mode & S_IRUSR) != 0;
  }
  static const std::vector<gid_t> Groups = [] {
    std::vector<gid_t> List(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    List.resize(static_cast<size_t>(std::max(0, ::getgroups(static_cast<int>(List.size()), List.data()))));
    List.push_back(::getegid());
    return List;
  }();
  if (std::find(Groups.begin(), Groups.end(), AStatus.st_gid) != Groups.end()) {
    return (AStatus.st_mode & S_IRGRP) != 0;
  }
  return (AStatus.st_mode & S_IROTH) != 0;
}
#endif

// Below this many files one thread looks at them all.
constexpr size_t FilesPerThread = 512;

}  // namespace

TSourceStatus TSourceSurvey::Look(const QString& APath) {
  TSourceStatus Status;
#ifdef Q_OS_UNIX
  const QByteArray Name = QFile::encodeName(APath);
  struct stat Info;
  // The link itself first: one call for a plain file, a second only for a link.
  if (::lstat(Name.constData(), &Info) != 0) {
    Status.Unreachable = errno == EACCES;
    return Status;
  }
  if (S_ISLNK(Info.st_mode)) {
    Status.IsLink = true;
    if (::stat(Name.constData(), &Info) != 0) {
      Status.Unreachable = errno == EACCES;
      return Status;
    }
  }
  Status.IsFile = S_ISREG(Info.st_mode);
  Status.Readable = Status.IsFile && ModeAllowsReading(Info);
  Status.Size = static_cast<std::uint64_t>(Info.st_size);
  Status.Modified = Info.st_mtime;
  Status.Mode = static_cast<std::uint32_t>(Info.st_mode & 0777);
#else
  const QFileInfo Info(APath);
  Status.IsLink = Info.isSymLink();
  Status.IsFile = Info.isFile();
  Status.Readable = Status.IsFile && Info.isReadable();
  Status.Size = Status.IsFile ? static_cast<std::uint64_t>(std::max<qint64>(0, Info.size())) : 0;
  Status.Modified = static_cast<std::time_t>(Info.lastModified().toSecsSinceEpoch());
#endif
  return Status;
}

TSourceSurvey::TSourceSurvey(const QList<IArchiveNodeInterface*>& ARoots) {
  std::vector<const IArchiveNodeInterface*> Nodes;
  const std::function<void(const IArchiveNodeInterface*)> Collect = [&](const IArchiveNodeInterface* ANode) {
    if (!ANode) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      Nodes.push_back(ANode);
    }
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      Collect(ANode->GetChild(I));
    }
  };
  for (const IArchiveNodeInterface* Root : ARoots) {
    Collect(Root);
  }
  std::vector<QString> Paths;
  Paths.reserve(Nodes.size());
  for (const IArchiveNodeInterface* Node : Nodes) {
    Paths.push_back(SourceFileName(Node));
  }
  std::vector<TSourceStatus> Found(Nodes.size());
  // The file system answers many callers at once: the looks are shared out by runs of files.
  std::atomic<size_t> Next{0};
  constexpr size_t Run = 64;
  const auto Work = [&] {
    for (size_t Start = Next.fetch_add(Run); Start < Paths.size(); Start = Next.fetch_add(Run)) {
      for (size_t I = Start; I < std::min(Paths.size(), Start + Run); ++I) {
        Found[I] = Look(Paths[I]);
      }
    }
  };
  const size_t Wanted = std::min<size_t>(static_cast<size_t>(std::clamp(QThread::idealThreadCount(), 1, 8)),
                                         Paths.size() / FilesPerThread);
  std::vector<std::thread> Workers;
  for (size_t I = 1; I < Wanted; ++I) {
    try {
      Workers.emplace_back(Work);
    } catch (...) {
      break;  // a thread limit: fewer threads look
    }
  }
  Work();
  for (std::thread& W : Workers) {
    W.join();
  }
  FStatus.reserve(static_cast<qsizetype>(Nodes.size()));
  for (size_t I = 0; I < Nodes.size(); ++I) {
    FStatus.insert(Nodes[I], Found[I]);
    if (Found[I].IsFile) {
      FTotalBytes += Found[I].Size;
    }
  }
}

const TSourceStatus* TSourceSurvey::Of(const IArchiveNodeInterface* ANode) const {
  const auto It = FStatus.constFind(ANode);
  return It == FStatus.constEnd() ? nullptr : &It.value();
}
