// The archive builder: folder tree, zips, file records, download addresses, listings, the
// readme and the builder's errors, on layouts built in memory.
#include "layout/ArchiveLayoutUnit.h"
#include "builder/ArchiveFileDescriptionUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "builder/DownloadAddressUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "TextFileUnit.h"
#include "zip/ZipUnit.h"

#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include <new>

namespace {

// Makes one std::string with an entry per line, so that a failed comparison prints readable lists.
std::string S(const QStringList& AList) { return AList.join(QLatin1Char('\n')).toStdString(); }

// Keeps the order in which the entries are read from the zip, so the tests that compare this list
// check the order of the entries along with their names.
QStringList EntryNames(const QString& AZip) {
  QStringList Names;
  for (const TZipEntryInfo& E : ReadZipEntries(AZip)) {
    Names << E.Name;
  }
  return Names;
}

// Everything below a folder, relative, sorted; folders end with "/".
QStringList Tree(const QString& AFolder) {
  QStringList Result;
  // Hidden and system entries are included, so a temporary file left behind under a hidden name
  // shows up too.
  QDirIterator It(AFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    It.next();
    Result << QDir(AFolder).relativeFilePath(It.filePath()) + (It.fileInfo().isDir() ? QStringLiteral("/") : QString());
  }
  // The iterator promises no order, so the list is sorted. The "/" on folders takes part in that:
  // "bin.zip" comes before "bin/", as "." sorts before "/".
  Result.sort();
  return Result;
}

// A layout with the skeleton and files in a temporary source folder.
class TSaverFixture : public ::testing::Test {
 protected:
  QTemporaryDir FDir;
  TArchiveLayout FLayout;
  QString FSources;
  QString FArchive;
  // An odd number of seconds on purpose to compare with: the classic zip time field counts in
  // steps of two seconds and could not give this value back, so a test that finds FTime in a zip
  // proves that a finer time was stored.
  const QDateTime FTime = QDateTime::fromSecsSinceEpoch(1500000003, Qt::UTC);

  void SetUp() override {
    FLayout.CreateBaseNodes();
    // Ends with a slash, since relative paths are simply appended to it.
    FSources = FDir.path() + QStringLiteral("/src/");
    FArchive = FDir.path() + QStringLiteral("/Lake_Model");
    // The directory exists but is empty, which is what the builder asks for before it starts.
    QDir().mkpath(FArchive);
  }

  // Writes a source file, gives it the fixed time FTime and returns its full path, ready to be
  // used as a node's text.
  QString Source(const QString& ARelative, const QByteArray& AContent = "data") {
    const QString Path = FSources + ARelative;
    WriteTestFile(Path, AContent);
    QFile F(Path);
    // Setting the time needs an open file, and opening to append keeps the content just written;
    // the time is set last because writing would change it again.
    EXPECT_TRUE(F.open(QIODevice::ReadWrite | QIODevice::Append));
    F.setFileTime(FTime, QFileDevice::FileModificationTime);
    return Path;
  }

  // Adds a file node without touching the disk. A test that needs the file to exist passes the
  // result of Source, and one that wants it missing passes a bare path.
  TArchiveObject* File(TArchiveObject* AParent, const QString& APath, const QString& ADescription = QString()) {
    TArchiveObject* Node = FLayout.AddNode(AParent, APath, ntFile, fsManual);
    Node->SetDescription(ADescription);
    if (AParent) {
      // The archive path of a file depends on its model's directory, so the file takes it over
      // from its parent. The parent's directory must therefore be set first, as Model does.
      Node->SetModelDirectory(AParent->ModelDirectory());
    }
    return Node;
  }

  TArchiveObject* Model(TArchiveObject* ACategory, const QString& AName, const QString& ADirectory,
                        const QString& ADescription = QString()) {
    TArchiveObject* Node = FLayout.AddNode(ACategory, AName, ntModel, fsManual);
    // ADirectory is relative to the source folder, and the callers end it with a slash.
    Node->SetModelDirectory(FSources + ADirectory);
    Node->SetDescription(ADescription);
    return Node;
  }

