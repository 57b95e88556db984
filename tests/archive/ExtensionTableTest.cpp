// The extensions dialog's table: filled from and read into a rule list, the number of rows,
// which rows make rules, the question before incomplete rows are left out, the header sort
// with its remembered column, and the project taking the table's rules.
#include "project/ArchiveProjectUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "rules/ExtensionTableUnit.h"

#include <gtest/gtest.h>

namespace {

// Writes each rule as extension|caption|description in list order, so one string comparison covers
// both content and order. An empty list gives an empty string, which is what the row cases expect
// of a row that makes no rule.
QString Rules(const TExtensionList& AList) {
  QStringList Parts;
  for (int I = 0; I < AList.Count(); ++I) {
    Parts << QStringLiteral("%1|%2|%3").arg(AList[I]->Extension, ExtensionTypeCaption(AList[I]->ExtensionType),
                                             AList[I]->Description);
  }
  return Parts.join(QStringLiteral(" ; "));
}

// A row without an extension still gets its separator, so blank rows show in the result: ".a "
// with its trailing space means two rows, the second with an empty extension.
QString Extensions(const TExtensionTable& ATable) {
  QStringList Parts;
  for (int I = 0; I < ATable.RowCount(); ++I) {
    Parts << ATable.Cell(I, ecExtension);
  }
  return Parts.join(QLatin1Char(' '));
}

// The row has to exist already, so callers set the row count first. A failed ASSERT here leaves
// only this helper; the calling test records the failure and carries on with its next line.
void SetRow(TExtensionTable& ATable, int ARow, const QString& AExtension, const QString& AType,
            const QString& ADescription) {
  ASSERT_TRUE(ATable.SetCell(ARow, ecExtension, AExtension));
  ASSERT_TRUE(ATable.SetCell(ARow, ecFileType, AType));
  ASSERT_TRUE(ATable.SetCell(ARow, ecDescription, ADescription));
}

}  // namespace

TEST(ExtensionTable, FillingAndReadingWithoutEditsKeepsTheRulesAndTheirOrder) {
  TExtensionList Live;
  Live.SetDefaultExtensions();
  Live.Add(QStringLiteral(".Zed"), etOtherOutput, QString());  // out of order, no description
  Live.Add(QStringLiteral(".dis"), etAncillary, QStringLiteral("A duplicate"));
  TExtensionTable Table;
  Table.FillGrid(Live);
  ASSERT_EQ(Table.RowCount(), Live.Count());
  // Two rules were added after the defaults, so the last but one is ".Zed", whose type must show
  // as its caption.
  EXPECT_EQ(S(Table.Cell(Live.Count() - 2, ecFileType)), "Other output");
  EXPECT_EQ(S(Table.Cell(0, ecFileType)), S(ExtensionTypeCaption(Live[0]->ExtensionType)));
  EXPECT_TRUE(Table.IncompleteRows().isEmpty());
  TExtensionList Read;
  Read.Add(QStringLiteral(".old"), etModelInput, QString());  // cleared first
  Table.ReadGrid(Read);
  EXPECT_TRUE(Read.SameRules(Live));
  // SameRules only answers yes or no; comparing the joined strings as well makes a failure print
  // the rule that differs.
  EXPECT_EQ(S(Rules(Read)), S(Rules(Live)));
}

