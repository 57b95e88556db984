// Description assignment: rebuilding the search structures (dropping duplicates), the
// ".archive" rule, plain rules before patterns, the last matching pattern, and the node's
// description when something or nothing matches.
#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"
#include "StringHelpersUnit.h"
#include "TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises the path from a rule list to the description on a file node. SetRules refills a list
// and rebuilds its search structures; Describe puts one file node in a fresh layout, runs
// AssignDescription on it and hands back both the chosen rule and the resulting text. The rebuild
// has to follow a change to the list, because lookups use the built structures and not the list
// itself. The later tests use the default table instead, and the last one goes through the user's
// file on disk and removes it at the end.
struct TRuleRow {
  const char* Extension;
  TExtensionType Type;
  const char* Description;
};

// Rules in the given order, search structures built.
void SetRules(TExtensionRules& ARules, std::initializer_list<TRuleRow> ARows) {
  // Clearing first lets a test call this twice on one object, as the pattern order test does,
  // without the earlier rows taking part.
  ARules.Extensions().Clear();
  for (const TRuleRow& Row : ARows) {
    ARules.Extensions().Add(QString::fromUtf8(Row.Extension), Row.Type, QString::fromUtf8(Row.Description));
  }
  ARules.InitializeDescriptionSearchObjects();
}

// Describes a file node with the given text that starts with AOldDescription.
QString Describe(const TExtensionRules& ARules, const QString& AText, TExtensionObject*& ARule,
                 const QString& AOldDescription = QStringLiteral("old")) {
  // A new layout for each call, so neither the changed flag nor a description carries over from
  // the call before.
  TArchiveLayout Layout;
  TArchiveObject* Model = Layout.CreateCategoryNode(QStringLiteral("model"));
  TArchiveObject* File = Layout.AddNode(Model, AText, ntFile, fsManual);
  File->SetDescription(AOldDescription, cmKeepMark);
  // Reset only after the node is set up, so that a raised flag below can come from
  // AssignDescription alone.
  Layout.SetShouldSaveFile(false);
  ARules.AssignDescription(File, ARule);
  // The flag is checked only when a rule was found; for a file that matches nothing this helper
  // makes no claim about it.
  if (ARule) {
    EXPECT_TRUE(Layout.ShouldSaveFile()) << "a new description marks the project changed";
  }
  return File->Description();
}

}  // namespace

// Of plain rules that differ only in letter case the first applies; the rebuild drops none of
// them (a rule dropped there vanished from the dialog and from Extensions.xml without a word).
TEST(DescriptionAssignment, RebuildKeepsCaseTwinsAndTheFirstApplies) {
  TExtensionRules Rules;
  SetRules(Rules, {{".dat", etModelInput, "lower"},
                   {".rch*", etModelInput, "star one"},
                   {".DAT", etModelOutput, "upper"},
                   {".RCH*", etModelInput, "star two"},
                   {".Dat", etAncillary, "mixed"}});
  ASSERT_EQ(Rules.Extensions().Count(), 5);
  EXPECT_EQ(Rules.Extensions()[2]->Extension, QStringLiteral(".DAT"));
  // The result is the index of the first twin: for index 4 it is 0 and not 2, although ".DAT" at 2
  // also differs only in case.
  EXPECT_EQ(CaseTwinOf(Rules.Extensions(), 2), 0);
  EXPECT_EQ(CaseTwinOf(Rules.Extensions(), 4), 0);
  EXPECT_EQ(CaseTwinOf(Rules.Extensions(), 3), -1);  // patterns are never twins
  // The three plain rules share one lower-case key, so the dictionary is smaller than the list,
  // while each pattern gets its own entry in list order.
  EXPECT_EQ(Rules.FExtensionDictionary.size(), 1);
  ASSERT_EQ(Rules.FRegExpressions.size(), 2u);
  EXPECT_EQ(Rules.FRegExpressions[1].Pattern, QStringLiteral(".RCH*"));

  TExtensionObject* Rule = nullptr;
  // ".Dat" is spelled exactly like the rule at index 4, yet the rule at index 0 applies: list
  // order decides, not the closest spelling.
  EXPECT_EQ(Describe(Rules, QStringLiteral("/m/Heads.Dat"), Rule), QStringLiteral("lower"));
  EXPECT_EQ(Rule, Rules.Extensions()[0]);
}

