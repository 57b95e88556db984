// quenmark validate: the line format, the order (errors first), the JSON form and the exit codes.
#include "TestHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Three kinds of record go through the command: the example as it is (exit code 0), a copy with
// faults (1), and input that cannot be read as a record (2).
TEST(ValidateCommand, LinesExitCodesAndJson) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QByteArray Example = ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml"));
  const QString Valid = Dir.filePath(QStringLiteral("valid.xml"));
  WriteTestFile(Valid, Example);
  TProgramRun Run = RunQuenmark({QStringLiteral("validate"), Valid});
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  EXPECT_EQ(Run.Out, QString());

  // Both replacements must match text in the example, since replace() leaves the bytes as they are
  // when it finds nothing. 20240231 still has eight digits, but February has no 31st day.
  QByteArray Faulty = Example;
  Faulty.replace("<progress>Complete</progress>", "<progress>Done</progress>");
  Faulty.replace("<metd>20240318</metd>", "<metd>20240231</metd>");
  const QString Invalid = Dir.filePath(QStringLiteral("invalid.xml"));
  WriteTestFile(Invalid, Faulty);
  const int ProgressLine = static_cast<int>(Faulty.left(Faulty.indexOf("<progress>")).count('\n')) + 1;
  const int DateLine = static_cast<int>(Faulty.left(Faulty.indexOf("<metd>")).count('\n')) + 1;
  Run = RunQuenmark({QStringLiteral("validate"), Invalid});
  EXPECT_EQ(Run.ExitCode, 1);
  // The whole output is compared, so the faulty date must not appear while --warnings is absent.
  EXPECT_EQ(Run.Out, QStringLiteral("%1\t1.4.1\tmetadata/idinfo/status/progress\t1.4.1 Progress \"Done\" is not one of the "
                                    "standard's values (\"Complete\", \"In work\", \"Planned\")\n")
                         .arg(ProgressLine));
  // Warnings follow the errors; they do not change the verdict.
  Run = RunQuenmark({QStringLiteral("validate"), Invalid, QStringLiteral("--warnings")});
  EXPECT_EQ(Run.ExitCode, 1);
  // The output ends in a newline, which would otherwise add an empty third part.
  const QStringList Lines = Run.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 2) << S(Run.Out);
  EXPECT_TRUE(Lines[0].startsWith(QString::number(ProgressLine) + u'\t'));
  EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("%1\t7.1\tmetadata/metainfo/metd\t").arg(DateLine))) << S(Lines[1]);

  Run = RunQuenmark({QStringLiteral("validate"), Invalid, QStringLiteral("--warnings"), QStringLiteral("--json")});
  EXPECT_EQ(Run.ExitCode, 1);
  const QJsonObject Object = QJsonDocument::fromJson(Run.Out.toUtf8()).object();
  // The default is true, so a missing "valid" key fails the check too.
  EXPECT_FALSE(Object.value(QStringLiteral("valid")).toBool(true));
  EXPECT_EQ(Object.value(QStringLiteral("errors")).toInt(), 1);
  EXPECT_EQ(Object.value(QStringLiteral("warnings")).toInt(), 1);
  EXPECT_EQ(Object.value(QStringLiteral("findings")).toArray().at(0).toObject().value(QStringLiteral("severity")).toString(),
            QStringLiteral("error"));

  const QString Broken = Dir.filePath(QStringLiteral("broken.xml"));
  // idinfo is never closed, so this is not well-formed XML and there is no record to judge.
  WriteTestFile(Broken, "<metadata><idinfo></metadata>");
  Run = RunQuenmark({QStringLiteral("validate"), Broken});
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_TRUE(Run.Err.startsWith(QStringLiteral("error: "))) << S(Run.Err);
  Run = RunQuenmark({QStringLiteral("validate"), Dir.filePath(QStringLiteral("absent.xml"))});
  EXPECT_EQ(Run.ExitCode, 2);
}
