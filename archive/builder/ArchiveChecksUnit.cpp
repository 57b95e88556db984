/*
 * Checks a layout, its source files and its archive directory, and hands each finding back as
 * text, in many cases with the tree node it concerns; an empty string or list means there is
 * nothing to report. The tree checks start at the top-level nodes and recurse, collecting items
 * that CheckMessages reduces to plain messages for callers that need no node. LayoutCheckItems
 * joins the structure, source, placement, empty-folder and description checks into one list. Where
 * a source survey is at hand it stands in for looking at the disk again, so its answers are as old
 * as the survey. The directory checks run from the coarsest question to the finest and stop at the
 * first problem.
 */
#include "builder/ArchiveChecksUnit.h"
#include "builder/UnfinishedMarkUnit.h"

#include "PathHelpersUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "layout/SkeletonNamesUnit.h"
#include "MetaDataValidationUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// A nil node counts as one without children. A skeleton field is nil before the skeleton is made
// and after its node is freed, so callers report such a node as unfilled and need no test of their
// own.
int ChildCountOf(const TArchiveObject* ANode) { return ANode ? ANode->ChildCount() : 0; }

// ANode must be non-nil and have a child; callers test the count first. Only the part after the
// last slash is compared, without regard to case, so "docs/ReadMe.TXT" matches "readme.txt".
// Without a slash lastIndexOf gives -1 and mid(0) keeps the whole text.
bool FirstChildNamed(const TArchiveObject* ANode, const QString& AName) {
  const QString Path = InternalPath(ANode->Child(0)->Text());
  const QString FileName = Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
  return FileName.compare(AName, Qt::CaseInsensitive) == 0;
}

// MoveProblems for the files below ANode; APlaces holds the places taken so far.
// What CollectMoveProblems keeps from file to file: the places taken so far, and the folder
// of the last place found sound (the files of one folder come one after the other).
struct TPlaceCheck {
  // Holds PathKey values, not paths as written, so every lookup must go through PathKey too.
  QSet<QString> Taken;
  QString SoundFolder;
  // Tells "no folder yet" from a folder whose text is empty: a place beginning with a slash has an
  // empty folder part, which would otherwise match the initial SoundFolder.
  bool HasSoundFolder = false;
};

// Walks depth first and carries the children's folder down in AFolder. APlaces must be the same
// object for the whole run, because a clash shows only against the places taken earlier; the first
// file in tree order keeps the place and the later one is reported. A file that is missing, or has
// an unsafe or taken place, claims none.
void CollectMoveProblems(IArchiveNodeInterface* ANode, const QString& AFolder, const QString& ARoot,
                         const TSourceSurvey& ASurvey, TPlaceCheck& APlaces, QList<TMoveProblem>& AProblems) {
  // Returning here leaves out the whole subtree of a skipped node, so files below it neither raise
  // problems nor take places.
  if (!ANode || ANode->GetNodeType() == ntSkip) {
    return;
  }
  if (ANode->GetNodeType() != ntFile) {
    const QString Folder = ChildrenFolderPath(ANode);
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      CollectMoveProblems(ANode->GetChild(I), Folder, ARoot, ASurvey, APlaces, AProblems);
    }
    return;
  }
  const QString Source = SourceFileName(ANode);
  const TSourceStatus* Seen = ASurvey.Of(ANode);
  // A node the survey does not know is looked at on disk now, so an incomplete survey costs time
  // but hides no file.
  const TSourceStatus Status = Seen ? *Seen : TSourceSurvey::Look(Source);
  if (!Status.IsFile) {
    AProblems.append({true, MissingSourceMessage(ANode, Status.Unreachable), ANode});
    return;
  }
  // An unreadable file does not end the checks: its place is still examined and claimed, so one
  // file can yield two problems, and a later file aimed at the same place is still found.
  if (!Status.Readable) {
    // Opened only then, for the system's reason (and in case the quick test was wrong).
    QFile File(Source);
    if (!File.open(QIODevice::ReadOnly)) {
      AProblems.append(
          {false, QStringLiteral("The file %1 cannot be read: %2").arg(ShownPath(Source), File.errorString()), ANode});
    }
  }
  const QString Relative = FileArchivePath(ANode, AFolder);
  const qsizetype Slash = Relative.lastIndexOf(QLatin1Char('/'));
  // For "model/run1/a.txt" Slash is 10. If "model/run1" was the last folder found sound, the check
  // below is given 11, the start of the file name; otherwise it is given 0, the start of the path.
  // A place without a slash has no folder part and is given 0 as well.
  const bool FolderSound =
      APlaces.HasSoundFolder && Slash >= 0 && QStringView(Relative).left(Slash) == APlaces.SoundFolder;
  const QString Unsafe = UnsafePlaceMessage(Source, Relative, FolderSound ? Slash + 1 : 0);
  if (!Unsafe.isEmpty()) {
    AProblems.append({false, Unsafe, ANode});
    return;
  }
  // Remembered only after the check has passed; storing the folder earlier would let the next file
  // in an unsafe folder skip the test of that folder.
  if (Slash >= 0 && !FolderSound) {
    APlaces.SoundFolder = Relative.left(Slash);
    APlaces.HasSoundFolder = true;
  }
  const QString Key = PathKey(Relative);
  if (APlaces.Taken.contains(Key)) {
    AProblems.append({false, PlaceTakenMessage(Source, ARoot + Relative), ANode});
    return;
  }
  APlaces.Taken.insert(Key);
}

}  // namespace

