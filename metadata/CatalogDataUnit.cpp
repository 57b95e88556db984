/*
 * Parses three texts, the table of elements, their definitions and their notes, into one catalog,
 * and loads the built-in copy from the program's resources. The table comes first because the
 * other two look up its entries by ID and tag. The definitions set each description and the notes
 * are appended to it, so those two cannot be swapped. References to lists and children are kept as
 * names while the table is read and resolved at its end, so they may point forward. A last pass
 * rejects child cycles that would make building endless. The first error stops everything and
 * yields no catalog.
 */
#include "CatalogDataUnit.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Stays outside any namespace, because Q_INIT_RESOURCE declares a function and cannot be used
// inside one.
static void InitCatalogResources() { Q_INIT_RESOURCE(CsdgmCatalog); }

namespace {

const QString KTableFile = QStringLiteral("CsdgmCatalog.txt");
const QString KDefinitionsFile = QStringLiteral("CsdgmDefinitions.tsv");
const QString KNotesFile = QStringLiteral("CsdgmNotes.txt");
// A note must contain this as a whole line, with the same case and no extra blanks, if its element
// is deselectable.
const QString KDeselectLine = QStringLiteral("Double-click radio button to deselect");

struct TKindWord {
  const char* Word;
  TMetaDataItemKind Kind;
};
// Read in both directions: from word to kind for the table's fourth column, and from kind to word
// for error messages. A new kind needs an entry here to be usable in the table.
constexpr TKindWord KKindWords[] = {
    {"compound", mkCompound},         {"text", mkText},
    {"number", mkNumber},             {"integer", mkInteger},
    {"choice", mkChoice},             {"choice+text", mkChoicePlus},
    {"choice+date", mkChoicePlusDate}, {"choice+time", mkChoicePlusTime},
    {"date", mkDate},                 {"time", mkTime},
    {"extent", mkExtent},             {"polygon", mkPolygon},
};

bool IsChoiceKind(TMetaDataItemKind AKind) {
  return AKind == mkChoice || AKind == mkChoicePlus || AKind == mkChoicePlusDate ||
         AKind == mkChoicePlusTime;
}

// The letters are case-sensitive, and ALevel is left untouched when the text is no level.
bool ParseLevel(const QString& AText, TRequiredType& ALevel) {
  if (AText == QLatin1String("M")) {
    ALevel = rtManditory;
  } else if (AText == QLatin1String("MA")) {
    ALevel = rtManditoryIfApplicable;
  } else if (AText == QLatin1String("O")) {
    ALevel = rtOptional;
  } else {
    return false;
  }
  return true;
}

// Splits at ASeparator outside double quotes and parentheses; parts are trimmed and empty
// parts dropped.
QStringList SplitOutside(const QString& AText, QChar ASeparator) {
  // Separators inside quotes or parentheses stay in their part: splitting a (b, c), "d, e" at the
  // comma gives a (b, c) and "d, e". Parentheses within quotes are not counted. An unclosed quote
  // or parenthesis keeps the rest together as one part, which the caller's pattern then judges.
  QStringList Parts;
  QString Current;
  bool Quoted = false;
  int Depth = 0;
  for (const QChar C : AText) {
    if (C == u'"') {
      Quoted = !Quoted;
    } else if (!Quoted && C == u'(') {
      ++Depth;
    } else if (!Quoted && C == u')') {
      --Depth;
    }
    if (C == ASeparator && !Quoted && Depth == 0) {
      Parts << Current.trimmed();
      Current.clear();
    } else {
      Current += C;
    }
  }
  Parts << Current.trimmed();
  // A null QString equals an empty one, so this removes the parts left by doubled or trailing
  // separators.
  Parts.removeAll(QString());
  return Parts;
}

// "A", "B", "C" -> the texts; false when the list is not such a list.
bool ParseQuotedList(const QString& AText, QStringList& AValues) {
  // Each match takes one quoted text and the comma or end after it. For "A", "B" the first match
  // leaves "B", and the second reaches the end. A text cannot hold a double quote, but it may be
  // empty.
  static const QRegularExpression Item(QStringLiteral("^\\s*\"([^\"]*)\"\\s*(,|$)"));
  QString Rest = AText.trimmed();
  if (Rest.isEmpty()) {
    return false;
  }
  while (!Rest.isEmpty()) {
    const QRegularExpressionMatch M = Item.match(Rest);
    if (!M.hasMatch()) {
      return false;
    }
    AValues << M.captured(1);
    Rest = Rest.mid(M.capturedLength()).trimmed();
    if (M.captured(2).isEmpty() && !Rest.isEmpty()) {
      return false;
    }
  }
  return true;
}

bool ParseNumber(const QString& AText, double& AValue) {
  bool Ok = false;
  AValue = AText.trimmed().toDouble(&Ok);
  return Ok;
}

// The child is remembered by tag because its definition may stand further down the table;
// Use.Definition is filled in by ResolveChildren.
struct TPendingChild {
  QString Tag;
  TCatalogChildUse Use;
};

}  // namespace

// A kind without a word gives an empty string.
QString CatalogKindName(TMetaDataItemKind AKind) {
  for (const TKindWord& W : KKindWords) {
    if (W.Kind == AKind) {
      return QString::fromLatin1(W.Word);
    }
  }
  return QString();
}

