/*
 * Climbing the parent chain gives a node's folder, and the file's place is that folder plus the
 * source path below the model directory, or the bare file name where the source lies elsewhere.
 * The text functions build on these two steps, so a message and a copy name the same place.
 * Nothing is kept between calls. The message functions that look for a problem return an empty
 * string when they find none, and callers test for that.
 */
#include "builder/ArchivePlacesUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString SourceFileName(const IArchiveNodeInterface* ANode) {
  QString Name = ANode->GetName();
  // A file directly under "model" or "output" has its archive name prefixed like a model;
  // its text, the full path, is what follows the prefix.
  if (const IArchiveNodeInterface* Parent = ANode->GetParentNode()) {
    const QString ParentName = Parent->GetName();
    if (Skeleton::IsModelsFolder(ParentName)) {
      const QString Prefix = ParentName + QLatin1Char('.');
      // Only an absolute remainder proves the prefix was added: under "model", "model./data/a.txt"
      // becomes "/data/a.txt", while "model.x/a.txt" keeps its whole name.
      if (Name.startsWith(Prefix) && !QDir::isAbsolutePath(Name) && QDir::isAbsolutePath(Name.mid(Prefix.size()))) {
        Name = Name.mid(Prefix.size());
      }
    }
  }
  return InternalPath(Name);
}

QString ChildrenFolderPath(const IArchiveNodeInterface* AParent) {
  // The names from the parent upwards, joined once: the path is made in time linear in its
  // length, however deep the node lies.
  QStringList Names;
  // The archive root ends the climb and adds no name, so its direct children get an empty folder,
  // as does a null parent.
  for (const IArchiveNodeInterface* P = AParent; P && P->GetNodeType() != ntArchiveRoot; P = P->GetParentNode()) {
    QString Name = P->GetName();
    Name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The list is empty only for AParent itself, so the other name applies to the innermost folder
    // alone; the comparison sees the name with its spaces already replaced.
    if (Names.isEmpty() && Name == Skeleton::ExternalFilesModel) {
      Name = Skeleton::ExternalFiles;
    }
    Names.append(Name);
  }
  std::reverse(Names.begin(), Names.end());
  return Names.join(QLatin1Char('/'));
}

QString NodeFolderPath(const IArchiveNodeInterface* ANode) { return ChildrenFolderPath(ANode->GetParentNode()); }

QString FileArchivePath(const IArchiveNodeInterface* ANode) { return FileArchivePath(ANode, NodeFolderPath(ANode)); }

// AFolder is used unchecked. A walk passes it to avoid climbing the parents again for each file.
QString FileArchivePath(const IArchiveNodeInterface* ANode, const QString& AFolder) {
  QString Result = AFolder.isEmpty() ? QString() : AFolder + QLatin1Char('/');
  const QString Source = SourceFileName(ANode);
  QString ModelDirectory;
  ANode->GetModelDirectory(ModelDirectory);
  ModelDirectory = InternalPath(ModelDirectory);
  if (!ModelDirectory.isEmpty() && Source.startsWith(ModelDirectory)) {
    QString Relative = Source.mid(ModelDirectory.size());
    // Without this, a model directory "/m/a" and a source "/m/a/in/w.dat" would leave "/in/w.dat"
    // and a doubled slash after the folder; the result is "in/w.dat".
    while (Relative.startsWith(QLatin1Char('/'))) {
      Relative.remove(0, 1);
    }
    Result += Relative;
  } else {
    Result += QFileInfo(Source).fileName();
  }
  // The suffix is 8 characters long and matched in lower case only: "run.bin.archive" is stored as
  // "run.bin".
  if (Result.endsWith(QLatin1String(".archive"))) {
    Result.chop(8);
  }
  return Result;
}

QString NodePlaceText(const IArchiveNodeInterface* ANode) {
  const QString Folder = NodeFolderPath(ANode);
  return Folder.isEmpty() ? QStringLiteral("at the top of the archive")
                          : QStringLiteral("under %1").arg(ShownPath(Folder + QLatin1Char('/')));
}

