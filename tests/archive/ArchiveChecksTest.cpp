// Layout checks, archive directory checks, the size report, SortModels and Update Paths.
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "project/PathUpdateUnit.h"
#include "project/ModelOrderUnit.h"
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "LayoutTestHelpers.h"
#include "PathHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Checks the rules around an archive by building small layouts and temporary directories and
// comparing the exact messages, sizes and node dumps that come back. Most tests fill a
// TArchiveProject through its layout, call one check or edit, and then read the result from the
// return value or from the tree itself. Each test makes its own project and directories, so no
// state passes from one to another. AddChildren is the shorthand for hanging manually added files
// under a node.
void AddChildren(TArchiveLayout& ALayout, TArchiveObject* AParent, const QStringList& ATexts) {
  for (const QString& Text : ATexts) {
    ALayout.AddNode(AParent, Text, ntFile, fsManual);
  }
}

}  // namespace

TEST(ArchiveChecks, LayoutProblemsInOrder) {
  // A new project already has its slots but no files in them, so every requirement reports at once
  // and the order of the messages can be compared.
  TArchiveProject Empty;
  EXPECT_EQ(LayoutProblems(Empty.Layout()),
            (QStringList{QStringLiteral("The file \"readme.txt\" is required but has not been specified."),
                         QStringLiteral("The file \"modelgeoref.txt\" is required but has not been specified."),
                         QStringLiteral("No binary files have been specified in the bin directory."),
                         QStringLiteral("The georef directory must contain the model outline."),
                         QStringLiteral("The webrelease directory must contain a thumbnail image of the model domain "
                                        "and FGDC XML metadata.")}));

  // Each case varies the two named slots while the rest of the layout is filled well enough to
  // pass, so at most one problem can appear.
  struct TCase {
    QStringList Readme;
    QStringList GeoRef;
    QString Problem;  // empty: the slots pass
  };
  // The name is compared without regard to case but in full: "README.TXT" passes and "readme.text"
  // does not. With two files in a slot the message about the number comes alone, even though both
  // files have the right name.
  const TCase Cases[] = {
      {{QStringLiteral("/d/README.TXT")}, {QStringLiteral("/d/modelgeoref.txt")}, QString()},
      {{QStringLiteral("/d/readme.text")}, {QStringLiteral("/d/modelgeoref.txt")},
       QStringLiteral("The file specified for \"readme.txt\" is not named \"readme.txt.\"")},
      {{QStringLiteral("/a/readme.txt"), QStringLiteral("/b/readme.txt")}, {QStringLiteral("/d/modelgeoref.txt")},
       QStringLiteral("Only one \"readme.txt\" file for the entire archive may be specified.")},
      {{QStringLiteral("/d/readme.txt")}, {QStringLiteral("/d/georef.txt")},
       QStringLiteral("The file specified for \"modelgeoref.txt\" is not named \"modelgeoref.txt.\"")},
      {{QStringLiteral("/d/readme.txt")}, {QStringLiteral("/a/modelgeoref.txt"), QStringLiteral("/b/modelgeoref.txt")},
       QStringLiteral("Only one \"modelgeoref.txt\" file may be specified.")},
  };
  for (const TCase& Case : Cases) {
    TArchiveProject Project;
    TArchiveLayout& Layout = Project.Layout();
    AddChildren(Layout, Layout.ReadMeNode(), Case.Readme);
    AddChildren(Layout, Layout.GeoRefNode(), Case.GeoRef);
    // One file is enough for the bin directory.
    AddChildren(Layout, Layout.BinNode(), {QStringLiteral("/d/a.exe")});
    // Three children of any kind pass "georef", two pass "webrelease".
    Layout.AddNode(Layout.GeoRefDirNode(), QStringLiteral("f"), ntFolder, fsManual);
    // Together with the folder "f" these make the three children that "georef" needs.
    AddChildren(Layout, Layout.GeoRefDirNode(), {QStringLiteral("/d/o.shp"), QStringLiteral("/d/o.dbf")});
    AddChildren(Layout, Layout.WebReleaseNode(), {QStringLiteral("/d/t.png"), QStringLiteral("/d/m.xml")});
    const QStringList Problems = LayoutProblems(Layout);
    // The whole list is compared, so an additional problem fails the case as much as a missing
    // one.
    EXPECT_EQ(Problems, Case.Problem.isEmpty() ? QStringList() : QStringList{Case.Problem});
  }

  EXPECT_EQ(LayoutProblemsQuestion({QStringLiteral("one"), QStringLiteral("two")}),
            QStringLiteral("There are problems with this archive.\none\ntwo\n\nDo you want to continue anyway?"));
}

