#include "MetaDataValidationUnit.h"

#include "CatalogBuilderUnit.h"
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
