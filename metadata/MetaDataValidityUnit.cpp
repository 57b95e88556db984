#include "MetaDataValidityUnit.h"

#include "CsdgmValuesUnit.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The standard's written forms of dates and times, as its XML schema gives them, holding a
// day of the calendar and a time of the clock: month 01 to 12, a day the month has, hour 00
// to 23, minute 00 to 59, second 00 to 60 (a leap second), a differential within the time
// zones and its minutes 00 to 59.
bool IsStandardDate(const QString& AText) {
  static const QRegularExpression Form(
      QStringLiteral("^(bc)?([0-9]{4})(([0-9]{2})([0-9]{2})?)?$|^c[cd][0-9]{5,}$"));
  const QRegularExpressionMatch Match = Form.match(AText.trimmed());
  if (!Match.hasMatch()) {
    return false;
  }
  if (Match.captured(4).isEmpty()) {
    return true;  // a year alone, or a date with a century
  }
  const int Year = Match.captured(2).toInt() * (Match.captured(1).isEmpty() ? 1 : -1);
  const int Month = Match.captured(4).toInt();
  if (Month < 1 || Month > 12) {
    return false;
  }
  const QString Day = Match.captured(5);
  return Day.isEmpty() || (Day.toInt() >= 1 && Day.toInt() <= CsdgmDaysInMonth(Year, Month));
}

bool IsStandardTime(const QString& AText) {
  static const QRegularExpression Form(
      QStringLiteral("^([0-9]{2})(([0-9]{2})(([0-9]{2})[0-9]*)?)?(([+-])([0-9]{2})([0-9]{2})|Z)?$"));
  const QRegularExpressionMatch Match = Form.match(AText.trimmed());
  if (!Match.hasMatch() || Match.captured(1).toInt() > 23) {
    return false;
  }
  if (!Match.captured(3).isEmpty() && Match.captured(3).toInt() > 59) {
    return false;
  }
  if (!Match.captured(5).isEmpty() && Match.captured(5).toInt() > 60) {
    return false;
  }
  if (!Match.captured(7).isEmpty()) {
    const int Hours = Match.captured(8).toInt() * (Match.captured(7) == QLatin1String("-") ? -1 : 1);
    const TTimeDifferentialMarks Marks = TimeDifferentialMarks(Hours, Match.captured(9).toInt());
    return !Marks.Hours && !Marks.Minutes;
  }
  return true;
}

// The standard's written form of a number (the XML schema's double): optional sign, digits
// with an optional "." fraction, optional exponent with "E" or "e"; or INF, -INF, NaN. The
// reader also takes "," for the decimal point and Fortran exponents ("1.5D+03", "1.5+03"),
// but such a text is written back as it is, and the schema refuses it.
bool IsStandardNumber(const QString& AText) {
  static const QRegularExpression Form(
      QStringLiteral("^([+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([Ee][+-]?[0-9]+)?|[+-]?INF|NaN)$"));
  return Form.match(AText.trimmed()).hasMatch();
}

bool IsChoiceOf(const TCustomMetaDataItem& AItem, const QString& AText) {
  return AItem.Definition().Choices.contains(AText.trimmed());
}

// A value kept as the file's text that is not one the standard allows for the element
// ("Unknown" in a number, a date in another form, a value outside a closed list): it is
// written back as it is, so it is an invalid value. Kept texts are judged by the standard's
// forms rather than by how far this program can read them, so that "1230" (a time without
// seconds) is a valid time and "200" is not a date. Dates and times are judged also when
// they are written from values given (a year beyond 9999, a differential beyond the zones).
bool UnreadableFileText(const TCustomMetaDataItem& AItem) {
  const TMetaDataItemKind Kind = AItem.Kind();
  const bool DateOrTime = Kind == mkDate || Kind == mkTime || Kind == mkChoicePlusDate || Kind == mkChoicePlusTime;
  if (!AItem.KeepsFileText() && !DateOrTime) {
    return false;
  }
  const QString Text = AItem.GetStringContent();
  switch (AItem.Kind()) {
    case mkNumber:
      return !IsStandardNumber(Text);
    case mkInteger: {
      static const QRegularExpression Form(QStringLiteral("^[+-]?[0-9]+$"));
      // Cloud Cover's domain holds the text "Unknown" besides the percentages.
      const bool Unknown = Text.trimmed() == QLatin1String("Unknown") &&
                           AItem.Definition().ShortName.compare(QLatin1String("cloud"), Qt::CaseInsensitive) == 0;
      return !Form.match(Text.trimmed()).hasMatch() && !Unknown;
    }
    case mkDate:
      return !IsStandardDate(Text);
    case mkTime:
      return !IsStandardTime(Text);
    case mkChoicePlusDate:
      // Metadata Standard Version offers its versions in a date-or-choice element, but its
      // values are free text (a profile's name, say).
      if (AItem.Definition().ShortName.compare(QLatin1String("metstdv"), Qt::CaseInsensitive) == 0) {
        return false;
      }
      return !IsChoiceOf(AItem, Text) && !IsStandardDate(Text);
    case mkChoicePlusTime:
      return !IsChoiceOf(AItem, Text) && !IsStandardTime(Text);
    case mkChoice:
      // A closed list; the lists rebuilt from the sources' abbreviations are not judged here.
      return !AItem.Definition().OnUpdateChoices && !IsChoiceOf(AItem, Text);
    default:
      return false;
  }
}