// The check before a command and the builder's own refusal are one rule: for every state of
// the directory, the check names what create then says (or both let it pass).
TEST(ArchiveChecks, TheCheckAndCreateAgreeOnEveryDirectory) {
  // Make brings the directory into the state to be judged. An empty Problem means that the
  // directory is accepted.
  struct TCase {
    const char* State;
    std::function<void(const QString& ADirectory)> Make;
    const char* Problem;
  };
  // Content at any depth counts, even when it is hidden or consists of nothing but empty folders;
  // an existing directory without entries is the one state that passes.
  const TCase Cases[] = {
      {"missing", [](const QString&) {}, "The archive directory does not exist"},
      {"empty", [](const QString& D) { QDir().mkpath(D); }, ""},
      {"an empty sub-folder", [](const QString& D) { QDir().mkpath(D + QStringLiteral("/sub")); },
       "The archive directory must be empty"},
      {"empty sub-folders deep down", [](const QString& D) { QDir().mkpath(D + QStringLiteral("/a/b/c")); },
       "The archive directory must be empty"},
      {"a hidden file deep down", [](const QString& D) { WriteTestFile(D + QStringLiteral("/a/b/.hidden"), "x"); },
       "The archive directory must be empty"},
      {"a file", [](const QString& D) { WriteTestFile(D + QStringLiteral("/readme.txt"), "x"); },
       "The archive directory must be empty"},
  };
  QTemporaryDir Dir;
  int N = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.State);
    // The number gives each case a path of its own, archive1 to archive6. None of them exists
    // until Make creates it, which the "missing" case relies on.
    const QString Directory = Dir.filePath(QStringLiteral("archive%1").arg(++N));
    Case.Make(Directory);
    // Both checks run before CreateArchive, so that they judge the directory just as Make left it.
    EXPECT_EQ(ArchiveDirectoryProblem(Directory), QLatin1String(Case.Problem));
    EXPECT_EQ(ArchiveDirectoryCheckProblem(Directory), QLatin1String(Case.Problem));
    TArchiveSaver Saver;
    // Stays empty when CreateArchive does not throw, which is what the accepted directory expects.
    // An exception of another type is not caught here and fails the test.
    QString Refusal;
    try {
      Saver.CreateArchive(Directory);
    } catch (const EArchiveError& E) {
      Refusal = E.Message();
    }
    EXPECT_EQ(Refusal, QLatin1String(Case.Problem));
  }
  // With no path at all the two functions differ: ArchiveDirectoryProblem treats an empty one as a
  // directory that does not exist, while the check before a command has its own message for a
  // blank one.
  EXPECT_EQ(ArchiveDirectoryProblem(QString()), QStringLiteral("The archive directory does not exist"));
  EXPECT_EQ(ArchiveDirectoryCheckProblem(QStringLiteral(" ")), QStringLiteral("The archive directory has not been specified."));
}