// Looks only at direct children of the skeleton nodes: how many there are and, for a single
// readme.txt or modelgeoref.txt entry, its name. The node in an item can be nil when the skeleton
// node itself is gone, so users of the items must allow for that.
QList<TCheckItem> LayoutProblemItems(const TArchiveLayout& ALayout) {
  QList<TCheckItem> Problems;
  const auto Add = [&Problems](const TArchiveObject* ANode, const QString& AMessage) {
    Problems.append({AMessage, ANode});
  };
  const TArchiveObject* ReadMe = ALayout.ReadMeNode();
  const int ReadMeCount = ChildCountOf(ReadMe);
  if (ReadMeCount == 0) {
    Add(ReadMe, QStringLiteral("The file \"readme.txt\" is required but has not been specified."));
  } else if (ReadMeCount == 1 && !FirstChildNamed(ReadMe, Skeleton::ReadMe)) {
    // The item points at the misnamed file, not at the skeleton node, since the file is the entry
    // to change. The count of 1 tested above guarantees that Child(0) exists.
    Add(ReadMe->Child(0), QStringLiteral("The file specified for \"readme.txt\" is not named \"readme.txt.\""));
  } else if (ReadMeCount > 1) {
    Add(ReadMe, QStringLiteral("Only one \"readme.txt\" file for the entire archive may be specified."));
  }
  const TArchiveObject* GeoRef = ALayout.GeoRefNode();
  const int GeoRefCount = ChildCountOf(GeoRef);
  if (GeoRefCount == 0) {
    Add(GeoRef, QStringLiteral("The file \"modelgeoref.txt\" is required but has not been specified."));
  } else if (GeoRefCount == 1 && !FirstChildNamed(GeoRef, Skeleton::ModelGeoRef)) {
    Add(GeoRef->Child(0),
        QStringLiteral("The file specified for \"modelgeoref.txt\" is not named \"modelgeoref.txt.\""));
  } else if (GeoRefCount > 1) {
    Add(GeoRef, QStringLiteral("Only one \"modelgeoref.txt\" file may be specified."));
  }
  if (ChildCountOf(ALayout.BinNode()) == 0) {
    Add(ALayout.BinNode(), QStringLiteral("No binary files have been specified in the bin directory."));
  }
  if (ChildCountOf(ALayout.GeoRefDirNode()) < 3) {
    Add(ALayout.GeoRefDirNode(), QStringLiteral("The georef directory must contain the model outline."));
  }
  if (ChildCountOf(ALayout.WebReleaseNode()) < 2) {
    Add(ALayout.WebReleaseNode(),
        QStringLiteral(
            "The webrelease directory must contain a thumbnail image of the model domain and FGDC XML metadata."));
  }
  return Problems;
}