  // The usual content: root files, bin, georef, two models, webrelease.
  void FillLayout() {
    File(FLayout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake model archive\r\n"));
    File(FLayout.GeoRefNode(), Source(QStringLiteral("docs/modelgeoref.txt"), "upper_left 0 0\r\n"));
    File(FLayout.BinNode(), Source(QStringLiteral("bin/solver.exe"), QByteArray(5000, 'x')), QStringLiteral("Solver"));
    for (const char* Ext : {".shp", ".shx", ".dbf"}) {
      File(FLayout.GeoRefDirNode(), Source(QStringLiteral("gis/outline") + QLatin1String(Ext)));
    }
    TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("regional/"),
                                     QStringLiteral("The regional flow model."));
    File(Regional, Source(QStringLiteral("regional/run.nam"), "BAS6 1 run.bas\r\n"), QStringLiteral("Name file"));
    // Lies in a subfolder of the model's directory, so the archive keeps "arrays/" in its path.
    File(Regional, Source(QStringLiteral("regional/arrays/top.ref"), "1.0 2.0\r\n"), QStringLiteral("Top"));
    // Goes into the archive without the ".archive" ending, as model.nam.
    File(Regional, Source(QStringLiteral("regional/model.nam.archive"), "x"), QStringLiteral("Archived name file"));
    // Lies outside the model's directory, so no relative folder can be kept and it lands directly
    // in the model's folder.
    File(Regional, Source(QStringLiteral("elsewhere/wells.wel"), "w"), QStringLiteral("Wells"));
    // Exists on disk but is marked deleted, so it must appear in no zip, record or progress count.
    TArchiveObject* Deleted = File(Regional, Source(QStringLiteral("regional/deleted.dat"), "d"));
    Deleted->SetFileSource(fsArchiveListDeleted);
    // The blank in the name becomes "_" in the archive's folder name, and the model has no
    // description.
    TArchiveObject* Big = Model(FLayout.OutputNode(), QStringLiteral("Big Model"), QStringLiteral("big/"));
    File(Big, Source(QStringLiteral("big/heads.hds"), QByteArray(3000, 'h')), QStringLiteral("Heads"));
    File(FLayout.WebReleaseNode(), Source(QStringLiteral("web/thumbnail.png"), "png"), QStringLiteral("Thumbnail"));
    // The record has fees but no download entries yet, which lets a test check both the number of
    // entries and that they come before the fees.
    File(FLayout.WebReleaseNode(),
         Source(QStringLiteral("web/metadata.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata><distinfo><stdorder><fees>none</fees>"
                "</stdorder></distinfo></metadata>\r\n"),
         QStringLiteral("Metadata"));
  }

  // Collects pointers to the present top-level nodes; the layout keeps owning them, so it has to
  // outlive the saver that gets them.
  QList<IArchiveNodeInterface*> TopLevel() const {
    QList<IArchiveNodeInterface*> Nodes;
    for (int I = 0; I < FLayout.TopLevelCount(); ++I) {
      Nodes << FLayout.TopLevel(I);
    }
    return Nodes;
  }

  void Configure(TArchiveSaver& ASaver) {
    // The list is taken now, so a category created after this call would be unknown to the saver.
    // Changes inside the nodes, such as a new description, are still seen.
    ASaver.SetRootNodes(TopLevel());
    // A real root is needed wherever download entries are written, because the builder refuses the
    // default one.
    ASaver.SetBaseURL(QStringLiteral("https://files.example.org/root"));
  }
};

}  // namespace

// Runs a full create on the usual content and then checks each product in turn: the tree, the
// zips, the times, the progress, the file records, the metadata and the readme.
TEST_F(TSaverFixture, CreateArchiveBuildsTheLayoutZipsAndRecords) {
  FillLayout();
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.SetAppendMetadataFileDescriptions(true);
  std::vector<double> Fractions;
  Saver.OnProgress = [&](TArchiveSaver*, double F) { Fractions.push_back(F); };
  Saver.CreateArchive(FArchive);

  // Categories are packed and their unpacked folders are gone, while the root files and webrelease
  // stay as plain files. Categories without files, such as ancillary, leave neither a folder nor a
  // zip.
  EXPECT_EQ(S(Tree(FArchive)), S(QStringList{
                                   QStringLiteral("bin.zip"), QStringLiteral("georef.zip"),
                                   QStringLiteral("model.zip"), QStringLiteral("modelgeoref.txt"),
                                   QStringLiteral("output.zip"), QStringLiteral("readme.txt"),
                                   QStringLiteral("webrelease/"), QStringLiteral("webrelease/metadata.xml"),
                                   QStringLiteral("webrelease/thumbnail.png")}));
  EXPECT_EQ(S(EntryNames(FArchive + QStringLiteral("/bin.zip"))), "solver.exe");
  // Shows the path rules together: arrays/ is kept, .archive is dropped, wells.wel from elsewhere
  // lies directly in the model's folder, and deleted.dat is absent.
  EXPECT_EQ(S(EntryNames(FArchive + QStringLiteral("/model.zip"))),
            S(QStringList{QStringLiteral("model.Regional/arrays/top.ref"), QStringLiteral("model.Regional/model.nam"),
                          QStringLiteral("model.Regional/run.nam"), QStringLiteral("model.Regional/wells.wel")}));
  EXPECT_EQ(S(EntryNames(FArchive + QStringLiteral("/output.zip"))), "output.Big_Model/heads.hds");
  for (const TZipEntryInfo& E : ReadZipEntries(FArchive + QStringLiteral("/model.zip"))) {
    // Both the packed files and the plain copies have to keep the time of the source file.
    EXPECT_EQ(E.Modified, FTime) << S(E.Name);
  }
  EXPECT_EQ(QFileInfo(FArchive + QStringLiteral("/webrelease/thumbnail.png")).lastModified().toUTC(), FTime);
  EXPECT_TRUE(Saver.SkippedFiles().isEmpty());
  // The copy runs to 1 (the deleted node is not counted); the listings for the readme follow.
  const auto CopyEnd = std::find(Fractions.begin(), Fractions.end(), 1.0);
  // Must stop the test here, since the range checked next would otherwise run to the end of the
  // list and mean something else.
  ASSERT_NE(CopyEnd, Fractions.end());
  // Only the fractions up to the first 1.0 have to rise; the listings that follow may report from
  // a lower value again.
  EXPECT_TRUE(std::is_sorted(Fractions.begin(), CopyEnd));

  // Each record becomes one line, name, type, description and address, so that the whole list is
  // compared at once, order included.
  QStringList Records;
  for (const TFileData& D : Saver.FileDataList()) {
    Records << QStringLiteral("%1|%2|%3|%4").arg(D.FileName, D.FileType, D.Description, D.URL);
  }
  const QString Root = QStringLiteral("https://files.example.org/root/Lake_Model/");
  // The order is root files, zips, then the files in webrelease. A zip is described by its
  // category's standing text, a webrelease file by the description of its node.
  EXPECT_EQ(S(Records),
            S(QStringList{
                QStringLiteral("modelgeoref.txt|TXT File|ASCII file with the four corners of the model domain|") + Root +
                    QStringLiteral("modelgeoref.txt"),
                QStringLiteral("readme.txt|TXT File|A file that documents the structure of the model archive|") + Root +
                    QStringLiteral("readme.txt"),
                QStringLiteral("bin.zip|ZIP File|This directory contains the executables used to do the analysis.|") +
                    Root + QStringLiteral("bin.zip"),
                QStringLiteral("georef.zip|ZIP File|This directory contains a shape file defining the active and "
                               "inactive areas of the model.|") +
                    Root + QStringLiteral("georef.zip"),
                QStringLiteral("model.zip|ZIP File|This directory contains all the input files for the models and "
                               "varnholt.model.reference files.|") +
                    Root + QStringLiteral("model.zip"),
                QStringLiteral("output.zip|ZIP File|This directory contains all the output files for the models.|") +
                    Root + QStringLiteral("output.zip"),
                QStringLiteral("metadata.xml|XML File|Metadata|") + Root + QStringLiteral("webrelease/metadata.xml"),
                QStringLiteral("thumbnail.png|PNG File|Thumbnail|") + Root + QStringLiteral("webrelease/thumbnail.png"),
            }));
  EXPECT_EQ(Saver.MetadataFileName(), FArchive + QStringLiteral("/webrelease/metadata.xml"));
  const QString Metadata = QString::fromUtf8(ReadTestFile(Saver.MetadataFileName()));
  // One entry for each of the eight records: two root files, four zips and two webrelease files.
  EXPECT_EQ(Metadata.count(QStringLiteral("<digform>")), 8);
  EXPECT_LT(Metadata.indexOf(QStringLiteral("<digform>")), Metadata.indexOf(QStringLiteral("<fees>")));
  EXPECT_TRUE(Metadata.contains(Root + QStringLiteral("bin.zip")));

  // The readme got both listings.
  const QString Readme = QString::fromUtf8(ReadTestFile(FArchive + QStringLiteral("/readme.txt")));
  EXPECT_TRUE(Readme.startsWith(QStringLiteral("Lake model archive\r\n    Files:\r\n    -----\r\n")));
  // One listing of the models and one of everything. The pattern fits just the outer heading:
  // deeper ones have more than four blanks before the dashes, so they do not match after the line
  // break.
  EXPECT_EQ(Readme.count(QStringLiteral("    Files:\r\n    -----\r\n")), 2);
  EXPECT_TRUE(Readme.contains(QStringLiteral("            model\\model.Regional\\run.nam:\r\n                Name file\r\n")));
  // A heading names the folder as the archive has it (blanks as "_").
  EXPECT_TRUE(Readme.contains(QStringLiteral("        output\\output.Big_Model\\\r\n            Description:")));

  // A second opinion from another zip reader, where one is installed; without it the rest of the
  // test still counts.
  if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
    for (const QString& Zip : {QStringLiteral("bin.zip"), QStringLiteral("model.zip"), QStringLiteral("output.zip")}) {
      QProcess P;
      P.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), FArchive + QLatin1Char('/') + Zip});
      P.waitForFinished();
      EXPECT_EQ(P.exitCode(), 0) << S(Zip);
    }
  }
}

