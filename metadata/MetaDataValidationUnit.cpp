#include "MetaDataValidationUnit.h"

#include "CatalogBuilderUnit.h"
#include "CatalogDataUnit.h"
#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataValidityUnit.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

QString Named(const TCustomMetaDataItem& AItem) {
  return AItem.ID() == QLatin1String("Unknown") ? QStringLiteral("element ") + AItem.ShortName()
                                                : AItem.ID() + u' ' + AItem.LongName();
}

TMetaDataFinding Warning(const TCustomMetaDataItem& AItem, const QString& APath, const QString& AMessage,
                         const QString& ARule) {
  TMetaDataFinding Found;
  Found.Severity = fsWarning;
  Found.ID = AItem.ID() == QLatin1String("Unknown") ? QStringLiteral("-") : AItem.ID();
  Found.Element = Named(AItem);
  Found.Path = APath;
  Found.Message = AMessage;
  Found.Detail = ARule;
  return Found;
}

// A date part by part, to judge a date written in the standard's form.
class TDateParts : public IDate {
 public:
  TDateFormat DateFormat() const override { return FFormat; }
  void SetDateFormat(TDateFormat AValue) override { FFormat = AValue; }
  int Year() const override { return FYear; }
  void SetYear(int AValue) override { FYear = AValue; }
  int Day() const override { return FDay.value_or(1); }
  int Month() const override { return FMonth.value_or(1); }
  void SetDay(int AValue) override { FDay = AValue; }
  void SetMonth(int AValue) override { FMonth = AValue; }
  std::optional<int> MonthPart() const { return FMonth; }
  std::optional<int> DayPart() const { return FDay; }

 private:
  TDateFormat FFormat = dfYear;
  int FYear = 0;
  std::optional<int> FMonth;
  std::optional<int> FDay;
};

bool AllDigits(QStringView AText) {
  return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar C) { return C.isDigit(); });
}

// A date of the standard's calendar form (YYYYMM, YYYYMMDD, optionally "bc") whose month
// or day the date panel would mark.
bool ImpossibleDate(const QString& AText) {
  const QString Text = AText.trimmed();
  const QStringView Digits = Text.startsWith(QLatin1String("bc"), Qt::CaseInsensitive) ? QStringView(Text).mid(2) : QStringView(Text);
  if (!AllDigits(Digits) || (Digits.size() != 6 && Digits.size() != 8)) {
    return false;
  }
  TDateParts Parts;
  ParseCsdgmDate(Parts, Text);
  const TDatePartMarks Marks = DatePartMarks(Parts.Year(), Parts.MonthPart(), Parts.DayPart());
  return Marks.Month || Marks.Day;
}

// A time of the standard's form (hh, hhmm, hhmmss...) whose hour, minute or second no clock
// shows; a second of 60 is a leap second.
bool ImpossibleTime(const QString& AText) {
  QString Text = AText.trimmed();
  const qsizetype Zone = Text.indexOf(QRegularExpression(QStringLiteral("[+\\-Z]")));
  if (Zone >= 0) {
    Text = Text.left(Zone);
  }
  if (!AllDigits(Text) || Text.size() < 2) {
    return false;
  }
  const int Hour = Text.mid(0, 2).toInt();
  const int Minute = Text.size() >= 4 ? Text.mid(2, 2).toInt() : 0;
  const int Second = Text.size() >= 6 ? Text.mid(4, 2).toInt() : 0;
  return Hour > 23 || Minute > 59 || Second > 60;
}

QString ValueText(const TCustomMetaDataItem& AItem) { return AItem.GetStringContent().trimmed(); }

QString InvalidValueMessage(const TCustomMetaDataItem& AItem) {
  if (AItem.Kind() == mkExtent) {
    const TExtentSideMarks Marks = ExtentSideMarks(static_cast<const TExtentDataItem&>(AItem));
    QStringList Parts;
    if (Marks.North && Marks.South) {
      Parts.append(QStringLiteral("its south bounding coordinate lies north of its north one"));
    }
    if (Marks.East && Marks.West) {
      Parts.append(QStringLiteral("its east bounding coordinate lies west of its west one"));
    }
    if (Parts.isEmpty()) {
      Parts.append(QStringLiteral("a bounding coordinate is not one the standard takes"));
    }
    return Named(AItem) + QStringLiteral(": ") + Parts.join(QStringLiteral("; "));
  }
  return Named(AItem) + u' ' + QuotedValue(ValueText(AItem)) + QStringLiteral(" is not a value the standard takes there");
}