QStringList LayoutProblems(const TArchiveLayout& ALayout) { return CheckMessages(LayoutProblemItems(ALayout)); }

QStringList CheckMessages(const QList<TCheckItem>& AItems) {
  QStringList Messages;
  for (const TCheckItem& Item : AItems) {
    Messages.append(Item.Message);
  }
  return Messages;
}

// Two problems give five lines: the heading, both problems, a blank line from the empty string,
// and the question. The text is built for an empty list too, so the caller decides whether there
// is anything to ask.
QString LayoutProblemsQuestion(const QStringList& AProblems) {
  QStringList Lines;
  Lines.append(QStringLiteral("There are problems with this archive."));
  Lines.append(AProblems);
  Lines.append(QString());
  Lines.append(QStringLiteral("Do you want to continue anyway?"));
  return Lines.join(QLatin1Char('\n'));
}

// Returns the first problem only. The unfinished mark is looked for before emptiness, so a
// directory left by an interrupted run gets that explanation and not the bare demand to be empty.
QString ArchiveDirectoryProblem(const QString& ADirectoryName) {
  if (ADirectoryName.isEmpty() || !QFileInfo(ADirectoryName).isDir()) {
    return QStringLiteral("The archive directory does not exist");
  }
  const QString Unfinished = UnfinishedArchiveProblem(ADirectoryName);
  if (!Unfinished.isEmpty()) {
    return Unfinished;
  }
  // Anything at all, an empty sub-folder too: the archive would hold it, and undoing a failed
  // run removes the folders it finds empty.
  if (!QDir(ADirectoryName).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
    return QStringLiteral("The archive directory must be empty");
  }
  return QString();
}

QList<TMoveProblem> MoveProblems(const QList<IArchiveNodeInterface*>& ARoots, const QString& ADirectoryName) {
  return MoveProblems(ARoots, ADirectoryName, TSourceSurvey(ARoots));
}

// The result depends on the order of ARoots, because Places is shared by all of them: two files
// from different roots that aim at one place are found, and the second is the one reported.
QList<TMoveProblem> MoveProblems(const QList<IArchiveNodeInterface*>& ARoots, const QString& ADirectoryName,
                                 const TSourceSurvey& ASurvey) {
  // Only put in front of the place in the "place taken" message. With no directory given it stays
  // empty and the message shows the place relative to the archive.
  const QString Root =
      ADirectoryName.isEmpty() ? QString() : IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  TPlaceCheck Places;
  QList<TMoveProblem> Problems;
  for (IArchiveNodeInterface* Node : ARoots) {
    CollectMoveProblems(Node, Node ? NodeFolderPath(Node) : QString(), Root, ASurvey, Places, Problems);
  }
  return Problems;
}

