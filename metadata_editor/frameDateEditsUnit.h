// The date edits: year, month and day boxes above a calendar, bound to a date (IDate). The
// boxes decide which parts of the date are significant (DateFormat); text in the month or
// day box that is no valid part is left out of the date and tinted red.
#pragma once

#include "MetaDataInterfacesUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class TNumberBox;

class TframeDateEdits : public QWidget {
  Q_OBJECT

 public:
  explicit TframeDateEdits(QWidget* AParent = nullptr);
  // Binds the date and shows it; writes nothing.
  // AShowFields false: the element holds no date in its fields (HoldsDateFields): the boxes
  // stay empty and the calendar unselected until a part is entered.
  void GetDate(IDate* AData, bool AShowFields = true);
  // The call the user's edits go through (the value panel's Edit).
  void SetEditor(TEditRoute::TEditor AEditor) { Edit.Set(std::move(AEditor)); }

  TNumberBox* YearBox() const { return numbxYear; }
  QLineEdit* MonthEdit() const { return edMonth; }
  QLineEdit* DayEdit() const { return edDay; }
  QCalendarWidget* Calendar() const { return calDate; }

 signals:
  // The user changed the date (raised after the boxes show it).
  void OnDateChanged(TframeDateEdits* Sender);

 private:
  // Shows the date: the year box and the calendar always; the month and day boxes when
  // ARewriteParts (filling, or a day picked in the calendar), since otherwise they hold what
  // the user is typing.
  void ShowDate(bool ARewriteParts);
  void numbxYearChange(double AValue);
  void edMonthChange();
  void edDayChange();
  void calDateChange();
  void UpdateDateFormat();
  void numbxYearPaint();
  void edMonthPaint();
  void edDayPaint();

  TEditRoute Edit;
  IDate* FData = nullptr;
  bool FGettingData = false;
  bool FNoDate = false;
  bool FAssigningDate = false;
  QLabel* Year = nullptr;
  QLabel* lblMonth = nullptr;
  QLabel* lblDay = nullptr;
  TNumberBox* numbxYear = nullptr;
  QLineEdit* edMonth = nullptr;
  QLineEdit* edDay = nullptr;
  QCalendarWidget* calDate = nullptr;
};