// The keys are the names written in braces in the notes, such as {City}. They may hold only
// letters, since the pattern in ReadNotes matches nothing else, and a name used there but absent
// here makes the reading fail.
QHash<QString, QString> DefaultCatalogNoteValues() {
  return {
      {QStringLiteral("MetadataLookupUrl"),
       QStringLiteral("https://metadata.example.org/lookup?dataset=DATA-SET-IDENTIFIER")},
      {QStringLiteral("ThesaurusPageUrl"), QStringLiteral("https://www.example.org/thesauri")},
      {QStringLiteral("HelpDeskEmail"), QStringLiteral("helpdesk@example.org")},
      {QStringLiteral("MetadataContactEmail"), QStringLiteral("metadata@example.org")},
      {QStringLiteral("RequestEmail"), QStringLiteral("requests@example.org")},
      {QStringLiteral("OrganizationName"), QStringLiteral("Varnholt")},
      {QStringLiteral("HelpDeskPosition"), QStringLiteral("Help Desk")},
      {QStringLiteral("StreetAddress"), QStringLiteral("100 Example Street")},
      {QStringLiteral("City"), QStringLiteral("Exampleton")},
      {QStringLiteral("State"), QStringLiteral("EX")},
      {QStringLiteral("PostalCode"), QStringLiteral("00000")},
      {QStringLiteral("Telephone"), QStringLiteral("1-555-555-0100")},
      {QStringLiteral("BrowseGraphicUrl"), QStringLiteral("https://metadata.example.org/browse/")},
      {QStringLiteral("DisclaimerPageUrl"), QStringLiteral("https://www.example.org/disclaimers")},
      {QStringLiteral("DataFileUrl"),
       QStringLiteral("https://data.example.org/releases/DATA-SET-IDENTIFIER/model.zip")},
  };
}

// Reads the three texts into a catalog; the first fault ends the reading.
class TCatalogReader {
 public:
  // Both arguments are held by reference and must outlive the reader, which fills the catalog in
  // place.
  TCatalogReader(TCatalog& ACatalog, const QHash<QString, QString>& ANoteValues)
      : FCatalog(ACatalog), FNoteValues(ANoteValues) {}

  bool ReadTable(const QByteArray& ABytes);
  bool ReadDefinitions(const QByteArray& ABytes);
  bool ReadNotes(const QByteArray& ABytes);
  bool Check();
  QString Error() const { return FError; }

 private:
  // Returns false so that a caller can record the fault and leave in one statement. The message is
  // inserted last, so a percent sign quoted from the input is not taken for a place marker.
  bool Fail(const QString& AFile, int ALine, const QString& AMessage) {
    FError = QStringLiteral("%1: line %2: %3").arg(AFile).arg(ALine).arg(AMessage);
    return false;
  }
  bool ReadDefinitionLine(const QString& ALine, int ALineNumber);
  bool ReadValueClause(TCatalogDefinition& ADefinition, const QString& AClause, int ALineNumber);
  bool ReadChildren(const QString& AText, int ALineNumber, QList<TPendingChild>& AChildren);
  bool ReadChildChange(const QString& AChange, int ALineNumber, TCatalogChildUse& AUse);
  bool ResolveChildren();

  TCatalog& FCatalog;
  const QHash<QString, QString>& FNoteValues;
  QString FError;
  // Runs parallel to the catalog's definitions; last() belongs to the definition whose line is
  // being read.
  QList<QList<TPendingChild>> FPendingChildren;  // per definition
  // Resolved once all lines are read, so a list line may follow the definitions that use it.
  QHash<int, QString> FPendingLists;             // definition index -> list name
  // Kept in file order, which becomes the order of the choices.
  QList<QPair<QString, QString>> FFormats;       // format code, description
  // Filled when a note is finished, not when its heading is met; used to find second and missing
  // notes.
  QList<int> FNoted;                             // definitions that received a note
};

