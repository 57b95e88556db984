// Extension rules: the lookup key of a file name, the categories, the list's sorts, the
// default table's structure, and Extensions.xml reading and writing.
#include "rules/ExtensionTypeUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "StringHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Covers the rules from file name to disk: cutting the compound extension out of a name, mapping
// types to captions and FileType values, the shape of the default table, the three sorts, and
// reading and writing Extensions.xml. The reading tests put a file over the defaults or over an
// empty list and then look at single rules through FindExact and CountExact, which respect letter
// case and so show which spelling survived. ExtensionsXml supplies the same frame for input files
// and for the expected output. Files are written in a temporary folder of each test, and the one
// test that changes the environment puts it back.
TEST(ExtractCompoundExtension, TakesTheRunOfExtensionsUpToReference) {
  // The key starts at the first dot of the bare file name, except that a ".reference" part, in
  // either letter case, moves the start to itself: "x.y.reference.nam" gives ".reference.nam".
  // Dots in folders do not count, with slashes or backslashes, and a drive prefix is skipped as
  // well. A lone trailing dot gives ".", and letter case is kept.
  const struct {
    const char* Name;
    const char* Key;
  } Cases[] = {
      {"model.rch.R_Mult1", ".rch.R_Mult1"},
      {"a.b.dis", ".b.dis"},
      {"run.reference.nam", ".reference.nam"},
      {"x.y.reference.nam", ".reference.nam"},
      {"x.y.REFERENCE.nam", ".REFERENCE.nam"},
      {"grid.reference", ".reference"},
      {"model.", "."},
      {"README", ""},
      {"/data/run.v2/README", ""},
      {"C:\\runs\\v1.2\\model.NAM", ".NAM"},
      {"C:model.lst", ".lst"},
      {"/data/run.v2/Model.Final.DIS", ".Final.DIS"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ExtractCompoundExtension(QString::fromLatin1(Case.Name)), QString::fromLatin1(Case.Key))
        << Case.Name;
  }
}

TEST(ExtensionType, CaptionsAndFileTypeValues) {
  const QStringList& Captions = ExtensionTypeCaptions();
  // Stops the test on a wrong size, because the captions are indexed by type below.
  ASSERT_EQ(Captions.size(), ExtensionTypeCount);
  EXPECT_EQ(Captions.first(), QStringLiteral("Model input"));
  EXPECT_EQ(Captions[etSolutexOutput], QStringLiteral("SOLUTEX output"));
  EXPECT_EQ(Captions.last(), QStringLiteral("Ancillary"));
  EXPECT_EQ(ExtensionFileTypeValue(etTrackwellInput), QStringLiteral("TRACKWELL_Input"));
  EXPECT_EQ(ExtensionFileTypeValue(etTallywickOutput), QStringLiteral("Tallywick_Output"));
  // Starts with a type that none of the calls below should give, so the first comparison proves
  // the variable was written.
  TExtensionType Type = etAncillary;
  // The value for model output is just "output", not the caption; reading ignores letter case,
  // although writing uses a fixed spelling.
  ASSERT_TRUE(ExtensionTypeFromFileTypeValue(QStringLiteral("output"), Type));
  EXPECT_EQ(Type, etModelOutput);
  ASSERT_TRUE(ExtensionTypeFromFileTypeValue(QStringLiteral("trackwell_OUTPUT"), Type));
  EXPECT_EQ(Type, etTrackwellOutput);
  // Captions are for display and are refused as FileType values, and so is an empty string.
  EXPECT_FALSE(ExtensionTypeFromFileTypeValue(QStringLiteral("Model input"), Type));
  EXPECT_FALSE(ExtensionTypeFromFileTypeValue(QString(), Type));
}

