// quenmark tree, check and search on small records.
#include "TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file lives as long as ADir, whose destructor removes the directory, so the caller keeps that
// object until the last run that uses the path.
QString Fixture(const QTemporaryDir& ADir, const char* AName, const QByteArray& AXml) {
  const QString Path = ADir.filePath(QString::fromLatin1(AName));
  WriteTestFile(Path, AXml);
  return Path;
}

// Deliberately incomplete: pubdate, status, spdom, the constraints and all of metainfo are absent,
// which gives check its findings. The line break in the abstract and the two themekey elements
// serve the tests of escaping and of repeated elements. Changing a value here affects the expected
// output of several tests.
const QByteArray KSmall =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<metadata><idinfo><citation><citeinfo><origin>Varnholt</origin><title>Model one</title>"
    "</citeinfo></citation><descript><abstract>Line one\nline two</abstract><purpose>Tests</purpose>"
    "</descript><timeperd><timeinfo><sngdate><caldate>2020</caldate></sngdate></timeinfo>"
    "<current>ground condition</current></timeperd>"
    "<keywords><theme><themekt>None</themekt><themekey>groundwater</themekey>"
    "<themekey>model</themekey></theme></keywords></idinfo></metadata>\n";

// The bytes quenmark writes on standard output for AArgs, with AInput on standard input.
QByteArray QuenmarkOutputBytes(const QStringList& AArgs, const QByteArray& AInput = QByteArray()) {
  // Unlike RunQuenmark, whose output arrives as a QString, this keeps the raw bytes, so line ends
  // and encoding can be compared exactly with a file.
  QProcess Program;
  Program.start(QStringLiteral(QUENMARK_EXE), AArgs);
  // EXPECT rather than ASSERT throughout, because ASSERT needs a function that returns void.
  EXPECT_TRUE(Program.waitForStarted(5000));
  Program.write(AInput);
  // Marks the end of the input. A program reading standard input to its end would otherwise wait
  // until the timeout below.
  Program.closeWriteChannel();
  EXPECT_TRUE(Program.waitForFinished(20000));
  EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
  return Program.readAllStandardOutput();
}

}  // namespace

