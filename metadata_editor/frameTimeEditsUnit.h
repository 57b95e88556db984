// The time edits: a time of day, its convention (local, local with a differential to
// universal time, universal) and the differential's hours and minutes, bound to a time
// (ITime). The differential boxes are enabled only for local time with a differential.
#pragma once

#include "MetaDataInterfacesUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QWidget>

#include <vector>

class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class TNumberBox;

class TframeTimeEdits : public QWidget {
  Q_OBJECT

 public:
  explicit TframeTimeEdits(QWidget* AParent = nullptr);
  // Binds the time and shows it; writes nothing.
  void GetMetaData(ITime* AData);
  // The call the user's edits go through (the value panel's Edit).
  void SetEditor(TEditRoute::TEditor AEditor) { Edit.Set(std::move(AEditor)); }

  QTimeEdit* TimeEdit() const { return tmdtTime; }
  // The radio buttons in the order of TTimeChoice.
  QRadioButton* RadioButton(TTimeChoice AChoice) const { return FRadioList.at(static_cast<size_t>(AChoice)); }
  TNumberBox* HoursBox() const { return nmbrbxHours; }
  TNumberBox* MinutesBox() const { return nmbrbxMinutes; }

 signals:
  // The user changed the time.
  void OnTimeChanged(TframeTimeEdits* Sender);

 private:
  void tmdtTimeChange();
  void nmbrbxHoursChange(double AValue);
  void nmbrbxMinutesChange(double AValue);
  void rbTimeChange(QRadioButton* ASender, bool AChecked);
  void DoTimeChanged();
  // Tints the differential boxes by the rule of the differential.
  void PaintDifferential();

  TEditRoute Edit;
  ITime* FTime = nullptr;
  bool FGettingData = false;
  std::vector<QRadioButton*> FRadioList;
  QTimeEdit* tmdtTime = nullptr;
  QLabel* lblTime = nullptr;
  QRadioButton* rbLocalTime = nullptr;
  QRadioButton* rbTimeOffset = nullptr;
  QRadioButton* rbUniversalTime = nullptr;
  QGroupBox* grpDifferential = nullptr;
  TNumberBox* nmbrbxHours = nullptr;
  QLabel* lblHours = nullptr;
  TNumberBox* nmbrbxMinutes = nullptr;
  QLabel* lblMinutes = nullptr;
};

// A time of day as a fraction of a day and as a clock time (to the millisecond, inside the day).
QTime TimeOfDay(double AFraction);
double DayFraction(const QTime& ATime);
