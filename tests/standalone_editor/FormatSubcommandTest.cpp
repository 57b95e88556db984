/*
 * Checks the format subcommand through the files it leaves behind: in place or at -o, with the
 * encoding kept and with the same bytes when run again. The first test works on one output file in
 * steps, each starting from the result of the one before; the second makes sure that a failed run
 * leaves the disk as it was.
 */
#include "TestHelpers.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The byte FC is the u with umlaut in ISO-8859-1. In UTF-8 it would take two bytes, so a changed
// encoding is visible.
const QByteArray Record =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<metadata><idinfo><descript><abstract>Gr\xFCndwasser"
    "</abstract></descript></idinfo><metainfo><metd>20010203</metd></metainfo></metadata>\n";

}  // namespace

TEST(QuenmarkFormat, SavesInPlaceOrToOutputAndIsStable) {
  QTemporaryDir Dir;
  const QString In = Dir.filePath(QStringLiteral("in.xml"));
  const QString Out = Dir.filePath(QStringLiteral("out.xml"));
  WriteTestFile(In, Record);

  TProgramRun Run = RunQuenmark({QStringLiteral("format"), In, QStringLiteral("-o"), Out});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  EXPECT_EQ(ReadTestFile(In), Record);
  const QByteArray Formatted = ReadTestFile(Out);
  // The record names no stylesheet and no schema, and none is added.
  EXPECT_TRUE(Formatted.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<metadata>\r\n"));
  EXPECT_TRUE(Formatted.contains("<abstract>Gr\xFCndwasser</abstract>"));
  EXPECT_TRUE(Formatted.contains("<metd>20010203</metd>"));

  // Without -o the file itself is rewritten, and already formatted input must come out byte for
  // byte the same.
  Run = RunQuenmark({QStringLiteral("format"), Out});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  EXPECT_EQ(ReadTestFile(Out), Formatted);

  Run = RunQuenmark({QStringLiteral("format"), Out, QStringLiteral("--update-date")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QByteArray Today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
  // The option replaces the old date 20010203; the earlier runs without it kept that value.
  EXPECT_TRUE(ReadTestFile(Out).contains("<metd>" + Today + "</metd>"));
}

TEST(QuenmarkFormat, MalformedFileIsReportedAndNothingIsWritten) {
  QTemporaryDir Dir;
  const QString In = Dir.filePath(QStringLiteral("bad.xml"));
  const QString Out = Dir.filePath(QStringLiteral("out.xml"));
  const QByteArray Bad = "<metadata>\n<idinfo>\n</metadata>\n";
  WriteTestFile(In, Bad);
  TProgramRun Run = RunQuenmark({QStringLiteral("format"), In, QStringLiteral("-o"), Out});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_TRUE(Run.Err.startsWith(QStringLiteral("error: ")));
  EXPECT_TRUE(Run.Err.contains(QStringLiteral("bad.xml: line 3: "))) << Run.Err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Out));
  Run = RunQuenmark({QStringLiteral("format"), In});
  EXPECT_EQ(Run.ExitCode, 1);
  // Even in place, the input survives a parse error unchanged.
  EXPECT_EQ(ReadTestFile(In), Bad);

  EXPECT_EQ(RunQuenmark({QStringLiteral("format")}).ExitCode, 2);
  EXPECT_EQ(RunQuenmark({QStringLiteral("format"), Dir.filePath(QStringLiteral("missing.xml"))}).ExitCode, 1);
}
