// The name-file subcommands: model-files and import-name-files.
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NameFileCommandsTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const QString& ARelative) const { return Dir.filePath(ARelative); }
  // The program prints paths with the platform's separators, so expected output is built with
  // this, while arguments are passed as Path gives them.
  QString Native(const QString& ARelative) const { return QDir::toNativeSeparators(Path(ARelative)); }

  void SetUp() override {
    // Besides plain entries the text holds a comment line, CRLF line ends and a word after the
    // file name (REPLACE), so a reader that keeps any of these in a path fails the comparison
    // below.
    WriteTestFile(Path(QStringLiteral("run/a.nam")),
                  "# flow run\r\nLIST 7 a.lst\r\nDIS 8 a.dis\r\nRCH 9 a.rch\r\nDATA(BINARY) 30 a.hds REPLACE\r\n");
    WriteTestFile(Path(QStringLiteral("run/a.dis")), "d");
    WriteTestFile(Path(QStringLiteral("run/a.rch")), "OPEN/CLOSE rate.arr 1.0 (FREE) 3\r\n");
    WriteTestFile(Path(QStringLiteral("run/rate.arr")), "1");
    WriteTestFile(Path(QStringLiteral("run/a.hds")), "h");
  }
};

TEST_F(NameFileCommandsTest, ModelFilesPrintsEveryFileReached) {
  const TProgramRun Run = RunRavelstow({QStringLiteral("model-files"), Path(QStringLiteral("run/a.nam"))});
  ASSERT_EQ(Run.ExitCode, 0) << S(Run.Err);
  // A line is path, kind, origin and presence, parted by tabs. The name file comes first, then its
  // entries in their order, and rate.arr last although the third entry leads to it.
  EXPECT_EQ(Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{Native(QStringLiteral("run/a.nam")) + QStringLiteral("\tmodel\tname file\tfound"),
                         Native(QStringLiteral("run/a.lst")) + QStringLiteral("\toutput\tLIST\tmissing"),
                         Native(QStringLiteral("run/a.dis")) + QStringLiteral("\tmodel\tDIS\tfound"),
                         Native(QStringLiteral("run/a.rch")) + QStringLiteral("\tmodel\tRCH\tfound"),
                         Native(QStringLiteral("run/a.hds")) + QStringLiteral("\toutput\tDATA(BINARY)\tfound"),
                         Native(QStringLiteral("run/rate.arr")) + QStringLiteral("\tmodel\tRCH OPEN/CLOSE\tfound")}));

  // Two entries share the unit 7. The message must name both lines, counted from 1, and quote the
  // second one.
  WriteTestFile(Path(QStringLiteral("bad.nam")), "LIST 7 a.lst\nDIS 7 a.dis\n");
  const TProgramRun Bad = RunRavelstow({QStringLiteral("model-files"), Path(QStringLiteral("bad.nam"))});
  EXPECT_EQ(Bad.ExitCode, 1);
  EXPECT_EQ(Bad.Err, QStringLiteral("error: The name file %1 does not read: line 2 uses the unit 7, which line 1 "
                                    "uses already: DIS 7 a.dis\n")
                         .arg(Native(QStringLiteral("bad.nam"))));
  // Exit code 2 stands for a wrong command line, here no name file given; 1 above stands for a
  // file that does not read.
  EXPECT_EQ(RunRavelstow({QStringLiteral("model-files")}).ExitCode, 2);
}

TEST_F(NameFileCommandsTest, ImportNameFilesMakesALayoutWithOneModelPerNameFile) {
  const QString Layout = Path(QStringLiteral("p.asxml"));
  const TProgramRun Imported =
      RunRavelstow({QStringLiteral("import-name-files"), Layout, Path(QStringLiteral("run/a.nam"))});
  ASSERT_EQ(Imported.ExitCode, 0) << S(Imported.Err);
  // Only the end of the path is compared, so the check does not depend on the temporary folder.
  EXPECT_TRUE(ReadTestFile(Layout).contains("run/a.nam</ArchiveList_File_Name>"));

  const TProgramRun Tree = RunRavelstow({QStringLiteral("tree"), Layout});
  ASSERT_EQ(Tree.ExitCode, 0) << S(Tree.Err);
  QStringList Lines;
  for (QString Line : Tree.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The temporary folder differs from run to run, so "$" takes its place. With only the first
    // two columns kept, the name file's line becomes "    $/run/a.nam", a tab and "ntFile".
    Line.replace(Dir.path(), QStringLiteral("$"));
    Lines.append(Line.section(QLatin1Char('\t'), 0, 1));
  }
  const qsizetype Model = Lines.indexOf(QStringLiteral("model\tntCategory"));
  // indexOf gives -1 when the category is absent; stopping here keeps mid from starting at a wrong
  // place.
  ASSERT_GE(Model, 0);
  // Ten lines cover both categories, each with a model "a". The missing a.lst is still listed,
  // under output, and rate.arr sits beside the package file that names it.
  EXPECT_EQ(Lines.mid(Model, 10),
            (QStringList{QStringLiteral("model\tntCategory"), QStringLiteral("  a\tntModel"),
                         QStringLiteral("    $/run/a.nam\tntFile"), QStringLiteral("    $/run/a.dis\tntFile"),
                         QStringLiteral("    $/run/a.rch\tntFile"), QStringLiteral("    $/run/rate.arr\tntFile"),
                         QStringLiteral("output\tntCategory"), QStringLiteral("  a\tntModel"),
                         QStringLiteral("    $/run/a.lst\tntFile"), QStringLiteral("    $/run/a.hds\tntFile")}));

  // As import-lists: an existing layout only with --force; what is not a name file is refused.
  const TProgramRun Again =
      RunRavelstow({QStringLiteral("import-name-files"), Layout, Path(QStringLiteral("run/a.nam"))});
  EXPECT_EQ(Again.ExitCode, 1);
  EXPECT_TRUE(Again.Err.contains(QStringLiteral("--force replaces it"))) << S(Again.Err);
  EXPECT_EQ(RunRavelstow({QStringLiteral("import-name-files"), Layout, Path(QStringLiteral("run/a.nam")),
                          QStringLiteral("--force")})
                .ExitCode,
            0);
  // With --force given, the existing layout cannot be the reason for the refusal; the extension
  // .dis is.
  const TProgramRun NotOne = RunRavelstow(
      {QStringLiteral("import-name-files"), Layout, Path(QStringLiteral("run/a.dis")), QStringLiteral("--force")});
  EXPECT_EQ(NotOne.ExitCode, 1);
  EXPECT_EQ(NotOne.Err, QStringLiteral("error: %1 is not a name file (.nam, .mfn, .mt_nam, .mpn, .mpsim)\n")
                            .arg(Native(QStringLiteral("run/a.dis"))));
  // The extension is accepted here, so this reaches the other failure: a name file that is not on
  // the disk.
  const TProgramRun Gone = RunRavelstow({QStringLiteral("import-name-files"), Layout,
                                         Path(QStringLiteral("none.nam")), QStringLiteral("--force")});
  EXPECT_EQ(Gone.ExitCode, 1);
  EXPECT_TRUE(Gone.Err.contains(QStringLiteral("the name file"))) << S(Gone.Err);
  EXPECT_EQ(RunRavelstow({QStringLiteral("import-name-files"), Layout}).ExitCode, 2);
}

}  // namespace