TEST(DefaultExtensions, TableHasTheExpectedStructure) {
  TExtensionList List;
  List.SetDefaultExtensions();
  ASSERT_EQ(List.Count(), 369);
  ASSERT_EQ(DefaultExtensionCount(), 369);

  int PerType[ExtensionTypeCount] = {};
  int Compound = 0;
  int Twins = 0;
  int Wildcards = 0;
  int CompoundWildcards = 0;
  int OutputWildcards = 0;
  int MaxLength = 0;
  QSet<QString> Keys;
  QSet<QString> Descriptions;
  QHash<QString, QString> DescriptionByExtension;
  // Filled in a pass of its own, so a twin finds its base rule wherever the two stand in the list.
  for (int I = 0; I < List.Count(); ++I) {
    DescriptionByExtension.insert(List[I]->Extension, List[I]->Description);
  }
  for (int I = 0; I < List.Count(); ++I) {
    const TExtensionObject* Rule = List[I];
    const QString& Ext = Rule->Extension;
    ++PerType[Rule->ExtensionType];
    EXPECT_TRUE(Ext.startsWith(QLatin1Char('.'))) << Ext.toStdString();
    // Stricter than the list itself, which accepts case twins: among the defaults a second
    // spelling would be a rule that can never apply.
    EXPECT_FALSE(Keys.contains(AsciiLower(Ext))) << "repeated ignoring case: " << Ext.toStdString();
    Keys.insert(AsciiLower(Ext));
    MaxLength = std::max(MaxLength, static_cast<int>(Ext.size()));
    const bool Compounded = Ext.count(QLatin1Char('.')) > 1;
    // Tested before the compound case because a twin such as ".nam.archive" has two dots as well
    // and would be counted there.
    if (Ext.endsWith(QLatin1String(".archive"))) {
      ++Twins;
      // Cuts the 8 characters of ".archive", so ".nam.archive" becomes ".nam"; a twin must carry
      // the description of its base rule.
      const QString Base = Ext.chopped(8);
      ASSERT_TRUE(DescriptionByExtension.contains(Base)) << Ext.toStdString();
      EXPECT_EQ(DescriptionByExtension.value(Base), Rule->Description) << Ext.toStdString();
    } else if (Compounded) {
      ++Compound;
    }
    if (Ext.contains(QLatin1Char('*'))) {
      ++Wildcards;
      // The first star must be the last character, which also rules out a second star.
      EXPECT_EQ(Ext.indexOf(QLatin1Char('*')), Ext.size() - 1) << Ext.toStdString();
      // A compound wildcard counts in Compound too, so the 6 found here are among the 30 expected
      // below.
      CompoundWildcards += Compounded ? 1 : 0;
      OutputWildcards += ExtensionFileTypeValue(Rule->ExtensionType).endsWith(QLatin1String("Output")) ? 1 : 0;
    }
    EXPECT_GE(Rule->Description.size(), 15) << Ext.toStdString();
    EXPECT_LE(Rule->Description.size(), 116) << Ext.toStdString();
    Descriptions.insert(Rule->Description);
    if (I > 0) {
      EXPECT_LE(CompareIgnoringCase(List[I - 1]->Extension, Ext), 0) << "not sorted at " << I;
    }
  }
  // Indexed by the numeric value of the type, so the order must follow the enum. The numbers add
  // up to 369, and two types have no default rule.
  const int Expected[ExtensionTypeCount] = {152, 151, 9, 10, 3, 3, 10, 10, 0, 0, 21};
  for (int T = 0; T < ExtensionTypeCount; ++T) {
    EXPECT_EQ(PerType[T], Expected[T]) << ExtensionTypeCaptions()[T].toStdString();
  }
  EXPECT_EQ(Compound, 30);
  EXPECT_EQ(Twins, 9);
  EXPECT_EQ(Wildcards, 9);
  EXPECT_EQ(CompoundWildcards, 6);
  EXPECT_EQ(OutputWildcards, 2);
  EXPECT_LE(MaxLength, 22);
  // 24 fewer than the 369 rules; the 9 twins account for 9 of these repeats by design.
  EXPECT_EQ(Descriptions.size(), 345);
}