TEST(DescriptionAssignment, MatchesByTheLookupKey) {
  TExtensionRules Rules;
  SetRules(Rules, {{".nam", etModelInput, "name file"},
                   {".nam.archive", etModelInput, "name twin"},
                   {".dis", etModelInput, "discretization"},
                   {".reference", etModelInput, "reference"},
                   {".sfrg", etModelOutput, "plain gage"},
                   {".sfrg*", etModelOutput, "numbered gage"},
                   {".rch.R_Mult*", etModelInput, "multiplier"},
                   {"*", etModelInput, "stars only"},
                   {".empty", etModelInput, ""},
                   {"", etAncillary, "no extension"}});
  // A lower-case ".archive" is cut off, but ".ARCHIVE" stays and reaches the twin rule through the
  // key ".nam.archive". Keys match whole: ".final.dis" does not fall back to ".dis". The plain
  // ".sfrg" beats ".sfrg*", and a star may stand for no characters, as ".rch.r_mult" shows. The
  // rule "*" comes after ".sfrg*" and still does not take ".sfrg12", so a pattern of stars alone
  // matches nothing.
  const struct {
    const char* Text;
    const char* Key;
    const char* Description;  // nullptr: nothing matches and the node keeps "old"
  } Cases[] = {
      {"/runs/model.nam", ".nam", "name file"},
      {"/runs/model.nam.archive", ".nam", "name file"},
      {"/runs/model.nam.ARCHIVE", ".nam.archive", "name twin"},
      {"/runs/model.NAM", ".nam", "name file"},
      {"/runs/model.final.dis", ".final.dis", nullptr},
      {"/runs/varnholt.model.reference", ".reference", "reference"},
      {"/runs/x.sfrg", ".sfrg", "plain gage"},
      {"/runs/x.sfrg12", ".sfrg12", "numbered gage"},
      {"/runs/model.rch.R_Mult1", ".rch.r_mult1", "multiplier"},
      {"/runs/model.rch.r_mult", ".rch.r_mult", "multiplier"},
      {"/runs/model.x.rch.R_Mult1", ".x.rch.r_mult1", nullptr},
      {"/runs/model.empty", ".empty", ""},
      {"/runs.v2/README", "", "no extension"},
  };
  for (const auto& Case : Cases) {
    const QString Text = QString::fromUtf8(Case.Text);
    EXPECT_EQ(TExtensionRules::LookupKey(Text), QString::fromUtf8(Case.Key)) << Case.Text;
    // Starts as a non-null dummy that must not be dereferenced, so a null result proves that
    // AssignDescription clears the pointer when nothing matches.
    TExtensionObject* Rule = reinterpret_cast<TExtensionObject*>(1);
    const QString Description = Describe(Rules, Text, Rule);
    if (Case.Description) {
      ASSERT_NE(Rule, nullptr) << Case.Text;
      // For ".empty" the expected text is empty: a matching rule without a description still
      // replaces "old".
      EXPECT_EQ(Description, QString::fromUtf8(Case.Description)) << Case.Text;
      EXPECT_EQ(Rule->Description, Description) << Case.Text;
    } else {
      EXPECT_EQ(Rule, nullptr) << Case.Text;
      EXPECT_EQ(Description, QStringLiteral("old")) << Case.Text;
    }
  }
}

TEST(DescriptionAssignment, FileWithoutExtensionMatchesNoPattern) {
  TExtensionRules Rules;
  SetRules(Rules, {{"*", etModelInput, "stars only"}, {".*", etModelInput, "any extension"}});
  TExtensionObject* Rule = nullptr;
  // The key is empty here and no plain rule has an empty extension, so the node keeps its text;
  // "*" does not step in.
  EXPECT_EQ(Describe(Rules, QStringLiteral("/runs/README"), Rule), QStringLiteral("old"));
  EXPECT_EQ(Rule, nullptr);
  EXPECT_EQ(Describe(Rules, QStringLiteral("/runs/a.b"), Rule), QStringLiteral("any extension"));
}

TEST(DescriptionAssignment, LastMatchingPatternInListOrderWins) {
  TExtensionRules Rules;
  SetRules(Rules, {{".rch*", etModelInput, "rch"}, {".rch.R_*", etModelInput, "rch.R_"}});
  TExtensionObject* Rule = nullptr;
  // Both patterns match the key ".rch.r_mult3". The second set swaps them and the broader one
  // wins, so position counts and not how specific a pattern is.
  EXPECT_EQ(Describe(Rules, QStringLiteral("model.rch.R_Mult3"), Rule), QStringLiteral("rch.R_"));
  SetRules(Rules, {{".rch.R_*", etModelInput, "rch.R_"}, {".rch*", etModelInput, "rch"}});
  EXPECT_EQ(Describe(Rules, QStringLiteral("model.rch.R_Mult3"), Rule), QStringLiteral("rch"));
}