// Covers which XML file takes the download entries when webrelease holds several, first on create
// and then on an update that names another record.
TEST_F(TSaverFixture, TheDownloadEntriesGoIntoTheMetadataFileAmongSeveralXmlFiles) {
  FillLayout();
  // A second XML file that sorts after the record, and a read-only source record.
  File(FLayout.WebReleaseNode(), Source(QStringLiteral("web/symbology.xml"), "<styles><style name=\"a\"/></styles>\r\n"));
  // The copy would take over this protection, and the entries could not be written into it; the
  // check for WriteOwner below shows that the copy is made writable.
  QFile(FSources + QStringLiteral("web/metadata.xml")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.SetAppendMetadataFileDescriptions(true);
  Saver.CreateArchive(FArchive);
  const QString Web = FArchive + QStringLiteral("/webrelease/");
  EXPECT_EQ(Saver.MetadataFileName(), Web + QStringLiteral("metadata.xml"));
  // Eight entries for the usual content and one for symbology.xml.
  EXPECT_EQ(QString::fromUtf8(ReadTestFile(Web + QStringLiteral("metadata.xml"))).count(QStringLiteral("<digform>")), 9);
  // The other XML file must come through byte for byte.
  EXPECT_EQ(ReadTestFile(Web + QStringLiteral("symbology.xml")), QByteArray("<styles><style name=\"a\"/></styles>\r\n"));
  EXPECT_TRUE(QFileInfo(Web + QStringLiteral("metadata.xml")).permissions() & QFileDevice::WriteOwner);

  // Updating from a record of another name fills that record's copy, not the old one.
  const QByteArray Old = ReadTestFile(Web + QStringLiteral("metadata.xml"));
  const QString Other = Source(QStringLiteral("new/aa_release.xml"),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata><distinfo/></metadata>\r\n");
  // Placed by hand, because the update works on the files of an archive that already exists.
  ASSERT_TRUE(QFile::copy(Other, Web + QStringLiteral("aa_release.xml")));
  TArchiveSaver Update;
  Configure(Update);
  Update.UpdateMetaData(FArchive, Other);
  EXPECT_EQ(Update.MetadataFileName(), Web + QStringLiteral("aa_release.xml"));
  // The nine files from before and aa_release.xml itself.
  EXPECT_EQ(QString::fromUtf8(ReadTestFile(Web + QStringLiteral("aa_release.xml"))).count(QStringLiteral("<digform>")),
            10);
  EXPECT_EQ(ReadTestFile(Web + QStringLiteral("metadata.xml")), Old);
}

// The sizes sit exactly on the edge: 600 and 400 bytes make 1000. A limit of 1000 still gives one
// zip for the category, and 999 gives a folder with one zip per model.
TEST_F(TSaverFixture, ModelsGetTheirOwnZipsAboveThePackingLimit) {
  TArchiveObject* A = Model(FLayout.InputNode(), QStringLiteral("A"), QStringLiteral("a/"), QStringLiteral("Model A"));
  File(A, Source(QStringLiteral("a/a.nam"), QByteArray(600, 'a')));
  TArchiveObject* B = Model(FLayout.InputNode(), QStringLiteral("B"), QStringLiteral("b/"));
  File(B, Source(QStringLiteral("b/b.nam"), QByteArray(400, 'b')));
  for (const auto& [Limit, Expected] :
       {std::pair{1000ull, QStringList{QStringLiteral("model.zip")}},
        std::pair{999ull, QStringList{QStringLiteral("model/"), QStringLiteral("model/model.A.zip"),
                                      QStringLiteral("model/model.B.zip")}}}) {
    // The builder insists on an empty archive directory, so the result of the previous round has
    // to go.
    QDir(FArchive).removeRecursively();
    QDir().mkpath(FArchive);
    TArchiveSaver Saver;
    Configure(Saver);
    Saver.PackingLimit = Limit;
    Saver.CreateArchive(FArchive);
    EXPECT_EQ(S(Tree(FArchive)), S(Expected)) << Limit;
    if (Limit == 999) {
      // In a model's own zip the entries start at the model's folder, without "model.A/" in front
      // as in the shared zip.
      EXPECT_EQ(S(EntryNames(FArchive + QStringLiteral("/model/model.A.zip"))), "a.nam");
      ASSERT_EQ(Saver.FileDataList().size(), 2u);
      EXPECT_EQ(Saver.FileDataList()[0].URL, QStringLiteral("https://files.example.org/root/Lake_Model/model/model.A.zip"));
      EXPECT_EQ(S(Saver.FileDataList()[0].Description), "Model A");  // a single model's zip: the model's
      EXPECT_EQ(S(Saver.FileDataList()[1].Description), "");          // B has none
    }
  }
}

// A file that fails while being packed must not fail the create: it stays in the archive as a
// plain copy and is reported with its reason.
TEST_F(TSaverFixture, UnreadableFilesStayUnpackedAndAreListed) {
  File(FLayout.BinNode(), Source(QStringLiteral("bin/solver.exe")));
  File(FLayout.BinNode(), Source(QStringLiteral("bin/locked.dll")));
  TArchiveSaver Saver;
  Configure(Saver);
  // The file cannot be read when it is packed (the zip writer's fault injection: packing
  // reads the sources, the copies are made of the files left out).
  Saver.ZipOptions.BeforeRead = [](const QString& APath) {
    // A text stands for the reason why the file could not be read; an empty string lets the
    // reading go on.
    return APath.endsWith(QStringLiteral("/locked.dll")) ? QStringLiteral("Permission denied") : QString();
  };
  Saver.CreateArchive(FArchive);
  EXPECT_EQ(S(EntryNames(FArchive + QStringLiteral("/bin.zip"))), "solver.exe");
  // The bin folder remains beside bin.zip just for the file that could not be packed.
  EXPECT_EQ(S(Tree(FArchive)), S(QStringList{QStringLiteral("bin.zip"), QStringLiteral("bin/"),
                                             QStringLiteral("bin/locked.dll")}));
  const QString Locked = QDir::toNativeSeparators(FArchive + QStringLiteral("/bin/locked.dll"));
  EXPECT_EQ(S(Saver.SkippedFiles()), S(Locked));
  // Below the headings, one quoted line per file gives the copy's full path, its name inside the
  // zip and the zip it is missing from.
  EXPECT_EQ(S(SkippedFilesListing(Saver.SkippedFileDetails())),
            S(QStringList{QStringLiteral("\"Skipped file\" \"Archive location\" \"Zip file\""),
                          QStringLiteral("\"%1\" \"locked.dll\" \"%2\"")
                              .arg(Locked, QDir::toNativeSeparators(FArchive + QStringLiteral("/bin.zip")))}));
  // The zip writer's reason is kept, and the file left out is the source's copy.
  ASSERT_EQ(Saver.SkippedFileDetails().size(), 1);
  EXPECT_EQ(S(Saver.SkippedFileDetails()[0].Reason), "Permission denied");
  // Leaving a file out of the zip must not cost its content: the copy is compared with the source.
  EXPECT_EQ(ReadTestFile(FArchive + QStringLiteral("/bin/locked.dll")), ReadTestFile(FSources + QStringLiteral("bin/locked.dll")));
}

// What goes wrong inside the zip writer's threads (memory running out, here injected into
// one file's read) fails the create with a message, and the run's files are removed.
TEST_F(TSaverFixture, AFailureInsideThePackingThreadsLeavesTheDirectoryEmpty) {
  FillLayout();
  TArchiveSaver Saver;
  Configure(Saver);
  // With several threads the file is read away from the calling thread, so the exception has to be
  // carried back to it before it can become an EArchiveError.
  Saver.ZipOptions.Threads = 3;
  Saver.ZipOptions.BeforeRead = [](const QString& APath) -> QString {
    if (APath.endsWith(QStringLiteral("/top.ref"))) {
      throw std::bad_alloc();
    }
    return QString();
  };
  try {
    Saver.CreateArchive(FArchive);
    ADD_FAILURE() << "no error";
  } catch (const EArchiveError& E) {
    // The message contains the text of the original exception, so the cause is not lost in the
    // translation.
    EXPECT_TRUE(E.Message().contains(QStringLiteral("bad_alloc"))) << S(E.Message());
  }
  // The copies made before the packing began have to be gone as well, not just the unfinished
  // zips.
  EXPECT_EQ(S(Tree(FArchive)), "");
}

// Cancels once among the copies and once during the packing. The two places are measured in a
// first run instead of being fixed numbers, so they move along when the content of FillLayout
// changes.
TEST_F(TSaverFixture, CancellingWhileCopyingOrPackingLeavesTheDirectoryEmpty) {
  FillLayout();
  // A full run counts the questions, and those asked before the first zip is begun.
  int Asked = 0;
  int AskedBeforePacking = -1;
  {
    TArchiveSaver Saver;
    Configure(Saver);
    // Counts the question and answers no, since the counter is never below zero.
    Saver.ZipOptions.ShouldCancel = [&] { return ++Asked < 0; };
    Saver.BeforeZipFolder = [&](const QString&) {
      // Only the first folder counts; the questions asked up to there belong to the copying.
      if (AskedBeforePacking < 0) {
        AskedBeforePacking = Asked;
      }
    };
    Saver.CreateArchive(FArchive);
  }
  // These two conditions make the stopping points mean what they should: question 2 falls among
  // the copies, and at least one question is asked after the packing has begun.
  ASSERT_GT(AskedBeforePacking, 2);
  ASSERT_GT(Asked, AskedBeforePacking);
  for (const int StopAt : {2, AskedBeforePacking + 1}) {
    SCOPED_TRACE(StopAt);
    QDir(FArchive).removeRecursively();
    QDir().mkpath(FArchive);
    TArchiveSaver Saver;
    Configure(Saver);
    int Calls = 0;
    // Stays true once the point is reached, as a user's cancel would, so a further question would
    // also be answered with yes and be counted.
    Saver.ZipOptions.ShouldCancel = [&] { return ++Calls >= StopAt; };
    EXPECT_THROW(Saver.CreateArchive(FArchive), ECancelled);
    // A higher count would mean that the builder went on asking, and perhaps working, after it had
    // been told to stop.
    EXPECT_EQ(Calls, StopAt);  // stopped at once
    // The checks by name come first, so a failure says what kind of leftover it was: a finished
    // zip, an unfinished one or a partly written copy.
    for (const QString& Entry : Tree(FArchive)) {
      EXPECT_FALSE(Entry.endsWith(QLatin1String(".zip"))) << S(Entry);
      EXPECT_FALSE(Entry.contains(QLatin1String(".zip."))) << S(Entry);
      EXPECT_FALSE(Entry.contains(QLatin1String(".ravelstow-part"))) << S(Entry);
    }
    // What the run made is gone, so it can simply be run again.
    EXPECT_EQ(S(Tree(FArchive)), S(QStringList()));
  }
}

// Checks the mapping from a node to its path in the archive. No file is created for these nodes,
// since the path follows from the names and directories alone.
TEST_F(TSaverFixture, ArchivePathsFollowTheNamesAndModelDirectories) {
  // A folder directly below the category keeps its plain name, while a model there gets "model."
  // in front of its name.
  TArchiveObject* Ext = FLayout.AddNode(FLayout.InputNode(), QStringLiteral("externalfiles"), ntFolder, fsManual);
  TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("m/"));
  TArchiveObject* Sub = FLayout.AddNode(Regional, QStringLiteral("two words"), ntFolder, fsManual);
  TArchiveObject* Category = FLayout.CreateCategoryNode(QStringLiteral("Model"));
  // The cases show that blanks become "_" in folder names but stay in file names ("two_words/"
  // against "a b.dat"), that a subfolder is kept only for files inside the model's directory, and
  // that the .archive ending is dropped only in lower case.
  const struct {
    TArchiveObject* Node;
    const char* Expected;
  } Cases[] = {
      {File(Ext, FSources + QStringLiteral("x/e.dat")), "model/externalfiles/e.dat"},
      {File(Regional, FSources + QStringLiteral("m/deep/a b.dat")), "model/model.Regional/deep/a b.dat"},
      {File(Regional, FSources + QStringLiteral("other/c.dat")), "model/model.Regional/c.dat"},
      {File(Sub, FSources + QStringLiteral("m/d.txt.archive")), "model/model.Regional/two_words/d.txt"},
      {File(Category, FSources + QStringLiteral("q/UP.ARCHIVE")), "Model/UP.ARCHIVE"},
      {File(FLayout.ReadMeNode(), FSources + QStringLiteral("r/readme.txt")), "readme.txt"},
      {File(FLayout.InputNode(), FSources + QStringLiteral("loose.dat")), "model/loose.dat"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(S(FileArchivePath(C.Node)), C.Expected);
  }
}

// The free space a create needs is known before the first copy: the copies and the zips
// with their headers, which a volume holding just the sources' bytes cannot take.
TEST_F(TSaverFixture, CreateChecksTheSpaceOfItsZipsBeforeTheFirstCopy) {
  // The measurements below all use this content, so their byte counts can be compared with each
  // other.
  FillLayout();
  // Runs a create or a plain move with a pretended amount of free space and returns the bytes the
  // error message asks for, or -1 if the run succeeds.
  const auto Required = [this](bool ACreate, std::int64_t AFree) {
    TArchiveSaver Saver;
    Configure(Saver);
    Saver.FreeSpaceQuery = [AFree](const QString&) { return AFree; };
    try {
      ACreate ? Saver.CreateArchive(FArchive) : Saver.MoveFilesToArchive(FArchive);
    } catch (const EArchiveError& E) {
      EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Not enough free disk space. Required disk space = ")))
          << S(E.Message());
      // The refusal must come before anything is written, so that Required can be called again
      // without clearing the directory.
      EXPECT_EQ(S(Tree(FArchive)), "");
      EXPECT_TRUE(E.Message().endsWith(QStringLiteral(" bytes"))) << S(E.Message());
      // Takes the second word from the end: in "... = 7 bytes" that is 7.
      return static_cast<std::int64_t>(E.Message().section(QLatin1Char(' '), -2, -2).toLongLong());
    }
    return std::int64_t(-1);  // went through
  };
  // With no space at all, the move names what it needs, which is the size of the sources.
  const std::int64_t Sources = Required(false, 0);
  ASSERT_GT(Sources, 0);
  const std::int64_t ForCreate = Required(true, Sources);
  // Space for just the sources makes the create refuse and name a higher number, because its zips
  // need room besides the copies.
  EXPECT_GT(ForCreate, Sources);
  // Exactly the number named must be enough; were it too low or compared the wrong way, a user who
  // freed that much would be refused again.
  EXPECT_EQ(Required(true, ForCreate), -1);
  // The copies alone need no more than the sources.
  QDir(FArchive).removeRecursively();
  // The successful create filled the directory, so it has to be made empty for the move.
  QDir().mkpath(FArchive);
  EXPECT_EQ(Required(false, Sources), -1);
}

// Steps one saver through its errors, mending the cause of each before the next. The order
// matters, as an earlier condition left in place would hide the later message.
TEST_F(TSaverFixture, BuilderErrorsCarryTheirMessages) {
  TArchiveSaver Saver;
  Configure(Saver);
  // Only an empty sub-folder: still not empty.
  QDir().mkpath(FArchive + QStringLiteral("/old"));
  try {
    Saver.MoveFilesToArchive(FArchive);
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    EXPECT_EQ(S(E.Message()), "The archive directory must be empty");
  }
  QDir(FArchive + QStringLiteral("/old")).removeRecursively();

  // Seven bytes against six free ones, so the move is refused by a single byte.
  File(FLayout.BinNode(), Source(QStringLiteral("one/solver.exe"), "1234567"));
  Saver.FreeSpaceQuery = [](const QString&) { return std::int64_t(6); };
  try {
    Saver.MoveFilesToArchive(FArchive);
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    EXPECT_EQ(S(E.Message()), "Not enough free disk space. Required disk space = 7 bytes");
  }
  // Enough from here on, so that the errors that follow have other causes.
  Saver.FreeSpaceQuery = [](const QString&) { return std::int64_t(100); };

  // Two files of one name in one folder: refused before anything is copied, so the
  // archive directory stays empty and the move can be run again.
  File(FLayout.BinNode(), Source(QStringLiteral("two/solver.exe"), "2"));
  try {
    Saver.MoveFilesToArchive(FArchive);
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    // The message names the second file's source and the place that the first file already takes.
    EXPECT_EQ(S(E.Message()), S(QStringLiteral("Cannot move %1 to %2 because a file by that name already exists in "
                                               "that location")
                                    .arg(QDir::toNativeSeparators(FSources + QStringLiteral("two/solver.exe")),
                                         QDir::toNativeSeparators(FArchive + QStringLiteral("/bin/solver.exe")))));
  }
  EXPECT_TRUE(QDir(FArchive).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  QDir(FArchive).removeRecursively();
  QDir().mkpath(FArchive);
  // Takes out the second solver.exe, so that the name clash does not come up before the missing
  // file.
  FLayout.BinNode()->DeleteChild(1);
  TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("m/"));
  // A bare path without Source, so the file does not exist.
  File(Regional, FSources + QStringLiteral("m/missing.dat"));
  // The error gives the source path and the folder in the archive where the file belongs, both
  // with the platform's separators.
  const QString Expected = QStringLiteral("The file %1 under %2 does not exist")
                               .arg(QDir::toNativeSeparators(FSources + QStringLiteral("m/missing.dat")),
                                    QDir::toNativeSeparators(QStringLiteral("model/model.Regional/")));
  try {
    Saver.MoveFilesToArchive(FArchive);
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    EXPECT_EQ(S(E.Message()), S(Expected));
  }
  EXPECT_TRUE(QDir(FArchive).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));  // bin was not copied
  try {
    // A listing stops at the missing file with the same message, although it copies nothing.
    Saver.BuildDescriptions(dwModel);
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    EXPECT_EQ(S(E.Message()), S(Expected));
  }
}

// Compares both kinds of listing line by line, with their indents and blank lines.
TEST_F(TSaverFixture, ListingsOfModelsAndOfEverything) {
  File(FLayout.BinNode(), Source(QStringLiteral("bin/solver.exe")), QStringLiteral("The solver."));
  // The empty line in the description tests that paragraphs stay apart in the listings.
  TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("m/"),
                                   QStringLiteral("First paragraph.\n\nSecond."));
  File(Regional, Source(QStringLiteral("m/run.nam")), QStringLiteral("Name file"));
  // Has the same name as the input model and no description. The category in front of the name
  // tells the two apart, and the missing text leaves only the heading and its underline.
  TArchiveObject* Empty = Model(FLayout.OutputNode(), QStringLiteral("Regional"), QStringLiteral("o/"));
  File(Empty, Source(QStringLiteral("o/run.hds")), QStringLiteral("Heads"));
  File(FLayout.WebReleaseNode(), Source(QStringLiteral("w/thumb.png")), QStringLiteral("Thumb"));
  TArchiveSaver Saver;
  Configure(Saver);
  // Only models appear here; bin and webrelease are left out. The blank line between the
  // paragraphs is not empty but holds the indent of twelve blanks.
  EXPECT_EQ(S(Saver.BuildDescriptions(dwModel)),
            S(QStringList{QStringLiteral("    Files:"), QStringLiteral("    -----"), QString(),
                          QStringLiteral("        model.Regional"), QStringLiteral("            -----------"),
                          QStringLiteral("            First paragraph."), QStringLiteral("            "),
                          QStringLiteral("            Second."), QString(), QStringLiteral("        output.Regional"),
                          QStringLiteral("            -----------")}));
  // A category with files of its own gets a heading four blanks in, such as "\bin\", and a model's
  // heading stands eight blanks in. The model and output categories hold nothing but models here
  // and get no heading of their own.
  EXPECT_EQ(S(Saver.BuildDescriptions(dwAll)),
            S(QStringList{QStringLiteral("    Files:"), QStringLiteral("    -----"), QString(),
                          QStringLiteral("    \\bin\\"), QStringLiteral("        Description:"),
                          QStringLiteral("        -----------"),
                          QStringLiteral("        This directory contains the executables used to do the analysis."),
                          QString(), QStringLiteral("        Files:"), QStringLiteral("        -----"),
                          QStringLiteral("        bin\\solver.exe:"), QStringLiteral("            The solver."), QString(),
                          QString(), QStringLiteral("        model\\model.Regional\\"),
                          QStringLiteral("            Description:"), QStringLiteral("            -----------"),
                          QStringLiteral("            First paragraph."), QStringLiteral("            "),
                          QStringLiteral("            Second."), QString(), QStringLiteral("            Files:"),
                          QStringLiteral("            -----"), QStringLiteral("            model\\model.Regional\\run.nam:"),
                          QStringLiteral("                Name file"), QString(), QString(),
                          QStringLiteral("        output\\output.Regional\\"),
                          QStringLiteral("            Description:"), QStringLiteral("            -----------"), QString(),
                          QStringLiteral("            Files:"), QStringLiteral("            -----"),
                          QStringLiteral("            output\\output.Regional\\run.hds:"),
                          QStringLiteral("                Heads"), QString(), QString(),
                          QStringLiteral("    \\webrelease\\"), QStringLiteral("        Description:"),
                          QStringLiteral("        -----------"),
                          QStringLiteral("        FGDC metadata and thumbnail image of maximum model domain"), QString(),
                          QStringLiteral("        Files:"), QStringLiteral("        -----"),
                          QStringLiteral("        webrelease\\thumb.png:"),
                          QStringLiteral("            Thumb"), QString()}));

  // The export writes the listing with CR LF.
  const QString Out = FDir.path() + QStringLiteral("/models.txt");
  TArchiveSaver Export;
  // The export lists only the roots it was given, so output.Regional does not appear in the file.
  Export.SetRootNodes({FLayout.InputNode()});
  Export.WriteFileDescriptions(Out, dwModel);
  // The last line ends with a line break too.
  EXPECT_EQ(ReadTestFile(Out), QByteArray("    Files:\r\n    -----\r\n\r\n        model.Regional\r\n"
                                          "            -----------\r\n            First paragraph.\r\n            \r\n"
                                          "            Second.\r\n"));
}

