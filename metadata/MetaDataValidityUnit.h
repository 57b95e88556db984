// The validity rules of a record's rows: which rule marks an element, if any. The editor
// panel tints the marked rows; `quenmark check` lists them.
//  - Only the standard's elements are judged: an element the catalog does not know is
//    never marked.
//  - An element that is used together with all its ancestors gets its class rule:
//    text, choice, integer, date and time elements: missing value when the value text is
//    empty; numbers: invalid value at an excluded bound (value > min, value < max);
//    extents: invalid when south > north or a side is beyond the globe (west > east is a box
//    across the 180th meridian); polygons: missing value
//    with fewer than 4 points, invalid when the ring is not closed or a longitude is 180 or
//    more. Numbers and integers outside their limits, and illegal integers, are invalid
//    values too: a file can hold values that the value panels would not let one enter. So
//    is a value kept as the file's text that its class cannot read (a number, integer,
//    date, time or bounding side holding "Unknown"), and an empty number or bounding side
//    read from a file is a missing value.
//  - A radio alternative marked by the catalog gets the radio-group rule instead, when its
//    parent is used with all its ancestors: no alternative chosen when neither it nor an
//    alternative of its group is used; conflicting alternatives when it and another
//    alternative of its group are used.
#pragma once

#include "MetaDataElementsUnit.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

enum TValidityMark {
  vmNone,
  vmMissingValue,             // blue
  vmInvalidValue,             // red
  vmNoAlternativeChosen,      // yellow
  vmConflictingAlternatives   // red
};

TValidityMark ItemValidity(const TCustomMetaDataItem& AItem);

// The used radio alternatives of each group among the children of one parent, counted once,
// so that marking all the children costs time linear in their number.
class TSiblingAlternatives {
 public:
  explicit TSiblingAlternatives(const TCustomMetaDataItem& AParent);
  // The same when it is known whether AParent is FullUsed.
  TSiblingAlternatives(const TCustomMetaDataItem& AParent, bool AParentFullUsed);
  // Used alternatives among the parent's children in AChild's radio group (AChild included
  // when it is a used radio button), up to two.
  int UsedInGroupOf(const TCustomMetaDataItem& AChild) const;
  // The parent and all its ancestors are used.
  bool ParentFullUsed() const { return FParentFullUsed; }

 private:
  struct TGroup {
    QString Name;
    int Index;
    int Used;
  };
  std::vector<TGroup> FGroups;
  bool FParentFullUsed;
};

// ItemValidity of a child of the parent that ASiblings counted.
TValidityMark ItemValidity(const TCustomMetaDataItem& AItem, const TSiblingAlternatives& ASiblings);
// --- What the value panels mark in their own controls, by the same rules ---
// The class rule of an element, whether or not it and its ancestors are used (a value panel
// marks an invalid number, integer or kept text in its control).
TValidityMark ValueValidity(const TCustomMetaDataItem& AItem);

// The sides of a bounding box that its panel marks: north and south when south is greater
// than north (compared only when both hold values), and a side that is invalid by itself
// (beyond the globe, or kept as a file text that is no number). West greater than east is
// no fault: the box crosses the 180th meridian.
struct TExtentSideMarks {
  bool West = false;
  bool East = false;
  bool North = false;
  bool South = false;
};
TExtentSideMarks ExtentSideMarks(const TExtentDataItem& AItem);

// The coordinates of point AIndex of a ring that its panel marks: a longitude of 180 or
// more, and in the last point of a ring of two or more, a coordinate that differs from the
// first point's (the ring is not closed).
struct TPolygonPointMarks {
  bool Longitude = false;
  bool Latitude = false;
};
TPolygonPointMarks PolygonPointMarks(const TPolygon& ARing, int AIndex);

// The parts of a date being entered that its panel marks: a month outside 1 to 12; given a
// valid month and a year of -9999 or later, a day below 1 or above the days of that month
// (CsdgmDaysInMonth). An absent part is not marked.
struct TDatePartMarks {
  bool Year = false;  // beyond 9999: the standard's dates have four digits of year
  bool Month = false;
  bool Day = false;
};
TDatePartMarks DatePartMarks(int AYear, std::optional<int> AMonth, std::optional<int> ADay);

// The parts of a time differential to universal time that the time panel marks: hours
// outside CsdgmDifferentialHoursMin to CsdgmDifferentialHoursMax (the time zones reach from
// -12 to +14 hours), minutes outside 0 to 59.
constexpr int CsdgmDifferentialHoursMin = -12;
constexpr int CsdgmDifferentialHoursMax = 14;
struct TTimeDifferentialMarks {
  bool Hours = false;
  bool Minutes = false;
};
TTimeDifferentialMarks TimeDifferentialMarks(int AHours, int AMinutes);

// For every element with a marked row below it, the strongest of those marks (red ones,
// invalid value and conflicting alternatives, before yellow, no alternative chosen, before
// blue, missing value): what a collapsed row shows of the rows it hides. Linear in the rows.
using TMarksBelow = std::unordered_map<const TCustomMetaDataItem*, TValidityMark>;
TMarksBelow MarksBelow(const TCustomMetaDataItem& ARoot);

// "missing value", "invalid value", "no alternative chosen", "conflicting alternatives".
QString ValidityMarkText(TValidityMark AMark);
// The element gets the radio-group rule rather than its class rule.
bool HasRadioGroupRule(const TCustomMetaDataItem& AItem);