// --- Mandatory-if-applicable elements that apply ---
//
// The elements whose definition says when they apply, in terms of what the record holds.
// Each row: the element they belong in (path of tags from the root, every repeat judged
// when it is used), the tags that then apply (blank-separated; "a|b" is one of
// alternatives), how it is decided, and the condition in words for the message ("%1" is
// what the record gives). Definitions whose condition the record cannot tell (a range of
// rates or dates meant, compression applied, recording capacities possible) have no row.
enum TApplyTest {
  atValueIs,          // Decider (path of tags from Parent, ".." its parent) has the value Value
  atValueNoChoice,    // Decider has a value that is none of its element's choices
  atAnyTimeOfDay,     // some element of the record gives a time of day
};

struct TApplicableRow {
  const char* Parent;
  const char* Elements;
  TApplyTest Test;
  const char* Decider;
  const char* Value;
  const char* Because;
  const char* DefinedBy;  // the ID whose definition states the condition
};

#define PROJECTION(Name, Parameters)                                                          \
  {"metadata/spref/horizsys/planar/mapproj/mapprojp", Parameters, atValueIs, "../mapprojn", Name, \
   "4.1.2.1.1 Map Projection Name is \"" Name "\"", "4.1.2.1.23"}

const TApplicableRow ApplicableRows[] = {
    {"metadata/metainfo", "mettc", atAnyTimeOfDay, "", "",
     "the record gives a time of day in %1", "7.7"},
    {"metadata/spdoinfo/rastinfo", "vrtcount", atValueIs, "rasttype", "Voxel",
     "3.4.1 Raster Object Type is \"Voxel\", a volumetric raster object", "3.4.4"},
    // The parameters that Map Projection Parameters assembles for each projection.
    PROJECTION("Albers Conical Equal Area", "stdparll longcm latprjo feast fnorth"),
    PROJECTION("Azimuthal Equidistant", "longcm latprjo feast fnorth"),
    PROJECTION("Equidistant Conic", "stdparll longcm latprjo feast fnorth"),
    PROJECTION("Equirectangular", "stdparll longcm feast fnorth"),
    PROJECTION("General Vertical Near-sided Perspective", "heightpt longpc latprjc feast fnorth"),
    PROJECTION("Gnomonic", "longpc latprjc feast fnorth"),
    PROJECTION("Lambert Azimuthal Equal Area", "longpc latprjc feast fnorth"),
    PROJECTION("Lambert Conformal Conic", "stdparll longcm latprjo feast fnorth"),
    PROJECTION("Mercator", "stdparll|sfequat longcm feast fnorth"),
    PROJECTION("Modified Stereographic for Alaska", "feast fnorth"),
    PROJECTION("Miller Cylindrical", "longcm feast fnorth"),
    PROJECTION("Oblique Mercator", "sfctrlin obqlazim|obqlpt latprjo feast fnorth"),
    PROJECTION("Orthographic", "longpc latprjc feast fnorth"),
    PROJECTION("Polar Stereographic", "svlong stdparll|sfprjorg feast fnorth"),
    PROJECTION("Polyconic", "longcm latprjo feast fnorth"),
    PROJECTION("Robinson", "longpc feast fnorth"),
    PROJECTION("Sinusoidal", "longcm feast fnorth"),
    PROJECTION("Space Oblique Mercator", "landsat pathnum feast fnorth"),
    PROJECTION("Stereographic", "longpc latprjc feast fnorth"),
    PROJECTION("Transverse Mercator", "sfctrmer longcm latprjo feast fnorth"),
    PROJECTION("van der Grinten", "longcm feast fnorth"),
    // A projection the standard does not define is defined in the record.
    {"metadata/spref/horizsys/planar/mapproj/mapprojp", "otherprj", atValueNoChoice, "../mapprojn", "",
     "4.1.2.1.1 Map Projection Name %1 is none of the standard's projections", "4.1.2.1.23.18"},
};