TEST(ExtensionList, SortsByExtensionTypeAndDescription) {
  TExtensionList List;
  // The mixed case is deliberate: in a plain character order ".Wel" would come before ".dis", and
  // description "D" before "b".
  List.Add(QStringLiteral(".Wel"), etModelInput, QStringLiteral("b"));
  List.Add(QStringLiteral(".shp"), etAncillary, QStringLiteral("A"));
  List.Add(QStringLiteral(".end"), etTrackwellOutput, QStringLiteral("c"));
  List.Add(QStringLiteral(".dis"), etModelInput, QStringLiteral("D"));
  // Holds the list by reference, so each call reports the order of that moment.
  const auto Order = [&List] {
    QStringList Result;
    for (int I = 0; I < List.Count(); ++I) Result << List[I]->Extension;
    return Result.join(QLatin1Char(' '));
  };
  List.SortRecords();
  EXPECT_EQ(Order(), QStringLiteral(".dis .end .shp .Wel"));
  // Type comes first, in enum order, then the extension: the two input rules lead, followed by the
  // Trackwell output and the ancillary rule.
  List.SortFunction();
  EXPECT_EQ(Order(), QStringLiteral(".dis .Wel .end .shp"));
  // The descriptions run A, b, c, D, which mixes the types and extensions again.
  List.SortDescription();
  EXPECT_EQ(Order(), QStringLiteral(".shp .Wel .end .dis"));

  TExtensionList Defaults;
  Defaults.SetDefaultExtensions();
  Defaults.SortFunction();
  EXPECT_EQ(Defaults[0]->ExtensionType, etModelInput);
  // The defaults hold 152 model input rules, so they fill indexes 0 to 151 and the first output
  // rule stands at 152.
  EXPECT_EQ(Defaults[151]->ExtensionType, etModelInput);
  EXPECT_EQ(Defaults[152]->ExtensionType, etModelOutput);
  EXPECT_EQ(Defaults[Defaults.Count() - 1]->ExtensionType, etAncillary);
  for (int I = 1; I < Defaults.Count(); ++I) {
    ASSERT_LE(Defaults[I - 1]->ExtensionType, Defaults[I]->ExtensionType);
    if (Defaults[I - 1]->ExtensionType == Defaults[I]->ExtensionType) {
      ASSERT_LE(CompareIgnoringCase(Defaults[I - 1]->Extension, Defaults[I]->Extension), 0);
    }
  }
}

namespace {

// An Extensions.xml body in the program's style around the given items.
QByteArray ExtensionsXml(const QByteArray& AItems) {
  return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Model_Extensions>\r\n") +
         AItems + QByteArray("</Model_Extensions>\r\n");
}

// Compares with letter case and returns the first hit, or null. This is not the rule lookup, which
// ignores case.
const TExtensionObject* FindExact(const TExtensionList& AList, const QString& AExtension) {
  for (int I = 0; I < AList.Count(); ++I) {
    if (AList[I]->Extension == AExtension) return AList[I];
  }
  return nullptr;
}

int CountExact(const TExtensionList& AList, const QString& AExtension) {
  int Count = 0;
  for (int I = 0; I < AList.Count(); ++I) Count += AList[I]->Extension == AExtension ? 1 : 0;
  return Count;
}

}  // namespace