TEST(ExtensionTable, RowStatesAndWhatReadingMakesOfThem) {
  const struct {
    const char* Extension;
    const char* FileType;
    const char* Description;
    TExtensionRowState State;
    const char* Rule;  // what ReadGrid makes of the row; empty: nothing
    // Compared only for incomplete rows; in the other cases the value is a filler. When both the
    // extension and the type are missing, as in the row with only a description, the extension is
    // the one reported.
    int MissingColumn;
  } Cases[] = {
      {".Dat", "Ancillary", "Data", ersRule, ".Dat|Ancillary|Data", ecFileType},
      {".Dat", "ancillary", "", ersRule, ".Dat|Ancillary|", ecFileType},           // caption in any case
      {".Dat", "SOLUTEX OUTPUT", "", ersRule, ".Dat|SOLUTEX output|", ecFileType},
      {" .dat ", "Model input", "", ersRule, " .dat |Model input|", ecFileType},  // exactly as typed
      {"dat", "Model input", "", ersRule, "dat|Model input|", ecFileType},        // no dot added
      {"", "", "", ersEmpty, "", ecExtension},
      {".Dat", "", "", ersIncomplete, "", ecFileType},
      {".Dat", "Ancillary file", "", ersIncomplete, "", ecFileType},   // not a caption
      {".Dat", "Ancillary", "", ersRule, ".Dat|Ancillary|", ecFileType},
      {"", "Ancillary", "", ersIncomplete, "", ecExtension},
      {"", "", "Only a description", ersIncomplete, "", ecExtension},
      {"", "Input", "", ersIncomplete, "", ecExtension},                // a FileType value, not a caption
  };
  for (const auto& Case : Cases) {
    // All cases run through the same checks, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(Case.Extension) + "|" + Case.FileType + "|" + Case.Description);
    TExtensionTable Table;
    Table.SetRowCount(1);
    SetRow(Table, 0, QString::fromLatin1(Case.Extension), QString::fromLatin1(Case.FileType),
           QString::fromLatin1(Case.Description));
    EXPECT_EQ(Table.RowState(0), Case.State);
    // RowState and IncompleteRows must agree: the single row is listed exactly when its state is
    // ersIncomplete. An empty row is not listed, although it makes no rule either.
    EXPECT_EQ(Table.IncompleteRows().size(), Case.State == ersIncomplete ? 1 : 0);
    TExtensionList Read;
    Table.ReadGrid(Read);
    EXPECT_EQ(S(Rules(Read)), Case.Rule);
    if (Case.State == ersIncomplete) {
      EXPECT_EQ(Table.MissingColumn(0), Case.MissingColumn);
    }
  }
}

TEST(ExtensionTable, TheNumberOfRowsAddsAndRemovesAtTheEnd) {
  TExtensionList Live;
  Live.Add(QStringLiteral(".a"), etModelInput, QStringLiteral("A"));
  Live.Add(QStringLiteral(".b"), etModelOutput, QStringLiteral("B"));
  Live.Add(QStringLiteral(".c"), etAncillary, QStringLiteral("C"));
  TExtensionTable Table;
  Table.FillGrid(Live);
  // Growing from three rows to five keeps rows 0 to 2 and adds rows 3 and 4 without any text. They
  // make no rules, so the list read below still equals the one filled in.
  Table.SetRowCount(5);
  ASSERT_EQ(Table.RowCount(), 5);
  EXPECT_EQ(Table.RowState(3), ersEmpty);
  EXPECT_EQ(Table.RowState(4), ersEmpty);
  EXPECT_TRUE(Table.IncompleteRows().isEmpty());  // empty rows are no question
  TExtensionList Read;
  Table.ReadGrid(Read);
  EXPECT_TRUE(Read.SameRules(Live));

  // Rows go from the end whether or not they hold anything: the two empty ones and also ".c".
  Table.SetRowCount(2);
  EXPECT_EQ(S(Extensions(Table)), ".a .b");
  // Counts out of range are brought to the nearest limit instead of being refused: -1 gives 0, and
  // one above MaxExtensionRows gives MaxExtensionRows.
  Table.SetRowCount(-1);
  EXPECT_EQ(Table.RowCount(), 0);
  Table.SetRowCount(MaxExtensionRows + 1);
  EXPECT_EQ(Table.RowCount(), MaxExtensionRows);
  // Rows and columns count from 0, so both indexes here are the first one past the end. SetCell
  // reports that by returning false.
  EXPECT_FALSE(Table.SetCell(MaxExtensionRows, ecExtension, QStringLiteral(".x")));
  EXPECT_FALSE(Table.SetCell(0, ExtensionColumnCount, QStringLiteral(".x")));
}

// One row and several differ in noun, verb and pronoun ("it", "them"), so both sentences are
// compared whole.
TEST(ExtensionTable, TheQuestionCountsTheRows) {
  EXPECT_EQ(S(TExtensionTable::IncompleteRowsQuestion(1)),
            "1 row has no extension or no file type and will be left out. Leave it out?");
  EXPECT_EQ(S(TExtensionTable::IncompleteRowsQuestion(2)),
            "2 rows have no extension or no file type and will be left out. Leave them out?");
}

