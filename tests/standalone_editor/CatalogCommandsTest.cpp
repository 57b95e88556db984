// quenmark tree, check and search on small records.
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs the quenmark program through RunQuenmark and compares exit code, output and error
// text with literals. Fixture writes a record into the test's temporary directory and returns the
// path for the command line; the directory vanishes with its QTemporaryDir, which therefore has to
// outlive the runs. In these tests exit code 0 goes with a listing or hits, 1 with marked rows, no
// match or an unreadable file, and 2 with wrong arguments.
QString Fixture(const QTemporaryDir& ADir, const char* AName, const QByteArray& AXml) {
  const QString Path = ADir.filePath(QString::fromLatin1(AName));
  WriteTestFile(Path, AXml);
  return Path;
}

// The expectations below depend on these details: the line break in the abstract, the two themekey
// elements in this order, the capital in "Varnholt", and the elements left out, which the check
// command reports.
const QByteArray KSmall =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<metadata><idinfo><citation><citeinfo><origin>Varnholt</origin><title>Model one</title>"
    "</citeinfo></citation><descript><abstract>Line one\nline two</abstract><purpose>Tests</purpose>"
    "</descript><timeperd><timeinfo><sngdate><caldate>2020</caldate></sngdate></timeinfo>"
    "<current>ground condition</current></timeperd>"
    "<keywords><theme><themekt>None</themekt><themekey>groundwater</themekey>"
    "<themekey>model</themekey></theme></keywords></idinfo></metadata>\n";

}  // namespace