// What may lie at the top of an archive of the layout: the slots' files, the skeleton's and the
// categories' folders and zips, webrelease, SkippedFiles.txt, the builder's temporary files.
TEST(ArchiveChecks, AnArchiveHoldsAtItsTopOnlyWhatTheLayoutPlaces) {
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  AddChildren(Layout, Layout.ReadMeNode(), {QStringLiteral("/d/readme.txt")});
  // A space in a category's name becomes an underscore in the archive: "extra data" may lie there
  // as extra_data.zip, and a folder still called "extra data" is refused below.
  TArchiveObject* Extra = Layout.CreateCategoryNode(QStringLiteral("extra data"));
  AddChildren(Layout, Extra, {QStringLiteral("/d/wells.csv")});
  Layout.CreateCategoryNode(QStringLiteral("empty one"));

  // A Foreign of "-" is no file name; it selects the message about a missing readme.txt.
  struct TCase {
    QStringList Top;  // files, folders end with "/"
    QString Foreign;  // the names refused; empty: an archive
  };
  // The refused names come back sorted, not in the order they are created: layout.asxml, models,
  // extra data and webrelease.zip are reported with "extra data" first. The form matters too,
  // since webrelease passes as a folder but not as a zip, whereas bin passes as either.
  const TCase Cases[] = {
      {{"readme.txt", "modelgeoref.txt", "bin.zip", "georef.zip", "model/", "output.zip", "source.zip", "webrelease/",
        "ancillary.zip", "nonpublic.zip", "nonpublic/", "extra_data.zip", "empty_one/", "SkippedFiles.txt",
        ".ravelstow-0a1b2c3d.part"},
       QString()},
      {{"README.TXT", "bin/"}, QString()},  // the readme in another case is still the archive's
      {{"readme.txt", "layout.asxml", "models/", "extra data/", "webrelease.zip"},
       QStringLiteral("extra data, layout.asxml, models, webrelease.zip")},
      {{"bin.zip"}, QStringLiteral("-")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Top.join(u' ').toStdString());
    // A new directory for each case keeps the entries of one from counting as foreign in the next.
    QTemporaryDir Dir;
    for (const QString& Entry : Case.Top) {
      if (Entry.endsWith(u'/')) {
        QDir().mkpath(Dir.filePath(Entry));
      } else {
        WriteTestFile(Dir.filePath(Entry), "x");
      }
    }
    // The messages show the path with the platform's separators, so the expected text must be
    // built the same way.
    const QString Shown = QDir::toNativeSeparators(Dir.path());
    const QString Expected =
        Case.Foreign.isEmpty() ? QString()
        : Case.Foreign == QLatin1String("-")
            ? QStringLiteral("The directory %1 is not an archive: it has no readme.txt at its top, so it is left as it is")
                  .arg(Shown)
            : QStringLiteral("The directory %1 is not an archive of this layout: it holds %2 at its top, which the "
                             "layout does not place there, so it is left as it is")
                  .arg(Shown, Case.Foreign);
    EXPECT_EQ(NotAnArchiveProblem(Layout, Dir.path()).toStdString(), Expected.toStdString());
  }
  EXPECT_EQ(NotAnArchiveProblem(Layout, QStringLiteral("/nonexistent/dir")), QStringLiteral("The archive directory does not exist"));
}

TEST(ArchiveChecks, SizeCountsExistingFilesAlsoBelowDeletedNodes) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("a")), QByteArray(1000, 'a'));
  WriteTestFile(Dir.filePath(QStringLiteral("b")), QByteArray(20, 'b'));
  WriteTestFile(Dir.filePath(QStringLiteral("c")), QByteArray(3, 'c'));
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  // The model is marked deleted but its file "a" is not; the file's own state decides, so its 1000
  // bytes count.
  TArchiveObject* Deleted = Layout.AddNode(Layout.OutputNode(), QStringLiteral("m"), ntModel, fsArchiveListDeleted);
  Layout.AddNode(Deleted, Dir.filePath(QStringLiteral("a")), ntFile, fsArchiveList);
  Layout.AddNode(Layout.InputNode(), Dir.filePath(QStringLiteral("b")), ntFile, fsManual);  // directly under "model"
  // Here the file itself is marked deleted, so its 3 bytes are left out although it exists on
  // disk.
  Layout.AddNode(Layout.BinNode(), Dir.filePath(QStringLiteral("c")), ntFile, fsArchiveListDeleted);
  Layout.AddNode(Layout.BinNode(), Dir.filePath(QStringLiteral("missing")), ntFile, fsManual);
  // 1000 bytes of "a" and 20 of "b" make 1020. The missing file adds nothing and causes no error.
  EXPECT_EQ(UncompressedArchiveSize(Layout), 1020);

  // The locale's text for data sizes, in units of 1024 named as such (KiB, not "Kb").
  const QLocale C = QLocale::c();
  const QLocale German(QLocale::German);
  const QLocale English(QLocale::English, QLocale::UnitedStates);
  struct TCase {
    std::int64_t Bytes;
    QLocale Locale;
    const char* Size;
  };
  // The unit is chosen before rounding: 1048575 bytes are just under 1 MiB, so they stay in KiB
  // and round up to 1024.00, while one byte more gives 1.00 MiB. 1536 / 1024 gives 1.50. The cast
  // to 64 bits must come before the shift by 40, which an int could not hold.
  const TCase Cases[] = {
      {1023, C, "1023 bytes"},          {1536, C, "1.50 KiB"},          {1048575, C, "1024.00 KiB"},
      {1048576, C, "1.00 MiB"},         {std::int64_t(5) << 40, C, "5.00 TiB"},
      {1536, German, "1,50 KiB"},       {1048575, German, "1.024,00 KiB"}, {std::int64_t(5) << 40, German, "5,00 TiB"},
      {1048575, English, "1,024.00 KiB"}, {0, English, "0 bytes"},
  };
  for (const TCase& Case : Cases) {
    // The locale affects the number alone, its decimal and group signs; the sentence around it
    // stays the same.
    EXPECT_EQ(UncompressedArchiveSizeText(Case.Bytes, Case.Locale),
              QStringLiteral("The uncompressed archive size is %1.").arg(QLatin1String(Case.Size)))
        << Case.Bytes << " " << Case.Locale.name().toStdString();
  }
}