TValidityMark NumericValidity(const TNumericMetaDataItem& AItem) {
  if (AItem.GetStringContent().isEmpty()) {
    return vmMissingValue;  // an empty element read from the file
  }
  if (UnreadableFileText(AItem)) {
    return vmInvalidValue;
  }
  const double Value = AItem.Content();
  if (Value < AItem.MinValue() || Value > AItem.MaxValue()) {
    return vmInvalidValue;
  }
  if ((AItem.MaxLimitType() == mltLess && Value == AItem.MaxValue()) ||
      (AItem.MinLimitType() == mltGreater && Value == AItem.MinValue())) {
    return vmInvalidValue;
  }
  return vmNone;
}

TValidityMark IntegerValidity(const TIntegerMetaDataItem& AItem) {
  if (AItem.GetStringContent().isEmpty()) {
    return vmMissingValue;
  }
  if (UnreadableFileText(AItem)) {
    return vmInvalidValue;
  }
  const int Value = AItem.Content();
  if (Value < AItem.MinValue() || Value > AItem.MaxValue()) {
    return vmInvalidValue;
  }
  for (int I = 0; I < AItem.IllegalValueCount(); ++I) {
    if (AItem.GetIllegalValue(I) == Value) {
      return vmInvalidValue;
    }
  }
  return vmNone;
}

// The sides of a bounding box as the rules see them: a side kept as read is missing when it
// is empty or absent (from the file, and so from what is written) and invalid when it is not
// a number in the standard's form; a side that holds a value is invalid beyond the globe.
struct TExtentSides {
  bool Held[4];
  bool Invalid[4];
  bool Missing = false;
};

TExtentSides ExtentSides(const TExtentDataItem& AItem) {
  TExtentSides Sides;
  const double Values[4] = {AItem.West(), AItem.East(), AItem.North(), AItem.South()};
  const double Limits[4] = {180, 180, 90, 90};
  for (int Side = 0; Side < 4; ++Side) {
    Sides.Held[Side] = true;
    Sides.Invalid[Side] = false;
    if (AItem.SideAsRead(Side)) {
      const QString Text = AItem.SideText(Side);
      if (Text.trimmed().isEmpty()) {
        Sides.Held[Side] = false;
        Sides.Missing = true;
        continue;
      }
      if (!IsStandardNumber(Text)) {
        Sides.Invalid[Side] = true;
        continue;
      }
    }
    Sides.Invalid[Side] = Values[Side] < -Limits[Side] || Values[Side] > Limits[Side];
  }
  return Sides;
}

// A bounding box is invalid when a side is, or when south is greater than north (between
// sides that hold values); missing when a side is. West may be greater than east: the box
// then crosses the 180th meridian.
TValidityMark ExtentValidity(const TExtentDataItem& AItem) {
  const TExtentSides Sides = ExtentSides(AItem);
  const TExtentSideMarks Marks = ExtentSideMarks(AItem);
  if (Marks.West || Marks.East || Marks.North || Marks.South) {
    return vmInvalidValue;
  }
  return Sides.Missing ? vmMissingValue : vmNone;
}

TValidityMark PolygonValidity(const TPolygonMetaDataItem& AItem) {
  const TPolygon& Ring = AItem.Polygon();
  if (Ring.Count() < 4) {
    return vmMissingValue;
  }
  if (!(Ring.GetItem(0) == Ring.GetItem(Ring.Count() - 1))) {
    return vmInvalidValue;
  }
  for (int I = 0; I < Ring.Count(); ++I) {
    if (Ring.GetItem(I).Longitude() >= 180) {
      return vmInvalidValue;
    }
  }
  return vmNone;
}

