// The layout subcommands: import-lists, tree, check, size, update-paths.
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the layout subcommands on small layouts and checks their exit codes, their exact messages
// and the files they leave behind. Each test gets a fresh temporary folder with a name file, a
// result file and an archive list naming both. Import() turns that list into the structure file
// p.asxml, which the other subcommands then read from disk, so a test that works on p.asxml has to
// import or write it first. NodeLines() reduces the output of tree to a form that does not depend
// on the temporary folder.
class LayoutCommandsTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  // The file need not exist: the tests also use this for outputs and for paths that must be
  // missing.
  QString Path(const QString& ARelative) const { return Dir.filePath(ARelative); }

  void SetUp() override {
    // The sizes matter to CheckAndSize: 9 bytes here and 2000 in a.hds make 2009 bytes, shown as
    // 1.96 KiB.
    WriteTestFile(Path(QStringLiteral("runs/a.nam")), "name file");
    WriteTestFile(Path(QStringLiteral("runs/a.hds")), QByteArray(2000, 'h'));
    // Both file names are relative to the folder of the list, so they still hold when the whole
    // runs folder is renamed. The space in the model name is there to be replaced by an
    // underscore.
    WriteTestFile(Path(QStringLiteral("runs/run.axml")),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArchiveList>\r\n"
                  "  <In FileType=\"Model input\" Model_Name=\"Big model\"><FileName>a.nam</FileName></In>\r\n"
                  "  <Out FileType=\"Trackwell output\" Model_Name=\"Big model\"><FileName>a.hds</FileName></Out>\r\n"
                  "</ArchiveList>\r\n");
  }

  // Passes no --force, so it fails when p.asxml exists already.
  TProgramRun Import() {
    return RunRavelstow({QStringLiteral("import-lists"), Path(QStringLiteral("p.asxml")), Path(QStringLiteral("runs/run.axml"))});
  }

  // Turns "    /tmp/abc/runs/a.nam", with its five fields, into "    $/runs/a.nam" and the next
  // two fields. The indentation stays, as it shows the level in the tree.
  QStringList NodeLines(const QString& AOut) const {
    QStringList Lines;
    // A copy of each line, not a reference, because the line is changed below.
    for (QString Line : AOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      Line.replace(Dir.path(), QStringLiteral("$"));
      // text, kind and origin; descriptions come from the extension rules
      Lines.append(Line.section(QLatin1Char('\t'), 0, 2));
    }
    return Lines;
  }
};

TEST_F(LayoutCommandsTest, ImportListsThenTree) {
  const TProgramRun Imported = Import();
  ASSERT_EQ(Imported.ExitCode, 0) << Imported.Err.toStdString();
  const QByteArray Bytes = ReadTestFile(Path(QStringLiteral("p.asxml")));
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
  // The path of the list is stored relative to the folder of the structure file, not absolute.
  EXPECT_TRUE(Bytes.contains("<ArchiveList_File_Name File_Source=\"Manual\">runs/run.axml</ArchiveList_File_Name>"));

  const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), Path(QStringLiteral("p.asxml"))});
  ASSERT_EQ(Tree.ExitCode, 0) << Tree.Err.toStdString();
  const QStringList Lines = NodeLines(Tree.Out);
  // Four nodes come before the six compared below and four after them; the indexes used further
  // down count on this order.
  ASSERT_EQ(Lines.size(), 14);
  // Files of the type "Trackwell output" go to a model of their own, with _Trackwell added to its
  // name, below output rather than model.
  EXPECT_EQ(Lines.mid(4, 6),
            (QStringList{QStringLiteral("model\tntCategory\tfsManual"), QStringLiteral("  Big_model\tntModel\tfsArchiveList"),
                         QStringLiteral("    $/runs/a.nam\tntFile\tfsArchiveList"),
                         QStringLiteral("output\tntCategory\tfsManual"),
                         QStringLiteral("  Big_model_Trackwell\tntModel\tfsArchiveList"),
                         QStringLiteral("    $/runs/a.hds\tntFile\tfsArchiveList")}));
  // A whole line with its five fields: text, kind, origin, description, and the kind and origin in
  // words.
  EXPECT_TRUE(Tree.Out.startsWith(QStringLiteral(
      "readme.txt\tntArchiveRoot\tfsManual\tA file that documents the structure of the model archive\t"
      "file at the archive's top, added by hand\n")));
  // The kind and the origin also in words, at the end of each line.
  const QStringList Words = [&] {
    QStringList Last;
    for (const QString& Line : Tree.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      // Without an end index, section() takes everything from field 4 on.
      Last << Line.section(QLatin1Char('\t'), 4);
    }
    return Last;
  }();
  EXPECT_EQ(Words.mid(4, 3), (QStringList{QStringLiteral("category of models, added by hand"),
                                          QStringLiteral("model, from an archive list"),
                                          QStringLiteral("file, from an archive list")}));
  EXPECT_EQ(S(Words.at(2)), "category of files, added by hand");  // bin

  const TProgramRun Names = RunRavelstow({QStringLiteral("tree"), Path(QStringLiteral("p.asxml")), QStringLiteral("--names")});
  EXPECT_EQ(NodeLines(Names.Out)[5], QStringLiteral("  model.Big_model\tntModel\tfsArchiveList"));
  EXPECT_EQ(NodeLines(Names.Out)[8], QStringLiteral("  output.Big_model_Trackwell\tntModel\tfsArchiveList"));
}

