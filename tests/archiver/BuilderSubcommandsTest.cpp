// The builder subcommands: create, move, export-descriptions, update-readme.
#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A project folder with sources and a structure file; AComplete adds what the layout checks want.
class TBuilderCommands : public ::testing::Test {
 protected:
  // Holds everything a test makes and is removed with it. The project lies in its "proj"
  // subfolder, which leaves room beside it for files outside the project and for further archive
  // folders.
  QTemporaryDir FDir;
  // Absolute path of the structure file; empty until WriteLayout() has run.
  QString FLayout;
  // The folder Top() lists. WriteLayout() sets it to the one the structure file names; tests that
  // use --archive-dir point it at their own folder afterwards.
  QString FArchive;

  // A record the standard's schema accepts.
  static QByteArray ValidRecord() { return ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml")); }

  // Writes a file below the project folder and hands its relative path back unchanged, so that the
  // call can stand inside FileNode().
  QString Make(const QString& ARelative, const QByteArray& AContent) {
    WriteTestFile(FDir.path() + QStringLiteral("/proj/") + ARelative, AContent);
    return ARelative;
  }

  // The arguments go into the XML as they are, without escaping, so they must not hold characters
  // such as '&' or '<'. All three are filled in by one arg() call, so a "%1" inside a value would
  // not be replaced in its turn.
  static QString FileNode(const QString& ARelative, const QString& ADescription, const QString& AModelDir = QString()) {
    return QStringLiteral("<Model_FileName File_Source=\"Manual\" Description=\"%2\" ModelDirectory=\"%3\">%1</Model_FileName>")
        .arg(ARelative, ADescription, AModelDir);
  }

  // Writes the project's files, then the structure file that names them by paths relative to it,
  // then an empty archive folder. Without AComplete the bin, georef and webrelease parts stay
  // empty, which the layout checks report. AMetadata turns on the entries added to the metadata
  // record, and with them the need for a download address. AReadmeName changes the file's name on
  // disk, not the name of its node.
  void WriteLayout(bool AComplete, bool AMetadata = false, const QString& AReadmeName = QStringLiteral("readme.txt")) {
    QString Bin, Georef, Web;
    const QString Readme = FileNode(Make(QStringLiteral("docs/") + AReadmeName, "Our archive\r\n"), QStringLiteral("Readme"));
    const QString ModelGeoref = FileNode(Make(QStringLiteral("docs/modelgeoref.txt"), "corners\r\n"), QStringLiteral("Corners"));
    if (AComplete) {
      Bin = FileNode(Make(QStringLiteral("bin/solver.exe"), "MZ"), QStringLiteral("Solver"));
      // The three files a shapefile cannot do without.
      for (const char* Ext : {".shp", ".shx", ".dbf"}) {
        Georef += FileNode(Make(QStringLiteral("gis/outline") + QLatin1String(Ext), "g"), QStringLiteral("Outline"));
      }
      Web = FileNode(Make(QStringLiteral("web/thumb.png"), "png"), QStringLiteral("Thumbnail")) +
            FileNode(Make(QStringLiteral("web/meta.xml"), ValidRecord()), QStringLiteral("Metadata"));
    }
    // The files carry the model's own directory, and what follows it is their place in the
    // archive: "models/regional/arrays/top.ref" less "models/regional/" ends up as
    // "model.Regional/arrays/top.ref".
    const QString Model =
        QStringLiteral("<Model File_Source=\"Manual\" Model_Name=\"Regional\" Description=\"Regional model\" "
                       "ModelDirectory=\"models/regional/\">Regional%1%2</Model>")
            .arg(FileNode(Make(QStringLiteral("models/regional/run.nam"), "BAS6\r\n"), QStringLiteral("Name file"),
                          QStringLiteral("models/regional/")),
                 FileNode(Make(QStringLiteral("models/regional/arrays/top.ref"), "1.0 2.0\r\n"), QStringLiteral("Top"),
                          QStringLiteral("models/regional/")));
    // The text at the start of each element is the node's name in the archive. The two root
    // entries become files at the top; bin, georef and model each become a zip with create;
    // webrelease stays a plain folder.
    const QString Xml =
        QStringLiteral("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n<ArchiveLists/>\r\n"
                       "<Archive_Root File_Source=\"Manual\" Description=\"Readme\" ModelDirectory=\"\">readme.txt%1</Archive_Root>\r\n"
                       "<Archive_Root File_Source=\"Manual\" ModelDirectory=\"\">modelgeoref.txt%2</Archive_Root>\r\n"
                       "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">bin%3</Compressed_Category>\r\n"
                       "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">georef%4</Compressed_Category>\r\n"
                       "<Category File_Source=\"Manual\" ModelDirectory=\"\">model%5</Category>\r\n"
                       "<Uncompressed_Category File_Source=\"Manual\" ModelDirectory=\"\">webrelease%6</Uncompressed_Category>\r\n"
                       "<Archive_Directory>archive</Archive_Directory>\r\n"
                       "<Append_Descriptions>True</Append_Descriptions>\r\n"
                       "<Append_Metadata_Descriptions>%7</Append_Metadata_Descriptions>\r\n</Archive_Structure>\r\n")
            .arg(Readme, ModelGeoref, Bin, Georef, Model, Web, AMetadata ? QStringLiteral("True") : QStringLiteral("False"));
    FLayout = FDir.path() + QStringLiteral("/proj/layout.asxml");
    WriteTestFile(FLayout, Xml.toUtf8());
    FArchive = FDir.path() + QStringLiteral("/proj/archive");
    // The folder must exist and be empty, since create refuses one that holds anything.
    QDir().mkpath(FArchive);
  }

  // Hidden entries are included, so that a leftover beginning with a dot shows as well. The order
  // is by character code, which puts "README.TXT" before "model.zip". A folder that does not exist
  // gives an empty list too.
  QStringList Top() const {
    return QDir(FArchive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

}  // namespace

TEST_F(TBuilderCommands, CreateStopsOnLayoutProblemsUnlessYes) {
  WriteLayout(false);
  const TProgramRun Stopped = RunRavelstow({QStringLiteral("create"), FLayout});
  // The problems lead to a question, which a run without --yes answers with No; that ends as a
  // failure and not as a quiet success.
  EXPECT_EQ(Stopped.ExitCode, 1) << S(Stopped.Err);
  EXPECT_TRUE(Stopped.Err.contains(QStringLiteral("There are problems with this archive.")));
  EXPECT_TRUE(Stopped.Err.contains(QStringLiteral("No binary files have been specified in the bin directory.")));
  EXPECT_TRUE(Top().isEmpty());

  const TProgramRun Yes = RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--yes")});
  EXPECT_EQ(Yes.ExitCode, 0) << S(Yes.Err);
  EXPECT_TRUE(Yes.Out.startsWith(QStringLiteral("Done\n"))) << S(Yes.Out);
  EXPECT_TRUE(Yes.Out.contains(QDir::toNativeSeparators(FArchive)));
  // The parts without files, bin, georef and webrelease, leave neither an empty zip nor an empty
  // folder.
  EXPECT_EQ(Top(), (QStringList{QStringLiteral("model.zip"), QStringLiteral("modelgeoref.txt"), QStringLiteral("readme.txt")}));

  // Again into the same, no longer empty, directory.
  const TProgramRun Again = RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--yes")});
  // --yes answers the question about problems but does not lift this refusal, which is an error
  // and no question.
  EXPECT_EQ(Again.ExitCode, 1);
  EXPECT_TRUE(Again.Err.contains(QStringLiteral("error: The archive directory must be empty"))) << S(Again.Err);
}

TEST_F(TBuilderCommands, CreateWritesZipsReadmeAndDownloadEntriesFromTheSetting) {
  WriteLayout(true, true);
  // The folder the program reads its settings from during the tests. Were the variable empty, the
  // next write would go to "/Ravelstow.ini" at the root of the file system.
  const QString Config = qEnvironmentVariable("RAVELSTOW_CONFIG_DIR");
  ASSERT_FALSE(Config.isEmpty());
  WriteTestFile(Config + QStringLiteral("/Ravelstow.ini"), "[URLs]\nFileUrlRoot=https://files.example.org/releases\n");
  const QString Other = FDir.path() + QStringLiteral("/other");
  QDir().mkpath(Other);
  const TProgramRun Run = RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--archive-dir"), Other});
  // Removed before the result is looked at, because a failing assertion leaves the test at once
  // and the setting would then reach other tests. The one about the placeholder root needs it to
  // be absent.
  QFile::remove(Config + QStringLiteral("/Ravelstow.ini"));
  ASSERT_EQ(Run.ExitCode, 0) << S(Run.Err);
  // From here on Top() lists the folder given with --archive-dir and not the one in the structure
  // file.
  FArchive = Other;
  EXPECT_EQ(Top(), (QStringList{QStringLiteral("bin.zip"), QStringLiteral("georef.zip"), QStringLiteral("model.zip"),
                                QStringLiteral("modelgeoref.txt"), QStringLiteral("readme.txt"), QStringLiteral("webrelease")}));
  const QString Meta = QString::fromUtf8(ReadTestFile(Other + QStringLiteral("/webrelease/meta.xml")));
  // The address is the root, then the last part of the archive folder's path, then the file's
  // place in the archive: ".../releases" + "/other" + "/model.zip".
  EXPECT_TRUE(Meta.contains(QStringLiteral("https://files.example.org/releases/other/model.zip"))) << S(Meta);
  EXPECT_TRUE(Meta.contains(QStringLiteral("https://files.example.org/releases/other/webrelease/thumb.png")));
  const QString Readme = QString::fromUtf8(ReadTestFile(Other + QStringLiteral("/readme.txt")));
  // Shows the layout of an entry, name, rule and description, and that the appended lines end in
  // CR LF like the readme's own text.
  EXPECT_TRUE(Readme.contains(QStringLiteral("        model.Regional\r\n            -----------\r\n            Regional model\r\n")));

  QProcess Unzip;
  Unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), Other + QStringLiteral("/model.zip")});
  // Where the unzip tool is not installed the process does not start and this returns false, so
  // the listing is skipped and the test does not fail for it.
  if (Unzip.waitForFinished()) {
    const QString Listing = QString::fromLocal8Bit(Unzip.readAllStandardOutput());
    EXPECT_TRUE(Listing.contains(QStringLiteral("model.Regional/arrays/top.ref"))) << S(Listing);
  }
  // --url-root wins over the setting.
  const QString Third = FDir.path() + QStringLiteral("/third");
  QDir().mkpath(Third);
  ASSERT_EQ(RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--archive-dir"), Third,
                          QStringLiteral("--url-root"), QStringLiteral("https://mirror.example.org")})
                .ExitCode,
            0);
  EXPECT_TRUE(QString::fromUtf8(ReadTestFile(Third + QStringLiteral("/webrelease/meta.xml")))
                  .contains(QStringLiteral("https://mirror.example.org/third/bin.zip")));
}

