// Records judged against the standard's schema: one fault each, every error of a content,
// the warnings beyond the schema, where the schema is found, and xmllint's verdict on the
// sample records (skipped without ../shared or xmllint).
#include "CatalogBuilderUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataSchemaUnit.h"
#include "MetaDataValidationUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The example record of the repository, which the schema accepts, with CR LF line ends.
QByteArray ExampleRecord() { return ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml")); }

// Makes a faulty copy of a record. The pairs are applied in order, each to the result of the one
// before, and each replaces every occurrence of its text. A text that is not found fails the test,
// so a change to the example record cannot leave a case quietly checking an unaltered one.
QByteArray WithFault(QByteArray ARecord, const QList<std::pair<QByteArray, QByteArray>>& AReplacements) {
  for (const auto& [From, To] : AReplacements) {
    EXPECT_TRUE(ARecord.contains(From)) << From.toStdString();
    ARecord.replace(From, To);
  }
  return ARecord;
}

int LineOf(const QByteArray& ARecord, const QByteArray& AText) {
  const qsizetype At = ARecord.indexOf(AText);
  return At < 0 ? -1 : static_cast<int>(ARecord.left(At).count('\n')) + 1;
}

// Judges the bytes of a record. With AWarnings the record is also opened with the full catalog,
// and the warnings drawn from its tree are handed to the validation to be reported with its
// findings; without it no such warnings are passed in. EXPECT is used because ASSERT cannot stand
// in a function that returns a value.
TMetaDataValidation Validate(const QByteArray& ARecord, bool AWarnings = false) {
  std::vector<TMetaDataFinding> Warnings;
  if (AWarnings) {
    TMetaDataRecord Record(CsdgmCatalogRootBuilder());
    QString Error;
    EXPECT_TRUE(Record.OpenBytes(ARecord, QStringLiteral("record.xml"), Error)) << S(Error);
    Warnings = RecordWarnings(*Record.RootItem());
  }
  return ValidateMetaData(ARecord, QStringLiteral("record.xml"), std::move(Warnings));
}

// Puts each finding on a line of its own, so that a failed check shows what was reported instead
// of only a wrong count.
QString Listing(const TMetaDataValidation& AResult) {
  QStringList Lines;
  for (const TMetaDataFinding& Finding : AResult.Findings) {
    Lines.append(SeverityText(Finding.Severity) + u' ' + FindingLine(Finding) + QStringLiteral("  [") + Finding.Detail + u']');
  }
  return Lines.join(u'\n');
}

}  // namespace

// The baseline for the cases below, which all alter this record. A warning alone would not fail
// this test, since Valid() stays true with warnings, but it would break the exact counts of
// findings further down.
TEST(MetaDataSchemaValidation, TheExampleRecordIsValid) {
  const TMetaDataValidation Result = Validate(ExampleRecord(), true);
  ASSERT_TRUE(Result.Read) << S(Result.Error);
  EXPECT_TRUE(Result.Valid()) << S(Listing(Result));
  EXPECT_EQ(Result.ErrorCount, 0);
}