TEST_F(LayoutCommandsTest, CheckAndSize) {
  ASSERT_EQ(Import().ExitCode, 0);
  // A freshly imported layout is incomplete: the readme and other required parts are still
  // missing, so check lists problems and ends with 1.
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("p.asxml"))});
  EXPECT_EQ(Check.ExitCode, 1);
  EXPECT_EQ(Check.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 6);
  EXPECT_TRUE(Check.Out.startsWith(QStringLiteral("The file \"readme.txt\" is required but has not been specified.\n")));
  EXPECT_TRUE(Check.Out.endsWith(QStringLiteral("\nThe archive directory has not been specified.\n")));
  // A file of the layout that went away is named, as the builder would name it.
  ASSERT_TRUE(QFile::remove(Path(QStringLiteral("runs/a.nam"))));
  const TProgramRun Missing = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("p.asxml"))});
  EXPECT_EQ(Missing.ExitCode, 1);
  // The place is given as the path in the archive, category folder first and then the model's
  // folder with its prefix.
  EXPECT_TRUE(Missing.Out.contains(
      QStringLiteral("The file %1 under %2 does not exist\n")
          .arg(QDir::toNativeSeparators(Path(QStringLiteral("runs/a.nam"))), QStringLiteral("model/model.Big_model/"))))
      << Missing.Out.toStdString();
  // Put back, so that the next check is about the missing list alone.
  WriteTestFile(Path(QStringLiteral("runs/a.nam")), "name file");
  // So is an archive list that went away (reading skips it, and its files drop out).
  ASSERT_TRUE(QFile::rename(Path(QStringLiteral("runs/run.axml")), Path(QStringLiteral("runs/moved.axml"))));
  const TProgramRun NoList = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("p.asxml"))});
  EXPECT_EQ(NoList.ExitCode, 1);
  EXPECT_TRUE(NoList.Out.contains(QStringLiteral("The archive list %1 does not exist\n")
                                      .arg(QDir::toNativeSeparators(Path(QStringLiteral("runs/run.axml"))))))
      << NoList.Out.toStdString();
  // Put back before the text and JSON outputs and the sizes are taken, which all need the complete
  // layout.
  ASSERT_TRUE(QFile::rename(Path(QStringLiteral("runs/moved.axml")), Path(QStringLiteral("runs/run.axml"))));

  // --json: the same problems, each an object with its text.
  const TProgramRun Text = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("p.asxml"))});
  const TProgramRun Json = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("p.asxml")), QStringLiteral("--json")});
  EXPECT_EQ(Json.ExitCode, 1);
  const QJsonDocument Document = QJsonDocument::fromJson(Json.Out.toUtf8());
  ASSERT_TRUE(Document.isArray()) << S(Json.Out);
  QStringList Problems;
  for (const QJsonValue& Finding : Document.array()) {
    // The problem text is the only key, so a further field in the output means changing this line.
    EXPECT_EQ(Finding.toObject().keys(), QStringList{QStringLiteral("problem")});
    Problems << Finding.toObject()[QStringLiteral("problem")].toString();
  }
  // Same texts in the same order as the plain output, one object for each line.
  EXPECT_EQ(Problems, Text.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts));

  const TProgramRun Size = RunRavelstow({QStringLiteral("size"), Path(QStringLiteral("p.asxml"))});
  EXPECT_EQ(Size.ExitCode, 0);
  EXPECT_EQ(Size.Out, QStringLiteral("The uncompressed archive size is 1.96 KiB.\n"));
  const TProgramRun Bytes = RunRavelstow({QStringLiteral("size"), Path(QStringLiteral("p.asxml")), QStringLiteral("--bytes")});
  EXPECT_EQ(Bytes.ExitCode, 0);
  // toLongLong gives 0 for text that is not a number. Turning the number back into text and
  // comparing shows that the output is digits and a line end, with no unit or separator.
  const qint64 Number = Bytes.Out.trimmed().toLongLong();
  EXPECT_EQ(Bytes.Out, QString::number(Number) + QLatin1Char('\n'));
  // The lower bound is the smallest whole number of bytes that rounds to 1.96 KiB, as 1.955 * 1024
  // = 2001.92. The fixture's 2009 bytes lie between the two bounds.
  EXPECT_GE(Number, 2002);  // 1.96 KiB
  EXPECT_LT(Number, 2017);
}