QString MissingSourceMessage(const IArchiveNodeInterface* ANode) {
  const QString Source = SourceFileName(ANode);
  // A directory with this name is not a file, so it is reported as missing too.
  if (QFileInfo(Source).isFile()) {
    return QString();
  }
  bool Unreachable = false;
#ifdef Q_OS_UNIX
  // A file in a folder the user may not enter is there, but cannot be reached.
  struct stat Status;
  // errno means something only after a failed call, so the result of stat is tested first.
  // Elsewhere than on Unix the flag stays false and the message says "does not exist".
  Unreachable = ::stat(QFile::encodeName(Source).constData(), &Status) != 0 && errno == EACCES;
#endif
  return MissingSourceMessage(ANode, Unreachable);
}

QString MissingSourceMessage(const IArchiveNodeInterface* ANode, bool AUnreachable) {
  const QString Source = SourceFileName(ANode);
  const QString Place = NodePlaceText(ANode);
  if (AUnreachable) {
    return QStringLiteral("The file %1 %2 cannot be reached: %3")
        .arg(ShownPath(Source), Place, QString::fromLocal8Bit(std::strerror(EACCES)));
  }
  return QStringLiteral("The file %1 %2 does not exist").arg(ShownPath(Source), Place);
}

// AFrom has to fall on the start of a name, or the first part checked is a fragment. The first bad
// name ends the search.
QString UnsafePlaceMessage(const QString& ASource, const QString& ARelative, qsizetype AFrom) {
  // Names become folders: refuse any that would lead out of the archive directory, and any
  // that the file system cannot hold.
  for (const QString& Part : ARelative.mid(AFrom).split(QLatin1Char('/'))) {
    if (!IsSafeArchiveName(Part)) {
      return QStringLiteral("Cannot move %1 to the archive because its place %2 holds the name \"%3\"; %4")
          .arg(ShownPath(ASource), ShownPath(ARelative), ShownName(Part), UnsafeArchiveNameReason());
    }
    // A UTF-16 unit takes at most 3 bytes (a pair of them 4): a short name needs no counting.
    if (Part.size() * 3 > MaxFileNameBytes && QFile::encodeName(Part).size() > MaxFileNameBytes) {
      // Counting starts at 86 units, as 85 * 3 is exactly 255. In UTF-8, 86 plain letters take 86
      // bytes and pass, while 86 three-byte characters take 258 and end here.
      return QStringLiteral("Cannot move %1 to the archive because its place %2 holds a name of %3 bytes, longer "
                            "than the %4 a file system takes: \"%5\"")
          .arg(ShownPath(ASource), ShownPath(ARelative))
          .arg(QFile::encodeName(Part).size())
          .arg(MaxFileNameBytes)
          .arg(ShownName(Part));
    }
  }
  return QString();
}

bool NodeHoldsFile(const IArchiveNodeInterface* ANode) {
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    const IArchiveNodeInterface* Child = ANode->GetChild(I);
    // A deleted child is neither counted nor entered, so files below it do not matter. The type of
    // ANode itself is not looked at.
    if (Child && (Child->GetNodeType() == ntFile || (Child->GetNodeType() != ntSkip && NodeHoldsFile(Child)))) {
      return true;
    }
  }
  return false;
}

QString ArchiveReadmeFileName(const QString& ADirectoryName) {
  const QString Exact = IncludeTrailingDelimiter(ADirectoryName) + Skeleton::ReadMe;
  if (QFileInfo(Exact).isFile()) {
    return Exact;
  }
  const QDir Directory(ADirectoryName);
  // Sorting by name makes the choice repeatable when several spellings lie side by side.
  for (const QString& Name : Directory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    if (Name.compare(Skeleton::ReadMe, Qt::CaseInsensitive) == 0) {
      return Directory.filePath(Name);
    }
  }
  // This path names no existing file, so a caller has to test it before reading.
  return Exact;
}

double CountNodes(const IArchiveNodeInterface* ANode) {
  if (!ANode) {
    // A null child adds nothing: a node with one leaf and one null child counts 2.
    return 0;
  }
  double Count = 1;
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    Count += CountNodes(ANode->GetChild(I));
  }
  return Count;
}