TEST_F(TBuilderCommands, CreateRefusesThePlaceholderRootAndAMalformedRecordBeforeTheFirstCopy) {
  WriteLayout(true, true);
  // No --url-root and no FileUrlRoot setting: the entries would carry the placeholder root.
  const TProgramRun Placeholder = RunRavelstow({QStringLiteral("create"), FLayout});
  // The refusal comes although the layout itself is complete, and before anything is copied, as
  // the empty archive folder below shows.
  EXPECT_EQ(Placeholder.ExitCode, 1);
  EXPECT_TRUE(Placeholder.Err.startsWith(QStringLiteral("error: The download addresses in the metadata would begin "
                                                        "with the placeholder")))
      << S(Placeholder.Err);
  // The message has to name both ways out: the option for this run and the setting, with its
  // section, for all runs.
  EXPECT_TRUE(Placeholder.Err.contains(QStringLiteral("--url-root"))) << S(Placeholder.Err);
  EXPECT_TRUE(Placeholder.Err.contains(QStringLiteral("FileUrlRoot in section [URLs] of"))) << S(Placeholder.Err);
  EXPECT_TRUE(Top().isEmpty());

  // A malformed record: check names it with its line, create refuses it before copying.
  const QString Record = FDir.path() + QStringLiteral("/proj/web/meta.xml");
  WriteTestFile(Record, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata>\r\n<idinfo>\r\n</metadata>\r\n");
  const QString Expected = QDir::toNativeSeparators(Record) + QStringLiteral(": line 4: ");
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), FLayout});
  EXPECT_EQ(Check.ExitCode, 1);
  // The finding may be the first line of the output or a later one, but it must begin a line.
  // Searching for the text alone would also accept it in the middle of another message.
  EXPECT_TRUE(Check.Out.contains(QLatin1Char('\n') + Expected) || Check.Out.startsWith(Expected)) << S(Check.Out);
  // The address is given this time, so the placeholder cannot be what stops the run and the
  // malformed record is reached.
  const TProgramRun Malformed =
      RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/r")});
  EXPECT_EQ(Malformed.ExitCode, 1);
  EXPECT_TRUE(Malformed.Err.startsWith(QStringLiteral("error: ") + Expected)) << S(Malformed.Err);
  EXPECT_TRUE(Top().isEmpty());

  // Mended, check passes and a create runs through.
  WriteTestFile(Record, ValidRecord());
  // Check runs without an address: the missing root stops create but is no problem of the layout.
  const TProgramRun Passed = RunRavelstow({QStringLiteral("check"), FLayout});
  EXPECT_EQ(Passed.ExitCode, 0) << S(Passed.Out);
  const TProgramRun Created =
      RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/r")});
  EXPECT_EQ(Created.ExitCode, 0) << S(Created.Err);
}

