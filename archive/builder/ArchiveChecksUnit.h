// Checks of a layout before an archive is written and of a directory before the update acts
// on it, and the uncompressed size report. (The order of models chosen in the arrange-models
// dialog and "Update Paths" are in project/.)
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class TArchiveLayout;
class TSourceSurvey;
class TArchiveObject;

// Where a problem found by the checks is mended: at its node of the tree, in the list of
// archive lists, or in a box of the window.
enum TCheckPlace : std::uint8_t { cpNode, cpArchiveList, cpArchiveDirectory, cpFileUrlRoot, cpMetadataFile };
// One problem found by the checks.
struct TCheckItem {
  QString Message;
  const TArchiveObject* Node = nullptr;  // the node it is about (cpNode), when there is one
  TCheckPlace Place = cpNode;
  bool Stops = false;  // the archive cannot be made while it stands (else it is left incomplete)
  // Only named: the archive is made whole with it (`ravelstow check` prints it as a warning and
  // its exit code leaves it out).
  bool Warning = false;
};
QStringList CheckMessages(const QList<TCheckItem>& AItems);

// LayoutProblems with the nodes they are about (the slot or category, or the misnamed file).
QList<TCheckItem> LayoutProblemItems(const TArchiveLayout& ALayout);
// The problems found in the skeleton's required files and folders, in check order; empty
// when there is none. Only direct children are counted.
QStringList LayoutProblems(const TArchiveLayout& ALayout);
// The warning that asks whether to go on despite AProblems (not empty): "There are problems
// with this archive.", the problems, an empty line and "Do you want to continue anyway?".
QString LayoutProblemsQuestion(const QStringList& AProblems);
// Why a directory cannot receive a new archive: "The archive directory does not exist", an
// unfinished archive's refusal (UnfinishedArchiveProblem), "The archive directory must be
// empty" (it holds anything, an empty sub-folder too); empty when it can. The one rule of the
// move, create and the checks before them.
QString ArchiveDirectoryProblem(const QString& AArchiveDirectory);

// A reason the copy refuses a file of the layout before it begins.
struct TMoveProblem {
  bool MissingSource = false;  // the source is missing (else unreadable, or its place is refused)
  QString Message;
  const IArchiveNodeInterface* Node = nullptr;  // the file's node
};
// Every reason the copy refuses the layout below the top-level nodes ARoots before its first
// copy, in walk order: a source that is missing or cannot be read, a place holding a name that
// is not safe, a second file for one place (named under ADirectoryName, relative when it is
// empty).
QList<TMoveProblem> MoveProblems(const QList<IArchiveNodeInterface*>& ARoots, const QString& ADirectoryName);
// The same from what ASurvey saw of the sources (made from the same nodes).
QList<TMoveProblem> MoveProblems(const QList<IArchiveNodeInterface*>& ARoots, const QString& ADirectoryName,
                                 const TSourceSurvey& ASurvey);
// A metadata record that the standard's schema refuses: "The metadata file <file> does not
// validate against the standard: N errors. 'quenmark validate <file>' lists them." Empty
// when it validates, when there is no such file or when it does not read (the reader's check
// names it); "The metadata file <file> cannot be validated against the standard: <reason>"
// when the schema is not installed.
QString MetadataStandardProblem(const QString& AMetadataFile);
// The question create asks about it: the problem, then "Do you want to create the archive anyway?".
QString MetadataStandardQuestion(const QString& AProblem);

// Whether ADirectory is an archive of ALayout, which the update commands may change: it must
// hold readme.txt at its top, and nothing at its top that the layout does not place there
// (ArchiveTopLevelNames). Empty when it is; otherwise the refusal, naming what does not belong.
// A directory that does not exist gives "The archive directory does not exist".
QString NotAnArchiveProblem(const TArchiveLayout& ALayout, const QString& ADirectory);
// The refusal of a write to APath inside the archive directory ARoot when APath, or a folder
// on the way to it below ARoot, is a symbolic link: nothing is written through a link inside
// the archive. Empty when there is none (or APath does not lie below ARoot).
QString LinkInArchiveProblem(const QString& ARoot, const QString& APath);
// LinkInArchiveProblem for the files "Update Readme.txt" and "Update Metadata" write: the
// archive's readme.txt, and the webrelease folder with the copy of AMetadataFileName in it.
QString ReadmeLinkProblem(const QString& AArchiveDirectory);
QString MetadataLinkProblem(const QString& AArchiveDirectory, const QString& AMetadataFileName);