TEST_F(LayoutCommandsTest, UpdatePathsMovesTheLayoutAndSaves) {
  ASSERT_EQ(Import().ExitCode, 0);
  // The files are moved first and the layout is corrected afterwards, as a user would do it; at
  // this point p.asxml still points to runs.
  QDir().rename(Path(QStringLiteral("runs")), Path(QStringLiteral("moved")));
  // A new folder that does not exist is refused. The run after this one still starts from the old
  // folder.
  const TProgramRun Bad = RunRavelstow({QStringLiteral("update-paths"), Path(QStringLiteral("p.asxml")),
                                        Path(QStringLiteral("runs")), Path(QStringLiteral("nowhere"))});
  EXPECT_EQ(Bad.ExitCode, 1);
  EXPECT_EQ(Bad.Err, QStringLiteral("error: The new directory does not exist.\n"));

  const TProgramRun Moved = RunRavelstow({QStringLiteral("update-paths"), Path(QStringLiteral("p.asxml")),
                                          Path(QStringLiteral("runs")), Path(QStringLiteral("moved"))});
  ASSERT_EQ(Moved.ExitCode, 0) << Moved.Err.toStdString();
  // A separate run reads the structure file again, so this shows what was saved. Only the path of
  // the list had to change: a.nam is named relative to the list and is found beside it in moved.
  const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), Path(QStringLiteral("p.asxml"))});
  EXPECT_TRUE(NodeLines(Tree.Out).contains(QStringLiteral("    $/moved/a.nam\tntFile\tfsArchiveList")));
  EXPECT_FALSE(Tree.Out.contains(QStringLiteral("/runs/")));
}

