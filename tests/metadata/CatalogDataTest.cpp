// The catalog's data files and their reader.
#include "CatalogDataUnit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An unknown ID is recorded as a failure but does not end the test: the fallback to definition 0
// keeps the returned reference valid, so the checks that follow still run and report against the
// root.
const TCatalogDefinition& Def(const QString& AID) {
  const TCatalog& C = TCatalog::Standard();
  const int Index = C.IndexOfID(AID);
  EXPECT_GE(Index, 0) << AID.toStdString();
  return C.Definition(Index < 0 ? 0 : Index);
}

// Tags come in the order of Children and repeats are kept, so callers can check the sequence as
// well as how often a tag occurs.
QStringList ChildTags(const TCatalogDefinition& ADef) {
  QStringList Tags;
  for (const TCatalogChildUse& Use : ADef.Children) {
    Tags << TCatalog::Standard().Definition(Use.Definition).Tag;
  }
  return Tags;
}

// Elements a fresh tree holds below and including AIndex (children built on first use wait).
int TreeSize(int AIndex) {
  // Counts uses, not definitions: a definition that stands below several parents adds its whole
  // subtree at each of them, which is how 333 definitions give 598 elements. The recursion has no
  // guard of its own, so it ends only if no definition contains itself through children that are
  // built at once.
  const TCatalogDefinition& D = TCatalog::Standard().Definition(AIndex);
  int Count = 1;
  if (!D.ChildrenOnFirstUse) {
    for (const TCatalogChildUse& Use : D.Children) {
      Count += TreeSize(Use.Definition);
    }
  }
  return Count;
}

}  // namespace

TEST(CatalogData, HoldsEveryDefinitionOnceAndBuildsTheFullTree) {
  const TCatalog& C = TCatalog::Standard();
  ASSERT_EQ(C.Definitions().size(), 333u);
  EXPECT_EQ(C.Root().Tag, QStringLiteral("metadata"));
  EXPECT_EQ(TreeSize(0), 598);
  // The group itself is taken off, so 16 and 17 are the numbers of elements beneath 1.1 and 1.3.
  EXPECT_EQ(TreeSize(C.IndexOfID(QStringLiteral("1.1"))) - 1, 16);
  EXPECT_EQ(TreeSize(C.IndexOfID(QStringLiteral("1.3"))) - 1, 17);
  // Every definition but the root is reached from the root.
  std::vector<bool> Reached(C.Definitions().size(), false);
  // A std::function, because the lambda calls itself by name. Unlike TreeSize it also goes into
  // children that are built on first use, as these definitions must be reachable too.
  std::function<void(int)> Walk = [&](int AIndex) {
    // Shared definitions are walked once only, and the walk would end even if the children formed
    // a loop.
    if (Reached[AIndex]) return;
    Reached[AIndex] = true;
    for (const TCatalogChildUse& Use : C.Definition(AIndex).Children) Walk(Use.Definition);
  };
  Walk(0);
  EXPECT_EQ(std::count(Reached.begin(), Reached.end(), true), 333);
  for (const TCatalogDefinition& D : C.Definitions()) {
    EXPECT_TRUE(D.Description.startsWith(D.LongName + QStringLiteral(" -- "))) << D.ID.toStdString();
    // Placeholders are written as a name in braces and replaced while reading, so a brace left in
    // a description means a value was not filled in.
    EXPECT_FALSE(D.Description.contains(u'{')) << D.ID.toStdString();
  }
  EXPECT_EQ(Def(QStringLiteral("1.2.1")).Description,
            QStringLiteral("Abstract -- a brief narrative summary of the data set."));
}