// Works in two stages: the lines are read one by one in whatever order they stand, then list names
// and child tags are resolved against the whole table.
bool TCatalogReader::ReadTable(const QByteArray& ABytes) {
  const QStringList Lines = QString::fromUtf8(ABytes).split(u'\n');
  for (int I = 0; I < Lines.size(); ++I) {
    QString Line = Lines[I];
    if (Line.endsWith(u'\r')) {
      Line.chop(1);
    }
    const int Number = I + 1;
    // After this the line holds at least one character, so front() below is valid. A comment sign
    // counts only in the first column.
    if (Line.trimmed().isEmpty() || Line.startsWith(u'#')) {
      continue;
    }
    if (Line.startsWith(QLatin1String("list "))) {
      const int Bar = Line.indexOf(u'|');
      // For list units | "m", "ft" the bar is at 11, and the six characters from 5 trim to units.
      // Without a bar the name is meaningless, but the test of Bar below comes first and rejects
      // the line.
      const QString Name = Line.mid(5, Bar - 5).trimmed();
      QStringList Values;
      if (Bar < 0 || Name.isEmpty() || !ParseQuotedList(Line.mid(Bar + 1), Values)) {
        return Fail(KTableFile, Number, QStringLiteral("a list line is: list NAME | \"A\", \"B\""));
      }
      if (FCatalog.FLists.contains(Name)) {
        return Fail(KTableFile, Number, QStringLiteral("list %1 given twice").arg(Name));
      }
      FCatalog.FLists.insert(Name, Values);
    } else if (Line.startsWith(QLatin1String("format "))) {
      const int Bar = Line.indexOf(u'|');
      const QString Code = Line.mid(7, Bar - 7).trimmed();
      const QString Text = Line.mid(Bar + 1).trimmed();
      if (Bar < 0 || Code.isEmpty() || Text.isEmpty()) {
        return Fail(KTableFile, Number, QStringLiteral("a format line is: format CODE | description"));
      }
      // IDs start with a digit, which is how a definition line is told from the others; a leading
      // blank would make it fail.
      FFormats.append(qMakePair(Code, Text));
    } else if (Line.front().isDigit()) {
      if (!ReadDefinitionLine(Line, Number)) {
        return false;
      }
    } else {
      return Fail(KTableFile, Number, QStringLiteral("not a definition, list or format line"));
    }
  }
  if (FCatalog.FDefinitions.empty()) {
    return Fail(KTableFile, Lines.size(), QStringLiteral("no definitions"));
  }
  if (!FFormats.isEmpty()) {
    if (FCatalog.FLists.contains(QStringLiteral("formname"))) {
      return Fail(KTableFile, 0, QStringLiteral("list formname is made from the format lines"));
    }
    QStringList Codes;
    for (const auto& [Code, Text] : FFormats) {
      Codes << Code;
    }
    FCatalog.FLists.insert(QStringLiteral("formname"), Codes);
  }
  // The hash has no fixed order, so with several unknown lists it is not determined which one is
  // reported.
  for (auto It = FPendingLists.cbegin(); It != FPendingLists.cend(); ++It) {
    TCatalogDefinition& Def = FCatalog.FDefinitions[It.key()];
    if (!FCatalog.FLists.contains(It.value())) {
      return Fail(KTableFile, Def.Line, QStringLiteral("unknown list %1").arg(It.value()));
    }
    Def.Choices = FCatalog.FLists.value(It.value());
    // Both texts come from FFormats in the same order, so an alternative choice has the index of
    // its code. Code X with description "some text" is shown as "X" some text.
    if (It.value() == QLatin1String("formname")) {
      for (const auto& [Code, Text] : FFormats) {
        Def.AlternativeChoices << QStringLiteral("\"%1\" %2").arg(Code, Text);
      }
    }
  }
  return ResolveChildren();
}

// Reads one line into a new definition. The columns are split at each bar before quotes are
// considered, so no cell, not even a quoted text, can contain one.
bool TCatalogReader::ReadDefinitionLine(const QString& ALine, int ALineNumber) {
  const QStringList Cells = ALine.split(u'|');
  if (Cells.size() != 10) {
    return Fail(KTableFile, ALineNumber,
                QStringLiteral("a definition has 10 columns separated by \"|\", not %1").arg(Cells.size()));
  }
  auto Cell = [&Cells](int AIndex) { return Cells[AIndex].trimmed(); };
  TCatalogDefinition Def;
  Def.Line = ALineNumber;
  Def.ID = Cell(0);
  Def.Tag = Cell(1);
  Def.LongName = Cell(2);
  // Leading zeros are refused ("01", "1.02"), so a number has one spelling and IDs can be compared
  // as text, as the lookup and ResolveChildren do.
  static const QRegularExpression IdPattern(QStringLiteral("^(0|[1-9][0-9]*)(\\.[1-9][0-9]*)*$"));
  // Children lists accept the same form of tag, so a tag that passes here can be named as a child.
  static const QRegularExpression TagPattern(QStringLiteral("^[a-z][a-z0-9]*$"));
  if (!IdPattern.match(Def.ID).hasMatch()) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("bad ID \"%1\"").arg(Def.ID));
  }
  if (FCatalog.FByID.contains(Def.ID)) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("ID %1 given twice").arg(Def.ID));
  }
  if (!TagPattern.match(Def.Tag).hasMatch()) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("bad tag \"%1\"").arg(Def.Tag));
  }
  if (Def.LongName.isEmpty()) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("no name"));
  }
  bool KindFound = false;
  for (const TKindWord& W : KKindWords) {
    if (Cell(3) == QLatin1String(W.Word)) {
      Def.Kind = W.Kind;
      KindFound = true;
    }
  }
  if (!KindFound) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("unknown kind \"%1\"").arg(Cell(3)));
  }
  // A blank cell leaves the field's default; a word other than "yes" is a fault rather than a no.
  auto ReadYes = [&](int AIndex, bool& AValue) {
    if (Cell(AIndex) == QLatin1String("yes")) {
      AValue = true;
    } else if (!Cell(AIndex).isEmpty()) {
      return false;
    }
    return true;
  };
  if (!ReadYes(4, Def.Required) || !ReadYes(6, Def.MoreThanOneAllowed)) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("Req and Rep are \"yes\" or blank"));
  }
  if (!ParseLevel(Cell(5), Def.RequiredType)) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("Lvl is M, MA or O, not \"%1\"").arg(Cell(5)));
  }
  Def.RadioGroupName = Cell(7);
  // Naming a radio group is what makes an element a radio button; a parent can still change the
  // check type for its own child.
  Def.CheckType = Def.RadioGroupName.isEmpty() ? ctCheckBox : ctRadioButton;
  if (!Cell(8).isEmpty()) {
    double Height = 0;
    if (!ParseNumber(Cell(8), Height) || Height <= 0) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("bad text height \"%1\"").arg(Cell(8)));
    }
    Def.TextHeight = static_cast<float>(Height);
  }
  // The definition is stored, and its pending list added, before its last column is read:
  // ReadValueClause takes the last entry of both as the one it works on.
  const int Index = static_cast<int>(FCatalog.FDefinitions.size());
  FCatalog.FDefinitions.push_back(Def);
  FCatalog.FByID.insert(Def.ID, Index);
  FCatalog.FByTag[Def.Tag].append(Index);
  FPendingChildren.append(QList<TPendingChild>());
  // The uncut cell goes through SplitOutside, so a semicolon within a quoted choice does not end
  // the clause.
  for (const QString& Clause : SplitOutside(Cells[9], u';')) {
    if (!ReadValueClause(FCatalog.FDefinitions[Index], Clause, ALineNumber)) {
      return false;
    }
  }
  // These rules combine several clauses, so they wait until the whole column is read; the clauses
  // may stand in any order.
  const TCatalogDefinition& Done = FCatalog.FDefinitions[Index];
  if (Done.Deselectable && Done.CheckType != ctRadioButton) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("only a radio alternative is deselectable"));
  }
  if (Done.RadioCheck && Done.CheckType != ctRadioButton) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("radio check needs a radio group"));
  }
  if (Done.ChildrenOnFirstUse && FPendingChildren.last().isEmpty()) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("children built on first use, but no children"));
  }
  return true;
}