TValidityMark ClassValidity(const TCustomMetaDataItem& AItem) {
  // Only the standard's elements are judged: an element it does not know (another
  // program's, whose value may sit in an attribute) is kept as read, never marked.
  if (AItem.Definition().Unknown) {
    return vmNone;
  }
  switch (AItem.Kind()) {
    case mkCompound:
      return vmNone;
    case mkNumber:
      return NumericValidity(static_cast<const TNumericMetaDataItem&>(AItem));
    case mkInteger:
      return IntegerValidity(static_cast<const TIntegerMetaDataItem&>(AItem));
    case mkExtent:
      return ExtentValidity(static_cast<const TExtentDataItem&>(AItem));
    case mkPolygon:
      return PolygonValidity(static_cast<const TPolygonMetaDataItem&>(AItem));
    case mkText:
      // A text is never unreadable; kept as read, it is empty when its node's text is blank
      // (blank text is kept as read, and is no value either).
      if (AItem.KeepsFileText()) {
        for (const char* P = AItem.XmlNode().text().get(); *P != 0; ++P) {
          if (*P != ' ' && *P != '\t' && *P != '\n' && *P != '\r') {
            return vmNone;
          }
        }
        return vmMissingValue;
      }
      return AItem.GetStringContent().trimmed().isEmpty() ? vmMissingValue : vmNone;
    default:
      if (AItem.GetStringContent().trimmed().isEmpty()) {
        return vmMissingValue;  // blank text, kept as read, is no value either
      }
      return UnreadableFileText(AItem) ? vmInvalidValue : vmNone;
  }
}

// The radio-group rule, given the used alternatives of AItem's group among its siblings.
// Alternatives that repeat together as a group of their parent (the online and offline
// transfer options) may all be used: the standard repeats that choice.
TValidityMark RadioGroupValidity(const TCustomMetaDataItem& AItem, int AUsedAlternatives) {
  if (!AItem.Used()) {
    return AUsedAlternatives == 0 ? vmNoAlternativeChosen : vmNone;
  }
  if (AUsedAlternatives >= 2 && AItem.ParentItem()->RepeatedGroupOf(AItem.Definition().ShortName) < 0) {
    return vmConflictingAlternatives;
  }
  return vmNone;
}

}  // namespace

TValidityMark ValueValidity(const TCustomMetaDataItem& AItem) { return ClassValidity(AItem); }

TExtentSideMarks ExtentSideMarks(const TExtentDataItem& AItem) {
  const TExtentSides Sides = ExtentSides(AItem);
  const bool* Held = Sides.Held;
  const bool SouthAboveNorth =
      Held[2] && Held[3] && !Sides.Invalid[2] && !Sides.Invalid[3] && AItem.South() > AItem.North();
  TExtentSideMarks Marks;
  Marks.West = Sides.Invalid[0];
  Marks.East = Sides.Invalid[1];
  Marks.North = Sides.Invalid[2] || SouthAboveNorth;
  Marks.South = Sides.Invalid[3] || SouthAboveNorth;
  return Marks;
}

TPolygonPointMarks PolygonPointMarks(const TPolygon& ARing, int AIndex) {
  TPolygonPointMarks Marks;
  if (AIndex < 0 || AIndex >= ARing.Count()) {
    return Marks;
  }
  const TPolyPoint& Point = ARing.GetItem(AIndex);
  Marks.Longitude = Point.Longitude() >= 180;
  if (AIndex == ARing.Count() - 1 && AIndex > 0) {
    const TPolyPoint& First = ARing.GetItem(0);
    Marks.Longitude = Marks.Longitude || Point.Longitude() != First.Longitude();
    Marks.Latitude = Point.Latitude() != First.Latitude();
  }
  return Marks;
}

TDatePartMarks DatePartMarks(int AYear, std::optional<int> AMonth, std::optional<int> ADay) {
  TDatePartMarks Marks;
  Marks.Year = AYear > 9999;
  Marks.Month = AMonth && (*AMonth < 1 || *AMonth > 12);
  if (AMonth && ADay && !Marks.Month && AYear >= -9999) {
    Marks.Day = *ADay < 1 || *ADay > CsdgmDaysInMonth(AYear, *AMonth);
  }
  return Marks;
}

TTimeDifferentialMarks TimeDifferentialMarks(int AHours, int AMinutes) {
  TTimeDifferentialMarks Marks;
  Marks.Hours = AHours < CsdgmDifferentialHoursMin || AHours > CsdgmDifferentialHoursMax;
  Marks.Minutes = AMinutes < 0 || AMinutes > 59;
  return Marks;
}

// The catalog attaches the radio-group rule to its marked alternatives; registering an
// element again (as duplication does) gives it its class rule, except for compound
// elements, which have no class rule to replace it. A marked alternative that is still a
// radio button, or a compound one, thus keeps the radio-group rule.
bool HasRadioGroupRule(const TCustomMetaDataItem& AItem) {
  return AItem.RadioCheck() && AItem.ParentItem() != nullptr &&
         (AItem.Kind() == mkCompound || AItem.CheckType() == ctRadioButton);
}