TEST(CatalogData, ColumnsAndValuesReadAsWritten) {
  const TCatalogDefinition& SrcScale = Def(QStringLiteral("2.5.1.2"));
  EXPECT_EQ(SrcScale.Kind, mkInteger);
  EXPECT_EQ(SrcScale.RequiredType, rtManditoryIfApplicable);
  EXPECT_FALSE(SrcScale.Required);
  EXPECT_EQ(SrcScale.TextHeight, 100);
  EXPECT_EQ(SrcScale.MinValue, 2.0);
  EXPECT_FALSE(SrcScale.MinExclusive);
  // The limits and the default are optional values. An empty one equals no number, so the
  // comparisons with numbers here also prove that the value is present.
  EXPECT_FALSE(SrcScale.MaxValue.has_value());
  EXPECT_EQ(SrcScale.DefaultValue, 24000.0);

  const TCatalogDefinition& UtmZone = Def(QStringLiteral("4.1.2.2.2.1"));
  EXPECT_EQ(UtmZone.MinValue, -60.0);
  EXPECT_EQ(UtmZone.MaxValue, 60.0);
  // Zone 0 lies inside the range -60 to 60, so the limits alone would accept it; it has to be
  // excluded by name.
  EXPECT_EQ(UtmZone.IllegalValues, QList<int>{0});
  EXPECT_TRUE(UtmZone.Description.endsWith(QStringLiteral("-60 to -1 for the southern hemisphere.")));

  const TCatalogDefinition& LongCm = Def(QStringLiteral("4.1.2.1.23.2"));
  EXPECT_EQ(LongCm.Kind, mkNumber);
  // The range is half open: the lower limit itself is allowed, 180 is not.
  EXPECT_TRUE(!LongCm.MinExclusive && LongCm.MaxExclusive);
  EXPECT_EQ(LongCm.MaxValue, 180.0);
  const TCatalogDefinition& AbsRes = Def(QStringLiteral("4.1.2.4.2.1"));
  EXPECT_TRUE(AbsRes.MinExclusive);
  EXPECT_EQ(AbsRes.MinValue, 0.0);
  // No default is a different state from a default of 0, which the exclusive minimum of 0 would
  // not allow.
  EXPECT_FALSE(AbsRes.DefaultValue.has_value());

  const TCatalogDefinition& Themekt = Def(QStringLiteral("1.6.1.1"));
  EXPECT_EQ(Themekt.Kind, mkChoicePlus);
  EXPECT_EQ(Themekt.Choices, QStringList{QStringLiteral("None")});
  EXPECT_EQ(Themekt.InitialChoice, QStringLiteral("None"));
  EXPECT_EQ(Def(QStringLiteral("7.5")).InitialChoice,
            QStringLiteral("FGDC Content Standard for Digital Geospatial Metadata"));
  EXPECT_EQ(Def(QStringLiteral("7.6")).InitialChoice, QStringLiteral("FGDC-STD-001-1998"));

  const QStringList Media = Def(QStringLiteral("6.4.2.2.2.1")).Choices;
  // Asserted rather than expected, since the index below needs a list of at least six entries.
  ASSERT_EQ(Media.size(), 7);
  EXPECT_EQ(Media[5], QStringLiteral("8 mm cartridge tape"));
  // The encoding methods offer the standard's "Attribute values" (the schema refuses "value").
  EXPECT_EQ(Def(QStringLiteral("4.2.1.4")).Choices.value(2), QStringLiteral("Attribute values"));
  // value(2) gives an empty string for a list that is too short, so a missing choice fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(Def(QStringLiteral("4.2.2.4")).Choices.value(2), QStringLiteral("Attribute values"));
  // This choice contains a semicolon, the character that also separates the clauses in the last
  // column of the table, and must still be read as one entry.
  EXPECT_EQ(Def(QStringLiteral("4.2.2.1")).Choices[1],
            QStringLiteral("Chart datum; datum for sounding reduction"));

  const TCatalogDefinition& FormName = Def(QStringLiteral("6.4.2.1.1"));
  ASSERT_EQ(FormName.Choices.size(), 35);
  // The two lists run in parallel: the entry at an index in one belongs to the entry at the same
  // index in the other, as "ARCE" and its longer text show at the front. Their lengths must
  // therefore agree.
  ASSERT_EQ(FormName.AlternativeChoices.size(), 35);
  EXPECT_EQ(FormName.Choices.front(), QStringLiteral("ARCE"));
  EXPECT_EQ(FormName.AlternativeChoices.front(), QStringLiteral("\"ARCE\" ARC/INFO Export format"));
  EXPECT_EQ(FormName.Choices[24], QStringLiteral("netCDF"));
  EXPECT_EQ(FormName.Choices.back(), QStringLiteral("VPF"));
  // A definition without alternative texts has an empty list, not a copy of its choices.
  EXPECT_TRUE(Def(QStringLiteral("6.4.2.1.2")).AlternativeChoices.isEmpty());
}