TEST(DescriptionAssignment, DefaultRulesDescribeAModelRun) {
  TExtensionRules Rules;
  QTemporaryDir Dir;
  QString Error;
  // The file does not exist in the new folder; loading still succeeds and leaves the default
  // rules.
  ASSERT_TRUE(Rules.LoadExtensions(Dir.filePath(QStringLiteral("none.xml")), Error));
  Rules.InitializeDescriptionSearchObjects();
  EXPECT_EQ(Rules.Extensions().Count(), 369);
  EXPECT_EQ(Rules.FRegExpressions.size(), 9u);
  // 360 plain keys and 9 patterns add up to the 369 rules, so no two plain defaults share a key.
  EXPECT_EQ(Rules.FExtensionDictionary.size(), 360);
  const struct {
    const char* Name;
    TExtensionType Type;
  } Cases[] = {
      {"Steady.nam", etModelInput},        {"Steady.nam.archive", etModelInput},
      {"Steady.wel", etModelInput},        {"Steady.rch.R_Mult2", etModelInput},
      {"Steady.lst", etModelOutput},       {"Steady.bhd", etModelOutput},
      {"Steady.sfrg3", etModelOutput},     {"Steady.mpsim", etTrackwellInput},
      {"Steady.endpoint", etTrackwellOutput}, {"Steady.zblst", etTallywickOutput},
      {"SOLUTEX001.UCN", etSolutexOutput}, {"domain.shx", etAncillary},
  };
  for (const auto& Case : Cases) {
    const TExtensionObject* Rule = Rules.FindRule(QString::fromUtf8(Case.Name));
    ASSERT_NE(Rule, nullptr) << Case.Name;
    EXPECT_EQ(Rule->ExtensionType, Case.Type) << Case.Name;
  }
}

TEST(DescriptionAssignment, LoadResetsToDefaultsAndSaveWritesTheUserFile) {
  TExtensionRules Rules;
  QString Error;
  // Without a file name the user's own file is used. The count below relies on that file adding no
  // rules, which is why the test deletes it at the end.
  ASSERT_TRUE(Rules.LoadExtensions(Error)) << Error.toStdString();
  ASSERT_EQ(Rules.Extensions().Count(), 369);
  Rules.Extensions().Add(QStringLiteral(".aaa"), etOtherOutput, QStringLiteral("Mine"));
  ASSERT_TRUE(Rules.SaveExtensions(Error)) << Error.toStdString();
  // Saving sorts the live list too, so ".aaa", appended last, has moved to its place by now.
  for (int I = 1; I < Rules.Extensions().Count(); ++I) {
    ASSERT_LE(CompareIgnoringCase(Rules.Extensions()[I - 1]->Extension, Rules.Extensions()[I]->Extension), 0)
        << "sorted on save";
  }

  TExtensionRules Again;
  ASSERT_TRUE(Again.LoadExtensions(Error)) << Error.toStdString();
  // The saved file is laid over the defaults: 369 of its items meet an existing rule and only
  // ".aaa" is new.
  EXPECT_EQ(Again.Extensions().Count(), 370);
  const TExtensionObject* Mine = Again.FindRule(QStringLiteral("x.AAA"));
  ASSERT_EQ(Mine, nullptr) << "no search structures before the rebuild";
  Again.InitializeDescriptionSearchObjects();
  Mine = Again.FindRule(QStringLiteral("x.AAA"));
  ASSERT_NE(Mine, nullptr);
  EXPECT_EQ(Mine->ExtensionType, etOtherOutput);
  // "Use default file extensions" drops the user's rule in memory only.
  Again.SetDefaultExtensions();
  EXPECT_EQ(Again.Extensions().Count(), 369);

  QString FileName;
  ASSERT_TRUE(GetExtensionsFileName(FileName, Error));
  // The text runs up to the "<" of the closing tag, so the extension has to be exactly ".aaa".
  // Finding it also shows that going back to the defaults left the file alone.
  EXPECT_TRUE(ReadTestFile(FileName).contains("<Extension_Item FileType=\"Other_Output\" Description=\"Mine\">.aaa<"));
  ASSERT_TRUE(QFile::remove(FileName));
}
