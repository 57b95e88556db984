// ravelstow extensions and ravelstow describe: output format, the user's Extensions.xml, bad
// input.
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Runs ravelstow with RAVELSTOW_CONFIG_DIR pointing at AConfigDir.
TProgramRun RunWithConfig(const QString& AConfigDir, const QStringList& AArgs, const QString& AWorkDir = QString()) {
  // The variable is changed in the test process itself, so its old value is kept here and put back
  // after the run. Without that, later runs would be pointed at a temporary folder that is gone by
  // then.
  const QByteArray Saved = qgetenv("RAVELSTOW_CONFIG_DIR");
  qputenv("RAVELSTOW_CONFIG_DIR", AConfigDir.toUtf8());
  TProgramRun Run = RunRavelstow(AArgs, AWorkDir);
  qputenv("RAVELSTOW_CONFIG_DIR", Saved);
  return Run;
}

// One rule is new (.notes) and one replaces a built-in rule, written in capitals (.NAM) to show
// that the case does not matter. The byte order mark and the CRLF line ends are part of what has
// to be read.
const QByteArray UserRules =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Model_Extensions>\r\n"
    "  <Extension_Item FileType=\"Other_Output\" Description=\"My notes\">.notes</Extension_Item>\r\n"
    "  <Extension_Item FileType=\"Output\" Description=\"Changed name file\">.NAM</Extension_Item>\r\n"
    "</Model_Extensions>\r\n";

}  // namespace

TEST(ExtensionsCommand, ListsTheLiveRules) {
  QTemporaryDir Config;
  // This run comes before Extensions.xml is written; its output is also the reference for the last
  // --defaults run.
  const TProgramRun Defaults = RunWithConfig(Config.path(), {QStringLiteral("extensions"), QStringLiteral("--defaults")});
  ASSERT_EQ(Defaults.ExitCode, 0) << Defaults.Err.toStdString();
  const QStringList Lines = Defaults.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The exact number of built-in rules: adding or removing one means changing this number and the
  // 370 below.
  ASSERT_EQ(Lines.size(), 369);
  for (const QString& Line : Lines) {
    // Two tabs make three fields: extension, file type, description.
    ASSERT_EQ(Line.count(QLatin1Char('\t')), 2) << Line.toStdString();
  }
  EXPECT_TRUE(Lines.contains(
      QStringLiteral(".nam\tInput\tFlow model name file listing the input and output files of a model run")));
  // A rule with a wildcard is listed as its pattern, star included.
  EXPECT_TRUE(Lines.contains(QStringLiteral(".sloc*\tTRACKWELL_Input\tTrackwell starting locations file for particles")));

  WriteTestFile(Config.filePath(QStringLiteral("Extensions.xml")), UserRules);
  const TProgramRun Live = RunWithConfig(Config.path(), {QStringLiteral("extensions")});
  ASSERT_EQ(Live.ExitCode, 0) << Live.Err.toStdString();
  const QStringList LiveLines = Live.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // 369 + 1: .notes is added, while .NAM takes the place of the built-in .nam and adds no line.
  EXPECT_EQ(LiveLines.size(), 370);
  EXPECT_TRUE(LiveLines.contains(QStringLiteral(".notes\tOther_Output\tMy notes")));
  EXPECT_TRUE(LiveLines.contains(QStringLiteral(".nam\tOutput\tChanged name file")));
  // In the list's order: sorted by extension, so .notes follows .nam.
  EXPECT_EQ(LiveLines.indexOf(QStringLiteral(".nam\tOutput\tChanged name file")) + 1,
            LiveLines.indexOf(QStringLiteral(".nam.archive\tInput\tFlow model name file listing the input and "
                                             "output files of a model run")));

  // Extensions.xml is still in the folder here, so equal output shows that --defaults leaves it
  // out.
  const TProgramRun Ignoring = RunWithConfig(Config.path(), {QStringLiteral("extensions"), QStringLiteral("--defaults")});
  EXPECT_EQ(Ignoring.Out, Defaults.Out);

  // Wrong usage ends with 2; a command that was understood but failed ends with 1.
  const TProgramRun Extra = RunWithConfig(Config.path(), {QStringLiteral("extensions"), QStringLiteral("x")});
  EXPECT_EQ(Extra.ExitCode, 2);
}

TEST(ExtensionsCommand, BadExtensionsFileIsAnErrorNamingTheFile) {
  QTemporaryDir Config;
  const QString FileName = Config.filePath(QStringLiteral("Extensions.xml"));
  // The element without FileType stands on the second line, which is the line the message has to
  // name.
  WriteTestFile(FileName, "<Model_Extensions>\n  <Extension_Item>.dis</Extension_Item>\n</Model_Extensions>\n");
  // Gives describe a file to work on, so that its failure comes from the rules and not from an
  // empty folder.
  WriteTestFile(Config.filePath(QStringLiteral("m/a.dis")), "");
  for (const QStringList& Args : {QStringList{QStringLiteral("extensions")},
                                  QStringList{QStringLiteral("describe"), Config.filePath(QStringLiteral("m"))}}) {
    const TProgramRun Run = RunWithConfig(Config.path(), Args);
    EXPECT_EQ(Run.ExitCode, 1) << Args.first().toStdString();
    EXPECT_EQ(Run.Err, QStringLiteral("error: %1: line 2: The required attribute \"FileType\" is missing in "
                                      "the node Extension_Item.\n")
                           .arg(QDir::toNativeSeparators(FileName)));
    // The rules are checked before the first line is printed, so no partial list comes out.
    EXPECT_TRUE(Run.Out.isEmpty());
  }
  // With --defaults the file is not read.
  EXPECT_EQ(RunWithConfig(Config.path(), {QStringLiteral("extensions"), QStringLiteral("--defaults")}).ExitCode, 0);
}