TEST(CatalogData, MarksGroupsAndChildUses) {
  const TCatalogDefinition& Ptvctinf = Def(QStringLiteral("3.3"));
  EXPECT_EQ(Ptvctinf.CheckType, ctRadioButton);
  EXPECT_EQ(Ptvctinf.RadioGroupName, QStringLiteral("spdoinfo"));
  EXPECT_TRUE(Ptvctinf.Deselectable && !Ptvctinf.RadioCheck);
  // The hint about deselecting is part of the description and starts on a line of its own.
  EXPECT_TRUE(Ptvctinf.Description.contains(QStringLiteral("\nDouble-click radio button to deselect")));
  EXPECT_TRUE(Def(QStringLiteral("3.3.1")).RadioCheck);
  EXPECT_EQ(Def(QStringLiteral("4.1.2.1.2")).RadioGroupName, QStringLiteral("Projection Parameters"));
  EXPECT_EQ(Def(QStringLiteral("1.1")).CheckType, ctCheckBox);

  EXPECT_TRUE(Def(QStringLiteral("5.1.2")).ChildrenOnFirstUse);
  EXPECT_TRUE(Def(QStringLiteral("8.11")).ChildrenOnFirstUse);
  EXPECT_EQ(ChildTags(Def(QStringLiteral("5.1.2"))),
            QString("attrlabl attrdef attrdefs attrdomv begdatea enddatea attrvai attrmfrq").split(u' '));
  EXPECT_TRUE(Def(QStringLiteral("2.5.2.2")).ChoicesFromSources);
  EXPECT_TRUE(Def(QStringLiteral("2.5.2.5")).ChoicesFromSources);
  EXPECT_TRUE(Def(QStringLiteral("7.1")).ReviewDate);

  // The two Online Linkage definitions: each parent gets the one numbered below it.
  const TCatalog& C = TCatalog::Standard();
  EXPECT_EQ(C.IndexesOfTag(QStringLiteral("onlink")).size(), 2);
  EXPECT_EQ(C.Definition(Def(QStringLiteral("7.11")).Children[0].Definition).ID, QStringLiteral("7.11.1"));
  // Children is counted from 0, so index 9 is the tenth child, the one numbered 8.10.
  EXPECT_EQ(C.Definition(Def(QStringLiteral("8")).Children[9].Definition).ID, QStringLiteral("8.10"));

  const TCatalogDefinition& Mdattim = Def(QStringLiteral("9.2"));
  ASSERT_EQ(Mdattim.Children.size(), 2);
  // Both children are uses of the tag sngdate. The check box and the repeat marks are read from
  // the use, so they can be set for this parent without touching the definition.
  for (const TCatalogChildUse& Use : Mdattim.Children) {
    EXPECT_EQ(C.Definition(Use.Definition).Tag, QStringLiteral("sngdate"));
    EXPECT_EQ(Use.CheckType, ctCheckBox);
    EXPECT_TRUE(Use.Repeatable && Use.Used);
  }

  const TCatalogDefinition& Albers = Def(QStringLiteral("4.1.2.1.2"));
  // The first child is taken as its definition stands, while the second carries changes that hold
  // only below this parent.
  EXPECT_FALSE(Albers.Children[0].HasChanges());
  EXPECT_EQ(Albers.Children[1].Required, false);
  EXPECT_EQ(Albers.Children[1].RequiredType, rtManditoryIfApplicable);

  const TCatalogDefinition& Mapprojp = Def(QStringLiteral("4.1.2.1.23"));
  ASSERT_EQ(Mapprojp.Children.size(), 19);
  // The same tag may stand twice among the children of one parent, so code that looks up a child
  // by tag cannot assume a single hit.
  EXPECT_EQ(ChildTags(Mapprojp).count(QStringLiteral("stdparll")), 2);
  for (const TCatalogChildUse& Use : Mapprojp.Children) {
    EXPECT_EQ(Use.Required, false);
    EXPECT_EQ(Use.RequiredType, rtManditoryIfApplicable);
  }

  const TCatalogChildUse& MercatorFirst = Def(QStringLiteral("4.1.2.1.10")).Children[0];
  EXPECT_EQ(MercatorFirst.CheckType, ctRadioButton);
  EXPECT_EQ(MercatorFirst.RadioGroupName, QStringLiteral("mercator"));
  EXPECT_TRUE(MercatorFirst.RadioCheck);
  const TCatalogChildUse& UtmTransmer = Def(QStringLiteral("4.1.2.2.2")).Children[1];
  EXPECT_EQ(UtmTransmer.Required, true);
  EXPECT_EQ(UtmTransmer.CheckType, ctCheckBox);
  EXPECT_EQ(Def(QStringLiteral("4.1.2.2.4")).Children[1].RadioGroupName, QStringLiteral("spcs"));
}

namespace {
const QByteArray KTable =
    "# small catalog\n"
    "0 | metadata | Metadata | compound | yes | M |  |  |  | children: one, two\n"
    "1 | one | One | integer |  | O |  |  | 90 | 0 <= value <= 3; default 1\n"
    "2 | two | Two | choice+text | yes | M | yes | grp |  | choices: list colours; radio check; note\n"
    "list colours | \"red\", \"green\"\n";
// Tab-separated number, tag and text. Each text has to begin with the long name from the table and
// " -- ", and the source has to be named in the file.
const QByteArray KDefinitions =
    "# Source: FGDC-STD-001-1998\n"
    "0\tmetadata\tMetadata -- everything.\n"
    "1\tone\tOne -- the first.\n"
    "2\ttwo\tTwo -- the second.\n";
// The "@" line names the definition by number and tag, and the text below it is added to that
// definition's description. Only a definition with the clause "note" may have one, and it must
// have one.
const QByteArray KNotes = "@ 2 two\nCall {Phone}.\n";
const QHash<QString, QString> KValues{{QStringLiteral("Phone"), QStringLiteral("555")}};

// One fault, made by a single replacement in otherwise good input.
struct TBadCase {
  const char* Name;
  const char* From;  // text replaced in one of the three inputs
  const char* To;
  int Input;         // 0 table, 1 definitions, 2 notes
  // Needs to be only a part of the message, so some cases leave out the file name or the line.
  const char* Error;
};
}  // namespace