// A path written absolute inside an archive list cannot be rewritten: the files still missing
// are named and the command fails, the rest of the rewrite saved.
TEST_F(LayoutCommandsTest, UpdatePathsNamesTheFilesStillMissing) {
  // The same list as in SetUp, except that a.hds is named by its absolute path, which goes on
  // pointing into runs after the rename.
  WriteTestFile(Path(QStringLiteral("runs/run.axml")),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArchiveList>\r\n"
                               "  <In FileType=\"Model input\" Model_Name=\"Big model\"><FileName>a.nam</FileName></In>\r\n"
                               "  <Out FileType=\"Model output\" Model_Name=\"Big model\"><FileName>%1</FileName></Out>\r\n"
                               "</ArchiveList>\r\n")
                    .arg(Path(QStringLiteral("runs/a.hds")))
                    .toUtf8());
  ASSERT_EQ(Import().ExitCode, 0);
  QDir().rename(Path(QStringLiteral("runs")), Path(QStringLiteral("moved")));
  const TProgramRun Moved = RunRavelstow({QStringLiteral("update-paths"), Path(QStringLiteral("p.asxml")),
                                          Path(QStringLiteral("runs")), Path(QStringLiteral("moved"))});
  EXPECT_EQ(Moved.ExitCode, 1);
  const QStringList Lines = Moved.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One line for the file and one for the summary. a.nam is not among them, as its relative name
  // moved along with the list.
  ASSERT_EQ(Lines.size(), 2) << Moved.Err.toStdString();
  EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("error: The file %1 under ")
                                      .arg(QDir::toNativeSeparators(Path(QStringLiteral("runs/a.hds"))))))
      << Lines[0].toStdString();
  EXPECT_TRUE(Lines[0].endsWith(QStringLiteral(" does not exist"))) << Lines[0].toStdString();
  EXPECT_EQ(Lines[1], QStringLiteral("error: The layout was saved, but 1 of its files and archive lists is still missing "
                                     "after the rewrite (paths written in the archive lists themselves are not "
                                     "rewritten)"));
  // The command failed, yet the rewritten layout is on disk and leads to the moved a.nam.
  const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), Path(QStringLiteral("p.asxml"))});
  EXPECT_TRUE(NodeLines(Tree.Out).contains(QStringLiteral("    $/moved/a.nam\tntFile\tfsArchiveList")));
}

// An existing structure file is replaced only with --force.
TEST_F(LayoutCommandsTest, ImportListsReplacesAStructureFileOnlyWithForce) {
  // The content is not even a layout: it must survive the refusal byte for byte, and must not get
  // in the way of --force.
  WriteTestFile(Path(QStringLiteral("p.asxml")), "my own layout");
  const TProgramRun Refused = Import();
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_EQ(Refused.Err, QStringLiteral("error: The structure file %1 exists already; --force replaces it\n")
                             .arg(QDir::toNativeSeparators(Path(QStringLiteral("p.asxml")))));
  EXPECT_EQ(ReadTestFile(Path(QStringLiteral("p.asxml"))), QByteArray("my own layout"));

  const TProgramRun Forced = RunRavelstow({QStringLiteral("import-lists"), Path(QStringLiteral("p.asxml")),
                                           Path(QStringLiteral("runs/run.axml")), QStringLiteral("--force")});
  EXPECT_EQ(Forced.ExitCode, 0) << Forced.Err.toStdString();
  EXPECT_TRUE(ReadTestFile(Path(QStringLiteral("p.asxml"))).contains("a.nam"));
}

// A folder that cannot be made is reported with the system's reason.
TEST_F(LayoutCommandsTest, AFolderThatCannotBeMadeIsReportedWithTheSystemsReason) {
  const QString Old = qEnvironmentVariable("RAVELSTOW_CONFIG_DIR");
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name. Making
  // the folder therefore fails for root too, which a folder without write permission would not
  // ensure.
  const QString TooLong = Path(QString(300, QLatin1Char('c')));
  qputenv("RAVELSTOW_CONFIG_DIR", TooLong.toUtf8());
  const TProgramRun Run = Import();
  // Put back before the checks, so that a failing check cannot leave the variable changed for
  // later tests.
  qputenv("RAVELSTOW_CONFIG_DIR", Old.toUtf8());
  EXPECT_EQ(Run.ExitCode, 1);
  // Only the end is compared, since the point is the folder's name and the system's reason.
  EXPECT_TRUE(Run.Err.endsWith(QStringLiteral("Cannot create the folder %1: File name too long\n")
                                   .arg(QDir::toNativeSeparators(TooLong))))
      << Run.Err.toStdString();
}