TEST(ExtensionsFile, OverlaysTheDefaults) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("Extensions.xml"));
  // Three items, ".DIS", ".wel" and ".lst", meet defaults; the other five are new. The element
  // called Other is read like the rest, so the element name does not matter.
  WriteTestFile(FileName, ExtensionsXml(
      "  <Extension_Item FileType=\"output\" Description=\"Renamed\">.DIS</Extension_Item>\r\n"
      "  <Extension_Item FileType=\"Input\">.wel</Extension_Item>\r\n"
      "  <Extension_Item FileType=\"ancillary\" Description=\"\">.lst</Extension_Item>\r\n"
      "  <Extension_Item FileType=\"SOLUTEX_OUTPUT\">.Mine</Extension_Item>\r\n"
      "  <Extension_Item FileType=\"Other_Input\" Description=\"Twice\">.twice</Extension_Item>\r\n"
      "  <Other FileType=\"Other_Input\" Description=\"Twice again\">.twice</Other>\r\n"
      "  <Extension_Item FileType=\"Other_Input\" Description=\"Padded\">\r\n    .txt\r\n  </Extension_Item>\r\n"
      // A control character (which saving drops) after the extension's line break.
      "  <Extension_Item FileType=\"Other_Input\" Description=\"Control\">.ctl\r\x15\r\n  </Extension_Item>\r\n"));
  TExtensionList List;
  List.SetDefaultExtensions();
  // Copied before the read, so there is an untouched value to compare with afterwards.
  const QString WelDescription = FindExact(List, QStringLiteral(".wel"))->Description;
  QString Error;
  ASSERT_TRUE(ReadExtensionsFile(List, FileName, Error)) << Error.toStdString();

  // The five additions are ".Mine", ".twice" twice, ".txt" and ".ctl".
  EXPECT_EQ(List.Count(), 369 + 5);
  // The blanks around an extension written on a line of its own are dropped.
  ASSERT_NE(FindExact(List, QStringLiteral(".txt")), nullptr);
  EXPECT_EQ(FindExact(List, QStringLiteral(".txt"))->Description, QStringLiteral("Padded"));
  // The carriage returns and the control character behind the extension are cut off too; otherwise
  // the exact search would miss it.
  ASSERT_NE(FindExact(List, QStringLiteral(".ctl")), nullptr);
  // A default matched ignoring case keeps its own letter case and takes type and description.
  EXPECT_EQ(FindExact(List, QStringLiteral(".DIS")), nullptr);
  const TExtensionObject* Dis = FindExact(List, QStringLiteral(".dis"));
  ASSERT_NE(Dis, nullptr);
  EXPECT_EQ(Dis->ExtensionType, etModelOutput);
  EXPECT_EQ(Dis->Description, QStringLiteral("Renamed"));
  // No Description attribute: the default description stays; an empty one replaces it.
  EXPECT_EQ(FindExact(List, QStringLiteral(".wel"))->Description, WelDescription);
  EXPECT_EQ(FindExact(List, QStringLiteral(".lst"))->ExtensionType, etAncillary);
  EXPECT_TRUE(FindExact(List, QStringLiteral(".lst"))->Description.isEmpty());
  // New rules keep the file's letter case; a repeated new extension is added twice.
  const TExtensionObject* Mine = FindExact(List, QStringLiteral(".Mine"));
  ASSERT_NE(Mine, nullptr);
  EXPECT_EQ(Mine->ExtensionType, etSolutexOutput);
  EXPECT_TRUE(Mine->Description.isEmpty());
  EXPECT_EQ(CountExact(List, QStringLiteral(".twice")), 2);
  // Defaults the file does not name survive.
  EXPECT_NE(FindExact(List, QStringLiteral(".shp")), nullptr);
  // Reading ends with a sort, so the new rules stand among the defaults and not at the end.
  for (int I = 1; I < List.Count(); ++I) {
    ASSERT_LE(CompareIgnoringCase(List[I - 1]->Extension, List[I]->Extension), 0);
  }
}

// A file holding two rules for one extension in two letter cases keeps both and says which
// applies; read again after a save, nothing is lost.
TEST(ExtensionsFile, CaseTwinsAreReadWithAWarningNamingTheRuleThatApplies) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("Extensions.xml"));
  // The root has another name here than in the files the program writes, and it is accepted. The
  // list starts empty, so both rules come from the file.
  WriteTestFile(FileName, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Extensions>\r\n"
                          "<Extension_Item FileType=\"Input\" Description=\"lower\">.xyz</Extension_Item>\r\n"
                          "<Extension_Item FileType=\"Output\" Description=\"upper\">.XYZ</Extension_Item>\r\n"
                          "</Extensions>\r\n");
  TExtensionList List;
  QString Error;
  QStringList Warnings;
  ASSERT_TRUE(ReadExtensionsFile(List, FileName, Error, &Warnings)) << Error.toStdString();
  ASSERT_EQ(List.Count(), 2);
  // One warning for the pair: it names the later rule first, then the earlier one with its
  // description in brackets, because the earlier one applies.
  EXPECT_EQ(Warnings, QStringList{QDir::toNativeSeparators(FileName) +
                                  QStringLiteral(" holds a rule for \".XYZ\" beside the rule for \".xyz\"; the two "
                                                 "differ only in letter case, so only the rule for \".xyz\" (lower) "
                                                 "applies.")});
  // The same file is overwritten and read into a new list, so a twin lost on either way would show
  // in the count.
  ASSERT_TRUE(WriteExtensionsFile(List, FileName, Error)) << Error.toStdString();
  TExtensionList Again;
  ASSERT_TRUE(ReadExtensionsFile(Again, FileName, Error));
  EXPECT_EQ(Again.Count(), 2);
}

