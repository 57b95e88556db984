// Enumerations, polygon types and the interfaces through which value panels and the search
// reach metadata elements. An interface pointer is a view: it never owns the element.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Declaration order fixes the ordinal values.
enum TCheckType { ctCheckBox, ctRadioButton };
enum TRequiredType { rtOptional, rtManditoryIfApplicable, rtManditory };
enum TDateFormat { dfYear, dfYearMonth, dfYearMonthDay };
enum TMinLimitType { mltGreaterEqual, mltGreater };
enum TMaxLimitType { mltLessEqual, mltLess };
enum TTimeChoice { tcLocal, tcLocalDifferential, tcUniversal };

class TCustomMetaDataItem;

// Builds, under Parent, a fresh element of the same definition with its whole default
// subtree, appended as Parent's last child, and answers it.
using TCreateMethod = std::function<TCustomMetaDataItem*(TCustomMetaDataItem* Parent)>;
// A notification with the element as sender.
using TNotifyEvent = std::function<void(TCustomMetaDataItem* Sender)>;

// One point of a ring: longitude stored as X, latitude as Y.
class TPolyPoint {
 public:
  TPolyPoint() = default;
  TPolyPoint(double ALongitude, double ALatitude) : FX(ALongitude), FY(ALatitude) {}
  double Longitude() const { return FX; }
  double Latitude() const { return FY; }
  void SetLongitude(double AValue) { FX = AValue; }
  void SetLatitude(double AValue) { FY = AValue; }
  void Assign(const TPolyPoint& ASource) { *this = ASource; }
  // Exact equality, no tolerance.
  bool operator==(const TPolyPoint& AOther) const { return FX == AOther.FX && FY == AOther.FY; }

 private:
  double FX = 0;
  double FY = 0;
};

// An ordered ring of points.
class TPolygon {
 public:
  int Count() const { return static_cast<int>(FPoints.size()); }
  // Appends a point at (0, 0) and answers it.
  TPolyPoint& Add() { return FPoints.emplace_back(); }
  void Add(const TPolyPoint& APoint) { FPoints.push_back(APoint); }
  const TPolyPoint& GetItem(int AIndex) const { return FPoints.at(static_cast<size_t>(AIndex)); }
  TPolyPoint& GetItem(int AIndex) { return FPoints.at(static_cast<size_t>(AIndex)); }
  void SetItem(int AIndex, const TPolyPoint& APoint) { FPoints.at(static_cast<size_t>(AIndex)) = APoint; }
  const TPolyPoint& Items(int AIndex) const { return GetItem(AIndex); }
  void Delete(int AIndex) { FPoints.erase(FPoints.begin() + AIndex); }
  void Clear() { FPoints.clear(); }
  // Same number of points and exactly equal points at the same index.
  bool IsSame(const TPolygon& AnotherPolygon) const { return FPoints == AnotherPolygon.FPoints; }

 private:
  std::vector<TPolyPoint> FPoints;
};

// Every interface below derives virtually from its parent, so an element implements each
// operation once whatever path it is reached by.
class ICustomMetaData {
 public:
  virtual void SetDescription(const QString& AValue) = 0;
  virtual void SetID(const QString& AValue) = 0;
  virtual void SetRequired(bool AValue) = 0;
  virtual void SetShortName(const QString& AValue) = 0;
  virtual void SetUsed(bool AValue) = 0;
  virtual bool Used() const = 0;
  virtual QString Description() const = 0;
  virtual QString ShortName() const = 0;
  virtual bool Required() const = 0;
  virtual QString ID() const = 0;
  virtual QString GetStringContent() const = 0;
  virtual float TextHeight() const = 0;
  virtual void SetTextHeight(float AValue) = 0;

 protected:
  virtual ~ICustomMetaData() = default;
};

class INumericInterface : public virtual ICustomMetaData {
 public:
  virtual void SetContent(double AValue) = 0;
  virtual double Content() const = 0;
  virtual double MaxValue() const = 0;
  virtual double MinValue() const = 0;
  virtual void SetMaxValue(double AValue) = 0;
  virtual void SetMinValue(double AValue) = 0;
  virtual TMaxLimitType MaxLimitType() const = 0;
  virtual TMinLimitType MinLimitType() const = 0;
  virtual void SetMaxLimitType(TMaxLimitType AValue) = 0;
  virtual void SetMinLimitType(TMinLimitType AValue) = 0;
};