// The messages about a node name where it lies; a node at the top of the archive has no folder
// above it, and the message says so instead of naming an empty folder.
TEST(ArchiveChecks, MessagesNameThePlaceAlsoAtTheTopOfTheArchive) {
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  const QString Missing = Dir.filePath(QStringLiteral("missing.dat"));
  // A null parent puts the node at the top of the archive. Both file nodes name the same missing
  // path, so their messages can differ only in the place.
  TArchiveObject* TopFile = Layout.AddNode(nullptr, Missing, ntFile, fsManual);
  TArchiveObject* BinFile = Layout.AddNode(Layout.BinNode(), Missing, ntFile, fsManual);
  Layout.AddNode(nullptr, QStringLiteral("notes"), ntFolder, fsManual);
  Layout.AddNode(Layout.SourceNode(), QStringLiteral("tools"), ntFolder, fsManual);

  EXPECT_EQ(MissingSourceMessage(TopFile),
            QStringLiteral("The file %1 at the top of the archive does not exist").arg(NativePath(Missing)));
  EXPECT_EQ(MissingSourceMessage(BinFile),
            QStringLiteral("The file %1 under %2 does not exist").arg(NativePath(Missing), NativePath(QStringLiteral("bin/"))));
  // The file under bin is reported before the one at the top, although the latter was added first;
  // the folders below follow the same pattern.
  EXPECT_EQ(FilesWithoutDescription(Layout),
            (QStringList{QStringLiteral("The file %1 under %2 has no description").arg(NativePath(Missing), NativePath(QStringLiteral("bin/"))),
                         QStringLiteral("The file %1 at the top of the archive has no description").arg(NativePath(Missing))}));
  EXPECT_EQ(FoldersWithoutFiles(Layout),
            (QStringList{QStringLiteral("The folder tools under %1 holds no file, so the archive leaves it out")
                             .arg(NativePath(QStringLiteral("source/"))),
                         QStringLiteral("The folder notes at the top of the archive holds no file, so the archive leaves it out")}));
  for (const QString& Message : LayoutCheckProblems(Layout, QString())) {
    // Two spaces after "under" are what an empty folder name would leave in a message.
    EXPECT_FALSE(Message.contains(QStringLiteral("under  "))) << Message.toStdString();
  }
}