TEST(ExtensionTable, AHeaderClickSortsUnlessItIsThePriorColumnAndKeepsIncompleteRows) {
  TExtensionList Live;
  Live.Add(QStringLiteral(".b"), etAncillary, QStringLiteral("z last"));
  Live.Add(QStringLiteral(".C"), etModelInput, QStringLiteral("a first"));
  Live.Add(QStringLiteral(".a"), etModelOutput, QStringLiteral("M middle"));
  TExtensionTable Table;
  Table.FillGrid(Live);
  EXPECT_EQ(Table.PriorColumn(), ecExtension);
  // Right after opening, "Extension" is the prior column: nothing happens.
  EXPECT_FALSE(Table.SortByColumn(ecExtension));
  EXPECT_EQ(S(Extensions(Table)), ".b .C .a");

  // An empty row, a row with an extension but no type, a row with only a description, and a
  // rule typed in lower case.
  Table.SetRowCount(7);
  SetRow(Table, 3, QString(), QString(), QString());
  SetRow(Table, 4, QStringLiteral(".untyped"), QString(), QStringLiteral("typed, no type"));
  SetRow(Table, 5, QString(), QString(), QStringLiteral("only a description"));
  SetRow(Table, 6, QStringLiteral(".Dat"), QStringLiteral("ancillary"), QStringLiteral("b second"));
  // Row 3 is wholly empty and row 6 is a rule, so only the two between them count as incomplete.
  ASSERT_EQ(Table.IncompleteRows(), (QList<int>{4, 5}));

  // Sorting orders the rows that make rules, puts the incomplete ones after them in their former
  // order, and drops empty rows: seven rows become six. Letter case is ignored, so "M middle"
  // comes between "b second" and "z last" rather than first.
  EXPECT_TRUE(Table.SortByColumn(ecDescription));
  EXPECT_EQ(Table.PriorColumn(), ecDescription);
  EXPECT_EQ(S(Extensions(Table)), ".C .Dat .a .b .untyped ");
  EXPECT_EQ(S(Table.Cell(1, ecFileType)), "Ancillary");  // read as the caption
  EXPECT_EQ(S(Table.Cell(4, ecDescription)), "typed, no type");
  EXPECT_EQ(S(Table.Cell(5, ecDescription)), "only a description");
  EXPECT_FALSE(Table.SortByColumn(ecDescription));

  // Types do not follow the alphabet of their captions: Model input and Model output come before
  // Ancillary. The sort before this left ".Dat" ahead of ".b", so finding ".b" first among the two
  // Ancillary rows proves that the extension breaks ties, again ignoring case.
  EXPECT_TRUE(Table.SortByColumn(ecFileType));  // by type, then by extension
  EXPECT_EQ(S(Extensions(Table)), ".C .a .b .Dat .untyped ");
  EXPECT_TRUE(Table.SortByColumn(ecExtension));
  EXPECT_EQ(S(Extensions(Table)), ".a .b .C .Dat .untyped ");
  // The same numbers as before the first sort, though rows moved: the empty row 3 went and the
  // rule from row 6 joined the others ahead of them.
  EXPECT_EQ(Table.IncompleteRows(), (QList<int>{4, 5}));
  EXPECT_FALSE(Table.SortByColumn(-1));
  EXPECT_FALSE(Table.SortByColumn(ExtensionColumnCount));
}