TEST(CatalogData, ReadsASmallCatalog) {
  QString Error;
  auto C = TCatalog::Parse(KTable, KDefinitions, KNotes, KValues, Error);
  ASSERT_TRUE(C) << Error.toStdString();
  ASSERT_EQ(C->Definitions().size(), 3u);
  const TCatalogDefinition& Two = C->Definition(2);
  EXPECT_EQ(Two.Choices, QStringList({QStringLiteral("red"), QStringLiteral("green")}));
  // The note follows the definition's text after a line break, with {Phone} replaced from KValues
  // by 555.
  EXPECT_EQ(Two.Description, QStringLiteral("Two -- the second.\nCall 555."));
  EXPECT_EQ(Two.CheckType, ctRadioButton);
  EXPECT_EQ(C->Definition(1).TextHeight, 90);
}

TEST(CatalogData, FaultsInTheDataNameFileLineAndCause) {
  const TBadCase Cases[] = {
      {"columns", "| 90 |", "| 90 | x |", 0, "CsdgmCatalog.txt: line 3: a definition has 10 columns"},
      {"kind", "integer", "whole", 0, "CsdgmCatalog.txt: line 3: unknown kind \"whole\""},
      {"level", "| O |", "| X |", 0, "CsdgmCatalog.txt: line 3: Lvl is M, MA or O"},
      {"child", "children: one, two", "children: one, three", 0, "CsdgmCatalog.txt: line 2: unknown child three"},
      {"change", "children: one, two", "children: one (sideways), two", 0, "unknown change of a child \"sideways\""},
      {"limit on text", "choices: list colours", "value > 0", 0, "line 4: a limit does not apply to choice+text elements"},
      {"list", "\nlist colours", "\nlist colors", 0, "line 4: unknown list colours"},
      {"clause", "radio check", "radio chek", 0, "unknown entry \"radio chek\""},
      {"group member", "children: one, two", "children: one, two; repeated group one, three", 0,
       "line 2: repeated group member three is no child"},
      {"group of one", "children: one, two", "children: one, two; repeated group one", 0,
       "a repeated group names two or more tags"},
      {"group on a value", "| 90 | 0 <= value <= 3; default 1", "| 90 | repeated group one, two", 0,
       "a repeated group does not apply to integer elements"},
      {"cycle", "| 90 | 0 <= value <= 3; default 1", "| 90 | children: two", 0, "does not apply"},
      {"loop", "1 | one | One | integer |  | O |  |  | 90 | 0 <= value <= 3; default 1",
       "1 | one | One | compound |  | O |  |  | 90 | children: one", 0,
       "line 3: one contains itself"},
      {"text missing", "1\tone\tOne -- the first.\n", "", 1, "CsdgmDefinitions.tsv: line 4: no text for 1 one"},
      {"text prefix", "One -- the first.", "One: the first.", 1, "line 3: the text begins with \"One -- \""},
      {"source", "FGDC-STD-001-1998", "somewhere", 1, "the source FGDC-STD-001-1998 is not named"},
      {"note target", "@ 2 two", "@ 1 one", 2, "CsdgmNotes.txt: line 1: 1 is not marked for a note"},
      {"placeholder", "{Phone}", "{Fax}", 2, "CsdgmNotes.txt: line 2: unknown value {Fax}"},
      {"note missing", "@ 2 two\nCall {Phone}.\n", "", 2, "no note for 2 two"},
  };
  for (const TBadCase& Case : Cases) {
    // Fresh copies for each case, so that no fault carries over into the next.
    QByteArray Inputs[3] = {KTable, KDefinitions, KNotes};
    // Without this check a changed table could leave a case with nothing to replace, and the input
    // would go to the reader unspoiled.
    ASSERT_TRUE(Inputs[Case.Input].contains(Case.From)) << Case.Name;
    Inputs[Case.Input].replace(Case.From, Case.To);
    QString Error;
    EXPECT_FALSE(TCatalog::Parse(Inputs[0], Inputs[1], Inputs[2], KValues, Error)) << Case.Name;
    EXPECT_TRUE(Error.contains(QString::fromUtf8(Case.Error)))
        << Case.Name << ": " << Error.toStdString();
  }
}