// The names (PathKey) that may lie at the top of an archive of ALayout: the files of the
// root slots, the folders of the categories and the zips made from them (none of an
// unpacked category such as webrelease), the skeleton's
// folders and zips (they belong whether or not they hold files now), webrelease,
// SkippedFiles.txt. The builder's temporary files are left to IsTemporaryFileName.
QSet<QString> ArchiveTopLevelNames(const TArchiveLayout& ALayout);

// "The archive list ... does not exist" for every archive list of the layout that is gone
// (reading skips it without a word, so its files silently drop out), then "The file ...
// under ... does not exist" for every file the builder would copy (deleted nodes and what
// lies below them left out) whose source is missing, in tree order.
QStringList MissingLayoutFiles(const TArchiveLayout& ALayout);

// "The file ... under ... has no description" for every file the builder would copy whose
// own description is empty (the readme listings and the download entries would show none),
// in tree order.
QStringList FilesWithoutDescription(const TArchiveLayout& ALayout);

// "The folder ... under ... holds no file, so the archive leaves it out" for every folder node
// with no file below it (deleted nodes not counted), the outermost one of a nest only, in
// tree order.
QStringList FoldersWithoutFiles(const TArchiveLayout& ALayout);

// What "check" reports of the layout, in this order: LayoutProblems, MissingLayoutFiles, the
// other reasons the copy refuses the layout before it begins (MoveProblems:
// unreadable sources, unsafe places, two files for one place, named under AArchiveDirectory),
// FoldersWithoutFiles, then FilesWithoutDescription.
QStringList LayoutCheckProblems(const TArchiveLayout& ALayout, const QString& AArchiveDirectory);
// The same with the nodes they are about; missing files and what the copy refuses stop a create.
QList<TCheckItem> LayoutCheckItems(const TArchiveLayout& ALayout, const QString& AArchiveDirectory);

// The files the builder would publish (deleted nodes and what lies below them left out) that
// come from elsewhere, in tree order: "The file ... is reached through a link: it is ..." for
// one whose path passes a symbolic link, and "The file ... lies outside the folders the
// layout names ..." for one outside the folders of the archive lists, the model directories
// and ALayoutFolder, the folder of the structure file (none when it is empty). Warnings:
// models may live elsewhere, but a reviewer should see what is packed from where.
QStringList FilesFromElsewhere(const TArchiveLayout& ALayout, const QString& ALayoutFolder);
// The same as warning items, each with the file's node.
QList<TCheckItem> FilesFromElsewhereItems(const TArchiveLayout& ALayout, const QString& ALayoutFolder);
// Both from what ASurvey saw of the sources (made from the layout's top-level nodes).
QStringList FilesFromElsewhere(const TArchiveLayout& ALayout, const QString& ALayoutFolder,
                               const TSourceSurvey& ASurvey);
QList<TCheckItem> FilesFromElsewhereItems(const TArchiveLayout& ALayout, const QString& ALayoutFolder,
                                          const TSourceSurvey& ASurvey);

// What "check" reports of the archive directory: "The archive directory has not been
// specified." when it is empty, else ArchiveDirectoryProblem.
QString ArchiveDirectoryCheckProblem(const QString& AArchiveDirectory);

// Which copies in an archive are older than the files they were made from: readme.txt (the
// archive's readme against AReadme) and the metadata record (webrelease/<its name> against
// AMetadata), each only when both files exist. A copy is stale when its source was written
// after it (readme.txt or the record edited after Create).
struct TStaleCopies {
  bool Readme = false;
  bool Metadata = false;
  bool Any() const { return Readme || Metadata; }
};
TStaleCopies StaleArchiveCopies(const QString& AReadme, const QString& AMetadata, const QString& AArchiveDirectory);
// What the Create page says about them; empty when none is stale.
QString StaleCopiesNotice(const TStaleCopies& AStale);

// The bytes of every existing file of the layout; a deleted archive-list node is not counted
// itself, but the files below it are.
// ASurvey, when given, is what was seen of the sources (made from the layout's top-level nodes).
std::int64_t UncompressedArchiveSize(const TArchiveLayout& ALayout, const TSourceSurvey* ASurvey = nullptr);
// The size report, the size in ALocale's text for data sizes (bytes, KiB, MiB, ... with two
// decimals).
QString UncompressedArchiveSizeText(std::int64_t ABytes, const QLocale& ALocale = QLocale());