TEST(DescribeCommand, DescribesEveryFileBelowAFolder) {
  QTemporaryDir Work;
  QTemporaryDir Config;
  WriteTestFile(Config.filePath(QStringLiteral("Extensions.xml")), UserRules);
  // The names cover a rule of the user, an .archive ending, a wildcard rule, capitals, no
  // extension at all, several dots and a leading dot.
  for (const char* Name : {"models/Steady/Steady.nam", "models/Steady/Steady.nam.archive",
                           "models/Steady/Steady.rch.R_Mult1", "models/Steady/README",
                           "models/Steady/run.notes", "models/Steady/b.final.dis", "models/Steady/A.LST",
                           "models/Steady/sub/.hidden.wel", "models/top.shp"}) {
    WriteTestFile(Work.filePath(QString::fromUtf8(Name)), "x");
  }
  const TProgramRun Run = RunWithConfig(Config.path(), {QStringLiteral("describe"), QStringLiteral("models")}, Work.path());
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  // The fields are path, extension, matching rule, file type in words and description. The
  // extension starts at the first dot and is lowercased: Steady.rch.R_Mult1 gives .rch.r_mult1,
  // which .rch.R_Mult* matches. A final .archive is dropped first, so Steady.nam.archive is
  // described as .nam. Without a match, rule and type are "-" and the description is empty. A
  // folder's own files come before those of its subfolders, sorted without regard to case.
  const QStringList Expected = {
      QStringLiteral("models/top.shp\t.shp\t.shp\tAncillary\tShapefile main file with the feature geometry"),
      QStringLiteral("models/Steady/A.LST\t.lst\t.lst\tModel output\tFlow model listing file"),
      QStringLiteral("models/Steady/b.final.dis\t.final.dis\t-\t-\t"),
      QStringLiteral("models/Steady/README\t\t-\t-\t"),
      QStringLiteral("models/Steady/run.notes\t.notes\t.notes\tOther output\tMy notes"),
      QStringLiteral("models/Steady/Steady.nam\t.nam\t.nam\tModel output\tChanged name file"),
      QStringLiteral("models/Steady/Steady.nam.archive\t.nam\t.nam\tModel output\tChanged name file"),
      QStringLiteral("models/Steady/Steady.rch.R_Mult1\t.rch.r_mult1\t.rch.R_Mult*\tModel input\t"
                     "Flow model recharge rate multiplier array file"),
      QStringLiteral("models/Steady/sub/.hidden.wel\t.hidden.wel\t-\t-\t"),
  };
  EXPECT_EQ(Run.Out, Expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST(DescribeCommand, NamedFilesAndMissingPaths) {
  QTemporaryDir Work;
  WriteTestFile(Work.filePath(QStringLiteral("run/Model.endpoint")), "x");
  // The missing path is named first on purpose: the file after it must still be described,
  // although the run fails.
  const TProgramRun Run = RunRavelstow({QStringLiteral("describe"), QStringLiteral("--defaults"),
                                        QStringLiteral("nothing.here"), QStringLiteral("run/Model.endpoint")},
                                       Work.path());
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err, QStringLiteral("error: nothing.here does not exist\n"));
  EXPECT_EQ(Run.Out, QStringLiteral("run/Model.endpoint\t.endpoint\t.endpoint\tTrackwell output\t"
                                    "Trackwell endpoint file with the starting and final positions of the particles\n"));

  const TProgramRun NoPath = RunRavelstow({QStringLiteral("describe")});
  EXPECT_EQ(NoPath.ExitCode, 2);
  EXPECT_TRUE(NoPath.Err.startsWith(QStringLiteral("error: ")));
}

TEST(DescribeCommand, BundledExampleModelsAreDescribed) {
  const QString Models = QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/models");
  const TProgramRun Run = RunRavelstow({QStringLiteral("describe"), QStringLiteral("--defaults"), Models});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QStringList Lines = Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Also keeps the percentage below from passing on an empty list, where 0 >= 0 would hold.
  ASSERT_GE(Lines.size(), 60);
  int Described = 0;
  for (const QString& Line : Lines) {
    // Field 4, counted from 0, is the description; it is empty when no rule matched.
    Described += Line.section(QLatin1Char('\t'), 4).isEmpty() ? 0 : 1;
  }
  // At least 95 percent, in whole numbers: of 60 lines, 57 must be described (5700 >= 5700).
  EXPECT_GE(Described * 100, Lines.size() * 95) << Run.Out.toStdString();
}

// A name the system's encoding cannot read is named (its odd bytes as \xNN), not silently
// left out, and describe fails.
TEST(DescribeCommand, ANameThatIsNotValidInTheEncodingIsNamed) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("ok.txt")), "ok");
  // The byte FF never occurs in valid UTF-8. The path is put together as bytes and opened with
  // fopen, because a QString could not carry that byte through to the file system.
  const QByteArray Bad = QFile::encodeName(Dir.path()) + "/bad\xff.txt";
  QFile File;
  ASSERT_TRUE(File.open(::fopen(Bad.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
  File.close();
  const TProgramRun Run = RunRavelstow({QStringLiteral("describe"), Dir.path()});
  EXPECT_EQ(Run.ExitCode, 1);
  // The readable neighbour is still described, although the exit code reports a failure.
  EXPECT_TRUE(Run.Out.contains(QStringLiteral("ok.txt"))) << S(Run.Out);
  EXPECT_TRUE(Run.Err.contains(QStringLiteral("the name bad\\xFF.txt in the folder %1 is not valid in the system's "
                                              "encoding; it is left out")
                                   .arg(QDir::toNativeSeparators(Dir.path()))))
      << S(Run.Err);
}