TEST(ExtensionsFile, WritesSortedRulesInTheProgramStyle) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("Extensions.xml"));
  TExtensionList List;
  // Added in reverse of the sorted order, so the expected text shows that writing sorts.
  List.Add(QStringLiteral(".wel"), etModelInput, QStringLiteral("Wells & <pumps>"));
  List.Add(QStringLiteral(".rch.R_Mult*"), etTrackwellOutput, QString());
  List.Add(QStringLiteral(".Abc"), etAncillary, QStringLiteral("A \"quoted\" one"));
  QString Error;
  ASSERT_TRUE(WriteExtensionsFile(List, FileName, Error)) << Error.toStdString();
  // Compares every byte, including the mark and the line ends. Within an attribute the quote, "&"
  // and "<" are escaped but ">" is not. An empty description is still written out, since a missing
  // attribute would mean "keep the default" when the file is read over the defaults.
  EXPECT_EQ(ReadTestFile(FileName),
            ExtensionsXml("  <Extension_Item FileType=\"Ancillary\" Description=\"A &quot;quoted&quot; one\">.Abc</Extension_Item>\r\n"
                          "  <Extension_Item FileType=\"TRACKWELL_Output\" Description=\"\">.rch.R_Mult*</Extension_Item>\r\n"
                          "  <Extension_Item FileType=\"Input\" Description=\"Wells &amp; &lt;pumps>\">.wel</Extension_Item>\r\n"));
  // The live list is left in the saved order.
  EXPECT_EQ(List[0]->Extension, QStringLiteral(".Abc"));
  EXPECT_EQ(List[2]->Extension, QStringLiteral(".wel"));

  // Reading it back over an empty list gives the same rules.
  TExtensionList Back;
  ASSERT_TRUE(ReadExtensionsFile(Back, FileName, Error)) << Error.toStdString();
  // Exactly three: the reader adds no defaults of its own, so a caller who wants them sets them
  // first.
  ASSERT_EQ(Back.Count(), 3);
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Back[I]->Extension, List[I]->Extension);
    EXPECT_EQ(Back[I]->ExtensionType, List[I]->ExtensionType);
    EXPECT_EQ(Back[I]->Description, List[I]->Description);
  }
}

TEST(ExtensionsFile, BadFilesNameTheFileAndKeepWhatWasRead) {
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Message;  // after "<file>: "
  } Cases[] = {
      {"not well-formed", ExtensionsXml("  <Extension_Item FileType=\"Input\">.dis</Extension_Itm>\r\n"),
       "line 3: "},
      {"no FileType",
       ExtensionsXml("  <Extension_Item FileType=\"Output\" Description=\"Changed\">.dis</Extension_Item>\r\n"
                     "  <Extension_Item FileType=\"Input\">.zzz</Extension_Item>\r\n"
                     "  <Extension_Item Description=\"x\">.wel</Extension_Item>\r\n"
                     "  <Extension_Item FileType=\"Input\" Description=\"Never read\">.lst</Extension_Item>\r\n"),
       "line 5: The required attribute \"FileType\" is missing in the node Extension_Item."},
      {"unknown FileType",
       ExtensionsXml("  <Extension_Item FileType=\"Output\" Description=\"Changed\">.dis</Extension_Item>\r\n"
                     "  <Extension_Item FileType=\"Input\">.zzz</Extension_Item>\r\n"
                     "  <Item FileType=\"Model input\">.wel</Item>\r\n"),
       "line 5: Assertion failure (unknown FileType \"Model input\" in the node Item)"},
  };
  for (const auto& Case : Cases) {
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("Extensions.xml"));
    WriteTestFile(FileName, Case.Content);
    TExtensionList List;
    List.SetDefaultExtensions();
    const QString LstDescription = FindExact(List, QStringLiteral(".lst"))->Description;
    QString Error;
    EXPECT_FALSE(ReadExtensionsFile(List, FileName, Error)) << Case.Name;
    const QString Prefix = QDir::toNativeSeparators(FileName) + QStringLiteral(": ");
    // Only the beginning is compared, because in the first case the XML parser's own wording
    // follows the line number.
    EXPECT_TRUE(Error.startsWith(Prefix + QString::fromUtf8(Case.Message)))
        << Case.Name << ": " << Error.toStdString();
    // With a QByteArray on the left this compares the text; two plain char pointers would compare
    // addresses.
    if (QByteArray(Case.Name) != "not well-formed") {
      // Rules before the failing item keep their changes; the list is not sorted again.
      EXPECT_EQ(FindExact(List, QStringLiteral(".dis"))->Description, QStringLiteral("Changed")) << Case.Name;
      // ".dis" changes an existing rule and ".zzz" adds one, which makes 370 with ".zzz" at the
      // end, index 369.
      EXPECT_EQ(List.Count(), 370) << Case.Name;
      EXPECT_EQ(List[369]->Extension, QStringLiteral(".zzz")) << Case.Name;
      // In the missing FileType case an item for ".lst" follows the bad one; its old description
      // shows that reading stopped there.
      EXPECT_EQ(FindExact(List, QStringLiteral(".lst"))->Description, LstDescription) << Case.Name;
    } else {
      EXPECT_EQ(List.Count(), 369);
    }
  }
}