TEST_F(TSaverFixture, AListingWrittenAsItIsMadeKeepsTheOrderOfBlocksWithBlocksBelowThem) {
  // A model inside bin: its block goes out when it ends, before bin's own block, and bin's
  // files after the model go out before bin's block too.
  File(FLayout.BinNode(), Source(QStringLiteral("bin/a.exe")), QStringLiteral("First"));
  // A model under bin appears under its plain name, bin\Tools, without a word in front of it.
  TArchiveObject* Inner = Model(FLayout.BinNode(), QStringLiteral("Tools"), QStringLiteral("tools/"),
                                QStringLiteral("Tool set"));
  File(Inner, Source(QStringLiteral("tools/b.exe")), QStringLiteral("Second"));
  File(FLayout.BinNode(), Source(QStringLiteral("bin/c.exe")), QStringLiteral("Third"));
  TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("m/"),
                                   QStringLiteral("Regional model"));
  File(Regional, Source(QStringLiteral("m/run.nam")), QStringLiteral("Name file"));
  TArchiveSaver Saver;
  Configure(Saver);
  const QStringList All = Saver.BuildDescriptions(dwAll);
  // Gives -1 for a line that does not occur.
  const auto At = [&](const QString& ALine) { return All.indexOf(ALine); };
  const qsizetype BinHeading = At(QStringLiteral("    \\bin\\"));
  const qsizetype Tools = At(QStringLiteral("        bin\\Tools\\"));
  const qsizetype First = At(QStringLiteral("        bin\\a.exe:"));
  const qsizetype Third = At(QStringLiteral("        bin\\c.exe:"));
  const qsizetype Second = At(QStringLiteral("            bin\\Tools\\b.exe:"));
  // Once Tools is known to be found, the chain of comparisons below also catches a line that is
  // missing, as its -1 would be smaller than the position before it.
  ASSERT_GE(Tools, 0) << S(All);
  ASSERT_GE(BinHeading, 0) << S(All);
  // The order expected is the inner model with its file, then c.exe, then the heading of bin, then
  // a.exe, and after that the next category.
  EXPECT_LT(Tools, Second);
  EXPECT_LT(Second, Third);
  EXPECT_LT(Third, BinHeading);
  EXPECT_LT(BinHeading, First);
  EXPECT_LT(First, At(QStringLiteral("        model\\model.Regional\\")));

  // The readme and the export get these lines, each with CR LF.
  const auto Joined = [](const QStringList& ALines) {
    QByteArray Bytes;
    for (const QString& Line : ALines) {
      Bytes += Line.toUtf8() + "\r\n";
    }
    return Bytes;
  };
  // Appending needs a readme that is already in the archive; its first line shows that the old
  // content stays in front.
  WriteTestFile(FArchive + QStringLiteral("/readme.txt"), "Lake model\r\n");
  Saver.AppendFileDescriptionsToReadmeFileInArchive(FArchive);
  // The listing of the models comes first and the one of everything follows directly after it.
  EXPECT_EQ(ReadTestFile(FArchive + QStringLiteral("/readme.txt")),
            "Lake model\r\n" + Joined(Saver.BuildDescriptions(dwModel)) + Joined(All));
  const QString Out = FDir.path() + QStringLiteral("/all.txt");
  Saver.WriteFileDescriptions(Out, dwAll);
  // The file written as the listing is made must equal the list built in memory, so the two ways
  // cannot drift apart in order or line ends.
  EXPECT_EQ(ReadTestFile(Out), Joined(All));
}