// Tests each step from below ARoot down to APath: for root "/a" and path "/a/webrelease/m.xml"
// these are "/a/webrelease" and "/a/webrelease/m.xml". ARoot itself is not tested, so an archive
// directory that is itself a link raises no problem here. A path outside ARoot gives an empty
// answer, which says nothing about links on that path.
QString LinkInArchiveProblem(const QString& ARoot, const QString& APath) {
  const QString Root = QDir::cleanPath(QFileInfo(ARoot).absoluteFilePath());
  const QString Path = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
  if (!PathStartsWith(Path, Root + QLatin1Char('/'))) {
    return QString();
  }
  QString Place = Root;
  for (const QString& Part : Path.mid(Root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    Place += QLatin1Char('/') + Part;
    const QFileInfo Info(Place);
    // Must come before the existence test: QFileInfo::exists follows links and is false for one
    // whose target is gone, so the other order would end the loop at a dangling link without
    // reporting it.
    if (Info.isSymLink()) {
      return QStringLiteral("%1 is a symbolic link to %2; nothing is written through a link inside the archive "
                            "directory, so it is left as it is")
          .arg(ShownPath(Place), ShownPath(Info.symLinkTarget()));
    }
    // Below a part that does not exist there can be no link, so the remaining parts need no look.
    if (!Info.exists()) {
      break;
    }
  }
  return QString();
}

QString ReadmeLinkProblem(const QString& AArchiveDirectory) {
  return LinkInArchiveProblem(AArchiveDirectory, ArchiveReadmeFileName(AArchiveDirectory));
}

QString MetadataLinkProblem(const QString& AArchiveDirectory, const QString& AMetadataFileName) {
  return LinkInArchiveProblem(AArchiveDirectory, IncludeTrailingDelimiter(AArchiveDirectory) + Skeleton::WebRelease +
                                                     QLatin1Char('/') + QFileInfo(AMetadataFileName).fileName());
}

// The names that may stand at the top of an archive of this layout, as PathKey values. They come
// from three sources: the fixed skeleton names, the top-level categories even when empty, and the
// first path part of each file's place. NotAnArchiveProblem calls any other entry foreign, so a
// name missing here makes it refuse the directory.
QSet<QString> ArchiveTopLevelNames(const TArchiveLayout& ALayout) {
  QSet<QString> Names;
  // A packed folder may be found as a folder or as the zip made of it, so "model" also admits
  // "model.zip".
  const auto AddFolder = [&Names](const QString& AFolder) {
    Names.insert(PathKey(AFolder));
    Names.insert(PathKey(AFolder + QStringLiteral(".zip")));
  };
  for (const QLatin1String Folder : {Skeleton::Bin, Skeleton::GeoRef, Skeleton::Model, Skeleton::Output,
                                     Skeleton::Source, Skeleton::Ancillary, Skeleton::NonPublic}) {
    AddFolder(Folder);
  }
  for (const QLatin1String File : {Skeleton::WebRelease, Skeleton::ReadMe, Skeleton::ModelGeoRef, Skeleton::SkippedFiles}) {
    Names.insert(PathKey(File));
  }
  // An unpacked category (webrelease) owns its folder only.
  bool Packed = true;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      const QString Place = FileArchivePath(ANode);
      // Only the part before the first slash matters: "model/run1/a.txt" yields "model" and, when
      // packed, "model.zip". A place without a slash is a file at the top and is entered under its
      // own name.
      const qsizetype Slash = Place.indexOf(QLatin1Char('/'));
      if (Slash < 0) {
        Names.insert(PathKey(Place));
      } else if (Packed) {
        AddFolder(Place.left(Slash));
      } else {
        Names.insert(PathKey(Place.left(Slash)));
      }
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    const TArchiveObject* Top = ALayout.TopLevel(I);
    const TNodeType Kind = Top->GetNodeType();
    // Visit reads Packed by reference, so it has to be set for each top-level node before the walk
    // below starts; otherwise the previous category's value would decide about the zip.
    Packed = Kind != ntCategoryUncompressed;
    if (Kind == ntCategory || Kind == ntCategoryCompressed || Kind == ntCategoryUncompressed) {
      // A category owns its folder (and the zip made of it) also while it holds nothing.
      QString Name = Top->GetName();
      // The folder of a category is written with underscores for spaces, so "my files" admits
      // "my_files" and "my_files.zip".
      Name.replace(QLatin1Char(' '), QLatin1Char('_'));
      if (Packed) {
        AddFolder(Name);
      } else {
        Names.insert(PathKey(Name));
      }
    }
    Visit(Top);
  }
  return Names;
}