// check finds what would make create fail, with create's own messages: two files for one
// place, a source that cannot be read; and what it would leave incomplete: a file without a
// description, no archive directory.
TEST_F(LayoutCommandsTest, CheckFindsWhatWouldStopCreate) {
  // Does two things at once: it writes the source file and returns the element that names it in
  // the layout. An .xml file gets a copy of the example metadata, since check has to find real
  // metadata there; the others get a short text.
  const auto Node = [this](const QString& ARelative, const QString& ADescription) {
    WriteTestFile(Path(ARelative), ARelative.endsWith(QLatin1String(".xml"))
                                       ? ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml"))
                                       : QByteArray("content"));
    // The two-argument arg() fills both places in one pass, so a percent sign in a path is not
    // taken for a place marker.
    return QStringLiteral("<Model_FileName File_Source=\"Manual\" Description=\"%2\" ModelDirectory=\"\">%1"
                          "</Model_FileName>")
        .arg(Path(ARelative), ADescription);
  };
  // A layout with its required parts filled, so that the only findings are the ones planted here:
  // two files called solver.exe for bin, notes.txt without a description, and no archive
  // directory. locked.dat is an ordinary file until its permissions are taken away further down.
  const QString Xml =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n<ArchiveLists/>\r\n"
                     "<Archive_Root File_Source=\"Manual\" ModelDirectory=\"\">readme.txt%1</Archive_Root>\r\n"
                     "<Archive_Root File_Source=\"Manual\" ModelDirectory=\"\">modelgeoref.txt%2</Archive_Root>\r\n"
                     "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">bin%3</Compressed_Category>\r\n"
                     "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">georef%4</Compressed_Category>\r\n"
                     "<Uncompressed_Category File_Source=\"Manual\" ModelDirectory=\"\">webrelease%5"
                     "</Uncompressed_Category>\r\n"
                     "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">ancillary%6</Compressed_Category>\r\n"
                     "</Archive_Structure>\r\n")
          .arg(Node(QStringLiteral("docs/readme.txt"), QStringLiteral("Readme")),
               Node(QStringLiteral("docs/modelgeoref.txt"), QStringLiteral("Corners")),
               Node(QStringLiteral("bin/solver.exe"), QStringLiteral("Solver")) +
                   Node(QStringLiteral("bin2/solver.exe"), QStringLiteral("Other solver")),
               Node(QStringLiteral("gis/a.shp"), QStringLiteral("Shapes")) + Node(QStringLiteral("gis/a.shx"), QStringLiteral("Index")) +
                   Node(QStringLiteral("gis/a.dbf"), QStringLiteral("Table")),
               Node(QStringLiteral("web/thumb.png"), QStringLiteral("Thumbnail")) +
                   Node(QStringLiteral("web/meta.xml"), QStringLiteral("Metadata")),
               Node(QStringLiteral("anc/locked.dat"), QStringLiteral("Locked")) + Node(QStringLiteral("anc/notes.txt"), QString()));
  WriteTestFile(Path(QStringLiteral("c.asxml")), Xml.toUtf8());
  // Only the source is filled in here. The target stays open as %2, because it is bin/solver.exe
  // without an archive directory and an absolute path with one.
  const QString Duplicate = QStringLiteral("Cannot move %1 to %2 because a file by that name already exists in that "
                                           "location")
                                .arg(QDir::toNativeSeparators(Path(QStringLiteral("bin2/solver.exe"))));
  const QString NoDescription = QStringLiteral("The file %1 under %2 has no description")
                                    .arg(QDir::toNativeSeparators(Path(QStringLiteral("anc/notes.txt"))),
                                         QDir::toNativeSeparators(QStringLiteral("ancillary/")));

  const TProgramRun NoDirectory = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("c.asxml"))});
  EXPECT_EQ(NoDirectory.ExitCode, 1);
  // The whole output is compared, so the order counts too: the duplicate, the missing description,
  // the missing directory.
  EXPECT_EQ(NoDirectory.Out, Duplicate.arg(QDir::toNativeSeparators(QStringLiteral("bin/solver.exe"))) + u'\n' +
                                 NoDescription + QStringLiteral("\nThe archive directory has not been specified.\n"));

  // An existing, empty folder; that it stays empty is how the create runs below show that nothing
  // was copied.
  const QString Archive = Path(QStringLiteral("archive"));
  QDir().mkpath(Archive);
  const TProgramRun WithDirectory = RunRavelstow(
      {QStringLiteral("check"), Path(QStringLiteral("c.asxml")), QStringLiteral("--archive-dir"), Archive});
  EXPECT_EQ(WithDirectory.ExitCode, 1);
  const QString InArchive = Duplicate.arg(QDir::toNativeSeparators(Archive + QStringLiteral("/bin/solver.exe")));
  // Naming the directory on the command line removes the last finding, and the duplicate is now
  // reported with its full target path.
  EXPECT_EQ(WithDirectory.Out, InArchive + u'\n' + NoDescription + u'\n');
  // create stops at the first of them, before the first copy.
  const QStringList UrlRoot{QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/r")};
  const TProgramRun Create = RunRavelstow(
      QStringList{QStringLiteral("create"), Path(QStringLiteral("c.asxml")), QStringLiteral("--archive-dir"), Archive} + UrlRoot);
  EXPECT_EQ(Create.ExitCode, 1);
  // Only the duplicate is reported: the missing description, which check lists as well, does not
  // appear.
  EXPECT_EQ(Create.Err, QStringLiteral("error: ") + InArchive + u'\n');
  EXPECT_TRUE(QDir(Archive).isEmpty());

  // The rest needs a file that cannot be read, and root reads files whatever their modes. The
  // checks above have run by then and still count when the test is skipped.
  if (!CanRunBoundByFileModes()) {
    GTEST_SKIP() << "runs as root without setpriv, whom file modes do not stop";
  }
  const QString Config = Path(QStringLiteral("config"));
  QDir().mkpath(Config);
  // Opened before the lock below is set, so that opening the folder cannot undo it.
  OpenToEveryone(Dir.path());
  // An empty set of permissions: not even the owner may read the file.
  ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("anc/locked.dat")), QFileDevice::Permissions()));
  const QString Unreadable = QStringLiteral("The file %1 cannot be read: Permission denied")
                                 .arg(QDir::toNativeSeparators(Path(QStringLiteral("anc/locked.dat"))));
  const TProgramRun Locked = RunRavelstowBoundByFileModes(
      {QStringLiteral("check"), Path(QStringLiteral("c.asxml")), QStringLiteral("--archive-dir"), Archive}, Config);
  EXPECT_EQ(Locked.ExitCode, 1);
  // The unreadable file comes between the duplicate and the missing description.
  EXPECT_EQ(Locked.Out, InArchive + u'\n' + Unreadable + u'\n' + NoDescription + u'\n');
  // Without the duplicate, create stops at the unreadable file, before the first copy.
  WriteTestFile(Path(QStringLiteral("c.asxml")),
                QString(Xml).replace(QStringLiteral("bin2/solver.exe"), QStringLiteral("bin2/other.exe")).toUtf8());
  // The renamed source has to exist, or create would stop at a missing file instead. It and the
  // rewritten layout are newer than the opening of the folder above, so they are opened
  // separately.
  WriteTestFile(Path(QStringLiteral("bin2/other.exe")), "other");
  OpenToEveryone(Path(QStringLiteral("c.asxml")));
  OpenToEveryone(Path(QStringLiteral("bin2")));
  const TProgramRun LockedCreate = RunRavelstowBoundByFileModes(
      QStringList{QStringLiteral("create"), Path(QStringLiteral("c.asxml")), QStringLiteral("--archive-dir"), Archive} + UrlRoot,
      Config);
  EXPECT_EQ(LockedCreate.ExitCode, 1);
  // With the duplicate gone, the unreadable file is the first finding. The missing description is
  // still in the layout and is not what stops create.
  EXPECT_EQ(LockedCreate.Err, QStringLiteral("error: ") + Unreadable + u'\n');
  EXPECT_TRUE(QDir(Archive).isEmpty());
}