#undef PROJECTION

// The used elements at a path of tags from the root, every repeat.
QList<const TCustomMetaDataItem*> UsedAtPath(const TCustomMetaDataItem& ARoot, const QString& APath) {
  const QStringList Tags = APath.split(u'/');
  QList<const TCustomMetaDataItem*> Items;
  if (ARoot.ShortName() != Tags.value(0) || !ARoot.Used()) {
    return Items;
  }
  Items.append(&ARoot);
  for (qsizetype I = 1; I < Tags.size(); ++I) {
    QList<const TCustomMetaDataItem*> Next;
    for (const TCustomMetaDataItem* Item : Items) {
      for (int C = 0; C < Item->ChildCount(); ++C) {
        const TCustomMetaDataItem* Child = Item->Child(C);
        if (Child->ShortName() == Tags[I] && Child->Used()) {
          Next.append(Child);
        }
      }
    }
    Items = std::move(Next);
  }
  return Items;
}

// The used element at a path of tags from AFrom (".." its parent), or null.
const TCustomMetaDataItem* UsedFrom(const TCustomMetaDataItem& AFrom, const QString& APath) {
  const TCustomMetaDataItem* Item = &AFrom;
  for (const QString& Tag : APath.split(u'/')) {
    if (Tag == QLatin1String("..")) {
      Item = Item->ParentItem();
    } else {
      const TCustomMetaDataItem* Found = nullptr;
      for (int C = 0; C < Item->ChildCount() && !Found; ++C) {
        if (Item->Child(C)->ShortName() == Tag && Item->Child(C)->Used()) {
          Found = Item->Child(C);
        }
      }
      Item = Found;
    }
    if (Item == nullptr) {
      return nullptr;
    }
  }
  return Item;
}

// The first used element of the record (in tree order) that gives a time of day: a time
// in the standard's form, which starts with the hour's digits ("Unknown" gives none).
const TCustomMetaDataItem* FirstTimeOfDay(const TCustomMetaDataItem& AItem) {
  const TMetaDataItemKind Kind = AItem.Kind();
  if (Kind == mkTime || Kind == mkChoicePlusTime) {
    const QString Value = ValueText(AItem);
    if (!Value.isEmpty() && Value.front().isDigit()) {
      return &AItem;
    }
  }
  for (int C = 0; C < AItem.ChildCount(); ++C) {
    if (AItem.Child(C)->Used()) {
      if (const TCustomMetaDataItem* Found = FirstTimeOfDay(*AItem.Child(C))) {
        return Found;
      }
    }
  }
  return nullptr;
}