// Handles one entry of the last column. The form is recognised first and the element's kind
// checked next, so an entry on the wrong kind is reported as such and not as unknown.
bool TCatalogReader::ReadValueClause(TCatalogDefinition& ADef, const QString& AClause,
                                     int ALineNumber) {
  const bool IsNumeric = ADef.Kind == mkNumber || ADef.Kind == mkInteger;
  // Records the fault itself, so callers only have to return false.
  auto NeedsKind = [&](bool AOk, const QString& AWhat) {
    if (!AOk) {
      Fail(KTableFile, ALineNumber,
           QStringLiteral("%1 does not apply to %2 elements").arg(AWhat, CatalogKindName(ADef.Kind)));
    }
    return AOk;
  };
  // A limit is either a lower bound alone or a full range. An upper bound alone matches neither
  // pattern and ends as an unknown entry.
  static const QRegularExpression MinOnly(
      QStringLiteral("^value\\s*(>=|>|≥)\\s*(-?[0-9.]+)$"));
  static const QRegularExpression Range(
      QStringLiteral("^(-?[0-9.]+)\\s*(<=|<|≤)\\s*value\\s*(<=|<|≤)\\s*(-?[0-9.]+)$"));
  QRegularExpressionMatch M;
  if (AClause.startsWith(QLatin1String("children:"))) {
    if (!NeedsKind(ADef.Kind == mkCompound, QStringLiteral("children"))) {
      return false;
    }
    return ReadChildren(AClause.mid(9), ALineNumber, FPendingChildren.last());
  }
  if (AClause.startsWith(QLatin1String("choices: list "))) {
    if (!NeedsKind(IsChoiceKind(ADef.Kind), QStringLiteral("choices"))) {
      return false;
    }
    // The definition being read is the last one, hence the size less one. A second list clause in
    // the same line replaces the first.
    FPendingLists.insert(static_cast<int>(FCatalog.FDefinitions.size()) - 1,
                         AClause.mid(14).trimmed());
    return true;
  }
  if (AClause.startsWith(QLatin1String("choices \""))) {
    if (!NeedsKind(IsChoiceKind(ADef.Kind), QStringLiteral("choices"))) {
      return false;
    }
    // Cutting after eight characters keeps the opening quote, which the list pattern needs.
    if (!ParseQuotedList(AClause.mid(8), ADef.Choices)) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("choices are written \"A\", \"B\""));
    }
    return true;
  }
  if (AClause.startsWith(QLatin1String("initial choice "))) {
    QStringList Value;
    if (!NeedsKind(IsChoiceKind(ADef.Kind), QStringLiteral("an initial choice"))) {
      return false;
    }
    if (!ParseQuotedList(AClause.mid(15), Value) || Value.size() != 1) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("an initial choice is one quoted text"));
    }
    ADef.InitialChoice = Value.front();
    return true;
  }
  if (AClause.startsWith(QLatin1String("default "))) {
    double Value = 0;
    if (!NeedsKind(IsNumeric, QStringLiteral("a default")) ||
        !ParseNumber(AClause.mid(8), Value)) {
      // NeedsKind may have recorded its fault already, and that message must be kept. FError is
      // otherwise empty here, since the first fault ends the reading.
      return FError.isEmpty() ? Fail(KTableFile, ALineNumber, QStringLiteral("bad default")) : false;
    }
    ADef.DefaultValue = Value;
    return true;
  }
  if (AClause.startsWith(QLatin1String("illegal value"))) {
    if (!NeedsKind(ADef.Kind == mkInteger, QStringLiteral("an illegal value"))) {
      return false;
    }
    // Serves singular and plural: "illegal values 0, 5" leaves "s 0, 5", loses the s and gives 0
    // and 5.
    QString Rest = AClause.mid(13);
    if (Rest.startsWith(u's')) {
      Rest = Rest.mid(1);
    }
    for (const QString& Item : Rest.split(u',')) {
      bool Ok = false;
      const int Value = Item.trimmed().toInt(&Ok);
      if (!Ok) {
        return Fail(KTableFile, ALineNumber, QStringLiteral("illegal values are integers"));
      }
      ADef.IllegalValues << Value;
    }
    return true;
  }
  if ((M = MinOnly.match(AClause)).hasMatch() || (M = Range.match(AClause)).hasMatch()) {
    if (!NeedsKind(IsNumeric, QStringLiteral("a limit"))) {
      return false;
    }
    // The two patterns number their groups differently: the range has four, the lower bound alone
    // two. "0 <= value < 360" captures 0, <=, < and 360, while "value > 0" captures > and then 0.
    const bool IsRange = M.lastCapturedIndex() == 4;
    double Min = 0;
    double Max = 0;
    ParseNumber(IsRange ? M.captured(1) : M.captured(2), Min);
    ADef.MinValue = Min;
    // Only the bare sign is exclusive; both spellings of the inclusive sign fall to false.
    ADef.MinExclusive = (IsRange ? M.captured(2) : M.captured(1)) == QLatin1String(IsRange ? "<" : ">");
    if (IsRange) {
      ParseNumber(M.captured(4), Max);
      ADef.MaxValue = Max;
      ADef.MaxExclusive = M.captured(3) == QLatin1String("<");
      // Equal bounds are refused too, even if both are inclusive.
      if (Max <= Min) {
        return Fail(KTableFile, ALineNumber, QStringLiteral("empty range"));
      }
    }
    // Integer elements are built with bounds only and no limit type, so an exclusive bound would
    // be lost. It has to be written as the next integer: "3 <=" in place of "2 <".
    if (ADef.Kind == mkInteger && (ADef.MinExclusive || ADef.MaxExclusive)) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("integer limits include the bound (<=, >=)"));
    }
    return true;
  }
  // This flag and the next depend on the check type, which ReadDefinitionLine tests after the last
  // clause.
  if (AClause == QLatin1String("radio check")) {
    ADef.RadioCheck = true;
  } else if (AClause == QLatin1String("deselectable")) {
    ADef.Deselectable = true;
  } else if (AClause == QLatin1String("note")) {
    // From here on a note is mandatory: ReadNotes fails if this definition gets none.
    ADef.HasNote = true;
  } else if (AClause == QLatin1String("children built on first use")) {
    if (!NeedsKind(ADef.Kind == mkCompound, QStringLiteral("children"))) {
      return false;
    }
    ADef.ChildrenOnFirstUse = true;
  } else if (AClause == QLatin1String("choices rebuilt from source abbreviations")) {
    if (!NeedsKind(IsChoiceKind(ADef.Kind), QStringLiteral("choices"))) {
      return false;
    }
    ADef.ChoicesFromSources = true;
  } else if (AClause == QLatin1String("also filled in records read from files")) {
    ADef.DefaultWhenRead = true;
  } else if (AClause.startsWith(QLatin1String("repeated group "))) {
    if (!NeedsKind(ADef.Kind == mkCompound, QStringLiteral("a repeated group"))) {
      return false;
    }
    QStringList Tags;
    for (const QString& Tag : AClause.mid(15).split(u',')) {
      Tags << Tag.trimmed();
    }
    // Looking for an empty text catches a doubled or trailing comma. Whether the tags are children
    // is tested in ResolveChildren, as the children clause may come later.
    if (Tags.size() < 2 || Tags.contains(QString())) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("a repeated group names two or more tags"));
    }
    ADef.RepeatedGroups << Tags;
  } else if (AClause == QLatin1String("review date")) {
    if (!NeedsKind(ADef.Kind == mkDate, QStringLiteral("review date"))) {
      return false;
    }
    ADef.ReviewDate = true;
  } else {
    // Unknown entries are faults, so a misspelt word cannot silently drop a property.
    return Fail(KTableFile, ALineNumber, QStringLiteral("unknown entry \"%1\"").arg(AClause));
  }
  return true;
}