// A record that reads but that the standard refuses: check counts its errors and names the
// command that lists them; create asks before it packs, and a terminal run goes on only with --yes.
TEST_F(TBuilderCommands, CheckAndCreateTellARecordTheStandardRefuses) {
  WriteLayout(true, true);
  const QString Record = FDir.path() + QStringLiteral("/proj/web/meta.xml");
  QByteArray Invalid = ValidRecord();
  // The record stays well formed, so it gets past the reading that stops a malformed one, and the
  // doubled element with its value "Done" makes the two errors counted below. If the example
  // record no longer held this text, replace() would change nothing and check would pass.
  Invalid.replace("<progress>Complete</progress>", "<progress>Done</progress><progress>Complete</progress>");
  WriteTestFile(Record, Invalid);
  // The path stands in the message twice, and one arg() call fills both places.
  const QString Problem =
      QStringLiteral("The metadata file %1 does not validate against the standard: 2 errors. 'quenmark validate \"%1\"' lists them.")
          .arg(QDir::toNativeSeparators(Record));
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), FLayout});
  EXPECT_EQ(Check.ExitCode, 1);
  // The whole output is compared, so the altered record must be the only thing check finds in this
  // project.
  EXPECT_EQ(Check.Out, Problem + u'\n');
  const QStringList UrlRoot{QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/r")};
  // Nobody answers the question here, which counts as No. The address is passed so that the run
  // gets as far as asking.
  const TProgramRun Refused = RunRavelstow(QStringList{QStringLiteral("create"), FLayout} + UrlRoot);
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_TRUE(Refused.Err.contains(Problem + QStringLiteral("\n\nDo you want to create the archive anyway?"))) << S(Refused.Err);
  EXPECT_TRUE(Refused.Err.contains(QStringLiteral("(answered No; --yes goes on)"))) << S(Refused.Err);
  EXPECT_TRUE(Top().isEmpty());
  // --yes accepts a record that breaks the standard, so the archive is made with webrelease in it.
  const TProgramRun Created = RunRavelstow(QStringList{QStringLiteral("create"), FLayout, QStringLiteral("--yes")} + UrlRoot);
  EXPECT_EQ(Created.ExitCode, 0) << S(Created.Err);
  EXPECT_TRUE(Top().contains(QStringLiteral("webrelease")));
}

// A copy of the program in a folder with no Help pages near it finds no schema: check says
// that the record cannot be validated, and why.
TEST_F(TBuilderCommands, CheckTellsARecordThatCannotBeValidatedWithoutTheSchema) {
  WriteLayout(true, true);
  const QString Copy = FDir.path() + QStringLiteral("/elsewhere/bin/ravelstow");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(Copy).path()));
  // The copy keeps the permissions of the original, so it can be run.
  ASSERT_TRUE(QFile::copy(QStringLiteral(RAVELSTOW_EXE), Copy));
  const QString Record = FDir.path() + QStringLiteral("/proj/web/meta.xml");
  // The copy is started by its path, because RunRavelstow() would run the program of the build,
  // which has its schema at hand.
  const TProgramRun Check = RunProgram(Copy, {QStringLiteral("check"), FLayout});
  EXPECT_EQ(Check.ExitCode, 1) << S(Check.Err);
  EXPECT_EQ(Check.Out, QStringLiteral("The metadata file %1 cannot be validated against the standard: The standard's schema "
                                      "(csdgm-schema.xsd) is not installed beside the Help pages\n")
                           .arg(QDir::toNativeSeparators(Record)));
  // The program itself, beside its build's Help pages, passes the same project.
  EXPECT_EQ(RunRavelstow({QStringLiteral("check"), FLayout}).ExitCode, 0);
}