TEST(ArchiveSaver, WrapLinesBreaksAtBlanksWithinTheWidth) {
  // A single word longer than the width, with no blank to break at: it must come out whole on one
  // long line.
  const QString Long(200, QLatin1Char('x'));
  // Empty text gives no line at all, whereas an empty line inside a text gives a line with just
  // the prefix. A tab is not a place to break.
  const struct {
    QString Prefix, Text;
    QStringList Expected;
  } Cases[] = {
      {QStringLiteral("  "), QString(), {}},
      {QStringLiteral("  "), Long, {QStringLiteral("  ") + Long}},
      {QStringLiteral("    "), QStringLiteral("aaa bbb\r\n\r\nccc"),
       {QStringLiteral("    aaa bbb"), QStringLiteral("    "), QStringLiteral("    ccc")}},
      // 76 + 4 = 80 fits; one more character breaks before the last word.
      {QStringLiteral("    "), QString(70, QLatin1Char('a')) + QStringLiteral(" bbbbb"),
       {QStringLiteral("    ") + QString(70, QLatin1Char('a')) + QStringLiteral(" bbbbb")}},
      {QStringLiteral("    "), QString(70, QLatin1Char('a')) + QStringLiteral(" bbbbbb"),
       {QStringLiteral("    ") + QString(70, QLatin1Char('a')), QStringLiteral("    bbbbbb")}},
      {QString(), QStringLiteral("tab\tstays together"), {QStringLiteral("tab\tstays together")}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(S(TDescriptionListing::WrapLines(C.Prefix, C.Text)), S(C.Expected)) << S(C.Text);
  }
}

TEST_F(TSaverFixture, FindDescriptionAndDownloadAddresses) {
  TArchiveObject* Regional = Model(FLayout.InputNode(), QStringLiteral("Regional"), QStringLiteral("m/"),
                                   QStringLiteral("Regional model"));
  File(FLayout.WebReleaseNode(), Source(QStringLiteral("w/meta data.xml")), QStringLiteral("Meta"));
  TArchiveSaver Saver;
  Configure(Saver);
  // The lookup goes by the names the archive uses, so the model is asked for as "model.Regional".
  EXPECT_EQ(S(FindDescription(Saver.RootNodes(), QStringLiteral("model"), QStringLiteral("model.Regional"))), "Regional model");
  EXPECT_EQ(S(FindDescription(Saver.RootNodes(), QStringLiteral("webrelease"), QStringLiteral("meta data.xml"))), "Meta");
  // Upper and lower case count: "Webrelease" finds nothing and gives an empty text.
  EXPECT_EQ(S(FindDescription(Saver.RootNodes(), QStringLiteral("Webrelease"), QStringLiteral("meta data.xml"))), "");
  // Asking for a category's folder by its own name gives the category's standing description.
  EXPECT_EQ(S(FindDescription(Saver.RootNodes(), QStringLiteral("bin"), QStringLiteral("bin"))),
            "This directory contains the executables used to do the analysis.");
  (void)Regional;

  // The address is made from the root, the archive directory's name and the file's place.
  const QString Name = ArchiveNameOf(FArchive);
  // The last part of the directory's path is the archive's name.
  EXPECT_EQ(S(Name), "Lake_Model");
  // The root may end with a slash or not; the address has exactly one between the parts either
  // way.
  const struct {
    QString Base;
    const char* Expected;
  } Cases[] = {
      {QStringLiteral("https://x.example.org/a"), "https://x.example.org/a/Lake_Model/webrelease/meta%20data.xml"},
      {QStringLiteral("https://x.example.org/a/"), "https://x.example.org/a/Lake_Model/webrelease/meta%20data.xml"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(S(DownloadAddress(C.Base, Name, QStringLiteral("webrelease/"), QStringLiteral("meta data.xml"))),
              C.Expected);
  }
  // An empty root falls back to a default one. Only the start and the end are checked, so the test
  // does not depend on which address that is.
  EXPECT_TRUE(DownloadAddress(QString(), Name, QString(), QStringLiteral("bin.zip")).endsWith(QStringLiteral("/Lake_Model/bin.zip")));
  EXPECT_TRUE(DownloadAddress(QString(), Name, QString(), QStringLiteral("bin.zip")).startsWith(QStringLiteral("https://")));
}

TEST_F(TSaverFixture, DownloadAddressesEscapeEachNameButNotTheRoot) {
  // An archive directory whose name has a blank and an accent.
  const QString Archive = FDir.path() + QStringLiteral("/arch dir \u00e9");
  // The directory's name has to be escaped as well, since it becomes a part of each address.
  QDir().mkpath(Archive);
  // Still unescaped at this point; DownloadAddress does the escaping, and a name escaped before
  // would be escaped twice.
  const QString Name = ArchiveNameOf(Archive);
  // Escaping works on the UTF-8 bytes, so the accented letter becomes %C3%A9. The slashes of the
  // folder and characters such as "~", "_", "-" and "." stay. In the given root "%20" is not
  // turned into "%2520".
  const struct {
    QString Root, Folder, Name;
    const char* Expected;
  } Cases[] = {
      {QStringLiteral("https://x.example.org/a"), QStringLiteral("webrelease/"), QStringLiteral("meta data \u00e9.xml"),
       "https://x.example.org/a/arch%20dir%20%C3%A9/webrelease/meta%20data%20%C3%A9.xml"},
      {QStringLiteral("https://x.example.org/a"), QString(), QStringLiteral("a#b%c?d&e+f.txt"),
       "https://x.example.org/a/arch%20dir%20%C3%A9/a%23b%25c%3Fd%26e%2Bf.txt"},
      {QStringLiteral("https://x.example.org/a"), QStringLiteral("output/output.Big Model/"), QStringLiteral("x~y_z-1.zip"),
       "https://x.example.org/a/arch%20dir%20%C3%A9/output/output.Big%20Model/x~y_z-1.zip"},
      // The root is the user's: it stays as given.
      {QStringLiteral("https://x.example.org/my%20releases/"), QString(), QStringLiteral("bin.zip"),
       "https://x.example.org/my%20releases/arch%20dir%20%C3%A9/bin.zip"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(S(DownloadAddress(C.Root, Name, C.Folder, C.Name)), C.Expected);
  }
}

// Checks that create and a later metadata update arrive at the same descriptions, although the
// first knows what it has just packed and the second starts from the finished archive.
TEST_F(TSaverFixture, EveryPublicFileGetsItsDescriptionAndNonpublicFilesNoEntry) {
  FillLayout();
  File(FLayout.NonPublicNode(), Source(QStringLiteral("np/private.dat"), "secret"), QStringLiteral("Private"));
  // Its own category with a blank in the name, so the zip is called extra_data.zip and the
  // description has to be found from that name again.
  TArchiveObject* Extra = FLayout.CreateCategoryNode(QStringLiteral("extra data"));
  Extra->SetDescription(QStringLiteral("Extra data of the study."));
  File(Extra, Source(QStringLiteral("extra/well log.csv"), "1,2"), QStringLiteral("Well log"));
  // The first child of the output category is the model that FillLayout left without a
  // description.
  FLayout.OutputNode()->Child(0)->SetDescription(QStringLiteral("The big model's output."));
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.PackingLimit = 10;  // every model of "model" and "output" gets its own zip
  Saver.CreateArchive(FArchive);
  // The nonpublic files are packed like the others; what matters below is that no record mentions
  // them.
  ASSERT_TRUE(QFileInfo::exists(FArchive + QStringLiteral("/nonpublic.zip")));
  ASSERT_TRUE(QFileInfo::exists(FArchive + QStringLiteral("/output/output.Big_Model.zip")));
  ASSERT_TRUE(QFileInfo::exists(FArchive + QStringLiteral("/extra_data.zip")));

  // Cuts the address down to the part from the archive's name on and sorts the lines, because the
  // two savers need not collect their files in the same order.
  const auto Records = [](const TArchiveSaver& ASaver) {
    QStringList Lines;
    for (const TFileData& D : ASaver.FileDataList()) {
      Lines << D.URL.mid(D.URL.indexOf(QStringLiteral("Lake_Model/"))) + QLatin1Char('|') + D.Description;
    }
    Lines.sort();
    return Lines;
  };
  const QStringList Created = Records(Saver);
  // With one zip per model the entries carry the models' descriptions instead of the category's
  // text.
  EXPECT_EQ(S(Created),
            S(QStringList{
                QStringLiteral("Lake_Model/bin.zip|This directory contains the executables used to do the analysis."),
                QStringLiteral("Lake_Model/extra_data.zip|Extra data of the study."),
                QStringLiteral("Lake_Model/georef.zip|This directory contains a shape file defining the active and "
                               "inactive areas of the model."),
                QStringLiteral("Lake_Model/model/model.Regional.zip|The regional flow model."),
                QStringLiteral("Lake_Model/modelgeoref.txt|ASCII file with the four corners of the model domain"),
                QStringLiteral("Lake_Model/output/output.Big_Model.zip|The big model's output."),
                QStringLiteral("Lake_Model/readme.txt|A file that documents the structure of the model archive"),
                QStringLiteral("Lake_Model/webrelease/metadata.xml|Metadata"),
                QStringLiteral("Lake_Model/webrelease/thumbnail.png|Thumbnail"),
            }));

  // The metadata update finds the same descriptions in the finished archive, and leaves
  // out nonpublic also when its files lie unpacked.
  WriteTestFile(FArchive + QStringLiteral("/nonpublic/loose.dat"), "x");
  TArchiveSaver Update;
  Configure(Update);
  // The empty name means that no other record is given, so the one in the archive is brought up to
  // date.
  Update.UpdateMetaData(FArchive, QString());
  EXPECT_EQ(S(Records(Update)), S(Created));
  const QString Metadata = QString::fromUtf8(ReadTestFile(FArchive + QStringLiteral("/webrelease/metadata.xml")));
  EXPECT_FALSE(Metadata.contains(QStringLiteral("nonpublic"))) << S(Metadata);
  // An empty element here would be an entry whose file has no description.
  EXPECT_FALSE(Metadata.contains(QStringLiteral("<formcont />"))) << S(Metadata);
}

// A record without distinfo gets one where the schema wants it, its own entry states the
// size the file has, and once the user has added what only the user can write (the
// distributor, the liability, the fees) the record is valid by the standard's schema.
TEST_F(TSaverFixture, ARecordWithoutDistributionSectionGetsOneInTheStandardsOrder) {
  FillLayout();
  // Complete apart from the distribution section, so anything the schema finds wrong at the end
  // comes from what was added there.
  const QByteArray Record =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata><idinfo><citation><citeinfo><origin>Survey</origin>"
      "<pubdate>2020</pubdate><title>Lake model</title></citeinfo></citation><descript><abstract>Flow model."
      "</abstract><purpose>Study.</purpose></descript><timeperd><timeinfo><sngdate><caldate>2020</caldate></sngdate>"
      "</timeinfo><current>ground condition</current></timeperd><status><progress>Complete</progress><update>None "
      "planned</update></status><spdom><bounding><westbc>-90</westbc><eastbc>-89</eastbc><northbc>45</northbc>"
      "<southbc>44</southbc></bounding></spdom><keywords><theme><themekt>None</themekt><themekey>groundwater"
      "</themekey></theme></keywords><accconst>None</accconst><useconst>None</useconst></idinfo><metainfo><metd>"
      "20200101</metd><metc><cntinfo><cntorgp><cntorg>Survey</cntorg></cntorgp><cntaddr><addrtype>mailing</addrtype>"
      "<city>Town</city><state>ST</state><postal>00000</postal></cntaddr><cntvoice>555-0100</cntvoice></cntinfo>"
      "</metc><metstdn>FGDC Content Standard for Digital Geospatial Metadata</metstdn><metstdv>FGDC-STD-001-1998"
      "</metstdv></metainfo></metadata>\r\n";
  // Replaces the record of the usual content while the layout keeps pointing at the same path.
  WriteTestFile(FSources + QStringLiteral("web/metadata.xml"), Record);
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.SetAppendMetadataFileDescriptions(true);
  Saver.CreateArchive(FArchive);
  const QString Output = FArchive + QStringLiteral("/webrelease/metadata.xml");
  const QByteArray Written = ReadTestFile(Output);
  pugi::xml_document Document;
  ASSERT_TRUE(Document.load_buffer(Written.constData(), static_cast<size_t>(Written.size())));
  pugi::xml_node Metadata = Document.child("metadata");
  QStringList Sections;
  for (pugi::xml_node Child = Metadata.first_child(); Child; Child = Child.next_sibling()) {
    Sections << QString::fromUtf8(Child.name());
  }
  // The schema prescribes this order, so the new section must go between the other two and not at
  // the end.
  EXPECT_EQ(S(Sections), "idinfo\ndistinfo\nmetainfo");
  bool OwnFound = false;
  for (pugi::xml_node Form : Metadata.child("distinfo").child("stdorder").children("digform")) {
    // The value is a plain character pointer; comparing it through a string_view compares the text
    // and not the address.
    if (std::string_view(Form.child("digtinfo").child_value("formname")) == "metadata.xml") {
      OwnFound = true;
      const double Megabytes = QString::fromUtf8(Form.child("digtinfo").child_value("transize")).toDouble();
      // The size is stated in megabytes of 1048576 bytes. Turned back and rounded, it must be the
      // exact length of the file, which includes the digits that state it.
      EXPECT_EQ(std::llround(Megabytes * 1048576.0), Written.size());
    }
  }
  EXPECT_TRUE(OwnFound);

  const QString Schema = CsdgmSchemaFile();
  if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
    // The checks above have already run; only the validation by the schema is left out.
    GTEST_SKIP() << "xmllint is not installed";
  }
  pugi::xml_node DistInfo = Metadata.child("distinfo");
  // Stands in for the user's part: the contact is copied to the front, an empty distrib is put
  // before it, and the contact is then moved inside. The section then reads distrib, distliab,
  // stdorder, as the schema wants it.
  DistInfo.prepend_copy(Metadata.child("metainfo").child("metc").child("cntinfo"));
  pugi::xml_node Distributor = DistInfo.prepend_child("distrib");
  Distributor.append_move(Distributor.next_sibling());
  DistInfo.insert_child_after("distliab", Distributor).text().set("None");
  // The fees come after the download entries, which is why they are appended at the end.
  DistInfo.child("stdorder").append_child("fees").text().set("None");
  const QString Completed = FDir.path() + QStringLiteral("/completed.xml");
  ASSERT_TRUE(Document.save_file(Completed.toLocal8Bit().constData()));
  QProcess Lint;
  // Brings the validator's error output into readAll, so that a failure shows its complaints.
  Lint.setProcessChannelMode(QProcess::MergedChannels);
  Lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), Schema, Completed});
  ASSERT_TRUE(Lint.waitForFinished(60000));
  EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAll().toStdString();
}