// Reads the children in the order in which they will be built. In "abc (required, level M)" the
// tag is abc and the parentheses hold two changes for this parent only; the outer split leaves the
// comma inside them alone.
bool TCatalogReader::ReadChildren(const QString& AText, int ALineNumber,
                                  QList<TPendingChild>& AChildren) {
  static const QRegularExpression ChildPattern(
      QStringLiteral("^([a-z][a-z0-9]*)\\s*(?:\\((.*)\\))?$"));
  const QStringList Items = SplitOutside(AText, u',');
  if (Items.isEmpty()) {
    return Fail(KTableFile, ALineNumber, QStringLiteral("empty children list"));
  }
  for (const QString& Item : Items) {
    const QRegularExpressionMatch M = ChildPattern.match(Item);
    if (!M.hasMatch()) {
      return Fail(KTableFile, ALineNumber, QStringLiteral("bad child \"%1\"").arg(Item));
    }
    TPendingChild Child;
    Child.Tag = M.captured(1);
    // Without parentheses the capture is empty, the split gives no parts and the child is used as
    // its definition says.
    for (const QString& Change : SplitOutside(M.captured(2), u',')) {
      if (!ReadChildChange(Change, ALineNumber, Child.Use)) {
        return false;
      }
    }
    AChildren.append(Child);
  }
  return true;
}