// Decides whether an existing directory can be taken for an archive made from this layout. The
// tests go from existence through the unfinished mark and the readme to the top-level entries, and
// the first failure is returned. Deeper levels are not compared with the layout.
QString NotAnArchiveProblem(const TArchiveLayout& ALayout, const QString& ADirectory) {
  if (ADirectory.trimmed().isEmpty() || !QFileInfo(ADirectory).isDir()) {
    return QStringLiteral("The archive directory does not exist");
  }
  const QString Shown = ShownPath(QDir::cleanPath(QFileInfo(ADirectory).absoluteFilePath()));
  const QString Unfinished = UnfinishedCommand(ADirectory);
  if (!Unfinished.isEmpty() && Unfinished != QLatin1String("update")) {
    // An unfinished update is completed by the next one; what a create left is no archive.
    return UnfinishedArchiveProblem(ADirectory) + QStringLiteral(", so it is left as it is; create the archive again");
  }
  if (!QFileInfo(ArchiveReadmeFileName(ADirectory)).isFile()) {
    return QStringLiteral("The directory %1 is not an archive: it has no readme.txt at its top, so it is left "
                          "as it is")
        .arg(Shown);
  }
  QSet<QString> Placed = ArchiveTopLevelNames(ALayout);
  Placed.insert(PathKey(QFileInfo(ArchiveReadmeFileName(ADirectory)).fileName()));  // its readme, in any case
  QStringList Foreign;
  for (const QString& Name :
       QDir(ADirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    // Entries with a temporary file's name are tolerated, so a leftover of that kind does not turn
    // an archive into a foreign directory.
    if (!Placed.contains(PathKey(Name)) && !IsTemporaryFileName(Name)) {
      Foreign.append(Name);
    }
  }
  if (Foreign.isEmpty()) {
    return QString();
  }
  // Keeps the message short: with 13 foreign entries ten are named, followed by " and 3 more".
  constexpr qsizetype MostNamed = 10;
  QString Names = ShownName(Foreign.mid(0, MostNamed).join(QStringLiteral(", ")));
  if (Foreign.size() > MostNamed) {
    Names += QStringLiteral(" and %1 more").arg(Foreign.size() - MostNamed);
  }
  // Both texts go into one arg call, which replaces in a single pass. With chained calls a "%2"
  // inside the directory's name would be taken for a placeholder.
  return QStringLiteral("The directory %1 is not an archive of this layout: it holds %2 at its top, which the "
                        "layout does not place there, so it is left as it is")
      .arg(Shown, Names);
}

namespace {

// Archive lists come first, then the files in tree order. A list has no node in the tree, so its
// item carries nil and cpArchiveList to say what it refers to.
QList<TCheckItem> MissingLayoutFileItems(const TArchiveLayout& ALayout) {
  QList<TCheckItem> Missing;
  for (const QString& List : ALayout.ArchiveLists()) {
    if (!QFileInfo(List).isFile()) {
      Missing.append({QStringLiteral("The archive list %1 does not exist").arg(ShownPath(List)), nullptr,
                      cpArchiveList});
    }
  }
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      const QString Message = MissingSourceMessage(ANode);
      if (!Message.isEmpty()) {
        Missing.append({Message, ANode, cpNode, true});
      }
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Missing;
}

QList<TCheckItem> FilesWithoutDescriptionItems(const TArchiveLayout& ALayout) {
  QList<TCheckItem> Files;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      QString Description;
      ANode->GetDescription(Description);
      // A description of blanks only counts as none.
      if (Description.trimmed().isEmpty()) {
        Files.append({QStringLiteral("The file %1 %2 has no description")
                          .arg(ShownPath(SourceFileName(ANode)), NodePlaceText(ANode)),
                      ANode});
      }
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Files;
}

QList<TCheckItem> FoldersWithoutFileItems(const TArchiveLayout& ALayout) {
  QList<TCheckItem> Folders;
  // Whether a file lies below ANode; the folders without one are named on the way.
  const std::function<bool(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntSkip) {
      return false;
    }
    if (ANode->GetNodeType() == ntFile) {
      return true;
    }
    // Marks where the findings below this node begin. If folder A holds only the empty folders B
    // and C, both are appended after Place; once A proves empty too, the list is cut back to Place
    // and A alone is named. For nodes other than folders nothing is cut, so empty folders in a
    // category stay listed one by one.
    const qsizetype Place = Folders.size();
    bool HoldsFile = false;
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      // Visit stands on the left so that it runs for every child. With the operands swapped, the
      // first child holding a file would stop the calls, and empty folders after it would go
      // unreported.
      HoldsFile = Visit(ANode->Child(I)) || HoldsFile;
    }
    if (!HoldsFile && ANode->GetNodeType() == ntFolder) {
      // The outermost empty folder only, before what was found below it.
      Folders.resize(Place);
      Folders.append({QStringLiteral("The folder %1 %2 holds no file, so the archive leaves it out")
                          .arg(ShownName(ANode->Text()), NodePlaceText(ANode)),
                      ANode});
    }
    return HoldsFile;
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Folders;
}

}  // namespace