TEST(QuenmarkCatalogCommands, TreeOfTheFreshCatalog) {
  const TProgramRun Run = RunQuenmark({QStringLiteral("tree")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  const QStringList Lines = Run.Out.split(u'\n', Qt::SkipEmptyParts);
  // The count covers unused rows too, so adding or removing a catalog element changes it.
  ASSERT_EQ(Lines.size(), 598);
  // Columns are number, tag, state and value, parted by tabs; an empty value leaves the closing
  // tab. Each level indents by two spaces, so citeinfo, three levels below the root, has six.
  EXPECT_EQ(Lines[0], QStringLiteral("0\tmetadata\tused\t"));
  EXPECT_EQ(Lines[1], QStringLiteral("  1\tidinfo\tused\t"));
  EXPECT_EQ(Lines[3], QStringLiteral("      8\tciteinfo\tused\t"));
  // A fresh record holds no value of the catalog's defaults.
  EXPECT_TRUE(Run.Out.contains(QStringLiteral("\n        2.5.1.2\tsrcscale\tunused\t\n")));

  const TProgramRun Details = RunQuenmark({QStringLiteral("tree"), QStringLiteral("--details")});
  ASSERT_EQ(Details.ExitCode, 0);
  // With --details ten more columns follow the value, and empty ones keep their tabs, so each of
  // these rows has fourteen. The literals start at the number and leave the indentation unchecked.
  EXPECT_TRUE(Details.Out.contains(
      QStringLiteral("4.1.2.2.2.1\tutmzone\tunused\t\tinteger\trequired\tM\t\tcheck box\t135\t"
                     "-60 <= value <= 60\tillegal 0\t\t\n")));
  EXPECT_TRUE(Details.Out.contains(QStringLiteral(
      "4.1.2.1.23.2\tlongcm\tunused\t\tnumber\trequired\tM\t\tcheck box\t90\t-180 <= value < 180\t\t\t\n")));
  EXPECT_TRUE(Details.Out.contains(QStringLiteral(
      "3.3\tptvctinf\tunused\t\tcompound\t\tO\t\tradio spdoinfo\t110\t\t\t\tdeselectable\n")));
}

TEST(QuenmarkCatalogCommands, TreeAndSearchOfARecord) {
  QTemporaryDir Dir;
  const QString File = Fixture(Dir, "small.xml", KSmall);
  const TProgramRun Used = RunQuenmark({QStringLiteral("tree"), File, QStringLiteral("--used")});
  ASSERT_EQ(Used.ExitCode, 0) << Used.Err.toStdString();
  // The line break inside the value is printed as a backslash and an "n", which keeps one element
  // on one line.
  EXPECT_TRUE(Used.Out.contains(QStringLiteral("\n      1.2.1\tabstract\tused\tLine one\\nline two\n")));
  EXPECT_FALSE(Used.Out.contains(QStringLiteral("\tunused\t")));

  const TProgramRun Found = RunQuenmark({QStringLiteral("search"), File, QStringLiteral("O")});
  ASSERT_EQ(Found.ExitCode, 0) << Found.Err.toStdString();
  // Values holding "o" in any letter case, in tree order: origin, title, abstract, ...
  QStringList Tags;
  for (const QString& Line : Found.Out.split(u'\n', Qt::SkipEmptyParts)) Tags << Line.trimmed().section(u'\t', 1, 1);
  // The purpose "Tests" and the date "2020" lie between abstract and current but hold no letter
  // "o", so they are passed over.
  EXPECT_EQ(Tags.mid(0, 4), QString("origin title abstract current").split(u' '));
  EXPECT_TRUE(Tags.contains(QStringLiteral("themekey")));

  // Searching abbreviations compares the tags instead of the values: "key" is in keywords and
  // themekey but not in themekt.
  const TProgramRun Backward = RunQuenmark({QStringLiteral("search"), File, QStringLiteral("key"),
                                            QStringLiteral("--parts"), QStringLiteral("abbreviation"),
                                            QStringLiteral("--used"), QStringLiteral("--backward")});
  ASSERT_EQ(Backward.ExitCode, 0);
  const QStringList Lines = Backward.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 3);
  // Backward reverses the tree order, so the second themekey comes first and the parent keywords
  // last. Repeated elements share one number; only the value tells them apart here.
  EXPECT_EQ(Lines[0], QStringLiteral("        1.6.1.2\tthemekey\tused\tmodel"));
  EXPECT_EQ(Lines[1], QStringLiteral("        1.6.1.2\tthemekey\tused\tgroundwater"));
  EXPECT_EQ(Lines[2], QStringLiteral("    1.6\tkeywords\tused\t"));

  // The record has "Varnholt", so with --case the lower-case term fails; the message goes to the
  // error text and the output stays empty.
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
  // The whole output is compared, so order matters too: rows follow the tree, not the numbers, and
  // 8.2 comes first because citeinfo sits inside idinfo/citation. Children of status and metainfo
  // are listed although the record has neither element. Where a choice is open, as between cntperp
  // and cntorgp, each alternative gets a row.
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

  // The first themekey has a value and the second is empty, so the path ends in [2], counted from
  // one among equal tags. Both sngdate and rngdates are present, which makes the alternatives
  // conflict. Only fragments are compared, as this sparse record is not meant to pin the other
  // rows.
  const TProgramRun Conflict = RunQuenmark({QStringLiteral("check"),
      Fixture(Dir, "conflict.xml", "<metadata><idinfo><keywords><theme><themekey>a</themekey><themekey/>"
                                   "</theme></keywords><timeperd><timeinfo><sngdate/><rngdates/></timeinfo>"
                                   "</timeperd></idinfo></metadata>")});
  EXPECT_EQ(Conflict.ExitCode, 1);
  EXPECT_TRUE(Conflict.Out.contains(QStringLiteral(
      "1.6.1.2\tthemekey\tmissing value\tmetadata/idinfo/keywords/theme/themekey[2]\n")));
  EXPECT_TRUE(Conflict.Out.contains(QStringLiteral(
      "9.3\trngdates\tconflicting alternatives\tmetadata/idinfo/timeperd/timeinfo/rngdates\n")));
}

TEST(QuenmarkCatalogCommands, BadInputGivesClearMessages) {
  QTemporaryDir Dir;
  // Err is a fragment that the error text must contain, since full messages can include the
  // temporary path.
  struct TCase {
    QStringList Args;
    int Exit;
    const char* Err;
  };
  const QString Missing = Dir.filePath(QStringLiteral("missing.xml"));
  const QString Broken = Fixture(Dir, "broken.xml", "<metadata>\n<idinfo>\n</metadata>\n");
  // The search cases name the broken file yet expect exit code 2 and a message about the
  // arguments: these are checked before a fault in the file is reported. In "value,size" only the
  // unknown part is named.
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