// Fills only the fields that the words name; the rest stay unset, which the builder takes as no
// change.
bool TCatalogReader::ReadChildChange(const QString& AChange, int ALineNumber,
                                     TCatalogChildUse& AUse) {
  TRequiredType Level = rtOptional;
  if (AChange == QLatin1String("required")) {
    AUse.Required = true;
  } else if (AChange == QLatin1String("not required")) {
    // Stores false, which differs from leaving the field unset: it overrides a requirement in the
    // child's definition.
    AUse.Required = false;
  } else if (AChange.startsWith(QLatin1String("level ")) && ParseLevel(AChange.mid(6), Level)) {
    AUse.RequiredType = Level;
  } else if (AChange == QLatin1String("radio")) {
    AUse.CheckType = ctRadioButton;
  } else if (AChange == QLatin1String("check box")) {
    AUse.CheckType = ctCheckBox;
  } else if (AChange.startsWith(QLatin1String("group ")) && AChange.size() > 6) {
    AUse.RadioGroupName = AChange.mid(6).trimmed();
  } else if (AChange == QLatin1String("repeatable")) {
    AUse.Repeatable = true;
  } else if (AChange == QLatin1String("used")) {
    AUse.Used = true;
  } else if (AChange == QLatin1String("radio check")) {
    AUse.RadioCheck = true;
  } else {
    return Fail(KTableFile, ALineNumber, QStringLiteral("unknown change of a child \"%1\"").arg(AChange));
  }
  return true;
}

// A child tag names the one definition of that tag or, when several share it, the one
// numbered directly below the parent.
bool TCatalogReader::ResolveChildren() {
  for (int I = 0; I < static_cast<int>(FCatalog.FDefinitions.size()); ++I) {
    TCatalogDefinition& Parent = FCatalog.FDefinitions[I];
    for (TPendingChild& Child : FPendingChildren[I]) {
      const QList<int> Candidates = FCatalog.FByTag.value(Child.Tag);
      // A tag that occurs once is accepted wherever its definition is numbered, so an element can
      // be shared by parents in different sections.
      int Found = Candidates.size() == 1 ? Candidates.front() : -1;
      for (int Candidate : Candidates) {
        const QString& ID = FCatalog.FDefinitions[Candidate].ID;
        // Cutting the ID at its last point gives the number above it. If a tag stands at 1.2 and
        // 3.4 and the parent is 3, then 3.4 is cut to 3 and chosen, and 1.2 is not.
        if (Candidates.size() > 1 && ID.left(ID.lastIndexOf(u'.')) == Parent.ID) {
          Found = Candidate;
        }
      }
      if (Found < 0) {
        return Fail(KTableFile, Parent.Line,
                    Candidates.isEmpty()
                        ? QStringLiteral("unknown child %1").arg(Child.Tag)
                        : QStringLiteral("child %1 is ambiguous below %2").arg(Child.Tag, Parent.ID));
      }
      // Index 0 is kept for the root, which the builder refuses to build under a parent.
      if (Found == 0) {
        return Fail(KTableFile, Parent.Line, QStringLiteral("the root is no child"));
      }
      // The index must be set before the use is copied into the parent; the pending entry is not
      // consulted for it afterwards.
      Child.Use.Definition = Found;
      Parent.Children.append(Child.Use);
    }
    // Members are compared by tag with the parent's own children list, so a group cannot reach
    // into a deeper level.
    for (const QStringList& Group : Parent.RepeatedGroups) {
      for (const QString& Tag : Group) {
        const bool IsChild = std::any_of(FPendingChildren[I].cbegin(), FPendingChildren[I].cend(),
                                         [&](const TPendingChild& C) { return C.Tag == Tag; });
        if (!IsChild) {
          return Fail(KTableFile, Parent.Line, QStringLiteral("repeated group member %1 is no child").arg(Tag));
        }
      }
    }
  }
  return true;
}