// Siblings share every ancestor, so two of them are in one full radio group when their group
// names and copy numbers are equal.
TSiblingAlternatives::TSiblingAlternatives(const TCustomMetaDataItem& AParent)
    : TSiblingAlternatives(AParent, AParent.FullUsed()) {}

TSiblingAlternatives::TSiblingAlternatives(const TCustomMetaDataItem& AParent, bool AParentFullUsed)
    : FParentFullUsed(AParentFullUsed) {
  if (!FParentFullUsed) {
    return;  // no rule marks a child of an unused parent
  }
  for (int I = 0; I < AParent.ChildCount(); ++I) {
    const TCustomMetaDataItem* Child = AParent.Child(I);
    if (Child->CheckType() != ctRadioButton || !Child->Used()) {
      continue;
    }
    const QString Name = Child->RadioGroupName();
    const int Index = Child->RadioIndex();
    auto Found = std::find_if(FGroups.begin(), FGroups.end(),
                              [&](const TGroup& G) { return G.Index == Index && G.Name == Name; });
    if (Found == FGroups.end()) {
      FGroups.push_back({Name, Index, 1});
    } else if (Found->Used < 2) {
      ++Found->Used;
    }
  }
}

int TSiblingAlternatives::UsedInGroupOf(const TCustomMetaDataItem& AChild) const {
  const QString Name = AChild.RadioGroupName();
  const int Index = AChild.RadioIndex();
  for (const TGroup& Group : FGroups) {
    if (Group.Index == Index && Group.Name == Name) {
      return Group.Used;
    }
  }
  return 0;
}

TValidityMark ItemValidity(const TCustomMetaDataItem& AItem, const TSiblingAlternatives& ASiblings) {
  if (!ASiblings.ParentFullUsed()) {
    return vmNone;
  }
  if (HasRadioGroupRule(AItem)) {
    return RadioGroupValidity(AItem, ASiblings.UsedInGroupOf(AItem));
  }
  return AItem.Used() ? ClassValidity(AItem) : vmNone;
}

TValidityMark ItemValidity(const TCustomMetaDataItem& AItem) {
  if (HasRadioGroupRule(AItem)) {
    if (!AItem.ParentItem()->FullUsed()) {
      return vmNone;
    }
    return RadioGroupValidity(AItem, TSiblingAlternatives(*AItem.ParentItem()).UsedInGroupOf(AItem));
  }
  return AItem.FullUsed() ? ClassValidity(AItem) : vmNone;
}

namespace {

int MarkStrength(TValidityMark AMark) {
  switch (AMark) {
    case vmInvalidValue:
    case vmConflictingAlternatives:
      return 3;
    case vmNoAlternativeChosen:
      return 2;
    case vmMissingValue:
      return 1;
    case vmNone:
      break;
  }
  return 0;
}

}  // namespace

TMarksBelow MarksBelow(const TCustomMetaDataItem& ARoot) {
  TMarksBelow Marks;
  // No rule marks a row below an element that is not used with all its ancestors.
  if (!ARoot.FullUsed()) {
    return Marks;
  }
  std::vector<const TCustomMetaDataItem*> Stack{&ARoot};
  while (!Stack.empty()) {
    const TCustomMetaDataItem* Parent = Stack.back();
    Stack.pop_back();
    const TSiblingAlternatives Siblings(*Parent, true);
    for (int I = 0; I < Parent->ChildCount(); ++I) {
      const TCustomMetaDataItem* Child = Parent->Child(I);
      if (const TValidityMark Mark = ItemValidity(*Child, Siblings); Mark != vmNone) {
        // Up the ancestors until one already shows as strong a mark (its own do, too).
        for (const TCustomMetaDataItem* Up = Parent; Up != nullptr; Up = Up->ParentItem()) {
          TValidityMark& Shown = Marks[Up];
          if (MarkStrength(Shown) >= MarkStrength(Mark)) {
            break;
          }
          Shown = Mark;
        }
      }
      if (Child->Used() && Child->ChildCount() > 0) {
        Stack.push_back(Child);
      }
    }
  }
  return Marks;
}

QString ValidityMarkText(TValidityMark AMark) {
  switch (AMark) {
    case vmMissingValue:
      return QStringLiteral("missing value");
    case vmInvalidValue:
      return QStringLiteral("invalid value");
    case vmNoAlternativeChosen:
      return QStringLiteral("no alternative chosen");
    case vmConflictingAlternatives:
      return QStringLiteral("conflicting alternatives");
    case vmNone:
      break;
  }
  return QString();
}