TEST_F(LayoutCommandsTest, UnsafeNamesAndBadUsage) {
  // Used as a folder name, this model name would lead out of the model's place in the archive.
  WriteTestFile(Path(QStringLiteral("evil.axml")),
                "<L><G FileType=\"Model input\" Model_Name=\"../../escape\"><FileName>a.nam</FileName></G></L>");
  const TProgramRun Evil = RunRavelstow({QStringLiteral("import-lists"), Path(QStringLiteral("e.asxml")), Path(QStringLiteral("evil.axml"))});
  EXPECT_EQ(Evil.ExitCode, 1);
  EXPECT_TRUE(Evil.Err.startsWith(QStringLiteral("error: The archive list ")) && Evil.Err.contains(QStringLiteral("\"../../escape\"")))
      << Evil.Err.toStdString();
  // The refusal comes before anything is written, so no half-made structure file is left.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("e.asxml"))));

  // Too few arguments are a usage error and end with 2; the missing structure file below is a
  // failure of a well-formed command and ends with 1.
  EXPECT_EQ(RunRavelstow({QStringLiteral("tree")}).ExitCode, 2);
  EXPECT_EQ(RunRavelstow({QStringLiteral("import-lists"), Path(QStringLiteral("p.asxml"))}).ExitCode, 2);
  EXPECT_EQ(RunRavelstow({QStringLiteral("update-paths"), Path(QStringLiteral("p.asxml")), QStringLiteral("x")}).ExitCode, 2);
  const TProgramRun Missing = RunRavelstow({QStringLiteral("check"), Path(QStringLiteral("none.asxml"))});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_TRUE(Missing.Err.startsWith(QStringLiteral("error: Cannot read "))) << Missing.Err.toStdString();

  // An output named like an input is refused before it overwrites it.
  const QByteArray List = ReadTestFile(Path(QStringLiteral("runs/run.axml")));
  EXPECT_EQ(RunRavelstow({QStringLiteral("import-lists"), Path(QStringLiteral("runs/run.axml")),
                          Path(QStringLiteral("runs/run.axml"))})
                .ExitCode,
            1);
  EXPECT_EQ(ReadTestFile(Path(QStringLiteral("runs/run.axml"))), List);
  ASSERT_EQ(Import().ExitCode, 0);
  const QByteArray Layout = ReadTestFile(Path(QStringLiteral("p.asxml")));
  // The same rule for another command: the structure file it reads is also given as the file to
  // write.
  EXPECT_EQ(RunRavelstow({QStringLiteral("export-descriptions"), Path(QStringLiteral("p.asxml")), QStringLiteral("--all"),
                          Path(QStringLiteral("p.asxml"))})
                .ExitCode,
            1);
  EXPECT_EQ(ReadTestFile(Path(QStringLiteral("p.asxml"))), Layout);
}