// Run without a file, tree prints the catalog as an empty record. The expected lines fix the
// format that the other tests parse.
TEST(QuenmarkCatalogCommands, TreeOfTheFreshCatalog) {
  const TProgramRun Run = RunQuenmark({QStringLiteral("tree")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QStringList Lines = Run.Out.split(u'\n', Qt::SkipEmptyParts);
  // Fatal, as the lines are indexed below. The number is the row count of the whole catalog and
  // changes with it.
  ASSERT_EQ(Lines.size(), 598);
  // A line is indented two spaces per level, followed by the number, tag, state and value
  // separated by tabs. The value is empty here, which leaves a trailing tab.
  EXPECT_EQ(Lines[0], QStringLiteral("0\tmetadata\tused\t"));
  EXPECT_EQ(Lines[1], QStringLiteral("  1\tidinfo\tused\t"));
  // Six spaces: citeinfo is three levels below metadata, through idinfo and citation.
  EXPECT_EQ(Lines[3], QStringLiteral("      8\tciteinfo\tused\t"));
  // A fresh record holds no value of the catalog's defaults.
  EXPECT_TRUE(Run.Out.contains(QStringLiteral("\n        2.5.1.2\tsrcscale\tunused\t\n")));

  const TProgramRun Details = RunQuenmark({QStringLiteral("tree"), QStringLiteral("--details")});
  ASSERT_EQ(Details.ExitCode, 0);
  // The further columns describe the definition. Here both bounds of the range are allowed, and
  // one value inside it, 0, is excluded.
  EXPECT_TRUE(Details.Out.contains(
      QStringLiteral("4.1.2.2.2.1\tutmzone\tunused\t\tinteger\trequired\tM\t\tcheck box\t135\t"
                     "-60 <= value <= 60\tillegal 0\t\t\n")));
  // A half-open range: -180 is allowed while 180 is not.
  EXPECT_TRUE(Details.Out.contains(QStringLiteral(
      "4.1.2.1.23.2\tlongcm\tunused\t\tnumber\trequired\tM\t\tcheck box\t90\t-180 <= value < 180\t\t\t\n")));
  // An alternative of a radio group shows the group's name, here spdoinfo, in place of the check
  // box, and its last column says that the choice can be taken back.
  EXPECT_TRUE(Details.Out.contains(QStringLiteral(
      "3.3\tptvctinf\tunused\t\tcompound\t\tO\t\tradio spdoinfo\t110\t\t\t\tdeselectable\n")));
}

TEST(QuenmarkCatalogCommands, TreeAndSearchOfARecord) {
  QTemporaryDir Dir;
  const QString File = Fixture(Dir, "small.xml", KSmall);
  const TProgramRun Used = RunQuenmark({QStringLiteral("tree"), File, QStringLiteral("--used")});
  ASSERT_EQ(Used.ExitCode, 0) << Used.Err.toStdString();
  // The line break inside the abstract is printed as a backslash and an n, which keeps one row to
  // a line for anything that splits the output.
  EXPECT_TRUE(Used.Out.contains(QStringLiteral("\n      1.2.1\tabstract\tused\tLine one\\nline two\n")));
  EXPECT_FALSE(Used.Out.contains(QStringLiteral("\tunused\t")));

  const TProgramRun Found = RunQuenmark({QStringLiteral("search"), File, QStringLiteral("O")});
  ASSERT_EQ(Found.ExitCode, 0) << Found.Err.toStdString();
  // Values holding "o" in any letter case, in tree order: origin, title, abstract, ...
  QStringList Tags;
  // Trimming removes the indentation; field 1 between the tabs, counted from 0, is the tag.
  for (const QString& Line : Found.Out.split(u'\n', Qt::SkipEmptyParts)) Tags << Line.trimmed().section(u'\t', 1, 1);
  // The matches are Varnholt, Model one, Line one and ground condition. Tests has no such letter,
  // and the digits of 2020 are not letters. That idinfo and citation are missing shows that tags
  // are not searched by default.
  EXPECT_EQ(Tags.mid(0, 4), QString("origin title abstract current").split(u' '));
  EXPECT_TRUE(Tags.contains(QStringLiteral("themekey")));

  // Here the tags are searched and the values are not. Without --used, unused rows with "key" in
  // their tag could match too.
  const TProgramRun Backward = RunQuenmark({QStringLiteral("search"), File, QStringLiteral("key"),
                                            QStringLiteral("--parts"), QStringLiteral("abbreviation"),
                                            QStringLiteral("--used"), QStringLiteral("--backward")});
  ASSERT_EQ(Backward.ExitCode, 0);
  const QStringList Lines = Backward.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 3);
  // Backward is the reverse of the tree order: the second themekey, then the first, then keywords,
  // which encloses them.
  EXPECT_EQ(Lines[0], QStringLiteral("        1.6.1.2\tthemekey\tused\tmodel"));
  EXPECT_EQ(Lines[1], QStringLiteral("        1.6.1.2\tthemekey\tused\tgroundwater"));
  EXPECT_EQ(Lines[2], QStringLiteral("    1.6\tkeywords\tused\t"));

  // The record has Varnholt with a capital, so a search that respects case finds nothing. That
  // gives exit code 1 with the message on standard error, leaving standard output empty.
  const TProgramRun Case = RunQuenmark({QStringLiteral("search"), File, QStringLiteral("varnholt"),
                                        QStringLiteral("--case")});
  EXPECT_EQ(Case.ExitCode, 1);
  EXPECT_EQ(Case.Out, QString());
  EXPECT_EQ(Case.Err, QStringLiteral("No match found\n"));
}

TEST(QuenmarkCatalogCommands, CheckListsMarkedRows) {
  QTemporaryDir Dir;
  const TProgramRun Run = RunQuenmark({QStringLiteral("check"), Fixture(Dir, "small.xml", KSmall)});
  EXPECT_EQ(Run.ExitCode, 1);
  // The full text is compared, so an extra finding fails the test as much as a missing one.
  // Required elements of sections that the record lacks, such as metainfo, are listed too, and
  // both alternatives of an undecided group appear.
  EXPECT_EQ(Run.Out,
            QStringLiteral("8.2\tpubdate\tmissing value\tmetadata/idinfo/citation/citeinfo/pubdate\n"
                           "1.4.1\tprogress\tmissing value\tmetadata/idinfo/status/progress\n"
                           "1.4.2\tupdate\tmissing value\tmetadata/idinfo/status/update\n"
                           "1.5.1\tbounding\tmissing value\tmetadata/idinfo/spdom/bounding\n"
                           "1.7\taccconst\tmissing value\tmetadata/idinfo/accconst\n"
                           "1.8\tuseconst\tmissing value\tmetadata/idinfo/useconst\n"
                           "7.1\tmetd\tmissing value\tmetadata/metainfo/metd\n"
                           "10.1\tcntperp\tno alternative chosen\tmetadata/metainfo/metc/cntinfo/cntperp\n"
                           "10.2\tcntorgp\tno alternative chosen\tmetadata/metainfo/metc/cntinfo/cntorgp\n"
                           "10.4.1\taddrtype\tmissing value\tmetadata/metainfo/metc/cntinfo/cntaddr/addrtype\n"
                           "10.4.3\tcity\tmissing value\tmetadata/metainfo/metc/cntinfo/cntaddr/city\n"
                           "10.4.4\tstate\tmissing value\tmetadata/metainfo/metc/cntinfo/cntaddr/state\n"
                           "10.4.5\tpostal\tmissing value\tmetadata/metainfo/metc/cntinfo/cntaddr/postal\n"
                           "10.5\tcntvoice\tmissing value\tmetadata/metainfo/metc/cntinfo/cntvoice\n"));

  // Two dates are present where one may be chosen, and one of two themekeys is empty.
  const TProgramRun Conflict = RunQuenmark({QStringLiteral("check"),
      Fixture(Dir, "conflict.xml", "<metadata><idinfo><keywords><theme><themekey>a</themekey><themekey/>"
                                   "</theme></keywords><timeperd><timeinfo><sngdate/><rngdates/></timeinfo>"
                                   "</timeperd></idinfo></metadata>")});
  EXPECT_EQ(Conflict.ExitCode, 1);
  // Repeated elements carry an index counted from 1, so [2] is the empty themekey after the one
  // holding "a".
  EXPECT_TRUE(Conflict.Out.contains(QStringLiteral(
      "1.6.1.2\tthemekey\tmissing value\tmetadata/idinfo/keywords/theme/themekey[2]\n")));
  EXPECT_TRUE(Conflict.Out.contains(QStringLiteral(
      "9.3\trngdates\tconflicting alternatives\tmetadata/idinfo/timeperd/timeinfo/rngdates\n")));
}

TEST(QuenmarkCatalogCommands, BadInputGivesClearMessages) {
  QTemporaryDir Dir;
  // Exit code 2 stands for a wrong command line and 1 for a file that cannot be read or parsed.
  struct TCase {
    QStringList Args;
    int Exit;
    const char* Err;
  };
  const QString Missing = Dir.filePath(QStringLiteral("missing.xml"));
  const QString Broken = Fixture(Dir, "broken.xml", "<metadata>\n<idinfo>\n</metadata>\n");
  // The last two cases name a broken file and still expect code 2, which holds the program to
  // judging its options before it reads the record.
  const TCase Cases[] = {
      {{QStringLiteral("check")}, 2, "error: name one metadata file"},
      {{QStringLiteral("check"), Missing}, 1, "error: "},
      {{QStringLiteral("tree"), Broken}, 1, "broken.xml: line 3: "},
      {{QStringLiteral("search"), Broken}, 2, "error: name a metadata file and a term"},
      {{QStringLiteral("search"), Broken, QStringLiteral("x"), QStringLiteral("--used"), QStringLiteral("--unused")},
       2, "--used and --unused exclude each other"},
      {{QStringLiteral("search"), Broken, QStringLiteral("x"), QStringLiteral("--parts"), QStringLiteral("value,size")},
       2, "unknown part \"size\""},
  };
  for (const TCase& Case : Cases) {
    const TProgramRun Run = RunQuenmark(Case.Args);
    EXPECT_EQ(Run.ExitCode, Case.Exit) << Case.Args.join(u' ').toStdString();
    EXPECT_TRUE(Run.Err.contains(QString::fromLatin1(Case.Err))) << Run.Err.toStdString();
  }
}

// --json: one object per finding with the fields of the text lines; none gives [].
TEST(QuenmarkCatalogCommands, CheckInJsonHasTheFieldsOfTheText) {
  QTemporaryDir Dir;
  const QString File = Fixture(Dir, "small.xml", KSmall);
  const TProgramRun Text = RunQuenmark({QStringLiteral("check"), File});
  const TProgramRun Json = RunQuenmark({QStringLiteral("check"), File, QStringLiteral("--json")});
  // Compared with the text run rather than a number, so both forms must agree on the outcome.
  EXPECT_EQ(Json.ExitCode, Text.ExitCode);
  QJsonParseError Error;
  const QJsonDocument Document = QJsonDocument::fromJson(Json.Out.toUtf8(), &Error);
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << S(Json.Out);
  ASSERT_TRUE(Document.isArray());
  const QStringList Lines = Text.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Fatal, since the loop below indexes the lines and the array together.
  ASSERT_EQ(Document.array().size(), Lines.size());
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    const QJsonObject Finding = Document.array().at(I).toObject();
    // keys() returns the names sorted, so the order in the output does not matter, but an
    // additional field fails the comparison.
    EXPECT_EQ(Finding.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("path"), QStringLiteral("rule"), QStringLiteral("tag")}));
    // Rebuilds the text line from the object in the order id, tag, rule, path. A field that is not
    // a string turns into an empty one and so shows as a difference.
    EXPECT_EQ(S(QStringList{Finding[QStringLiteral("id")].toString(), Finding[QStringLiteral("tag")].toString(),
                            Finding[QStringLiteral("rule")].toString(), Finding[QStringLiteral("path")].toString()}
                    .join(u'\t')),
              S(Lines.at(I)));
  }
  // An unreadable file is an error, not a finding.
  const TProgramRun None = RunQuenmark({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("/nonexistent/x.xml")});
  EXPECT_EQ(None.ExitCode, 1);
  // Findings give exit code 1 as well, so a caller tells the two apart by standard output: an
  // error leaves it empty, without even [].
  EXPECT_TRUE(None.Out.isEmpty());
}