// The condition's words when the row applies to AParent, else nothing.
std::optional<QString> ApplicableBecause(const TApplicableRow& ARow, const TCustomMetaDataItem& AParent,
                                         const TCustomMetaDataItem& ARoot) {
  const QString Because = QString::fromUtf8(ARow.Because);
  switch (ARow.Test) {
    case atValueIs: {
      const TCustomMetaDataItem* Decider = UsedFrom(AParent, QString::fromUtf8(ARow.Decider));
      if (Decider && ValueText(*Decider).simplified().compare(QString::fromUtf8(ARow.Value), Qt::CaseInsensitive) == 0) {
        return Because;
      }
      return std::nullopt;
    }
    case atValueNoChoice: {
      const TCustomMetaDataItem* Decider = UsedFrom(AParent, QString::fromUtf8(ARow.Decider));
      if (Decider == nullptr) {
        return std::nullopt;
      }
      const QString Value = ValueText(*Decider).simplified();
      const QStringList& Choices = Decider->Definition().Choices;
      if (Value.isEmpty() || std::any_of(Choices.cbegin(), Choices.cend(), [&Value](const QString& AChoice) {
            return AChoice.compare(Value, Qt::CaseInsensitive) == 0;
          })) {
        return std::nullopt;
      }
      return Because.arg(QuotedValue(Value));
    }
    case atAnyTimeOfDay:
      if (const TCustomMetaDataItem* Time = FirstTimeOfDay(ARoot)) {
        return Because.arg(Named(*Time) + u' ' + QuotedValue(ValueText(*Time)));
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// "ID long name" of the child ATag of the element AParent, from the catalog.
QString ChildNamed(const TCustomMetaDataItem& AParent, const QString& ATag, QString& AID) {
  const TCatalog& Catalog = TCatalog::Standard();
  const int Index = Catalog.IndexOfID(AParent.ID());
  if (Index >= 0) {
    for (const TCatalogChildUse& Use : Catalog.Definition(Index).Children) {
      const TCatalogDefinition& Def = Catalog.Definition(Use.Definition);
      if (Def.Tag == ATag) {
        AID = Def.ID;
        return Def.ID + u' ' + Def.LongName;
      }
    }
  }
  AID = QStringLiteral("-");
  return QStringLiteral("element ") + ATag;
}

QString DefinitionNamed(const QString& AID) {
  const TCatalog& Catalog = TCatalog::Standard();
  const int Index = Catalog.IndexOfID(AID);
  return Index < 0 ? AID : AID + u' ' + Catalog.Definition(Index).LongName;
}

// "X applies (because Y) but is missing from Z", at Z's line, for each element of the
// table that applies and is not used.
void AddApplicableWarnings(const TCustomMetaDataItem& ARoot, std::vector<TMetaDataFinding>& AResult) {
  for (const TApplicableRow& Row : ApplicableRows) {
    for (const TCustomMetaDataItem* Parent : UsedAtPath(ARoot, QString::fromUtf8(Row.Parent))) {
      std::optional<QString> Because;
      bool Judged = false;
      for (const QString& Element : QString::fromUtf8(Row.Elements).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList Tags = Element.split(u'|');
        const bool Present = std::any_of(Tags.cbegin(), Tags.cend(), [Parent](const QString& ATag) {
          return UsedFrom(*Parent, ATag) != nullptr;
        });
        if (Present) {
          continue;
        }
        if (!Judged) {
          Because = ApplicableBecause(Row, *Parent, ARoot);
          Judged = true;
        }
        if (!Because) {
          break;
        }
        TMetaDataFinding Found;
        QStringList Names;
        for (const QString& Tag : Tags) {
          QString TagID;
          Names.append(ChildNamed(*Parent, Tag, TagID));
          if (Names.size() == 1) {
            Found.ID = TagID;
          }
        }
        Found.Severity = fsWarning;
        Found.Element = Names.front();
        Found.Path = ElementTagPath(*Parent) + u'/' + Tags.front();
        Found.Missing = true;
        Found.Message = (Names.size() == 1 ? Names.front() : QStringLiteral("one of ") + OrList(Names)) +
                        QStringLiteral(" applies (because ") + *Because + QStringLiteral(") but is missing from ") +
                        Named(*Parent);
        Found.Detail = QStringLiteral("mandatory if applicable: the definition of ") +
                       DefinitionNamed(QString::fromUtf8(Row.DefinedBy));
        AResult.push_back(std::move(Found));
      }
    }
  }
}

}  // namespace

QString SeverityText(TFindingSeverity ASeverity) {
  return ASeverity == fsError ? QStringLiteral("error") : QStringLiteral("warning");
}

QString FindingLine(const TMetaDataFinding& AFinding) {
  return QString::number(AFinding.Line) + u'\t' + (AFinding.ID.isEmpty() ? QStringLiteral("-") : AFinding.ID) + u'\t' +
         AFinding.Path + u'\t' + AFinding.Message;
}

std::vector<TMetaDataFinding> RecordWarnings(const TCustomMetaDataItem& ARoot) {
  std::vector<TMetaDataFinding> Result;
  QSet<const TCustomMetaDataItem*> Marked;
  // Radio groups are told once, at their parent.
  struct TGroup {
    const TCustomMetaDataItem* Parent;
    QString Path;
    TValidityMark Mark;
    QStringList Names;
  };
  std::vector<TGroup> Groups;
  QHash<QString, size_t> GroupOf;
  ForEachMarkedRow(ARoot, [&](const TCustomMetaDataItem& AItem, TValidityMark AMark, const QString& APath) {
    Marked.insert(&AItem);
    const QString Rule = QStringLiteral("validity rule: ") + ValidityMarkText(AMark);
    switch (AMark) {
      case vmMissingValue:
        Result.push_back(Warning(AItem, APath, Named(AItem) + QStringLiteral(" has no value"), Rule));
        break;
      case vmInvalidValue:
        Result.push_back(Warning(AItem, APath, InvalidValueMessage(AItem), Rule));
        break;
      case vmNoAlternativeChosen:
      case vmConflictingAlternatives: {
        const TCustomMetaDataItem* Parent = AItem.ParentItem();
        const QString ParentPath = APath.left(APath.lastIndexOf(u'/'));
        const QString Key = QString::number(reinterpret_cast<quintptr>(Parent)) + u'|' + AItem.FullRadioGroupName() +
                            u'|' + QString::number(AMark);
        auto It = GroupOf.constFind(Key);
        if (It == GroupOf.cend()) {
          It = GroupOf.insert(Key, Groups.size());
          Groups.push_back({Parent, ParentPath, AMark, {}});
        }
        Groups[*It].Names.append(Named(AItem));
        break;
      }
      case vmNone:
        break;
    }
  });
  for (const TGroup& Group : Groups) {
    const QString Names = Group.Names.size() <= 1
                              ? Group.Names.value(0)
                              : Group.Names.mid(0, Group.Names.size() - 1).join(QStringLiteral(", ")) +
                                    (Group.Mark == vmNoAlternativeChosen ? QStringLiteral(" or ") : QStringLiteral(" and ")) +
                                    Group.Names.last();
    const QString Message = Group.Mark == vmNoAlternativeChosen
                                ? Named(*Group.Parent) + QStringLiteral(" gives none of ") + Names
                                : Named(*Group.Parent) + QStringLiteral(" gives ") + Names +
                                      QStringLiteral(", of which the standard takes one");
    Result.push_back(Warning(*Group.Parent, Group.Path, Message, QStringLiteral("validity rule: ") + ValidityMarkText(Group.Mark)));
    Result.back().Missing = Group.Mark == vmNoAlternativeChosen;
  }
  // The used elements: dates and times that cannot exist, sources used that no source
  // information names. Depth first over used elements; the path of tags is made only for an
  // element that gets a warning.
  struct TFrame {
    const TCustomMetaDataItem* Item;
    int Next;
  };
  std::vector<TFrame> Stack;
  if (ARoot.Used()) {
    Stack.push_back({&ARoot, 0});
  }
  while (!Stack.empty()) {
    TFrame& Top = Stack.back();
    if (Top.Next >= Top.Item->ChildCount()) {
      Stack.pop_back();
      continue;
    }
    const TCustomMetaDataItem* Parent = Top.Item;
    const TCustomMetaDataItem& Item = *Parent->Child(Top.Next++);
    if (!Item.Used()) {
      continue;
    }
    Stack.push_back({&Item, 0});
    if (Marked.contains(&Item)) {
      continue;
    }
    const TMetaDataItemKind Kind = Item.Kind();
    QString Message;
    QString Rule;
    if (Kind == mkDate || Kind == mkChoicePlusDate) {
      if (ImpossibleDate(ValueText(Item))) {
        Message = Named(Item) + u' ' + QuotedValue(ValueText(Item)) + QStringLiteral(" is a date that does not exist");
        Rule = QStringLiteral("dates of the calendar");
      }
    } else if (Kind == mkTime || Kind == mkChoicePlusTime) {
      if (ImpossibleTime(ValueText(Item))) {
        Message = Named(Item) + u' ' + QuotedValue(ValueText(Item)) + QStringLiteral(" is a time that does not exist");
        Rule = QStringLiteral("times of the clock");
      }
    } else if (Kind == mkChoice && Item.ShortName() == QLatin1String("srcused") &&
               Parent->ShortName() == QLatin1String("procstep") && Parent->ParentItem() &&
               Parent->ParentItem()->ShortName() == QLatin1String("lineage") && !ValueText(Item).isEmpty() &&
               !SourceAbbreviationChoices(Item).contains(ValueText(Item))) {
      Message = Named(Item) + u' ' + QuotedValue(ValueText(Item)) +
                QStringLiteral(" names no source (no Source Citation Abbreviation of the lineage is ") +
                QuotedValue(ValueText(Item)) + u')';
      Rule = QStringLiteral("sources of the lineage");
    }
    if (!Message.isEmpty()) {
      Result.push_back(Warning(Item, ElementTagPath(Item), Message, Rule));
    }
  }
  AddApplicableWarnings(ARoot, Result);
  return Result;
}

TMetaDataValidation ValidateMetaData(const QByteArray& ABytes, const QString& AName,
                                     std::vector<TMetaDataFinding> AWarnings) {
  TMetaDataValidation Result;
  const std::shared_ptr<const TMetaDataSchema> Schema = TMetaDataSchema::Standard(Result.Error);
  if (!Schema) {
    Result.NoSchema = true;
    return Result;
  }
  TSchemaValidation Validation(*Schema, ABytes, AName);
  if (!Validation.Read(Result.Error)) {
    return Result;
  }
  Result.Read = true;
  Result.Findings = Validation.Validate();
  Result.ErrorCount = static_cast<int>(Result.Findings.size());
  // A warning of an element an error names, or of what lies in a missing element (the
  // editor's tree holds it empty), says nothing new.
  QSet<QString> ErrorPaths;
  QStringList MissingPaths;
  QSet<QString> MissingFrom;  // parents that lack an element: their radio group says it again
  for (const TMetaDataFinding& Error : Result.Findings) {
    ErrorPaths.insert(Error.Path);
    if (Error.Missing) {
      MissingPaths.append(Error.Path + u'/');
      MissingFrom.insert(Error.Path.left(Error.Path.lastIndexOf(u'/')));
    }
  }
  std::vector<TMetaDataFinding> Warnings;
  for (TMetaDataFinding& Found : AWarnings) {
    if (ErrorPaths.contains(Found.Path) || (Found.Missing && MissingFrom.contains(Found.Path)) ||
        std::any_of(MissingPaths.cbegin(), MissingPaths.cend(),
                    [&Found](const QString& AMissing) { return Found.Path.startsWith(AMissing); })) {
      continue;
    }
    Found.Line = Validation.LineOfPath(Found.Path);
    if (Found.Line == 0 && Found.Missing) {  // at the line of the element it is missing from
      Found.Line = Validation.LineOfPath(Found.Path.left(Found.Path.lastIndexOf(u'/')));
    }
    Warnings.push_back(std::move(Found));
  }
  std::stable_sort(Warnings.begin(), Warnings.end(),
                   [](const TMetaDataFinding& A, const TMetaDataFinding& B) { return A.Line < B.Line; });
  std::move(Warnings.begin(), Warnings.end(), std::back_inserter(Result.Findings));
  return Result;
}

TMetaDataValidation ValidateMetaDataFile(const QString& AFileName, bool AWarnings) {
  TMetaDataValidation Result;
  QByteArray Bytes;
  if (!ReadMetaDataFile(AFileName, Bytes, Result.Error)) {
    return Result;
  }
  std::vector<TMetaDataFinding> Warnings;
  if (AWarnings) {
    TMetaDataRecord Record(CsdgmCatalogRootBuilder());
    QString Error;
    if (Record.OpenBytes(Bytes, QDir::toNativeSeparators(AFileName), Error)) {
      Warnings = RecordWarnings(*Record.RootItem());
    }
  }
  return ValidateMetaData(Bytes, QDir::toNativeSeparators(AFileName), std::move(Warnings));
}

TCustomMetaDataItem* ItemAtTagPath(TCustomMetaDataItem& ARoot, const QString& ATagPath) {
  const QStringList Parts = ATagPath.split(u'/');
  if (Parts.value(0) != ARoot.ShortName()) {
    return nullptr;
  }
  TCustomMetaDataItem* Item = &ARoot;
  for (qsizetype I = 1; I < Parts.size(); ++I) {
    QString Tag;
    int Wanted = 1;
    if (!ReadTagPathStep(Parts[I], Tag, Wanted)) {
      break;
    }
    TCustomMetaDataItem* Next = nullptr;
    for (int C = 0; C < Item->ChildCount() && !Next; ++C) {
      if (Item->Child(C)->ShortName() == Tag && --Wanted == 0) {
        Next = Item->Child(C);
      }
    }
    if (Next == nullptr) {
      break;
    }
    Item = Next;
  }
  return Item;
}