TEST_F(TBuilderCommands, MoveExportAndUpdateReadme) {
  // The metadata entries stay off here, so none of the commands below needs a download address.
  WriteLayout(true);
  const TProgramRun Move = RunRavelstow({QStringLiteral("move"), FLayout});
  ASSERT_EQ(Move.ExitCode, 0) << S(Move.Err);
  EXPECT_EQ(Move.Out, QStringLiteral("Done\n"));
  // Move places the model's files in a folder "model", where create would pack them into
  // "model.zip".
  EXPECT_TRUE(QFileInfo(FArchive + QStringLiteral("/model/model.Regional/arrays/top.ref")).isFile());
  EXPECT_FALSE(QFileInfo::exists(FArchive + QStringLiteral("/model.zip")));

  const QString Out = FDir.path() + QStringLiteral("/models.txt");
  ASSERT_EQ(RunRavelstow({QStringLiteral("export-descriptions"), FLayout, QStringLiteral("--models"), Out}).ExitCode, 0);
  // Compared byte for byte, so indents, rules and CR LF line ends are all fixed by this test.
  EXPECT_EQ(ReadTestFile(Out), QByteArray("    Files:\r\n    -----\r\n\r\n        model.Regional\r\n"
                                          "            -----------\r\n            Regional model\r\n"));
  ASSERT_EQ(RunRavelstow({QStringLiteral("export-descriptions"), FLayout, QStringLiteral("--all"), Out}).ExitCode, 0);
  // The path in the listing has a backslash, although the program runs on a system whose separator
  // is '/'.
  EXPECT_TRUE(ReadTestFile(Out).contains("        bin\\solver.exe:\r\n            Solver\r\n"));
  // The two options exclude each other. Exit code 2 stands for a wrong command line, as against 1
  // for a command that was refused or failed.
  EXPECT_EQ(RunRavelstow({QStringLiteral("export-descriptions"), FLayout, QStringLiteral("--all"),
                          QStringLiteral("--models"), Out})
                .ExitCode,
            2);

  // The readme in the archive gets replaced by the project's and listed again, once.
  WriteTestFile(FArchive + QStringLiteral("/readme.txt"), "stale\r\n");
  const TProgramRun Update = RunRavelstow({QStringLiteral("update-readme"), FLayout});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  EXPECT_EQ(Update.Out, QStringLiteral("Done\n"));
  const QByteArray Readme = ReadTestFile(FArchive + QStringLiteral("/readme.txt"));
  // Starting with the project's own text shows that the stale file was replaced and not added to.
  EXPECT_TRUE(Readme.startsWith("Our archive\r\n    Files:\r\n"));
  // One complete pass of listings has this heading twice; a freshly created archive is counted the
  // same way in the test with the capitals.
  EXPECT_EQ(Readme.count("    Files:\r\n    -----\r\n"), 2);

  const TProgramRun NoDir =
      RunRavelstow({QStringLiteral("update-readme"), FLayout, QStringLiteral("--archive-dir"), FDir.path() + QStringLiteral("/none")});
  // A missing archive folder is an error for this command, which does not create one.
  EXPECT_EQ(NoDir.ExitCode, 1);
  EXPECT_TRUE(NoDir.Err.contains(QStringLiteral("error: The archive directory has not been specified correctly.")));
}