// "-" is standard input for the record read and standard output for -o; "--" ends the
// options, so that a file whose name starts with "-" can be named.
TEST(QuenmarkCatalogCommands, DashIsTheStandardStreamsAndDoubleDashEndsTheOptions) {
  QTemporaryDir Dir;
  const QString File = Fixture(Dir, "small.xml", KSmall);
  const TProgramRun FromFile = RunQuenmark({QStringLiteral("check"), File});
  const TProgramRun FromInput = RunProgram(QStringLiteral(QUENMARK_EXE), {QStringLiteral("check"), QStringLiteral("-")}, KSmall);
  EXPECT_EQ(FromInput.ExitCode, FromFile.ExitCode);
  // The texts can be equal because the findings name paths within the record and not the file.
  EXPECT_EQ(S(FromInput.Out), S(FromFile.Out));
  const TProgramRun Tree = RunProgram(QStringLiteral(QUENMARK_EXE), {QStringLiteral("tree"), QStringLiteral("-"), QStringLiteral("--used")}, KSmall);
  EXPECT_EQ(S(Tree.Out), S(RunQuenmark({QStringLiteral("tree"), File, QStringLiteral("--used")}).Out));

  // format: to a file and to standard output, the same bytes; from standard input too.
  const QString Out = Dir.filePath(QStringLiteral("out.xml"));
  ASSERT_EQ(RunQuenmark({QStringLiteral("format"), File, QStringLiteral("-o"), Out}).ExitCode, 0);
  // Compared as bytes, which would reveal a line end or encoding changed on the way to standard
  // output.
  EXPECT_EQ(QuenmarkOutputBytes({QStringLiteral("format"), File, QStringLiteral("-o"), QStringLiteral("-")}), ReadTestFile(Out));
  // With the record from standard input there is no file to save in place, so the result goes to
  // standard output without -o.
  EXPECT_EQ(QuenmarkOutputBytes({QStringLiteral("format"), QStringLiteral("-")}, KSmall), ReadTestFile(Out));
  EXPECT_EQ(ReadTestFile(File), KSmall) << "the input is left as it was";
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("-"))));

  // A broken record on standard input is named so.
  const TProgramRun Broken = RunProgram(QStringLiteral(QUENMARK_EXE), {QStringLiteral("check"), QStringLiteral("-")},
                                        "<metadata><idinfo>\n");
  EXPECT_EQ(Broken.ExitCode, 1);
  EXPECT_TRUE(Broken.Err.startsWith(QStringLiteral("error: standard input: line "))) << S(Broken.Err);

  Fixture(Dir, "-odd.xml", KSmall);
  // Run inside the directory so that the bare name can be given; a full path would not begin with
  // a dash.
  const TProgramRun Refused = RunQuenmark({QStringLiteral("check"), QStringLiteral("-odd.xml")}, Dir.path());
  EXPECT_EQ(Refused.ExitCode, 2) << "an unknown option";
  const TProgramRun Ended = RunQuenmark({QStringLiteral("check"), QStringLiteral("--"), QStringLiteral("-odd.xml")}, Dir.path());
  EXPECT_EQ(S(Ended.Out), S(FromFile.Out));
}