// Gives each definition its text, one line for each element. The table must have been read, as ID
// and tag are looked up in it.
bool TCatalogReader::ReadDefinitions(const QByteArray& ABytes) {
  const QStringList Lines = QString::fromUtf8(ABytes).split(u'\n');
  QSet<int> Seen;
  bool SourceNamed = false;
  for (int I = 0; I < Lines.size(); ++I) {
    QString Line = Lines[I];
    if (Line.endsWith(u'\r')) {
      Line.chop(1);
    }
    const int Number = I + 1;
    if (Line.startsWith(u'#')) {
      // The flag is only tested after the last line, so the source may be named in a comment
      // anywhere in the text.
      SourceNamed = SourceNamed || Line.contains(QLatin1String("FGDC-STD-001-1998"));
      continue;
    }
    if (Line.trimmed().isEmpty()) {
      continue;
    }
    const QStringList Cells = Line.split(u'\t');
    // The cells are not trimmed, so a blank beside a tab makes the ID or tag unknown, and a tab
    // inside the text is a fourth cell and a fault.
    if (Cells.size() != 3) {
      return Fail(KDefinitionsFile, Number, QStringLiteral("a line is ID, tab, tag, tab, text"));
    }
    const int Index = FCatalog.IndexOfID(Cells[0]);
    // ID and tag must both agree, which exposes a text left at an old number after the table was
    // renumbered.
    if (Index < 0 || FCatalog.FDefinitions[Index].Tag != Cells[1]) {
      return Fail(KDefinitionsFile, Number,
                  QStringLiteral("no definition %1 %2 in the catalog").arg(Cells[0], Cells[1]));
    }
    if (Seen.contains(Index)) {
      return Fail(KDefinitionsFile, Number, QStringLiteral("%1 defined twice").arg(Cells[0]));
    }
    TCatalogDefinition& Def = FCatalog.FDefinitions[Index];
    // The long name is repeated in the text as a cross-check and stays part of the description. A
    // line with nothing after the prefix is refused by the comparison of sizes.
    const QString Prefix = Def.LongName + QStringLiteral(" -- ");
    if (!Cells[2].startsWith(Prefix) || Cells[2].size() == Prefix.size()) {
      return Fail(KDefinitionsFile, Number,
                  QStringLiteral("the text begins with \"%1\" and the definition").arg(Prefix));
    }
    Def.Description = Cells[2];
    Seen.insert(Index);
  }
  if (!SourceNamed) {
    return Fail(KDefinitionsFile, 1, QStringLiteral("the source FGDC-STD-001-1998 is not named"));
  }
  // The loop above rejects texts without a definition; this one rejects definitions without a
  // text, so the two correspond one to one.
  for (int I = 0; I < static_cast<int>(FCatalog.FDefinitions.size()); ++I) {
    if (!Seen.contains(I)) {
      return Fail(KDefinitionsFile, Lines.size(),
                  QStringLiteral("no text for %1 %2").arg(FCatalog.FDefinitions[I].ID,
                                                           FCatalog.FDefinitions[I].Tag));
    }
  }
  return true;
}

// Appends notes to the descriptions that ReadDefinitions has set. A heading opens a note, which
// runs to the next heading or the end of the text.
bool TCatalogReader::ReadNotes(const QByteArray& ABytes) {
  static const QRegularExpression Placeholder(QStringLiteral("\\{([A-Za-z]+)\\}"));
  const QStringList Lines = QString::fromUtf8(ABytes).split(u'\n');
  int Current = -1;
  int CurrentLine = 0;
  QStringList NoteLines;
  // Closes the open note, if there is one. It runs at each heading and once after the last line;
  // blank lines at the end of the note are dropped, while those within it are kept.
  auto Finish = [&]() {
    if (Current < 0) {
      return true;
    }
    while (!NoteLines.isEmpty() && NoteLines.last().trimmed().isEmpty()) {
      NoteLines.removeLast();
    }
    if (NoteLines.isEmpty()) {
      return Fail(KNotesFile, CurrentLine, QStringLiteral("empty note"));
    }
    TCatalogDefinition& Def = FCatalog.FDefinitions[Current];
    if (Def.Deselectable && !NoteLines.contains(KDeselectLine)) {
      return Fail(KNotesFile, CurrentLine,
                  QStringLiteral("the note of a deselectable alternative says \"%1\"").arg(KDeselectLine));
    }
    Def.Description += u'\n' + NoteLines.join(u'\n');
    FNoted.append(Current);
    NoteLines.clear();
    return true;
  };
  for (int I = 0; I < Lines.size(); ++I) {
    QString Line = Lines[I];
    if (Line.endsWith(u'\r')) {
      Line.chop(1);
    }
    const int Number = I + 1;
    // This also holds inside a note, so a line of a note cannot begin with this sign.
    if (Line.startsWith(u'#')) {
      continue;
    }
    if (Line.startsWith(QLatin1String("@ "))) {
      // The previous note must be closed before the new heading is examined; only then is it in
      // FNoted, so that two notes in a row for one element are caught.
      if (!Finish()) {
        return false;
      }
      const QStringList Key = Line.mid(2).split(u' ', Qt::SkipEmptyParts);
      const int Index = Key.size() == 2 ? FCatalog.IndexOfID(Key[0]) : -1;
      if (Index < 0 || FCatalog.FDefinitions[Index].Tag != Key[1]) {
        return Fail(KNotesFile, Number, QStringLiteral("a note starts with \"@ ID TAG\" of the catalog"));
      }
      const TCatalogDefinition& Def = FCatalog.FDefinitions[Index];
      if (!Def.HasNote && !Def.Deselectable) {
        return Fail(KNotesFile, Number, QStringLiteral("%1 is not marked for a note").arg(Def.ID));
      }
      if (FNoted.contains(Index)) {
        return Fail(KNotesFile, Number, QStringLiteral("second note for %1").arg(Def.ID));
      }
      Current = Index;
      CurrentLine = Number;
      continue;
    }
    if (Current < 0) {
      if (!Line.trimmed().isEmpty()) {
        return Fail(KNotesFile, Number, QStringLiteral("text before the first \"@ ID TAG\""));
      }
      continue;
    }
    // Blank lines between the heading and the first text are not part of the note.
    if (NoteLines.isEmpty() && Line.trimmed().isEmpty()) {
      continue;
    }
    QString Filled;
    qsizetype From = 0;
    // Copies the text between placeholders and puts the values in their place. In "Write to
    // {City}." the first nine characters are copied, the value follows, and From moves to 15,
    // leaving the full stop. Inserted values are not searched again, and braces around anything
    // but letters remain as text.
    for (const QRegularExpressionMatch& M : Placeholder.globalMatch(Line)) {
      if (!FNoteValues.contains(M.captured(1))) {
        return Fail(KNotesFile, Number, QStringLiteral("unknown value {%1}").arg(M.captured(1)));
      }
      Filled += Line.mid(From, M.capturedStart() - From) + FNoteValues.value(M.captured(1));
      From = M.capturedEnd();
    }
    NoteLines << Filled + Line.mid(From);
  }
  // No heading follows the last note, so it is closed here.
  if (!Finish()) {
    return false;
  }
  // Notes for unmarked definitions were refused at their heading; this finds marked ones that
  // received none.
  for (int I = 0; I < static_cast<int>(FCatalog.FDefinitions.size()); ++I) {
    const TCatalogDefinition& Def = FCatalog.FDefinitions[I];
    if ((Def.HasNote || Def.Deselectable) && !FNoted.contains(I)) {
      return Fail(KNotesFile, Lines.size(), QStringLiteral("no note for %1 %2").arg(Def.ID, Def.Tag));
    }
  }
  return true;
}