TEST(ArchiveChecks, SortModelsByTheGivenOrder) {
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  // The same three models go under the input node and the ancillary node, so the test can show
  // that one is reordered and the other is not.
  for (const char* Name : {"b", "a", "c"}) {
    Layout.AddNode(Layout.InputNode(), QString::fromLatin1(Name), ntModel, fsManual);
    Layout.AddNode(Layout.AncillaryNode(), QString::fromLatin1(Name), ntModel, fsManual);
  }
  Layout.AddNode(Layout.OutputNode(), QStringLiteral("A"), ntModel, fsManual);
  Layout.AddNode(Layout.OutputNode(), QStringLiteral("only-output"), ntModel, fsManual);
  // Adding nodes may already have set the flag. It is cleared here so that the last expectation
  // shows the effect of SortModels.
  Layout.SetShouldSaveFile(false);
  SortModels(Project, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("model"), QString()),
            (QStringList{QStringLiteral("c\tntModel\tfsManual"), QStringLiteral("a\tntModel\tfsManual"),
                         QStringLiteral("b\tntModel\tfsManual")}));
  // The order lists "a", and the output model "A" is placed by it regardless of case. The model
  // that the order does not name comes before it, so the two change places.
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("output"), QString()),
            (QStringList{QStringLiteral("only-output\tntModel\tfsManual"), QStringLiteral("A\tntModel\tfsManual")}));
  EXPECT_EQ(Layout.AncillaryNode()->Child(0)->Text(), QStringLiteral("b"));  // not sorted here
  EXPECT_TRUE(Layout.ShouldSaveFile());
}

TEST(ArchiveChecks, UpdatePathsRewritesListsDirectoriesAndFiles) {
  QTemporaryDir Dir;
  const QString Old = Dir.filePath(QStringLiteral("old"));
  const QString New = Dir.filePath(QStringLiteral("new"));
  // The list names its file without a folder, so the file is found beside the list, whichever root
  // the list is read from.
  const QByteArray List = "<L><G FileType=\"Model input\" Model_Name=\"m\"><FileName>a.nam</FileName></G></L>";
  WriteTestFile(Old + QStringLiteral("/run/run.axml"), List);
  WriteTestFile(Old + QStringLiteral("/run/a.nam"), "x");
  // The list and its file exist under both roots: the old ones are read by AddArchiveLists, and
  // the new ones stand for the moved project.
  WriteTestFile(New + QStringLiteral("/run/run.axml"), List);
  WriteTestFile(New + QStringLiteral("/run/a.nam"), "x");
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  AddArchiveLists(Project, {Old + QStringLiteral("/run/run.axml")});
  // This file is not created under either root, so its path must be rewritten without asking
  // whether it exists.
  TArchiveObject* Manual = Layout.AddNode(Layout.BinNode(), Old + QStringLiteral("/tools/x.exe"), ntFile, fsManual);
  Manual->SetModelDirectory(Old + QStringLiteral("/tools/"));
  TArchiveObject* Other = Layout.AddNode(Layout.BinNode(), Dir.filePath(QStringLiteral("older/y.exe")), ntFile, fsManual);

  // A refusal is returned as text, and an empty string means success. The expectation on Manual
  // after these two calls shows that a refused update leaves the paths alone.
  EXPECT_EQ(UpdatePaths(Project, Old, Dir.filePath(QStringLiteral("none"))), QStringLiteral("The new directory does not exist."));
  EXPECT_EQ(UpdatePaths(Project, QString(), New), QStringLiteral("The previous directory has not been specified correctly."));
  EXPECT_EQ(Manual->Text(), Old + QStringLiteral("/tools/x.exe"));

  // The slash at the end of the new directory must not be doubled in the results: the tool becomes
  // new/tools/x.exe.
  EXPECT_EQ(UpdatePaths(Project, Old, New + QStringLiteral("/")), QString());
  EXPECT_EQ(Layout.ArchiveLists(), QStringList{New + QStringLiteral("/run/run.axml")});
  EXPECT_EQ(Manual->Text(), New + QStringLiteral("/tools/x.exe"));
  EXPECT_EQ(Manual->ModelDirectory(), New + QStringLiteral("/tools/"));
  EXPECT_EQ(Other->Text(), Dir.filePath(QStringLiteral("older/y.exe")));  // "old" is a folder, not a prefix
  // DumpCategory writes "$" for the directory it is given and indents a child by two spaces, so
  // the expected text does not depend on the temporary path.
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("model"), Dir.path()),
            (QStringList{QStringLiteral("m\tntModel\tfsArchiveList"), QStringLiteral("  $/new/run/a.nam\tntFile\tfsArchiveList")}));
  // A model's directory moves along with its files and keeps its closing slash.
  EXPECT_EQ(Layout.InputNode()->Child(0)->ModelDirectory(), New + QStringLiteral("/run/"));
}