class IIntegerInterface : public virtual ICustomMetaData {
 public:
  virtual int MaxValue() const = 0;
  virtual int MinValue() const = 0;
  virtual void SetMaxValue(int AValue) = 0;
  virtual void SetMinValue(int AValue) = 0;
  virtual void SetContent(int AValue) = 0;
  virtual int Content() const = 0;
  virtual int IllegalValueCount() const = 0;
  // Throws std::out_of_range for an index outside 0 .. IllegalValueCount() - 1.
  virtual int GetIllegalValue(int AIndex) const = 0;
};

class ITextMetaDataItem : public virtual ICustomMetaData {
 public:
  virtual void SetContent(const QString& AValue) = 0;
  virtual QString Content() const = 0;
};

class IChoiceMetaDataItem : public virtual ICustomMetaData {
 public:
  virtual void SetChoice(const QString& AValue) = 0;
  virtual QString Choice() const = 0;
  virtual void SetChoices(const QStringList& AValue) = 0;
  virtual QStringList Choices() const = 0;
  virtual QStringList AlternativeChoices() const = 0;
  virtual void SetAlternativeChoices(const QStringList& AValue) = 0;
  virtual TNotifyEvent OnUpdateChoices() const = 0;
  virtual void SetOnUpdateChoices(const TNotifyEvent& AValue) = 0;
  // The element itself, the sender when a panel calls OnUpdateChoices.
  virtual TCustomMetaDataItem* ChoiceItemObject() = 0;
};

class IChoicePlusMetaDataItem : public virtual IChoiceMetaDataItem {
 public:
  virtual QString FreeContent() const = 0;
  virtual void SetFreeContent(const QString& AValue) = 0;
};

// A calendar date; a year of 0 or less is before the common era, counted back
// (year -500 is 500 BC).
class IDate {
 public:
  virtual TDateFormat DateFormat() const = 0;
  virtual void SetDateFormat(TDateFormat AValue) = 0;
  virtual int Year() const = 0;
  virtual void SetYear(int AValue) = 0;
  virtual int Day() const = 0;
  virtual int Month() const = 0;
  virtual void SetDay(int AValue) = 0;
  virtual void SetMonth(int AValue) = 0;

 protected:
  virtual ~IDate() = default;
};

class IChoicePlusDateMetaDataItem : public virtual IChoiceMetaDataItem {
 public:
  virtual IDate* DateIntf() = 0;
};

class IDateMetaDataItem : public virtual ICustomMetaData {
 public:
  virtual IDate* DateIntf() = 0;
};

class IExtentDataItem : public virtual ICustomMetaData {
 public:
  virtual double East() const = 0;
  virtual double North() const = 0;
  virtual double South() const = 0;
  virtual double West() const = 0;
  virtual void SetEast(double AValue) = 0;
  virtual void SetNorth(double AValue) = 0;
  virtual void SetSouth(double AValue) = 0;
  virtual void SetWest(double AValue) = 0;
};

class IPolygonDataItem : public virtual ICustomMetaData {
 public:
  virtual void SetPolygon(const TPolygon& AValue) = 0;
  virtual const TPolygon& Polygon() const = 0;
};

// A time of day (fraction of a day, 0 = midnight) with its time convention. The sign of
// the differential is carried by DifferentialHours.
class ITime {
 public:
  virtual int DifferentialHours() const = 0;
  virtual int DifferentialMinutes() const = 0;
  virtual TTimeChoice FormatChoice() const = 0;
  virtual double Time() const = 0;
  virtual void SetDifferentialHours(int AValue) = 0;
  virtual void SetDifferentialMinutes(int AValue) = 0;
  virtual void SetFormatChoice(TTimeChoice AValue) = 0;
  virtual void SetTime(double AValue) = 0;

 protected:
  virtual ~ITime() = default;
};

class ITimeDataItem : public virtual ICustomMetaData {
 public:
  virtual ITime* TimeIntf() = 0;
};

class IChoicePlusTimeMetaDataItem : public virtual IChoiceMetaDataItem {
 public:
  virtual ITime* TimeIntf() = 0;
};