// Without a real root the addresses would lead nowhere, so both ways of writing entries have to
// refuse. The record's bytes are kept to show that nothing was changed.
TEST_F(TSaverFixture, ThePlaceholderRootIsRefusedBeforeAnythingIsWritten) {
  FillLayout();
  const QByteArray Record = ReadTestFile(FSources + QStringLiteral("web/metadata.xml"));
  const QString Message = PlaceholderFileUrlRootMessage();
  // No root, the default root, and the default root without its last character all have to be
  // recognised.
  for (const QString& Placeholder : {QString(), DefaultFileUrlRoot(), DefaultFileUrlRoot().chopped(1)}) {
    SCOPED_TRACE(S(Placeholder));
    TArchiveSaver Saver;
    Saver.SetRootNodes(TopLevel());
    // Set by hand instead of through Configure, which would give a usable root.
    Saver.SetBaseURL(Placeholder);
    Saver.SetAppendMetadataFileDescriptions(true);
    try {
      Saver.CreateArchive(FArchive);
      ADD_FAILURE();
    } catch (const EArchiveError& E) {
      EXPECT_EQ(S(E.Message()), S(Message));
    }
    EXPECT_EQ(S(Tree(FArchive)), "");  // refused before the first copy
  }
  // The message says where a real root is given.
  for (const char* Part : {"--url-root", "FileUrlRoot", "[URLs]", "Ravelstow.ini", "example.org"}) {
    EXPECT_TRUE(Message.contains(QLatin1String(Part))) << Part << " in " << S(Message);
  }

  // Without download entries the root does not matter; the metadata update refuses it too
  // and leaves the record as it was.
  TArchiveSaver Saver;
  // No root is set and no entries are asked for, so this create has to succeed and copy the record
  // unchanged.
  Saver.SetRootNodes(TopLevel());
  Saver.CreateArchive(FArchive);
  const QString Copy = FArchive + QStringLiteral("/webrelease/metadata.xml");
  EXPECT_EQ(ReadTestFile(Copy), Record);
  try {
    Saver.UpdateMetaData(FArchive, QString());
    ADD_FAILURE();
  } catch (const EArchiveError& E) {
    EXPECT_EQ(S(E.Message()), S(Message));
  }
  EXPECT_EQ(ReadTestFile(Copy), Record);
}