QStringList MissingLayoutFiles(const TArchiveLayout& ALayout) { return CheckMessages(MissingLayoutFileItems(ALayout)); }

QStringList FilesWithoutDescription(const TArchiveLayout& ALayout) {
  return CheckMessages(FilesWithoutDescriptionItems(ALayout));
}

QStringList FoldersWithoutFiles(const TArchiveLayout& ALayout) { return CheckMessages(FoldersWithoutFileItems(ALayout)); }

// Joins the checks in a fixed order: structure, missing sources, placement, empty folders,
// descriptions. MoveProblems reports missing sources as well, so those are filtered out and a
// missing file is named once.
QList<TCheckItem> LayoutCheckItems(const TArchiveLayout& ALayout, const QString& AArchiveDirectory) {
  QList<TCheckItem> Problems = LayoutProblemItems(ALayout);
  Problems.append(MissingLayoutFileItems(ALayout));
  QList<IArchiveNodeInterface*> Roots;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Roots.append(ALayout.TopLevel(I));
  }
  for (const TMoveProblem& Problem : MoveProblems(Roots, AArchiveDirectory)) {
    if (!Problem.MissingSource) {  // named by MissingLayoutFiles
      Problems.append({Problem.Message, dynamic_cast<const TArchiveObject*>(Problem.Node), cpNode, true});
    }
  }
  Problems.append(FoldersWithoutFileItems(ALayout));
  Problems.append(FilesWithoutDescriptionItems(ALayout));
  return Problems;
}

QStringList LayoutCheckProblems(const TArchiveLayout& ALayout, const QString& AArchiveDirectory) {
  return CheckMessages(LayoutCheckItems(ALayout, AArchiveDirectory));
}

QStringList FilesFromElsewhere(const TArchiveLayout& ALayout, const QString& ALayoutFolder) {
  return CheckMessages(FilesFromElsewhereItems(ALayout, ALayoutFolder));
}

QStringList FilesFromElsewhere(const TArchiveLayout& ALayout, const QString& ALayoutFolder,
                               const TSourceSurvey& ASurvey) {
  return CheckMessages(FilesFromElsewhereItems(ALayout, ALayoutFolder, ASurvey));
}

QList<TCheckItem> FilesFromElsewhereItems(const TArchiveLayout& ALayout, const QString& ALayoutFolder) {
  QList<IArchiveNodeInterface*> Roots;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Roots.append(ALayout.TopLevel(I));
  }
  return FilesFromElsewhereItems(ALayout, ALayoutFolder, TSourceSurvey(Roots));
}

