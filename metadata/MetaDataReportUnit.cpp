/*
 * Turns elements of the tree into text: tag paths, indented listing lines and tab-separated
 * definition columns, and walks a tree to report the rows the validity rules mark. The walk keeps
 * one frame per open level on its own stack; a frame holds what is counted once per parent and
 * fills in its path only when a row below it is marked. Values and choices pass through one
 * escaping function, so that a tab or line break inside them cannot split a column or a line.
 */
#include "MetaDataReportUnit.h"

#include "CatalogDataUnit.h"
#include "CsdgmValuesUnit.h"

#include <QHash>
#include <QStringList>

#include <vector>

int ElementDepth(const TCustomMetaDataItem& AItem) {
  int Depth = 0;
  for (const TCustomMetaDataItem* Up = AItem.ParentItem(); Up != nullptr; Up = Up->ParentItem()) {
    ++Depth;
  }
  return Depth;
}

// Climbs from the element to the root and prepends one part per level, counting the same-tag
// siblings anew at each level. That suits a single element; ForEachMarkedRow calls it just for its
// starting row and extends the path itself.
QString ElementTagPath(const TCustomMetaDataItem& AItem) {
  QStringList Parts;
  for (const TCustomMetaDataItem* Item = &AItem; Item != nullptr; Item = Item->ParentItem()) {
    QString Part = Item->ShortName();
    if (const TCustomMetaDataItem* Parent = Item->ParentItem()) {
      int Position = 0;
      int Count = 0;
      // The count runs past the element itself, because a later sibling of the same tag decides
      // whether the first one needs "[1]".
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

namespace {

// The children of one parent while their subtrees are walked: the child being visited, the
// parent's radio groups, and, once a row below it is marked, the parent's tag path and each
// child's position among the siblings of its tag (0 when the tag is not repeated).
struct TMarkFrame {
  const TCustomMetaDataItem* Parent;
  // Index of the child to visit next; it is advanced before the child is handled, so the child
  // being visited is at Next - 1.
  int Next;
  TSiblingAlternatives Alternatives;
  // Empty until a path through this parent is first needed.
  std::vector<int> Positions;
  QString Path;
  bool Named;  // Path holds the parent's path
};

// Tags a, b, a give 1, 0, 2. Both branches below must give the same numbers, since the child count
// alone chooses between them.
std::vector<int> SiblingPositions(const TCustomMetaDataItem& AParent) {
  const int Count = AParent.ChildCount();
  std::vector<int> Positions(static_cast<size_t>(Count), 0);
  if (Count <= 16) {
    // A few children: compared directly, cheaper than hashing.
    for (int I = 0; I < Count; ++I) {
      const QString& Tag = AParent.Child(I)->Definition().ShortName;
      int Before = 0;
      bool Repeated = false;
      for (int J = 0; J < Count; ++J) {
        if (J != I && AParent.Child(J)->Definition().ShortName == Tag) {
          Repeated = true;
          Before += J < I ? 1 : 0;
        }
      }
      Positions[static_cast<size_t>(I)] = Repeated ? Before + 1 : 0;
    }
    return Positions;
  }
  // Totals come first, since the first of several equal tags can't be known as repeated until all
  // the children have been seen.
  QHash<QString, int> Totals;
  for (int I = 0; I < Count; ++I) {
    ++Totals[AParent.Child(I)->Definition().ShortName];
  }
  QHash<QString, int> Seen;
  for (int I = 0; I < Count; ++I) {
    const QString& Tag = AParent.Child(I)->Definition().ShortName;
    if (Totals.value(Tag) > 1) {
      Positions[static_cast<size_t>(I)] = ++Seen[Tag];
    }
  }
  return Positions;
}

}  // namespace

namespace {

// AFrame's path, then "/" and the part of the child it is visiting.
void AppendChildPart(TMarkFrame& AFrame, QString& APath) {
  // A frame gets here only while visiting a child, so the filled vector has at least one entry and
  // the positions are worked out once per parent.
  if (AFrame.Positions.empty()) {
    AFrame.Positions = SiblingPositions(*AFrame.Parent);
  }
  const int Index = AFrame.Next - 1;
  APath += u'/';
  APath += AFrame.Parent->Child(Index)->Definition().ShortName;
  if (const int Position = AFrame.Positions[static_cast<size_t>(Index)]; Position > 0) {
    APath += u'[';
    APath += QString::number(Position);
    APath += u']';
  }
}

}  // namespace

void ForEachMarkedRow(const TCustomMetaDataItem& ARoot, const TMarkedRowVisit& AVisit) {
  const QString RootPath = ElementTagPath(ARoot);
  if (const TValidityMark Mark = ItemValidity(ARoot); Mark != vmNone) {
    AVisit(ARoot, Mark, RootPath);
  }
  // Depth-first with an explicit stack: nested attributes can make deep trees.
  std::vector<TMarkFrame> Stack;
  // The first frame starts as named, which is what ends the backward search for a named level
  // below.
  Stack.push_back({&ARoot, 0, TSiblingAlternatives(ARoot, ARoot.FullUsed()), {}, RootPath, true});
  while (!Stack.empty()) {
    // This reference points into Stack, so it must not be used after the push_back at the end of
    // the loop body, which may move the frames.
    TMarkFrame& Frame = Stack.back();
    if (Frame.Next >= Frame.Parent->ChildCount()) {
      Stack.pop_back();
      continue;
    }
    const TCustomMetaDataItem& Child = *Frame.Parent->Child(Frame.Next++);
    if (const TValidityMark Mark = ItemValidity(Child, Frame.Alternatives); Mark != vmNone) {
      // The paths of the levels not yet named, from the deepest one that is.
      size_t Named = Stack.size() - 1;
      while (!Stack[Named].Named) {
        --Named;
      }
      for (size_t Level = Named + 1; Level < Stack.size(); ++Level) {
        // A level's parent is the child that the level above is visiting. If that level's path is
        // "a" and it is visiting the second of two "b" children, this level's path becomes
        // "a/b[2]".
        Stack[Level].Path = Stack[Level - 1].Path;
        AppendChildPart(Stack[Level - 1], Stack[Level].Path);
        Stack[Level].Named = true;
      }
      // Works on a copy, because Frame.Path stays the common prefix for the remaining children.
      QString Path = Frame.Path;
      AppendChildPart(Frame, Path);
      AVisit(Child, Mark, Path);
    }
    if (Child.ChildCount() > 0) {
      // Carries the used state down, so the ancestors need not be climbed again for each parent.
      const bool FullUsed = Frame.Alternatives.ParentFullUsed() && Child.Used();
      Stack.push_back({&Child, 0, TSiblingAlternatives(Child, FullUsed), {}, QString(), false});
    }
  }
}

// The backslash is doubled so that the result stays unambiguous: a tab becomes \t, while a
// backslash followed by the letter t becomes \\t.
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
  // An element at depth 2 is indented by four blanks.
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
  // Serves rtOptional and any value the switch does not list.
  return QStringLiteral("O");
}

// "value > 0", "0 <= value <= 100", ...; empty when both limits are the class defaults.
QString LimitText(double AMin, bool AMinExclusive, bool AHasMin, double AMax, bool AMaxExclusive,
                  bool AHasMax) {
  // These operators are for a limit written on the left of "value" (minimum) or on its right
  // (maximum). Limits -180 inclusive and 180 exclusive give "-180 <= value < 180".
  const QString MinOp = AMinExclusive ? QStringLiteral("<") : QStringLiteral("<=");
  const QString MaxOp = AMaxExclusive ? QStringLiteral("<") : QStringLiteral("<=");
  if (AHasMin && AHasMax) {
    return QStringLiteral("%1 %2 value %3 %4").arg(FormatCsdgmNumber(AMin), MinOp, MaxOp, FormatCsdgmNumber(AMax));
  }
  if (AHasMin) {
    // With a minimum alone, "value" stands on the left, so the operator is turned round: an
    // exclusive 0 gives "value > 0".
    return QStringLiteral("value %1 %2").arg(AMinExclusive ? QStringLiteral(">") : QStringLiteral(">="),
                                              FormatCsdgmNumber(AMin));
  }
  if (AHasMax) {
    return QStringLiteral("value %1 %2").arg(MaxOp, FormatCsdgmNumber(AMax));
  }
  return QString();
}

}  // namespace

// Every line has the same ten columns; one that does not apply is left blank rather than dropped,
// so the later ones keep their places.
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
    // Integer limits are passed as inclusive on both sides. An element of neither numeric class
    // leaves the limits and illegal values blank.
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
    // Escaped after joining, so a tab or line break within a choice stays inside this column.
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
  // Tests only whether the definition has this hook; nothing is built here.
  if (AItem.Definition().BuildDeferredChildren) {
    Marks << QStringLiteral("children built on first use");
  }
  if (AItem.Definition().OnUpdateChoices) {
    Marks << QStringLiteral("choices rebuilt");
  }
  Columns << Marks.join(QStringLiteral(", "));
  return Columns.join(u'\t');
}