// Checks a broken record at two moments: before the create, where it is refused at once, and
// during it, where the run has to clean up after itself.
TEST_F(TSaverFixture, AMalformedRecordStopsCreateBeforeTheFirstCopy) {
  FillLayout();
  // A path here, which hides the fixture's method of the same name inside this test.
  const QString Source = FSources + QStringLiteral("web/metadata.xml");
  const QByteArray Good = ReadTestFile(Source);
  // The idinfo element is still open when metadata is closed in the fourth line, which is the line
  // the message must name.
  WriteTestFile(Source, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata>\r\n<idinfo>\r\n</metadata>\r\n");
  {
    TArchiveSaver Saver;
    Configure(Saver);
    Saver.SetAppendMetadataFileDescriptions(true);
    try {
      Saver.CreateArchive(FArchive);
      ADD_FAILURE();
    } catch (const EArchiveError& E) {
      EXPECT_TRUE(E.Message().startsWith(QDir::toNativeSeparators(Source) + QStringLiteral(": line 4: ")))
          << S(E.Message());
    }
    // The record is read before anything is copied, so there is nothing to remove.
    EXPECT_EQ(S(Tree(FArchive)), "");
  }
  // Mended, the record lets the next create through.
  WriteTestFile(Source, Good);
  {
    TArchiveSaver Saver;
    Configure(Saver);
    Saver.SetAppendMetadataFileDescriptions(true);
    // Writing the entries can still fail at the end (here the record, written last from its
    // source, is spoilt while the last folder is packed): what the run made goes, so that the
    // next create is not blocked.
    Saver.BeforeZipFolder = [&](const QString& AFolder) {
      // Spoils the record only after the early check has passed, so the error arises when zips
      // have already been made.
      if (QFileInfo(AFolder).fileName() == QLatin1String("output")) {
        WriteTestFile(Source, "<metadata>");
      }
    };
    EXPECT_THROW(Saver.CreateArchive(FArchive), EArchiveError);
    // If anything were left here, the next create would be refused because the directory is not
    // empty.
    EXPECT_EQ(S(Tree(FArchive)), "");
  }
  WriteTestFile(Source, Good);
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.SetAppendMetadataFileDescriptions(true);
  Saver.CreateArchive(FArchive);
  // The same eight entries as in an undisturbed run.
  EXPECT_EQ(QString::fromUtf8(ReadTestFile(FArchive + QStringLiteral("/webrelease/metadata.xml"))).count(
                QStringLiteral("<digform>")),
            8);
}

TEST_F(TSaverFixture, ReadmeKeepsItsEncoding) {
  // The accented letter can be written in all four encodings below, but as different bytes, so a
  // wrong choice shows.
  File(FLayout.BinNode(), Source(QStringLiteral("bin/solver.exe")), QStringLiteral("Caf\u00e9 solver"));
  TArchiveSaver Saver;
  Configure(Saver);
  const QString Readme = FArchive + QStringLiteral("/readme.txt");
  // Each readme starts in another encoding and must still have it after the listing was appended.
  // The UTF-16 content is given with its length of 14 bytes, because it contains zero bytes that
  // would end a plain string.
  const struct {
    QByteArray Content;
    TTextEncoding Encoding;
  } Cases[] = {
      {QByteArray("Caf\xe9 \x80\x81\r\n"), teWindows1252},
      {QByteArray("\xEF\xBB\xBF" "Caf\xc3\xa9\r\n"), teUtf8Bom},
      {QByteArray("\xFF\xFE" "C\0a\0f\0\xe9\0\r\0\n\0", 14), teUtf16LE},
      {QByteArray("Caf\xc3\xa9\n"), teUtf8},
  };
  for (const auto& C : Cases) {
    WriteTestFile(Readme, C.Content);
    Saver.AppendFileDescriptionsToReadmeFileInArchive(FArchive);
    const QByteArray Bytes = ReadTestFile(Readme);
    // The old text must still stand in front, byte for byte. The end of the line is left out of
    // the comparison: four bytes in UTF-16 and two in the other encodings.
    EXPECT_TRUE(Bytes.startsWith(C.Content.left(C.Content.size() - (C.Encoding == teUtf16LE ? 4 : 2))));
    TTextEncoding Found = teUtf8;
    // DecodeText reports the encoding it recognised through its second argument.
    const QString Text = DecodeText(Bytes, Found);
    EXPECT_EQ(Found, C.Encoding);
    EXPECT_TRUE(Text.contains(QStringLiteral("            Caf\u00e9 solver\r\n"))) << S(Text);
  }
  // A description that the readme's encoding cannot hold: the readme becomes UTF-8 with a
  // byte-order mark rather than losing it.
  FLayout.BinNode()->Child(0)->SetDescription(QStringLiteral("\u6c34 solver"));
  // The readme starts in Windows-1252, which has no place for the new character in the
  // description.
  WriteTestFile(Readme, QByteArray("Caf\xe9\r\n"));
  Saver.AppendFileDescriptionsToReadmeFileInArchive(FArchive);
  TTextEncoding Found = teUtf8;
  const QString Text = DecodeText(ReadTestFile(Readme), Found);
  EXPECT_EQ(Found, teUtf8Bom);
  // The old accented letter has to be converted along with the rest; appending UTF-8 to the old
  // bytes would spoil it.
  EXPECT_TRUE(Text.startsWith(QStringLiteral("Caf\u00e9\r\n")));
  EXPECT_TRUE(Text.contains(QStringLiteral("\u6c34 solver")));
}