TEST_F(TBuilderCommands, AReadmeNamedInCapitalsGetsTheListingsAndIsReplacedInPlace) {
  // The node is still named "readme.txt"; only the file on disk has capitals, so the program has
  // to recognise it whatever its case.
  WriteLayout(false, false, QStringLiteral("README.TXT"));
  ASSERT_EQ(RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--yes")}).ExitCode, 0);
  EXPECT_EQ(Top(), (QStringList{QStringLiteral("README.TXT"), QStringLiteral("model.zip"), QStringLiteral("modelgeoref.txt")}));
  // Shows that the listings went into the file with the capitals, and gives the count the update
  // below must keep.
  EXPECT_EQ(ReadTestFile(FArchive + QStringLiteral("/README.TXT")).count("    Files:\r\n    -----\r\n"), 2);

  const TProgramRun Update = RunRavelstow({QStringLiteral("update-readme"), FLayout});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  // The same three entries as before: a "readme.txt" beside "README.TXT" would make a fourth.
  EXPECT_EQ(Top(), (QStringList{QStringLiteral("README.TXT"), QStringLiteral("model.zip"), QStringLiteral("modelgeoref.txt")}));
  const QByteArray Readme = ReadTestFile(FArchive + QStringLiteral("/README.TXT"));
  EXPECT_TRUE(Readme.startsWith("Our archive\r\n    Files:\r\n"));
  // Still 2. Had the update appended to the readme already in the archive, the heading would stand
  // there 4 times.
  EXPECT_EQ(Readme.count("    Files:\r\n    -----\r\n"), 2);
}

namespace {

// A layout whose bin holds AFiles small files, so that copying them takes a while.
QString WriteManyFilesLayout(const QString& AFolder, int AFiles) {
  QString Bin;
  for (int I = 0; I < AFiles; ++I) {
    // The paths are absolute, so the layout can be used from whatever folder the program runs in.
    const QString File = AFolder + QStringLiteral("/src/file%1.dat").arg(I);
    // Fills the file with one letter that changes with its number: file 0 holds 'a', file 25 'z'
    // and file 26 'a' again.
    WriteTestFile(File, QByteArray(8192, static_cast<char>('a' + I % 26)));
    Bin += QStringLiteral("<Model_FileName File_Source=\"Manual\" Description=\"Data\" ModelDirectory=\"\">%1"
                          "</Model_FileName>")
               .arg(File);
  }
  const QString Readme = AFolder + QStringLiteral("/src/readme.txt");
  WriteTestFile(Readme, "readme\r\n");
  const QString Layout = AFolder + QStringLiteral("/many.asxml");
  // The structure names no archive folder, so a command that uses it has to be given
  // --archive-dir. Both inserts are filled by one arg() call, so the long list put in for bin is
  // not searched for "%1" again.
  WriteTestFile(Layout, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n<ArchiveLists/>\r\n"
                                       "<Archive_Root File_Source=\"Manual\" ModelDirectory=\"\">readme.txt"
                                       "<Model_FileName File_Source=\"Manual\" ModelDirectory=\"\">%1</Model_FileName>"
                                       "</Archive_Root>\r\n"
                                       "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">bin%2"
                                       "</Compressed_Category>\r\n</Archive_Structure>\r\n")
                            .arg(Readme, Bin)
                            .toUtf8());
  return Layout;
}

// Counts hidden and system entries too, so a half-written or temporary file is noticed. A folder
// that does not exist counts as empty.
bool HoldsAnything(const QString& AFolder) {
  return !QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

}  // namespace

// SIGTERM and SIGHUP (a closed terminal) stop a create as Ctrl-C does: at the next file,
// with what it made removed, so that it can be run again.
TEST(BuilderCommandSignals, AStopSignalDuringCreateLeavesTheArchiveDirectoryEmpty) {
  // Each signal gets its own series of tries, with Stopped set back for it.
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(Signal);
    bool Stopped = false;
    // Doubled until the signal comes while the copy is still running.
    for (int Files = 1000; Files <= 16000 && !Stopped; Files *= 2) {
      // Every try has a new folder, so files from an earlier one can neither start the signal too
      // soon nor look like leftovers.
      QTemporaryDir Dir;
      const QString Layout = WriteManyFilesLayout(Dir.path(), Files);
      const QString Archive = Dir.filePath(QStringLiteral("archive"));
      QDir().mkpath(Archive);
      QProcess Create;
      Create.start(QStringLiteral(RAVELSTOW_EXE),
                   {QStringLiteral("create"), Layout, QStringLiteral("--yes"), QStringLiteral("--archive-dir"), Archive});
      ASSERT_TRUE(Create.waitForStarted());
      // The first entry in the archive folder is the sign that copying has begun. A signal sent
      // earlier would prove nothing, as there would be nothing to remove yet.
      while (Create.state() == QProcess::Running && !HoldsAnything(Archive)) {
        QThread::usleep(200);
      }
      if (Create.state() != QProcess::Running) {
        Create.waitForFinished();
        continue;  // done before the copy could be caught: more files
      }
      ASSERT_EQ(kill(static_cast<pid_t>(Create.processId()), Signal), 0);
      ASSERT_TRUE(Create.waitForFinished(60000));
      // Exit code 0 means that the create was complete before the signal could act, so this try
      // says nothing about stopping and is repeated with twice the files.
      if (Create.exitStatus() == QProcess::NormalExit && Create.exitCode() == 0) {
        continue;  // the signal came after the last copy
      }
      Stopped = true;
      // A normal exit shows that the program handled the signal and ended itself. Being killed by
      // it would be reported as a crash exit, with no clean-up behind it.
      EXPECT_EQ(Create.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(Create.exitCode(), 1);
      EXPECT_TRUE(QString::fromUtf8(Create.readAllStandardError()).contains(QStringLiteral("The operation was cancelled")));
      EXPECT_FALSE(HoldsAnything(Archive)) << S(QDir(Archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '));
    }
    // The tries use 1000, 2000, 4000, 8000 and 16000 files. When none of them is caught in time
    // the test fails, because passing would hide that nothing was tested.
    EXPECT_TRUE(Stopped) << "every create ended before the signal";
  }
}

namespace {

// A second process holding the lock of AFolder, as a command of another Ravelstow would, until
// it is killed; -1 when it could not take it.
pid_t HoldFolderLockInAnotherProcess(const QString& AFolder) {
  // The child reports over this pipe in one byte whether it has the lock, so the parent neither
  // guesses nor sleeps.
  int Pipe[2];
  if (pipe(Pipe) != 0) {
    return -1;
  }
  // Converted before the fork, so the child has nothing to allocate and goes straight to its
  // system calls.
  const QByteArray Path = QFile::encodeName(AFolder);
  const pid_t Pid = fork();
  if (Pid == 0) {
    ::close(Pipe[0]);
    // The lock belongs to this open handle. The child never closes it, so the lock lasts until the
    // process ends.
    const int Handle = ::open(Path.constData(), O_RDONLY | O_DIRECTORY);
    // '1' needs both the open and the lock to succeed. LOCK_NB makes a folder that is already
    // locked give '0' at once; without it the child would wait and the parent would wait with it.
    const char Byte = Handle >= 0 && ::flock(Handle, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
    (void)!::write(Pipe[1], &Byte, 1);
    // The child must never return from here, or it would carry on with the tests as a second copy
    // of this program. The loop is there because pause() returns after a handled signal.
    for (;;) {
      ::pause();
    }
  }
  ::close(Pipe[1]);
  char Byte = '0';
  // Waits for the child's byte, so the lock is already held when this function returns. The parent
  // has closed its own writing end before, so a child that dies early ends the read with 0 bytes
  // and does not block it for good.
  const bool Read = Pid > 0 && ::read(Pipe[0], &Byte, 1) == 1;
  ::close(Pipe[0]);
  // A child that could not take the lock is still waiting in its loop, so it is killed and
  // collected here and the caller has nothing to clean up.
  if (Pid > 0 && (!Read || Byte != '1')) {
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    return -1;
  }
  // The caller has to kill this process and wait for it. When fork() itself fails, the value
  // returned is its -1.
  return Pid;
}

}  // namespace

// Every command that writes the archive directory holds its lock for its whole run: while
// another process holds it, each refuses at once, naming the folder, and leaves it as it
// was; the lock ends with the process that held it (killed here), so none is left behind.
TEST_F(TBuilderCommands, EveryWritingCommandRefusesAnArchiveDirectoryAnotherProcessIsWriting) {
  WriteLayout(true, true);
  const QString Url = QStringLiteral("https://files.example.org/r");
  // Fills the archive folder first, since the update commands in the table work on an existing
  // archive.
  ASSERT_EQ(RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--url-root"), Url}).ExitCode, 0);
  // The bytes every refused command must leave as they are.
  const QByteArray Readme = ReadTestFile(FArchive + QStringLiteral("/readme.txt"));
  // For create and move, which want an empty folder: the filled one would be refused for that
  // reason and would say nothing about the lock.
  const QString Empty = FDir.path() + QStringLiteral("/empty");
  QDir().mkpath(Empty);

  // Folder is the one the command would write to, which is both the one to lock and the one its
  // message must name.
  struct TCase {
    QStringList Args;
    QString Folder;
  };
  // The dry run is in the table as well, so it too has to respect the lock.
  const QList<TCase> Cases{
      {{QStringLiteral("create"), FLayout, QStringLiteral("--yes"), QStringLiteral("--archive-dir"), Empty}, Empty},
      {{QStringLiteral("move"), FLayout, QStringLiteral("--yes"), QStringLiteral("--archive-dir"), Empty}, Empty},
      {{QStringLiteral("update"), FLayout, QStringLiteral("--url-root"), Url}, FArchive},
      {{QStringLiteral("update"), FLayout, QStringLiteral("--dry-run")}, FArchive},
      {{QStringLiteral("update-readme"), FLayout}, FArchive},
      {{QStringLiteral("update-metadata"), FLayout, QStringLiteral("--url-root"), Url}, FArchive},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(S(Case.Args.join(QLatin1Char(' '))));
    const pid_t Holder = HoldFolderLockInAnotherProcess(Case.Folder);
    // This must stop the test. With -1 as the holder, the kill() below would send SIGKILL to every
    // process this user may signal.
    ASSERT_GT(Holder, 0);
    // Runs while the holder is alive; it is killed and collected directly afterwards, so the next
    // row can lock the same folder again.
    const TProgramRun Refused = RunRavelstow(Case.Args);
    ::kill(Holder, SIGKILL);
    ::waitpid(Holder, nullptr, 0);
    EXPECT_EQ(Refused.ExitCode, 1) << S(Refused.Out);
    EXPECT_TRUE(Refused.Err.contains(QStringLiteral("The archive directory %1 is in use by another Ravelstow command")
                                         .arg(QDir::toNativeSeparators(Case.Folder))))
        << S(Refused.Err);
    // Both folders are looked at after every command, whichever of them it was aimed at.
    EXPECT_FALSE(HoldsAnything(Empty));
    EXPECT_EQ(ReadTestFile(FArchive + QStringLiteral("/readme.txt")), Readme);
  }
  // The killed holder left no lock behind.
  const TProgramRun After = RunRavelstow({QStringLiteral("update-readme"), FLayout});
  EXPECT_EQ(After.ExitCode, 0) << S(After.Err);
  // The folder that refused create and move is still empty and unlocked, so the same kind of
  // command now runs through.
  const TProgramRun Create = RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--yes"),
                                           QStringLiteral("--archive-dir"), Empty, QStringLiteral("--url-root"), Url});
  EXPECT_EQ(Create.ExitCode, 0) << S(Create.Err);
}

// Two creates into one empty folder at once: never both "Done", and the one that says so
// leaves a complete archive (the other's clean-up never takes its files).
TEST_F(TBuilderCommands, TwoCreatesIntoOneFolderAtOnceGiveOneCompleteArchive) {
  WriteLayout(true, true);
  // How the two processes overlap differs from run to run, so several rounds give the clash more
  // chances to happen.
  for (int Round = 0; Round < 6; ++Round) {
    SCOPED_TRACE(Round);
    // A folder for each round, "race0" to "race5", because a filled one would refuse both
    // processes.
    const QString Archive = FDir.path() + QStringLiteral("/race%1").arg(Round);
    QDir().mkpath(Archive);
    const QStringList Args{QStringLiteral("create"), FLayout, QStringLiteral("--yes"), QStringLiteral("--archive-dir"),
                           Archive, QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/r")};
    QProcess First, Second;
    First.start(QStringLiteral(RAVELSTOW_EXE), Args);
    Second.start(QStringLiteral(RAVELSTOW_EXE), Args);
    ASSERT_TRUE(First.waitForFinished(60000));
    ASSERT_TRUE(Second.waitForFinished(60000));
    // The sum must be 1: with 2 both would claim the same folder, with 0 they would have stopped
    // each other. If one is done before the other looks, the late one is refused because the
    // folder is no longer empty, and the sum is still 1.
    const int Succeeded = (First.exitCode() == 0 ? 1 : 0) + (Second.exitCode() == 0 ? 1 : 0);
    EXPECT_EQ(Succeeded, 1) << S(QString::fromUtf8(First.readAllStandardError() + Second.readAllStandardError()));
    FArchive = Archive;
    // Whichever process succeeded, the full set of entries must be there, so the refused one may
    // not have removed any on its way out.
    EXPECT_EQ(Top(), (QStringList{QStringLiteral("bin.zip"), QStringLiteral("georef.zip"), QStringLiteral("model.zip"),
                                  QStringLiteral("modelgeoref.txt"), QStringLiteral("readme.txt"),
                                  QStringLiteral("webrelease")}));
    EXPECT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/webrelease/meta.xml")));
  }
}

// A file in a folder the user may not enter is named as such by check, not as missing.
TEST_F(TBuilderCommands, AFileInAFolderThatCannotBeEnteredIsNotCalledMissing) {
  // File modes do not hold root back, so the closed folder needs a run that is bound by them.
  if (!CanRunBoundByFileModes()) {
    GTEST_SKIP() << "runs as root without setpriv, whom file modes do not stop";
  }
  WriteLayout(true);
  // A settings folder inside the test's own folder, which the program is given for this run.
  const QString Config = FDir.path() + QStringLiteral("/config");
  QDir().mkpath(Config);
  // Has to come before the folder below is closed, as it would open that one again.
  OpenToEveryone(FDir.path());
  const QString Closed = FDir.path() + QStringLiteral("/proj/models/regional/arrays");
  // Leaves the owner's rights and takes away those of group and others.
  ASSERT_TRUE(QFile::setPermissions(Closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  const TProgramRun Check = RunRavelstowBoundByFileModes({QStringLiteral("check"), FLayout}, Config);
  // The rights for others are put back as soon as the run is over, before a check can fail.
  QFile::setPermissions(Closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
  EXPECT_EQ(Check.ExitCode, 1);
  // The message names the file by its path on disk and by its place in the archive, and ends with
  // the reason the system gives.
  EXPECT_TRUE(Check.Out.contains(QStringLiteral("The file %1 under %2 cannot be reached: Permission denied")
                                     .arg(QDir::toNativeSeparators(Closed + QStringLiteral("/top.ref")),
                                          QDir::toNativeSeparators(QStringLiteral("model/model.Regional/")))))
      << S(Check.Out);
  // The wording for a missing file is excluded separately, since both messages could otherwise
  // appear for one file.
  EXPECT_FALSE(Check.Out.contains(QStringLiteral("top.ref under model") + QDir::separator() +
                                  QStringLiteral("model.Regional") + QDir::separator() + QStringLiteral(" does not exist")));
}

// Files published from outside the folders the layout names, or reached through a link, are
// named by check (as warnings: the check still passes) and by create before it starts, which
// goes on.
TEST_F(TBuilderCommands, FilesFromElsewhereAreNamedByCheckAndCreate) {
  WriteLayout(true);
  // Lies beside "proj" and not under it, so nothing the layout names covers it.
  const QString Outside = FDir.path() + QStringLiteral("/outside");
  WriteTestFile(Outside + QStringLiteral("/solver.exe"), "MZ");
  WriteTestFile(Outside + QStringLiteral("/secret.nam"), "secret");
  QByteArray Xml = ReadTestFile(FLayout);
  // Only the path in the structure file changes. The project's own solver.exe stays on disk,
  // unused by the layout.
  Xml.replace(">bin/solver.exe<", ">../outside/solver.exe<");
  WriteTestFile(FLayout, Xml);
  const QString Linked = FDir.path() + QStringLiteral("/proj/models/regional/run.nam");
  ASSERT_TRUE(QFile::remove(Linked));
  // Creates the link at the second path, leading to the first. The name file keeps its place
  // within the model's folder while its content comes from outside, which the path alone does not
  // show.
  ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/secret.nam"), Linked));

  const QString OutsideText = QStringLiteral("lies outside the folders the layout names");
  // The linked file gives two findings, one for the link and one for where it leads, so two files
  // make three lines.
  const QStringList Expected{
      QStringLiteral("The file %1 %2").arg(QDir::toNativeSeparators(Outside + QStringLiteral("/solver.exe")), OutsideText),
      QStringLiteral("The file %1 is reached through a link: it is %2")
          .arg(QDir::toNativeSeparators(Linked), QDir::toNativeSeparators(Outside + QStringLiteral("/secret.nam"))),
      QStringLiteral("The file %1 %2").arg(QDir::toNativeSeparators(Outside + QStringLiteral("/secret.nam")), OutsideText)};
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), FLayout});
  // Warnings do not change the exit code: a layout that has nothing but these still passes.
  EXPECT_EQ(Check.ExitCode, 0) << S(Check.Out);
  for (const QString& Line : Expected) {
    EXPECT_TRUE(Check.Out.contains(QStringLiteral("warning: ") + Line)) << S(Line) << "\n" << S(Check.Out);
  }
  // With --json the warnings are objects of the one array, which stays valid JSON.
  const TProgramRun Json = RunRavelstow({QStringLiteral("check"), FLayout, QStringLiteral("--json")});
  EXPECT_EQ(Json.ExitCode, 0);
  QJsonParseError Error;
  const QJsonDocument Document = QJsonDocument::fromJson(Json.Out.toUtf8(), &Error);
  // The whole output has to parse, so a warning printed as plain text beside the array would fail
  // here.
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << S(Json.Out);
  QStringList Warnings;
  for (const QJsonValue& Finding : Document.array()) {
    Warnings << Finding.toObject()[QStringLiteral("warning")].toString();
  }
  // Stricter than the text check above: exactly these three findings, and in this order, since the
  // loop below compares them by index.
  ASSERT_EQ(Warnings.size(), Expected.size()) << S(Json.Out);
  for (qsizetype I = 0; I < Expected.size(); ++I) {
    EXPECT_TRUE(Warnings[I].startsWith(Expected[I])) << S(Expected[I]) << "\n" << S(Json.Out);
  }
  const TProgramRun Create = RunRavelstow({QStringLiteral("create"), FLayout, QStringLiteral("--yes")});
  EXPECT_EQ(Create.ExitCode, 0) << S(Create.Err);
  for (const QString& Line : Expected) {
    // Create names the files on standard error, while check prints them on standard output.
    EXPECT_TRUE(Create.Err.contains(Line)) << S(Line) << "\n" << S(Create.Err);
  }
  EXPECT_TRUE(QFileInfo::exists(FArchive + QStringLiteral("/bin.zip")));
}

namespace {

// Every file under AFolder with its bytes, by path relative to AFolder.
QMap<QString, QByteArray> FolderContents(const QString& AFolder) {
  // The map is sorted by path, so two of them compare equal whatever order the folders were read
  // in.
  QMap<QString, QByteArray> Contents;
  // Hidden files are included. Folders themselves are not recorded, so an empty one that is left
  // behind does not show in the result.
  QDirIterator It(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString File = It.next();
    Contents.insert(QDir(AFolder).relativeFilePath(File), ReadTestFile(File));
  }
  return Contents;
}

}  // namespace

// "-" reads the structure file from standard input, its relative paths taken from the
// current directory: run from the file's folder, every command that reads a layout prints,
// answers and makes the same as with the file's name.
TEST_F(TBuilderCommands, EveryCommandReadsTheLayoutFromStandardInputAsFromItsFile) {
  WriteLayout(true, true);
  const QString Project = FDir.path() + QStringLiteral("/proj");
  // The unchanged layout is kept for the run from another folder at the end; the rows of the table
  // use the altered one.
  const QByteArray Layout = ReadTestFile(FLayout);
  // A file outside the layout's folders, so that check and create name it (and would name
  // every file of the project if the current directory were not the layout's folder).
  QByteArray Elsewhere = Layout;
  WriteTestFile(FDir.path() + QStringLiteral("/outside/solver.exe"), "MZ");
  Elsewhere.replace(">bin/solver.exe<", ">../outside/solver.exe<");
  // The file on disk gets the same bytes that are later fed through standard input, so the two
  // runs differ only in where the layout is read from.
  WriteTestFile(FLayout, Elsewhere);

  // What a command finds in the archive folder: nothing, a complete archive, or one with a file
  // missing, so that update has something to do.
  enum TBefore { bfNothing, bfArchive, bfArchiveWithoutOneFile };
  struct TCase {
    QStringList Args;  // "L" is the layout's place
    TBefore Before;
    // Success unless a row says otherwise. The one that does points check at an archive folder
    // that is not there.
    int ExitCode = 0;
  };
  const auto L = QStringLiteral("L");
  const auto UrlRoot = QStringLiteral("--url-root");
  const auto Url = QStringLiteral("https://files.example.org/releases");
  // The test uses the create row again further down by its index 9, so rows should be added after
  // it, or the index changed along with them.
  const std::vector<TCase> Cases{
      {{QStringLiteral("tree"), L}, bfNothing},
      {{QStringLiteral("tree"), L, QStringLiteral("--names")}, bfNothing},
      {{QStringLiteral("check"), L}, bfNothing},
      {{QStringLiteral("check"), L, QStringLiteral("--json")}, bfNothing},
      {{QStringLiteral("check"), L, QStringLiteral("--archive-dir"), QStringLiteral("elsewhere")}, bfNothing, 1},
      {{QStringLiteral("size"), L}, bfNothing},
      {{QStringLiteral("size"), L, QStringLiteral("--bytes")}, bfNothing},
      {{QStringLiteral("export-descriptions"), L, QStringLiteral("--all"), QStringLiteral("all.txt")}, bfNothing},
      {{QStringLiteral("export-descriptions"), L, QStringLiteral("--models"), QStringLiteral("models.txt")}, bfNothing},
      {{QStringLiteral("create"), L, UrlRoot, Url}, bfNothing},
      {{QStringLiteral("move"), L}, bfNothing},
      {{QStringLiteral("update"), L, UrlRoot, Url, QStringLiteral("--dry-run")}, bfArchiveWithoutOneFile},
      {{QStringLiteral("update"), L, UrlRoot, Url}, bfArchiveWithoutOneFile},
      {{QStringLiteral("update-readme"), L}, bfArchive},
      {{QStringLiteral("update-metadata"), L, UrlRoot, Url}, bfArchive},
  };
  // Brings the project back to the row's starting state, runs the command once and returns its
  // result with all files then in the test folder. Both ways of reading start from the same state
  // this way, and nothing an earlier row wrote can be taken for this one's work.
  const auto Run = [&](const TCase& ACase, const QString& ALayout, const QByteArray& AInput) {
    QDir(FArchive).removeRecursively();
    QDir().mkpath(FArchive);
    QFile::remove(Project + QStringLiteral("/all.txt"));
    QFile::remove(Project + QStringLiteral("/models.txt"));
    if (ACase.Before != bfNothing) {
      // Always made from the file, also when the command itself then reads standard input, so the
      // archive it starts from is the same in both runs.
      EXPECT_EQ(RunRavelstow({QStringLiteral("create"), FLayout, UrlRoot, Url}).ExitCode, 0);
    }
    if (ACase.Before == bfArchiveWithoutOneFile) {
      EXPECT_TRUE(QFile::remove(FArchive + QStringLiteral("/modelgeoref.txt")));
    }
    QStringList Args = ACase.Args;
    // The anchors limit the exchange to an argument that is exactly "L"; a capital L inside a
    // longer argument stays.
    Args.replaceInStrings(QRegularExpression(QStringLiteral("^L$")), ALayout);
    // The project folder is the current directory, so relative paths read from standard input lead
    // to the same files, and "all.txt" and "models.txt" are written there.
    const TProgramRun Result = RunProgram(QStringLiteral(RAVELSTOW_EXE), Args, AInput, Project);
    // Takes in the whole temporary folder and not just the archive, so a file written to a wrong
    // place shows up too.
    return std::make_pair(Result, FolderContents(FDir.path()));
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Args.join(QLatin1Char(' ')).toStdString());
    const auto [FromFile, MadeFromFile] = Run(Case, QStringLiteral("layout.asxml"), QByteArray());
    const auto [FromInput, MadeFromInput] = Run(Case, QStringLiteral("-"), Elsewhere);
    // Compared with the table first: two runs that fail in the same way would otherwise count as
    // equal.
    EXPECT_EQ(FromFile.ExitCode, Case.ExitCode) << S(FromFile.Err);
    EXPECT_EQ(FromInput.ExitCode, FromFile.ExitCode) << S(FromInput.Err);
    EXPECT_EQ(S(FromInput.Out), S(FromFile.Out));
    EXPECT_EQ(S(FromInput.Err), S(FromFile.Err));
    // The names are compared on their own because a failure then lists them. The contents follow
    // as a plain true or false, which keeps the bytes of zip files out of the message.
    EXPECT_EQ(MadeFromInput.keys(), MadeFromFile.keys());
    EXPECT_TRUE(MadeFromInput == MadeFromFile);
  }
  // The commands at work, not failing alike: the archive made, the file from elsewhere named
  // and no file of the layout's folder.
  const auto [Created, Made] = Run(Cases[9], QStringLiteral("-"), Elsewhere);
  // Guards the index used just above: if a row is put in before it, this fails with a clear
  // reason.
  ASSERT_EQ(S(Cases[9].Args.first()), "create");
  EXPECT_TRUE(Made.contains(QStringLiteral("proj/archive/bin.zip")));
  // The archive folder is called "archive", so that name comes between the root and the file in
  // the address.
  EXPECT_TRUE(Made.value(QStringLiteral("proj/archive/webrelease/meta.xml")).contains(Url.toUtf8() + "/archive/model.zip"));
  EXPECT_TRUE(Created.Err.contains(QStringLiteral("outside/solver.exe"))) << S(Created.Err);
  // The readme lies inside the project. It would be named as well if the paths had been taken from
  // some other folder.
  EXPECT_FALSE(Created.Err.contains(QStringLiteral("readme.txt"))) << S(Created.Err);

  // Read from elsewhere, the relative paths lead from that folder, and a broken layout is
  // named as standard input.
  const TProgramRun Above = RunProgram(QStringLiteral(RAVELSTOW_EXE), {QStringLiteral("tree"), QStringLiteral("-")}, Layout,
                                       FDir.path());
  ASSERT_EQ(Above.ExitCode, 0) << S(Above.Err);
  // The layout says "docs/readme.txt", and from one folder higher that gives a path without
  // "proj". No such file exists, yet tree lists it and succeeds. The tab closes the path, so a
  // longer one does not match.
  EXPECT_TRUE(Above.Out.contains(QDir::toNativeSeparators(FDir.path() + QStringLiteral("/docs/readme.txt\t"))))
      << S(Above.Out);
  const TProgramRun Broken =
      RunProgram(QStringLiteral(RAVELSTOW_EXE), {QStringLiteral("size"), QStringLiteral("-")}, "<Archive_Structure><", Project);
  EXPECT_EQ(Broken.ExitCode, 1);
  EXPECT_TRUE(Broken.Err.startsWith(QStringLiteral("error: standard input: line 1: "))) << S(Broken.Err);
}