// Works in two passes: first the folders the layout names are gathered with links resolved, then
// each file's real path is held against them. The gathering must be complete before the first file
// is judged, since a model directory anywhere in the tree can cover a file elsewhere. A file can
// get both messages, for being reached through a link and for lying outside.
QList<TCheckItem> FilesFromElsewhereItems(const TArchiveLayout& ALayout, const QString& ALayoutFolder,
                                          const TSourceSurvey& ASurvey) {
  // Folders with links resolved, each resolved once (a layout names the same ones many times).
  QHash<QString, QString> Resolved;
  const auto Canonical = [&Resolved](const QString& AFolder) {
    auto It = Resolved.constFind(AFolder);
    if (It == Resolved.constEnd()) {
      It = Resolved.insert(AFolder, QFileInfo(AFolder).canonicalFilePath());
    }
    return It.value();
  };
  // The folders the layout names, links resolved.
  QStringList Folders;
  // Named holds the spellings already handled, Folders the resolved results. Two spellings of one
  // folder, one of them through a link, are both in Named but give a single entry in Folders.
  QSet<QString> Named;
  const auto AddFolder = [&](const QString& AFolder) {
    if (Named.contains(AFolder)) {
      return;
    }
    Named.insert(AFolder);
    const QString Real = Canonical(AFolder);
    // canonicalFilePath is empty for a folder that does not exist, and such a folder covers
    // nothing. The trailing delimiter keeps "/data/run" from also covering "/data/run2/a.txt" in
    // the prefix test.
    if (!Real.isEmpty() && !Folders.contains(IncludeTrailingDelimiter(Real))) {
      Folders.append(IncludeTrailingDelimiter(Real));
    }
  };
  for (const QString& List : ALayout.ArchiveLists()) {
    AddFolder(QFileInfo(List).absolutePath());
  }
  if (!ALayoutFolder.isEmpty()) {
    AddFolder(ALayoutFolder);
  }
  const std::function<void(const TArchiveObject*)> Collect = [&](const TArchiveObject* ANode) {
    if (!ANode->ModelDirectory().isEmpty()) {
      AddFolder(ANode->ModelDirectory());
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Collect(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Collect(ALayout.TopLevel(I));
  }
  QString LastFolder;  // a source's folder, and where it really is
  QString LastReal;
  QList<TCheckItem> Found;
  const auto Add = [&Found](const QString& AMessage, const TArchiveObject* ANode) {
    Found.append({AMessage, ANode, cpNode, false, true});
  };
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      const QString Source = SourceFileName(ANode);
      const TSourceStatus* Seen = ASurvey.Of(ANode);
      QString Real;
      // A plain absolute path: no "." or ".." (the full resolution takes them after the links).
      const bool Plain = QDir::isAbsolutePath(Source) && !Source.contains(QLatin1String("/.")) &&
                         !Source.contains(QLatin1String("//"));
      if (Plain && Seen && Seen->IsFile && !Seen->IsLink) {
        // A file that is no link itself lies where its folder really is (the files of one
        // folder come one after the other).
        const qsizetype Slash = Source.lastIndexOf(QLatin1Char('/'));
        // The larger value keeps the slash of a root folder. "/data/run/a.txt" has its last slash
        // at 9 and gives "/data/run", while "/a.txt" gives "/" and "C:/a.txt" gives "C:/"; cutting
        // at the last slash alone would leave "" and "C:".
        const QStringView Folder =
            QStringView(Source).left(std::max<qsizetype>(Slash, Source.indexOf(QLatin1Char('/')) + 1));
        // The folder of a plain path is never empty, so the first file always differs from the
        // initial LastFolder and fills LastReal before it is read.
        if (Folder != LastFolder) {
          LastFolder = Folder.toString();
          LastReal = Canonical(LastFolder);
        }
        if (LastReal.isEmpty()) {
          Real.clear();
        } else if (LastReal == LastFolder) {
          Real = Source;
        } else {
          Real = IncludeTrailingDelimiter(LastReal) + Source.mid(Slash + 1);
        }
      } else {
        Real = QFileInfo(Source).canonicalFilePath();
      }
      if (Real.isEmpty()) {
        return;  // missing: named by MissingLayoutFiles
      }
      // The source is cleaned before the comparison, so a "." or ".." in its path alone is not
      // reported as a link. The first condition spares that work when the resolved path equals the
      // source exactly.
      if (!(Plain && Real == Source) && !SamePath(Real, QDir::cleanPath(QFileInfo(Source).absoluteFilePath()))) {
        Add(QStringLiteral("The file %1 is reached through a link: it is %2").arg(ShownPath(Source), ShownPath(Real)),
            ANode);
      }
      // The resolved path is tested, so a link inside a named folder that leads out of it is
      // reported. If no folder could be gathered, none_of is true and every file found is
      // reported.
      if (std::none_of(Folders.begin(), Folders.end(), [&](const QString& F) { return PathStartsWith(Real, F); })) {
        Add(QStringLiteral("The file %1 lies outside the folders the layout names (the folders of its archive lists, "
                           "its model directories and the structure file's folder)")
                .arg(ShownPath(Real)),
            ANode);
      }
      return;
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Found;
}

QString ArchiveDirectoryCheckProblem(const QString& AArchiveDirectory) {
  if (AArchiveDirectory.trimmed().isEmpty()) {
    return QStringLiteral("The archive directory has not been specified.");
  }
  return ArchiveDirectoryProblem(AArchiveDirectory);
}

// A copy is stale only when both files exist and the source's time is strictly later; equal times
// or a copy not there raise nothing. The metadata copy is looked for in the webrelease folder
// under the source's own file name.
TStaleCopies StaleArchiveCopies(const QString& AReadme, const QString& AMetadata, const QString& AArchiveDirectory) {
  TStaleCopies Stale;
  if (AArchiveDirectory.trimmed().isEmpty() || !QFileInfo(AArchiveDirectory).isDir()) {
    return Stale;
  }
  const auto Newer = [](const QString& ASource, const QString& ACopy) {
    const QFileInfo Source(ASource);
    const QFileInfo Copy(ACopy);
    return !ASource.isEmpty() && Source.isFile() && Copy.isFile() && Source.lastModified() > Copy.lastModified();
  };
  Stale.Readme = Newer(AReadme, ArchiveReadmeFileName(AArchiveDirectory));
  if (!AMetadata.isEmpty()) {
    Stale.Metadata = Newer(AMetadata, QDir(AArchiveDirectory).filePath(QString(Skeleton::WebRelease) + QLatin1Char('/') +
                                                                        QFileInfo(AMetadata).fileName()));
  }
  return Stale;
}

QString StaleCopiesNotice(const TStaleCopies& AStale) {
  if (AStale.Readme && AStale.Metadata) {
    return QStringLiteral("readme.txt and the metadata record were changed after the archive was made: their copies "
                          "in the archive are out of date. Update them with the buttons beside this note.");
  }
  if (AStale.Readme) {
    return QStringLiteral("readme.txt was changed after the archive was made: its copy in the archive is out of "
                          "date. Update it with the button beside this note.");
  }
  if (AStale.Metadata) {
    return QStringLiteral("The metadata record was changed after the archive was made: its copy in the archive is "
                          "out of date. Update it with the button beside this note.");
  }
  return QString();
}

// Adds up the sizes of the file nodes in bytes. A file that cannot be found adds 0, and one listed
// by two nodes is counted twice. ASurvey may be nil; then each size is read from the disk.
std::int64_t UncompressedArchiveSize(const TArchiveLayout& ALayout, const TSourceSurvey* ASurvey) {
  std::int64_t Total = 0;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    if (ANode->GetNodeType() == ntFile) {
      // The node's text as a path: what the survey saw when that is the node's source.
      const TSourceStatus* Seen = ASurvey ? ASurvey->Of(ANode) : nullptr;
      // The size is taken for the node's text, while the survey describes the node's source. Its
      // figure is used only when the two are the same path.
      if (Seen && SourceFileName(ANode) == ANode->Text()) {
        Total += Seen->IsFile ? static_cast<std::int64_t>(Seen->Size) : 0;
      } else {
        const QFileInfo Info(ANode->Text());
        if (Info.isFile()) {
          Total += Info.size();
        }
      }
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Total;
}

QString UncompressedArchiveSizeText(std::int64_t ABytes, const QLocale& ALocale) {
  // The locale's own size text: "1023 bytes", "1.50 KiB", "5.00 TiB" (units of 1024).
  return QStringLiteral("The uncompressed archive size is %1.").arg(ALocale.formattedDataSize(ABytes, 2));
}

// Returns an empty string in several cases: no file given or found, a valid record, or one that
// could not be read for a reason other than a missing schema. An empty answer is therefore no
// proof that the record was validated.
QString MetadataStandardProblem(const QString& AMetadataFile) {
  if (AMetadataFile.isEmpty() || !QFileInfo(AMetadataFile).isFile()) {
    return QString();
  }
  const TMetaDataValidation Result = ValidateMetaDataFile(AMetadataFile, false);
  const QString File = ShownPath(AMetadataFile);
  if (!Result.Read) {
    // A record that does not read is named by the reader's check.
    return Result.NoSchema
               ? QStringLiteral("The metadata file %1 cannot be validated against the standard: %2").arg(File, Result.Error)
               : QString();
  }
  if (Result.Valid()) {
    return QString();
  }
  return QStringLiteral("The metadata file %1 does not validate against the standard: %2. 'quenmark validate \"%1\"' "
                        "lists them.")
      .arg(File, Result.ErrorCount == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(Result.ErrorCount));
}

QString MetadataStandardQuestion(const QString& AProblem) {
  return AProblem + QStringLiteral("\n\nDo you want to create the archive anyway?");
}