// OUT.asxml "-" writes the new layout to standard output, its paths relative to the current
// directory (the bytes the file would hold there), and tree reads it back from standard input.
// update-paths saves its layout again, so it refuses to read it from standard input.
TEST_F(LayoutCommandsTest, ImportWritesTheLayoutToStandardOutputAndUpdatePathsRefusesStandardInput) {
  // A name file and the one file it lists, as input for import-name-files; the archive list of
  // SetUp serves import-lists.
  WriteTestFile(Path(QStringLiteral("runs/m.nam")), "BAS6 1 m.bas\r\n");
  WriteTestFile(Path(QStringLiteral("runs/m.bas")), "basic\r\n");
  // Each entry holds the subcommand and then its input, so that the output can be put between the
  // two. Inside the loop, Import is this entry and not the method of the fixture.
  for (const QStringList& Import : {QStringList{QStringLiteral("import-lists"), QStringLiteral("runs/run.axml")},
                                    QStringList{QStringLiteral("import-name-files"), QStringLiteral("runs/m.nam")}}) {
    SCOPED_TRACE(S(Import.first()));
    // Removes the layout of the round before, which would be refused without --force.
    QFile::remove(Path(QStringLiteral("p.asxml")));
    // Both runs work in the temporary folder with relative names, so the paths in the file and in
    // the output have the same base and can be compared.
    const TProgramRun ToFile =
        RunRavelstow({Import[0], QStringLiteral("p.asxml"), Import[1]}, Dir.path());
    ASSERT_EQ(ToFile.ExitCode, 0) << S(ToFile.Err);
    const QByteArray Saved = ReadTestFile(Path(QStringLiteral("p.asxml")));
    const TProgramRun ToOutput =
        RunRavelstow({Import[0], QStringLiteral("-"), Import[1]}, Dir.path());
    ASSERT_EQ(ToOutput.ExitCode, 0) << S(ToOutput.Err);
    EXPECT_EQ(S(ToOutput.Out), S(QString::fromUtf8(Saved)));
    EXPECT_TRUE(ToOutput.Err.isEmpty()) << S(ToOutput.Err);
    // The dash is taken as standard output and not as a file name.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("-"))));

    const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), QStringLiteral("p.asxml")}, Dir.path());
    // Gets the layout just printed as its standard input. The output must equal that of tree on
    // the file, which also shows that relative paths are resolved against the current directory.
    const TProgramRun Piped = RunProgram(QStringLiteral(RAVELSTOW_EXE), {QStringLiteral("tree"), QStringLiteral("-")},
                                         ToOutput.Out.toUtf8(), Dir.path());
    ASSERT_EQ(Piped.ExitCode, 0) << S(Piped.Err);
    EXPECT_EQ(S(Piped.Out), S(Tree.Out));
    EXPECT_TRUE(Tree.Out.contains(QDir::toNativeSeparators(Path(QStringLiteral("runs/"))))) << S(Tree.Out);
  }

  // The layout left by the last round of the loop, made by import-name-files.
  const QByteArray Layout = ReadTestFile(Path(QStringLiteral("p.asxml")));
  // The old and the new folder are the same and exist, so only the dash is a reason to refuse.
  const TProgramRun Refused = RunProgram(
      QStringLiteral(RAVELSTOW_EXE),
      {QStringLiteral("update-paths"), QStringLiteral("-"), Path(QStringLiteral("runs")), Path(QStringLiteral("runs"))},
      Layout, Dir.path());
  // Counted as wrong usage, which is why the usage line follows the message.
  EXPECT_EQ(Refused.ExitCode, 2);
  EXPECT_TRUE(Refused.Out.isEmpty());
  EXPECT_TRUE(Refused.Err.startsWith(QStringLiteral(
      "error: the structure file is saved again, so it cannot be read from standard input (-); give its file name\n"
      "usage: ravelstow update-paths LAYOUT.asxml OLD NEW\n")))
      << S(Refused.Err);
  // Neither a file named "-" nor a change to p.asxml results.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("-"))));
  EXPECT_EQ(ReadTestFile(Path(QStringLiteral("p.asxml"))), Layout);
}