TEST(ArchiveChecks, FileBoxesAreViewsOnTheTree) {
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  EXPECT_EQ(Project.ReadmeFileName(), QString());
  Project.SetReadmeFileName(Dir.filePath(QStringLiteral("readme.txt")));
  Project.SetReadmeFileName(QString());  // an emptied box changes nothing
  Project.SetReadmeFileName(Dir.filePath(QStringLiteral("other/readme.txt")));
  // The second file name replaced the first instead of joining it; two children here would break
  // the rule of one readme.
  ASSERT_EQ(Layout.ReadMeNode()->ChildCount(), 1);
  EXPECT_EQ(Project.ReadmeFileName(), Dir.filePath(QStringLiteral("other/readme.txt")));

  Project.SetBrowseGraphicFileName(QStringLiteral("/w/thumb.PNG"));
  Project.SetMetadataFileName(QStringLiteral("/w/meta.xml"));
  // A second graphic takes the place of thumb.PNG and leaves the metadata file alone, so
  // webrelease still has two children, and each getter finds its own.
  Project.SetBrowseGraphicFileName(QStringLiteral("/w/thumb2.jpg"));
  EXPECT_EQ(Layout.WebReleaseNode()->ChildCount(), 2);
  EXPECT_EQ(Project.BrowseGraphicFileName(), QStringLiteral("/w/thumb2.jpg"));
  EXPECT_EQ(Project.MetadataFileName(), QStringLiteral("/w/meta.xml"));

  // The shapefile's set replaces the children of "georef", without the question.
  for (const char* Extension : {".shp", ".shx", ".dbf", ".prj", ".shp.xml"}) {
    // The set is recognised by the shared base name "outline", and the tests below expect the
    // files in this order.
    WriteTestFile(Dir.filePath(QStringLiteral("outline") + QLatin1String(Extension)), "x");
  }
  // An unrelated file that must be gone once the shapefile's set is in place.
  Layout.AddNode(Layout.GeoRefDirNode(), QStringLiteral("/old/thing.txt"), ntFile, fsManual);
  Project.SetGeorefShapefileName(Dir.filePath(QStringLiteral("outline.shp")));
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("georef"), Dir.path()),
            (QStringList{QStringLiteral("$/outline.shp\tntFile\tfsManual"), QStringLiteral("$/outline.shx\tntFile\tfsManual"),
                         QStringLiteral("$/outline.dbf\tntFile\tfsManual"), QStringLiteral("$/outline.prj\tntFile\tfsManual"),
                         QStringLiteral("$/outline.shp.xml\tntFile\tfsManual")}));
  EXPECT_EQ(Project.GeorefShapefileName(), Dir.filePath(QStringLiteral("outline.shp")));
  // A name that is no existing file leaves a shown shapefile alone.
  Project.SetGeorefShapefileName(Dir.filePath(QStringLiteral("none.shp")));
  EXPECT_EQ(Layout.GeoRefDirNode()->ChildCount(), 5);
  // And georef's files when it holds no shapefile: nothing goes unless something replaces it.
  while (Layout.GeoRefDirNode()->ChildCount() > 1) {
    // Deleting from the front leaves the last child, outline.shp.xml. Its name contains ".shp" but
    // does not end with it, so it does not count as the shapefile.
    Layout.GeoRefDirNode()->DeleteChild(0);
  }
  // This must hold for the next call to test anything new: a missing file is now set while no
  // shapefile is shown.
  ASSERT_EQ(Project.GeorefShapefileName(), QString());
  Project.SetGeorefShapefileName(Dir.filePath(QStringLiteral("none.shp")));
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("georef"), Dir.path()),
            QStringList{QStringLiteral("$/outline.shp.xml\tntFile\tfsManual")});
}