// Whole-catalog rules: the root comes first and is nobody's child, and every chain of
// children that leads back to a definition passes through one whose children wait for its
// first use (otherwise building would never end).
bool TCatalogReader::Check() {
  // There is a first definition, since ReadTable fails on an empty table. IDs are unique, so no
  // other can be 0.
  const TCatalogDefinition& Root = FCatalog.FDefinitions.front();
  if (Root.ID != QLatin1String("0")) {
    return Fail(KTableFile, Root.Line, QStringLiteral("the first definition is the root, ID 0"));
  }
  const int Count = static_cast<int>(FCatalog.FDefinitions.size());
  std::vector<int> State(Count, 0);  // 0 new, 1 on the path, 2 done
  // A depth-first walk along the children that are built at once. Meeting a definition still on
  // the path means a cycle: with a above b and b above a, the visit of b finds a in state 1 and
  // fails. If b is marked for first use, its children are not followed and both end in state 2.
  std::function<bool(int)> Visit = [&](int AIndex) {
    State[AIndex] = 1;
    const TCatalogDefinition& Def = FCatalog.FDefinitions[AIndex];
    if (!Def.ChildrenOnFirstUse) {
      for (const TCatalogChildUse& Use : Def.Children) {
        if (State[Use.Definition] == 1) {
          return Fail(KTableFile, Def.Line,
                      QStringLiteral("%1 contains itself; mark a definition on the way "
                                     "\"children built on first use\"")
                          .arg(FCatalog.FDefinitions[Use.Definition].Tag));
        }
        if (State[Use.Definition] == 0 && !Visit(Use.Definition)) {
          return false;
        }
      }
    }
    // Done differs from on the path, so an element shared by several parents is no cycle and is
    // walked only once.
    State[AIndex] = 2;
    return true;
  };
  // Starting from each definition also covers those that the root reaches only through deferred
  // children.
  for (int I = 0; I < Count; ++I) {
    if (State[I] == 0 && !Visit(I)) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<TCatalog> TCatalog::Parse(const QByteArray& ATable, const QByteArray& ADefinitions,
                                          const QByteArray& ANotes,
                                          const QHash<QString, QString>& ANoteValues,
                                          QString& AError) {
  auto Catalog = std::unique_ptr<TCatalog>(new TCatalog);
  TCatalogReader Reader(*Catalog, ANoteValues);
  // The order matters and the first failure skips the rest. The half-filled catalog is then
  // destroyed, and the caller gets a null pointer and the message.
  if (!Reader.ReadTable(ATable) || !Reader.ReadDefinitions(ADefinitions) ||
      !Reader.ReadNotes(ANotes) || !Reader.Check()) {
    AError = Reader.Error();
    return nullptr;
  }
  AError.clear();
  return Catalog;
}

namespace {
// The file belongs to the program itself, so its absence cannot be handled by a caller and ends
// the process.
QByteArray ReadResource(const QString& AName) {
  QFile File(QStringLiteral(":/catalog/") + AName);
  if (!File.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Assertion failure: catalog resource %s is missing (CatalogDataUnit)\n",
                 qPrintable(AName));
    std::abort();
  }
  return File.readAll();
}
}  // namespace

// Parsed on the first call and kept for the rest of the run; later calls return the same object.
// The resources must be registered before they are read. A fault in the built-in texts aborts with
// its message, so the pointer is not null when it is dereferenced.
const TCatalog& TCatalog::Standard() {
  static const std::unique_ptr<TCatalog> Catalog = [] {
    InitCatalogResources();
    QString Error;
    std::unique_ptr<TCatalog> Result =
        Parse(ReadResource(KTableFile), ReadResource(KDefinitionsFile), ReadResource(KNotesFile),
              DefaultCatalogNoteValues(), Error);
    if (!Result) {
      std::fprintf(stderr, "Assertion failure: %s (CatalogDataUnit)\n", qPrintable(Error));
      std::abort();
    }
    return Result;
  }();
  return *Catalog;
}
