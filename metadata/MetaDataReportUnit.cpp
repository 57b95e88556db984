#include "MetaDataReportUnit.h"

#include "CatalogDataUnit.h"
#include "CsdgmValuesUnit.h"

#include <QStringList>

int ElementDepth(const TCustomMetaDataItem& AItem) {
  int Depth = 0;
  for (const TCustomMetaDataItem* Up = AItem.ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
    ++Depth;
  }
  return Depth;
}

QString ElementTagPath(const TCustomMetaDataItem& AItem) {
  QStringList Parts;
  for (const TCustomMetaDataItem* Item = &AItem; Item != nullptr; Item = Item->ParentItem()) {
    QString Part = Item->ShortName();
    if (const TCustomMetaDataItem* Parent = Item->ParentItem()) {
      int Position = 0;
      int Count = 0;
      for (int I = 0; I < Parent->ChildCount(); ++I) {
        const TCustomMetaDataItem* Sibling = Parent->Child(I);
        if (Sibling->ShortName() == Item->ShortName()) {
          ++Count;
          if (Sibling == Item) {
            Position = Count;
          }
        }
      }
      if (Count > 1) {
        Part += QStringLiteral("[%1]").arg(Position);
      }
    }
    Parts.prepend(Part);
  }
  return Parts.join(u'/');
}

QString EscapeLineText(const QString& AText) {
  QString Result;
  Result.reserve(AText.size());
  for (const QChar C : AText) {
    switch (C.unicode()) {
      case u'\\':
        Result += QLatin1String("\\\\");
        break;
      case u'\t':
        Result += QLatin1String("\\t");
        break;
      case u'\r':
        Result += QLatin1String("\\r");
        break;
      case u'\n':
        Result += QLatin1String("\\n");
        break;
      default:
        Result += C;
    }
  }
  return Result;
}

QString ElementTreeLine(const TCustomMetaDataItem& AItem) {
  return QString(2 * ElementDepth(AItem), u' ') + AItem.ID() + u'\t' + AItem.ShortName() + u'\t' +
         (AItem.FullUsed() ? QStringLiteral("used") : QStringLiteral("unused")) + u'\t' +
         EscapeLineText(AItem.GetStringContent());
}

namespace {

QString LevelWord(TRequiredType AType) {
  switch (AType) {
    case rtManditory:
      return QStringLiteral("M");
    case rtManditoryIfApplicable:
      return QStringLiteral("MA");
    case rtOptional:
      break;
  }
  return QStringLiteral("O");
}

// "value > 0", "0 <= value <= 100", ...; empty when both limits are the class defaults.
QString LimitText(double AMin, bool AMinExclusive, bool AHasMin, double AMax, bool AMaxExclusive,
                  bool AHasMax) {
  const QString MinOp = AMinExclusive ? QStringLiteral("<") : QStringLiteral("<=");
  const QString MaxOp = AMaxExclusive ? QStringLiteral("<") : QStringLiteral("<=");
  if (AHasMin && AHasMax) {
    return QStringLiteral("%1 %2 value %3 %4").arg(FormatCsdgmNumber(AMin), MinOp, MaxOp, FormatCsdgmNumber(AMax));
  }
  if (AHasMin) {
    return QStringLiteral("value %1 %2").arg(AMinExclusive ? QStringLiteral(">") : QStringLiteral(">="),
                                              FormatCsdgmNumber(AMin));
  }
  if (AHasMax) {
    return QStringLiteral("value %1 %2").arg(MaxOp, FormatCsdgmNumber(AMax));
  }
  return QString();
}

}  // namespace

QString ElementDetailColumns(const TCustomMetaDataItem& AItem) {
  QStringList Columns;
  Columns << CatalogKindName(AItem.Kind());
  Columns << (AItem.Required() ? QStringLiteral("required") : QString());
  Columns << LevelWord(AItem.RequiredType());
  Columns << (AItem.MoreThanOneAllowed() ? QStringLiteral("repeatable") : QString());
  Columns << (AItem.CheckType() == ctRadioButton ? QStringLiteral("radio ") + AItem.RadioGroupName()
                                                 : QStringLiteral("check box"));
  Columns << FormatCsdgmNumber(AItem.TextHeight());
  QString Limits;
  QString Illegal;
  if (const auto* Number = dynamic_cast<const TNumericMetaDataItem*>(&AItem)) {
    Limits = LimitText(Number->MinValue(), Number->MinLimitType() == mltGreater,
                       Number->MinValue() != -2147483647.0, Number->MaxValue(),
                       Number->MaxLimitType() == mltLess, Number->MaxValue() != 2147483647.0);
  } else if (const auto* Integer = dynamic_cast<const TIntegerMetaDataItem*>(&AItem)) {
    Limits = LimitText(Integer->MinValue(), false, Integer->MinValue() != -2147483647,
                       Integer->MaxValue(), false, Integer->MaxValue() != 2147483647);
    QStringList Values;
    for (int I = 0; I < Integer->IllegalValueCount(); ++I) {
      Values << QString::number(Integer->GetIllegalValue(I));
    }
    if (!Values.isEmpty()) {
      Illegal = QStringLiteral("illegal ") + Values.join(QStringLiteral(", "));
    }
  }
  Columns << Limits << Illegal;
  QString Choices;
  if (const auto* Choice = dynamic_cast<const TChoiceMetaDataItem*>(&AItem)) {
    QStringList Quoted;
    for (const QString& Value : Choice->Choices()) {
      Quoted << u'"' + Value + u'"';
    }
    Choices = EscapeLineText(Quoted.join(QStringLiteral(", ")));
  }
  Columns << Choices;
  QStringList Marks;
  if (AItem.RadioCheck()) {
    Marks << QStringLiteral("radio check");
  }
  if (AItem.Deselectable()) {
    Marks << QStringLiteral("deselectable");
  }
  if (AItem.Definition().BuildDeferredChildren) {
    Marks << QStringLiteral("children built on first use");
  }
  if (AItem.Definition().OnUpdateChoices) {
    Marks << QStringLiteral("choices rebuilt");
  }
  Columns << Marks.join(QStringLiteral(", "));
  return Columns.join(u'\t');
}