// Works on the example files of the source tree, so it does without the fixture and its folder.
TEST(LayoutCommandsExample, TheExampleLayoutOpensAndPassesTheChecks) {
  const QString Example = QStringLiteral(RAVELSTOW_SOURCE_DIR) + QStringLiteral("/examples/example.asxml");
  const QTemporaryDir Archive;  // the example names no archive directory: create is given one
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), Example, QStringLiteral("--archive-dir"), Archive.path()});
  // A complete layout: check ends with 0 only when it has nothing to report. Its output is shown
  // on failure, as it names the problems.
  EXPECT_EQ(Check.ExitCode, 0) << Check.Out.toStdString() << Check.Err.toStdString();
  const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), Example});
  ASSERT_EQ(Tree.ExitCode, 0) << Tree.Err.toStdString();
  // The line end in front and the tab behind make sure that the whole name at the second level is
  // matched and not part of a longer one.
  for (const char* Line : {"\n  Varnholt_steady\tntModel\tfsArchiveList\t", "\n  Transient_Trackwell\tntModel\tfsArchiveList\t",
                           "\n  Transport_Tallywick\tntModel\tfsArchiveList\t"}) {
    EXPECT_TRUE(Tree.Out.contains(QString::fromLatin1(Line))) << Line;
  }
  EXPECT_FALSE(Tree.Out.contains(QStringLiteral("\tntFile\tfsArchiveList\t\n")));  // every list file described
}

}  // namespace