TEST(ExtensionTable, TheProjectTakesTheRulesAndIsChangedOnlyWhenTheyDiffer) {
  TArchiveProject Project;
  ASSERT_EQ(Project.ExtensionRules().Extensions().Count(), DefaultExtensionCount());
  ASSERT_FALSE(Project.ShouldSaveFile());
  TExtensionTable Table;
  Table.FillGrid(Project.ExtensionRules().Extensions());
  TExtensionList Read;
  Table.ReadGrid(Read);
  // SetExtensions returns whether the rules differed. Taking over an equal list must not make the
  // project ask to be saved.
  EXPECT_FALSE(Project.SetExtensions(Read));
  EXPECT_FALSE(Project.ShouldSaveFile());

  // The search structures point at the live rules; replacing them drops the structures.
  Project.ExtensionRules().InitializeDescriptionSearchObjects();
  ASSERT_NE(Project.ExtensionRules().FindRule(QStringLiteral("model.nam")), nullptr);
  Table.SetRowCount(Table.RowCount() + 1);
  SetRow(Table, Table.RowCount() - 1, QStringLiteral(".Dat"), QStringLiteral("Ancillary"), QString());
  Table.ReadGrid(Read);
  EXPECT_TRUE(Project.SetExtensions(Read));
  EXPECT_TRUE(Project.ShouldSaveFile());
  EXPECT_EQ(Project.ExtensionRules().FindRule(QStringLiteral("model.nam")), nullptr);
  // A reference to the project's own list, so the counts checked further down follow each later
  // change without fetching it again.
  const TExtensionList& Live = Project.ExtensionRules().Extensions();
  ASSERT_EQ(Live.Count(), DefaultExtensionCount() + 1);
  EXPECT_EQ(S(Live[Live.Count() - 1]->Extension), ".Dat");
  EXPECT_EQ(Live[Live.Count() - 1]->ExtensionType, etAncillary);

  // "Use default file extensions" asks first, saying how many of the user's rules would go;
  // No (and no one to ask) keeps them.
  Project.SetShouldSaveFile(false);
  // Changes the live rule directly, past SetExtensions, so the project stays unmarked. With the
  // ".Dat" rule added above, this makes the two rules that the question counts.
  Live[0]->Description += QStringLiteral(" (mine)");
  TScriptedDialogService Dialogs;
  EXPECT_FALSE(Project.UseDefaultExtensions(&Dialogs));
  EXPECT_FALSE(Project.UseDefaultExtensions());
  // Two calls but one question: the second call had no dialog service to ask through.
  ASSERT_EQ(Dialogs.Questions(), QStringList{QStringLiteral(
                                     "Use the default file extensions? 2 extension rules you added or changed will be "
                                     "lost, and the next save removes them from Extensions.xml. Do you want to continue?")});
  EXPECT_EQ(Live.Count(), DefaultExtensionCount() + 1);
  EXPECT_FALSE(Project.ShouldSaveFile());
  Dialogs.AnswerYes = true;
  EXPECT_TRUE(Project.UseDefaultExtensions(&Dialogs));
  EXPECT_TRUE(Project.ShouldSaveFile());
  EXPECT_EQ(Live.Count(), DefaultExtensionCount());
  Project.SetShouldSaveFile(false);
  EXPECT_FALSE(Project.UseDefaultExtensions(&Dialogs));  // the defaults already: nothing is asked
  // The refused question and the accepted one; the third call added none.
  EXPECT_EQ(Dialogs.Questions().size(), 2);
  EXPECT_FALSE(Project.ShouldSaveFile());
  EXPECT_EQ(TArchiveProject::UseDefaultExtensionsQuestion(1),
            QStringLiteral("Use the default file extensions? 1 extension rule you added or changed will be lost, and "
                           "the next save removes it from Extensions.xml. Do you want to continue?"));
}

// Two rows for one extension that differ only in letter case cannot both become rules: the
// later is named with the first.
TEST(ExtensionTable, ASecondRuleForAnExtensionInAnotherCaseIsRefused) {
  TExtensionTable Table;
  Table.SetRowCount(5);
  SetRow(Table, 0, QStringLiteral(".dat"), QStringLiteral("Model input"), QStringLiteral("lower"));
  SetRow(Table, 1, QStringLiteral(".rch*"), QStringLiteral("Model input"), QString());
  SetRow(Table, 2, QStringLiteral(".RCH*"), QStringLiteral("Model input"), QString());  // patterns may
  SetRow(Table, 3, QStringLiteral(".DAT"), QString(), QString());                     // no rule: no twin
  // Receives the earlier row of the pair, while the return value is the later row, or -1 when
  // there is no pair.
  int First = -1;
  EXPECT_EQ(Table.CaseTwinRow(First), -1);
  // With a type filled in, this ".DAT" row makes a rule and so clashes with row 0; row 3 has the
  // same extension but still no type, and is passed over.
  SetRow(Table, 4, QStringLiteral(".DAT"), QStringLiteral("Model output"), QStringLiteral("upper"));
  EXPECT_EQ(Table.CaseTwinRow(First), 4);
  EXPECT_EQ(First, 0);
  // The arguments count rows from 0 and the message from 1, so 4 and 0 are shown as row 5 and row
  // 1.
  EXPECT_EQ(Table.CaseTwinMessage(4, 0),
            QStringLiteral("Row 5 gives a second rule for the extension \".DAT\": row 1 has one for \".dat\", and "
                           "extensions that differ only in letter case share one rule. Change or empty one of the two "
                           "rows."));
}