TEST(MetaDataSchemaValidation, OneFaultEach) {
  const QByteArray Example = ExampleRecord();
  // Cuts out the whole line, from its three tabs to its line end: the closing tag has 11
  // characters and CR LF 2, hence 13. Removing it leaves no blank line, and swapping it with the
  // next keeps the layout.
  const QByteArray Abstract = Example.mid(Example.indexOf("\t\t\t<abstract>"),
                                          Example.indexOf("</abstract>") + 13 - Example.indexOf("\t\t\t<abstract>"));
  // The same cut for the purpose, whose closing tag has 10 characters, so 10 + 2 = 12. The out of
  // order case needs the two lines to be adjacent, as it searches for them joined.
  const QByteArray Purpose = Example.mid(Example.indexOf("\t\t\t<purpose>"),
                                         Example.indexOf("</purpose>") + 12 - Example.indexOf("\t\t\t<purpose>"));
  struct TCase {
    const char* Name;
    QList<std::pair<QByteArray, QByteArray>> Fault;
    TFindingSeverity Severity;
    QByteArray LineOfText;  // the finding's line is the line of this text in the faulty record
    // The number of the element in the standard, or "-" for an element the standard does not have.
    // For a stray attribute or stray text it is the number of the element that holds it.
    QString ID;
    QString Message;  // the finding's message starts with this
  };
  // A missing element has no line, so its finding is expected at its parent. The two date cases
  // differ in kind: "2024-03-18" breaks the form and is an error, while "20240231" has the right
  // form but names a 31 February and is only a warning. In the last case the tags are part of the
  // searched texts, so the second replacement cannot undo the first although the values are
  // swapped.
  const QList<TCase> Cases = {
      {"missing mandatory element", {{Abstract, ""}}, fsError, "<descript>", QStringLiteral("1.2.1"),
       QStringLiteral("1.2.1 Abstract is missing from 1.2 Description")},
      {"out of order", {{Abstract + Purpose, Purpose + Abstract}}, fsError, "<purpose>", QStringLiteral("1.2.2"),
       QStringLiteral("1.2.2 Purpose is out of order in 1.2 Description")},
      {"repeated", {{"<progress>Complete</progress>", "<progress>Complete</progress><progress>Complete</progress>"}},
       fsError, "<progress>", QStringLiteral("1.4.1"),
       QStringLiteral("1.4.1 Progress is given more than once in 1.4 Status, which takes it once")},
      {"unknown element", {{"</abstract>", "</abstract>\r\n<foo>bar</foo>"}}, fsError, "<foo>", QStringLiteral("-"),
       QStringLiteral("element foo is not part of the standard (kept as it is)")},
      {"attribute", {{"<abstract>", "<abstract lang=\"en\">"}}, fsError, "<abstract", QStringLiteral("1.2.1"),
       QStringLiteral("attribute lang of 1.2.1 Abstract is not part of the standard (kept as it is)")},
      {"mixed text", {{"<descript>", "<descript>stray words"}}, fsError, "<descript>", QStringLiteral("1.2"),
       QStringLiteral("1.2 Description holds text \"stray words\", but the standard gives it only elements")},
      {"date not in the standard's form", {{"<metd>20240318</metd>", "<metd>2024-03-18</metd>"}}, fsError, "<metd>",
       QStringLiteral("7.1"), QStringLiteral("7.1 Metadata Date \"2024-03-18\" is not a date in the standard's form")},
      {"value not in a closed list", {{"<progress>Complete</progress>", "<progress>Done</progress>"}}, fsError,
       "<progress>", QStringLiteral("1.4.1"),
       QStringLiteral("1.4.1 Progress \"Done\" is not one of the standard's values (\"Complete\", \"In work\", \"Planned\")")},
      {"three-digit zone",
       {{"<utm>", "<spcs>"}, {"<utmzone>13</utmzone>", "<spcszone>123</spcszone>"}, {"</utm>", "</spcs>"}}, fsError,
       "<spcszone>", QStringLiteral("4.1.2.2.4.1"),
       QStringLiteral("4.1.2.2.4.1 SPCS Zone Identifier \"123\" is not in the form the standard takes")},
      {"dangling source used", {{"2023.</procdesc>", "2023.</procdesc><srcused>A</srcused>"}}, fsWarning, "<srcused>",
       QStringLiteral("2.5.2.2"), QStringLiteral("2.5.2.2 Source Used Citation Abbreviation \"A\" names no source")},
      {"date that does not exist", {{"<metd>20240318</metd>", "<metd>20240231</metd>"}}, fsWarning, "<metd>",
       QStringLiteral("7.1"), QStringLiteral("7.1 Metadata Date \"20240231\"")},
      {"south above north",
       {{"<northbc>40.493171</northbc>", "<northbc>40.470618</northbc>"}, {"<southbc>40.470618</southbc>", "<southbc>40.493171</southbc>"}},
       fsWarning, "<bounding>", QStringLiteral("1.5.1"),
       QStringLiteral("1.5.1 Bounding Coordinates: its south bounding coordinate lies north of its north one")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The line is looked up in the altered bytes, because a fault can shift the lines: taking out
    // the abstract moves all that follows up by one.
    const QByteArray Faulty = WithFault(Example, Case.Fault);
    const TMetaDataValidation Result = Validate(Faulty, true);
    ASSERT_TRUE(Result.Read) << S(Result.Error);
    // Exactly one finding, so a fault must not set off others that merely follow from it. It is an
    // ASSERT because front() needs a finding to be there.
    ASSERT_EQ(Result.Findings.size(), 1u) << S(Listing(Result));
    const TMetaDataFinding& Found = Result.Findings.front();
    EXPECT_EQ(Found.Severity, Case.Severity);
    // Only errors make a record invalid; one with a warning still counts as valid.
    EXPECT_EQ(Result.Valid(), Case.Severity == fsWarning);
    EXPECT_EQ(Found.Line, LineOf(Faulty, Case.LineOfText));
    EXPECT_EQ(Found.ID, Case.ID);
    EXPECT_TRUE(Found.Message.startsWith(Case.Message)) << S(Found.Message);
    EXPECT_FALSE(Found.Detail.isEmpty());
  }
}

// Mandatory-if-applicable elements whose definition says when they apply: where one applies
// and is not there, a warning at the line of the element it belongs in; where it is there,
// or does not apply, nothing.
TEST(MetaDataSchemaValidation, ElementsThatApplyButAreMissing) {
  const QByteArray Example = ExampleRecord();
  // Here the cut ends with the closing tag, 10 characters, and leaves the line end in place for
  // whatever is put in its stead.
  const QByteArray GridSystem = Example.mid(Example.indexOf("<gridsys>"), Example.indexOf("</gridsys>") + 10 - Example.indexOf("<gridsys>"));
  // Builds the replacement that swaps the grid system for a map projection with the given name and
  // parameters. The parameters element starts a line of its own, so a warning placed there can be
  // told from one at the projection or its name.
  const auto Projection = [&GridSystem](const QByteArray& AName, const QByteArray& AParameters) {
    return std::pair<QByteArray, QByteArray>{GridSystem, "<mapproj>\r\n<mapprojn>" + AName + "</mapprojn>\r\n<mapprojp>\r\n" +
                                                            AParameters + "\r\n</mapprojp>\r\n</mapproj>"};
  };
  // Keeps the date and adds a time beside it; 1530 is a time of day, which is what calls for the
  // time convention.
  const QByteArray TimeOfDay = "<procdate>2023</procdate><proctime>1530</proctime>";
  // The place is the element that should hold the missing one, as the missing one has no line
  // itself.
  struct TExpected {
    QByteArray LineOfText;
    QString ID;
    QString Message;
  };
  struct TCase {
    const char* Name;
    QList<std::pair<QByteArray, QByteArray>> Change;
    QList<TExpected> Warnings;
  };
  // Most conditions are tried both ways, with the element absent and present, so a check that
  // warns too often fails as well as one that stays silent. "Unknown" in a time element is no time
  // of day and asks for nothing. Where either of two parameters will do, a single warning names
  // both. The lower-case "mercator" has all its parameters and must not be taken for a projection
  // the standard does not define, which would ask for a definition.
  const QList<TCase> Cases = {
      {"a time of day without the time convention",
       {{"<procdate>2023</procdate>", TimeOfDay}},
       {{"<metainfo>", QStringLiteral("7.7"),
         QStringLiteral("7.7 Metadata Time Convention applies (because the record gives a time of day in 2.5.2.4 Process "
                        "Time \"1530\") but is missing from 7 Metadata Reference Information")}}},
      {"a time of day with the time convention",
       {{"<procdate>2023</procdate>", TimeOfDay}, {"</metstdv>", "</metstdv>\r\n<mettc>local time</mettc>"}},
       {}},
      {"a time that is no time of day", {{"<pubdate>2024</pubdate>", "<pubdate>2024</pubdate><pubtime>Unknown</pubtime>"}}, {}},
      {"voxels without the vertical count",
       {{"<rasttype>Grid Cell</rasttype>", "<rasttype>Voxel</rasttype>"}, {"<vrtcount>2</vrtcount>", ""}},
       {{"<rastinfo>", QStringLiteral("3.4.4"),
         QStringLiteral("3.4.4 Vertical Count applies (because 3.4.1 Raster Object Type is \"Voxel\", a volumetric raster "
                        "object) but is missing from 3.4 Raster Object Information")}}},
      {"voxels with the vertical count", {{"<rasttype>Grid Cell</rasttype>", "<rasttype>Voxel</rasttype>"}}, {}},
      {"grid cells without the vertical count", {{"<vrtcount>2</vrtcount>", ""}}, {}},
      {"a projection's parameters, two missing",
       {Projection("Transverse Mercator", "<sfctrmer>0.9996</sfctrmer><longcm>-105.0</longcm><feast>500000.0</feast>")},
       {{"<mapprojp>", QStringLiteral("4.1.2.1.23.3"),
         QStringLiteral("4.1.2.1.23.3 Latitude of Projection Origin applies (because 4.1.2.1.1 Map Projection Name is "
                        "\"Transverse Mercator\") but is missing from 4.1.2.1.23 Map Projection Parameters")},
        {"<mapprojp>", QStringLiteral("4.1.2.1.23.5"),
         QStringLiteral("4.1.2.1.23.5 False Northing applies (because 4.1.2.1.1 Map Projection Name is "
                        "\"Transverse Mercator\") but is missing from 4.1.2.1.23 Map Projection Parameters")}}},
      {"a projection's parameters, an alternative missing",
       {Projection("Mercator", "<longcm>-105.0</longcm><feast>0.0</feast><fnorth>0.0</fnorth>")},
       {{"<mapprojp>", QStringLiteral("4.1.2.1.23.1"),
         QStringLiteral("one of 4.1.2.1.23.1 Standard Parallel or 4.1.2.1.23.6 Scale Factor at Equator applies (because "
                        "4.1.2.1.1 Map Projection Name is \"Mercator\") but is missing from 4.1.2.1.23 Map Projection "
                        "Parameters")}}},
      {"a projection's parameters, all there",
       {Projection("mercator", "<sfequat>1.0</sfequat><longcm>-105.0</longcm><feast>0.0</feast><fnorth>0.0</fnorth>")},
       {}},
      {"a projection the standard does not define",
       {Projection("Local Oblique Cone", "<feast>0.0</feast><fnorth>0.0</fnorth>")},
       {{"<mapprojp>", QStringLiteral("4.1.2.1.23.18"),
         QStringLiteral("4.1.2.1.23.18 Other Projection's Definition applies (because 4.1.2.1.1 Map Projection Name "
                        "\"Local Oblique Cone\" is none of the standard's projections) but is missing from 4.1.2.1.23 "
                        "Map Projection Parameters")}}},
      {"a projection the standard does not define, defined",
       {Projection("Local Oblique Cone", "<feast>0.0</feast><fnorth>0.0</fnorth><otherprj>A cone through two parallels</otherprj>")},
       {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QByteArray Changed = WithFault(Example, Case.Change);
    const TMetaDataValidation Result = Validate(Changed, true);
    ASSERT_TRUE(Result.Read) << S(Result.Error);
    // The altered records must still satisfy the schema: what is missing here is optional to it,
    // so only warnings may appear.
    EXPECT_TRUE(Result.Valid()) << S(Listing(Result));
    // The expected warnings are compared by position, so their order matters too: for Transverse
    // Mercator, 4.1.2.1.23.3 comes before 4.1.2.1.23.5. The count is asserted first because the
    // loop indexes the findings.
    ASSERT_EQ(Result.Findings.size(), static_cast<size_t>(Case.Warnings.size())) << S(Listing(Result));
    for (qsizetype I = 0; I < Case.Warnings.size(); ++I) {
      const TMetaDataFinding& Found = Result.Findings[static_cast<size_t>(I)];
      EXPECT_EQ(Found.Severity, fsWarning);
      EXPECT_EQ(Found.Line, LineOf(Changed, Case.Warnings[I].LineOfText));
      EXPECT_EQ(Found.ID, Case.Warnings[I].ID);
      // The whole message is compared, since its reason, the part in brackets, quotes the value
      // that makes the element apply.
      EXPECT_EQ(Found.Message, Case.Warnings[I].Message);
      EXPECT_TRUE(Found.Detail.startsWith(QStringLiteral("mandatory if applicable: the definition of "))) << S(Found.Detail);
    }
  }
}

// libxml2 judges no more of a content after its first misfit; the validation goes on.
TEST(MetaDataSchemaValidation, EveryErrorOfAContent) {
  const QByteArray Example = ExampleRecord();
  const QByteArray Abstract = Example.mid(Example.indexOf("\t\t\t<abstract>"),
                                          Example.indexOf("</abstract>") + 13 - Example.indexOf("\t\t\t<abstract>"));
  // Three misfits fall in one content, the description: no abstract, the unknown foo, and a second
  // supplinf. The others lie in elements further on. The date cut to "2024" is no fault, since a
  // year alone is accepted, so only bar is reported there.
  const QByteArray Faulty = WithFault(Example, {{Abstract, ""},
                                                {"</purpose>", "</purpose><foo/><supplinf>a</supplinf><supplinf>b</supplinf>"},
                                                {"<progress>Complete</progress>", "<progress>Done</progress>"},
                                                {"<metd>20240318</metd>", "<metd>2024</metd><bar/>"}});
  // Without the record's warnings, so that the list below can be compared whole.
  const TMetaDataValidation Result = Validate(Faulty);
  ASSERT_TRUE(Result.Read);
  QStringList Messages;
  for (const TMetaDataFinding& Found : Result.Findings) {
    Messages.append(Found.Message);
  }
  // The messages are expected in document order, with the missing abstract ahead of the elements
  // that follow its place.
  EXPECT_EQ(Messages, (QStringList{
                          QStringLiteral("1.2.1 Abstract is missing from 1.2 Description"),
                          QStringLiteral("element foo is not part of the standard (kept as it is)"),
                          QStringLiteral("1.2.3 Supplemental Information is given more than once in 1.2 Description, which takes it once"),
                          QStringLiteral("1.4.1 Progress \"Done\" is not one of the standard's values (\"Complete\", \"In work\", \"Planned\")"),
                          QStringLiteral("element bar is not part of the standard (kept as it is)"),
                      }))
      << S(Listing(Result));
  // The paths name the elements as the editor's tree does, and lines follow the file.
  EXPECT_EQ(Result.Findings[0].Path, QStringLiteral("metadata/idinfo/descript/abstract"));
  // The repeat is blamed on the second element, and the path counts from 1, so it ends in [2]. An
  // element without such siblings, like the abstract above, has no number.
  EXPECT_EQ(Result.Findings[2].Path, QStringLiteral("metadata/idinfo/descript/supplinf[2]"));
  // Searching with the "b" picks the second element; both stand on the line of the purpose, as the
  // replacement adds no line end.
  EXPECT_EQ(Result.Findings[2].Line, LineOf(Faulty, "<supplinf>b"));
}

// idinfo is never closed, so the text is not well-formed XML. Valid() must then be false although
// there was nothing to judge, and the error names the file and the line, 1 because the text has no
// line end.
TEST(MetaDataSchemaValidation, WhatDoesNotReadHasNoVerdict) {
  const TMetaDataValidation Result = ValidateMetaData("<metadata><idinfo></metadata>", QStringLiteral("broken.xml"));
  EXPECT_FALSE(Result.Read);
  EXPECT_FALSE(Result.Valid());
  EXPECT_TRUE(Result.Error.startsWith(QStringLiteral("broken.xml: line 1: "))) << S(Result.Error);
}

TEST(MetaDataSchemaValidation, SchemaFoundBesideTheProgramAndInTheInstallPrefix) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QByteArray Schema = ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/metadata/schema/csdgm-schema.xsd"));
  // At first only the install prefix holds a copy, so the first lookup has to go from bin to its
  // sibling share. Writing the copy beside the program earlier would hide that path.
  WriteTestFile(Dir.filePath(QStringLiteral("share/ravelstow/Help/csdgm-schema.xsd")), Schema);
  QDir().mkpath(Dir.filePath(QStringLiteral("bin")));
  EXPECT_EQ(FindSchemaFile(Dir.filePath(QStringLiteral("bin"))),
            QDir::cleanPath(Dir.filePath(QStringLiteral("share/ravelstow/Help/csdgm-schema.xsd"))));
  WriteTestFile(Dir.filePath(QStringLiteral("bin/Help/csdgm-schema.xsd")), Schema);
  // Now both copies exist, and the one in Help beside the program wins.
  EXPECT_EQ(FindSchemaFile(Dir.filePath(QStringLiteral("bin"))),
            QDir::cleanPath(Dir.filePath(QStringLiteral("bin/Help/csdgm-schema.xsd"))));
  // The tests themselves find the build tree's copy, the repository's schema.
  EXPECT_EQ(ReadTestFile(SchemaFile()), Schema);
}

// The verdict and the lines of xmllint's errors on the sample records.
TEST(MetaDataSchemaValidation, AgreesWithXmllintOnTheSamples) {
  const QString Shared = SharedDataDir();
  if (Shared.isEmpty()) {
    GTEST_SKIP() << "../shared (the sample records) is absent";
  }
  // findExecutable() gives an empty string when the program is not on the PATH; the test is then
  // skipped, as it has nothing to compare with.
  if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
    GTEST_SKIP() << "xmllint is not installed";
  }
  const QDir Samples(Shared + QStringLiteral("/samples/metadata"));
  const QStringList Files = Samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(Files.isEmpty());
  // Captures the line number of a schema error: "a.xml:12: element foo: Schemas validity error"
  // gives 12. Other output, such as the closing verdict on the file, does not match.
  static const QRegularExpression ErrorLine(QStringLiteral("^.*?:(\\d+): element .*Schemas validity error"));
  for (const QString& Name : Files) {
    SCOPED_TRACE(S(Name));
    const QString File = Samples.filePath(Name);
    QProcess Lint;
    // xmllint gets the schema file that SchemaFile() finds, so that both sides judge by the same
    // rules.
    Lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), SchemaFile(), File});
    // Waits up to a minute; the result is also false if the process could not be started.
    ASSERT_TRUE(Lint.waitForFinished(60000));
    // A set, so several errors on one line count once.
    QSet<int> LintLines;
    for (const QString& Line : QString::fromUtf8(Lint.readAllStandardError()).split(u'\n')) {
      if (const QRegularExpressionMatch Match = ErrorLine.match(Line); Match.hasMatch()) {
        LintLines.insert(Match.captured(1).toInt());
      }
    }
    const TMetaDataValidation Result = ValidateMetaDataFile(File, false);
    ASSERT_TRUE(Result.Read) << S(Result.Error);
    // xmllint ends with exit code 0 only if the record is valid, so the two verdicts have to agree
    // in both directions.
    EXPECT_EQ(Result.Valid(), Lint.exitCode() == 0);
    QSet<int> OurLines;
    for (const TMetaDataFinding& Found : Result.Findings) {
      OurLines.insert(Found.Line);
    }
    // Contains here asks for a superset: each line xmllint names must be among ours, but ours may
    // have more, because the validation goes on after the first misfit of a content. If xmllint
    // names 12 and 40, then 12, 15 and 40 pass, and 12 alone fails.
    EXPECT_TRUE(OurLines.contains(LintLines)) << S(Listing(Result));
    // There is at least one error for each distinct line, so the count cannot be smaller than the
    // set.
    EXPECT_GE(Result.ErrorCount, static_cast<int>(LintLines.size()));
  }
}