TEST(ExtensionsFile, LivesInTheConfigFolderWhichIsCreated) {
  QTemporaryDir Dir;
  const QByteArray Saved = qgetenv("RAVELSTOW_CONFIG_DIR");
  // Neither "a" nor "b" exists yet, so both levels have to be created.
  qputenv("RAVELSTOW_CONFIG_DIR", Dir.filePath(QStringLiteral("a/b")).toUtf8());
  QString FileName;
  QString Error;
  const bool Ok = GetExtensionsFileName(FileName, Error);
  // Put back before the first ASSERT, which would leave the test on failure and let later tests
  // run with the temporary folder.
  qputenv("RAVELSTOW_CONFIG_DIR", Saved);
  ASSERT_TRUE(Ok) << Error.toStdString();
  EXPECT_EQ(FileName, Dir.filePath(QStringLiteral("a/b/Extensions.xml")));
  EXPECT_TRUE(QFileInfo(Dir.filePath(QStringLiteral("a/b"))).isDir());
}

TEST(ExtensionsFile, FailedWriteNamesTheFile) {
  QTemporaryDir Dir;
  TExtensionList List;
  List.Add(QStringLiteral(".dis"), etModelInput, QStringLiteral("New description"));
  QString Error;

  // A folder that is a plain file cannot hold Extensions.xml.
  WriteTestFile(Dir.filePath(QStringLiteral("plain")), "x");
  const QString Impossible = Dir.filePath(QStringLiteral("plain/Extensions.xml"));
  // The parent of the path is a plain file, so the folder can be neither opened nor created and
  // the write must report failure.
  EXPECT_FALSE(WriteExtensionsFile(List, Impossible, Error));
  EXPECT_TRUE(Error.contains(QDir::toNativeSeparators(Impossible))) << Error.toStdString();
}

TEST(ExtensionsFile, FailedWriteKeepsTheOldFile) {
  QTemporaryDir Dir;
  TExtensionList List;
  List.Add(QStringLiteral(".dis"), etModelInput, QStringLiteral("New description"));
  QString Error;
  // A read-only folder: the old file stays as it was.
  const QString Folder = Dir.filePath(QStringLiteral("locked"));
  const QString FileName = Folder + QStringLiteral("/Extensions.xml");
  WriteTestFile(FileName, "old");
  // Takes the write right from the folder, not from the file. On Unix this forbids creating,
  // renaming or deleting entries in it, while the old file keeps its own rights.
  QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Tries to create a file to see whether the lock works. For root it does, and the failure
  // expected below would then not happen.
  const bool Probe = QFile(Folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
  if (Probe) {
    // The right is returned before the skip too, so the temporary folder can be cleaned up.
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "permissions are not enforced for this user (root)";
  }
  Error.clear();
  EXPECT_FALSE(WriteExtensionsFile(List, FileName, Error));
  EXPECT_TRUE(Error.contains(QDir::toNativeSeparators(FileName))) << Error.toStdString();
  // Unlocked again so that QTemporaryDir can delete the contents when the test ends.
  QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The failed write must not have emptied or shortened the file, so the old rules would still be
  // there to load.
  EXPECT_EQ(ReadTestFile(FileName), QByteArray("old"));
}
