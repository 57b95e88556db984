/*
 * Shows a time in a clock edit, three radio buttons and two number boxes, and writes the user's
 * changes back to it. GetMetaData fills the widgets from the bound time; after that, a widget's
 * signal leads to a handler that stores one value through Edit and reports it with OnTimeChanged.
 * Filling raises some of the same signals, so the handlers check FGettingData to tell a fill from
 * a user's change, and they store nothing while FTime is null. The clock time travels as a
 * fraction of a day, converted by the two free functions.
 */
#include "frameTimeEditsUnit.h"

#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr long long MillisecondsPerDay = 86400000;

}  // namespace

// Rounds to the nearest millisecond: 0.75 gives 64800000 ms, which is 18:00. A negative fraction
// becomes midnight, and so do NaN and infinity, for which llround has no defined result.
QTime TimeOfDay(double AFraction) {
  long long Milliseconds = std::isfinite(AFraction) ? std::llround(AFraction * MillisecondsPerDay) : 0;
  // A fraction of 1.0 gives 86400000 ms, which QTime would turn into an invalid time; it is held
  // at 86399999, shown as 23:59:59.999.
  Milliseconds = std::clamp(Milliseconds, 0LL, MillisecondsPerDay - 1);
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Milliseconds));
}

// The reverse of TimeOfDay: 6:00 is 21600000 ms, and 21600000 / 86400000 = 0.25. The operands are
// made double first, because an integer division would give 0 for every time of the day.
double DayFraction(const QTime& ATime) {
  return static_cast<double>(ATime.msecsSinceStartOfDay()) / static_cast<double>(MillisecondsPerDay);
}

TframeTimeEdits::TframeTimeEdits(QWidget* AParent) : QWidget(AParent) {
  setObjectName(QStringLiteral("frameTimeEdits"));
  tmdtTime = new QTimeEdit;
  tmdtTime->setObjectName(QStringLiteral("tmdtTime"));
  tmdtTime->setDisplayFormat(QStringLiteral("H:mm:ss.zzz"));
  tmdtTime->setMinimumWidth(133);
  lblTime = new QLabel(tr("Time"));
  lblTime->setObjectName(QStringLiteral("lblTime"));
  lblTime->setBuddy(tmdtTime);

  rbLocalTime = new TWrappingRadioButton(tr("Local Time"));
  rbLocalTime->setObjectName(QStringLiteral("rbLocalTime"));
  rbTimeOffset = new TWrappingRadioButton(tr("Local Time with Time Differential Factor"));
  rbTimeOffset->setObjectName(QStringLiteral("rbTimeOffset"));
  rbUniversalTime = new TWrappingRadioButton(tr("Universal Time (Greenwich Mean Time)"));
  rbUniversalTime->setObjectName(QStringLiteral("rbUniversalTime"));
  // The positions must follow the values of TTimeChoice: GetMetaData, rbTimeChange and RadioButton
  // convert between a choice and its button by index alone.
  FRadioList = {rbLocalTime, rbTimeOffset, rbUniversalTime};
  auto* Group = new QButtonGroup(this);
  Group->setObjectName(QStringLiteral("TimeFormat"));
  for (QRadioButton* Button : FRadioList) {
    Group->addButton(Button);
  }

  grpDifferential = new QGroupBox(tr("Time Differential"));
  grpDifferential->setObjectName(QStringLiteral("grpDifferential"));
  nmbrbxHours = new TNumberBox;
  nmbrbxHours->setObjectName(QStringLiteral("nmbrbxHours"));
  nmbrbxHours->SetIntegerValues(true);
  nmbrbxHours->setMinimumWidth(90);
  lblHours = new QLabel(tr("Hours"));
  lblHours->setObjectName(QStringLiteral("lblHours"));
  lblHours->setBuddy(nmbrbxHours);
  nmbrbxMinutes = new TNumberBox;
  nmbrbxMinutes->setObjectName(QStringLiteral("nmbrbxMinutes"));
  nmbrbxMinutes->SetIntegerValues(true);
  nmbrbxMinutes->setMinimumWidth(90);
  lblMinutes = new QLabel(tr("Minutes"));
  lblMinutes->setObjectName(QStringLiteral("lblMinutes"));
  lblMinutes->setBuddy(nmbrbxMinutes);
  auto* GroupLayout = new QGridLayout(grpDifferential);
  GroupLayout->addWidget(nmbrbxHours, 0, 0);
  GroupLayout->addWidget(lblHours, 0, 1);
  GroupLayout->addWidget(nmbrbxMinutes, 1, 0);
  GroupLayout->addWidget(lblMinutes, 1, 1);
  GroupLayout->setColumnStretch(2, 1);

  auto* TimeRow = new QHBoxLayout;
  TimeRow->addWidget(tmdtTime);
  TimeRow->addWidget(lblTime);
  TimeRow->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(TimeRow);
  for (QRadioButton* Button : FRadioList) {
    Layout->addWidget(Button);
  }
  grpDifferential->setMaximumWidth(420);
  Layout->addWidget(grpDifferential);
  Layout->addStretch(1);

  connect(tmdtTime, &QTimeEdit::timeChanged, this, &TframeTimeEdits::tmdtTimeChange);
  connect(nmbrbxHours, &TNumberBox::ValueEdited, this, &TframeTimeEdits::nmbrbxHoursChange);
  connect(nmbrbxMinutes, &TNumberBox::ValueEdited, this, &TframeTimeEdits::nmbrbxMinutesChange);
  for (QRadioButton* Button : FRadioList) {
    connect(Button, &QRadioButton::toggled, this, [this, Button](bool AChecked) { rbTimeChange(Button, AChecked); });
  }
  // No radio button is checked yet, so the differential stays disabled until GetMetaData has shown
  // a time.
  grpDifferential->setEnabled(false);
}

// AData must not be null, as it is read at once. It is kept as a bare pointer, so it has to stay
// alive while the user can edit here.
void TframeTimeEdits::GetMetaData(ITime* AData) {
  FGettingData = true;
  // Clears the flag on every way out, an exception included; a flag left set would silence the
  // handlers for good.
  const auto Done = qScopeGuard([this] { FGettingData = false; });
  FTime = AData;
  tmdtTime->setTime(TimeOfDay(AData->Time()));
  // Keeps a format outside the known three from indexing past the list: a stored 5 selects the
  // last button.
  const int Choice = std::clamp(static_cast<int>(AData->FormatChoice()), 0, 2);
  FRadioList[static_cast<size_t>(Choice)]->setChecked(true);
  nmbrbxHours->SetValue(AData->DifferentialHours());
  nmbrbxMinutes->SetValue(AData->DifferentialMinutes());
  // A button that was already checked raises no toggled signal, so rbTimeChange can't be relied on
  // to set this during a fill.
  grpDifferential->setEnabled(rbTimeOffset->isChecked());
  PaintDifferential();
}

void TframeTimeEdits::PaintDifferential() {
  if (FTime == nullptr) {
    return;
  }
  // Reads the stored values, not the boxes, and judges hours and minutes together; a change of
  // either one can therefore alter the tint of both boxes.
  const TTimeDifferentialMarks Marks = TimeDifferentialMarks(FTime->DifferentialHours(), FTime->DifferentialMinutes());
  SetTinted(nmbrbxHours, Marks.Hours);
  SetTinted(nmbrbxMinutes, Marks.Minutes);
}

void TframeTimeEdits::tmdtTimeChange() {
  if (FGettingData || FTime == nullptr) {
    return;
  }
  Edit([&] {
    FTime->SetTime(DayFraction(tmdtTime->time()));
    DoTimeChanged();
  });
}

void TframeTimeEdits::nmbrbxHoursChange(double AValue) {
  if (FGettingData || FTime == nullptr) {
    return;
  }
  Edit([&] {
    // Stored before the repaint, since PaintDifferential takes its values from FTime.
    FTime->SetDifferentialHours(RoundHalfEven(AValue));
    PaintDifferential();
    DoTimeChanged();
  });
}

void TframeTimeEdits::nmbrbxMinutesChange(double AValue) {
  if (FGettingData || FTime == nullptr) {
    return;
  }
  Edit([&] {
    FTime->SetDifferentialMinutes(RoundHalfEven(AValue));
    PaintDifferential();
    DoTimeChanged();
  });
}

// Choosing another button toggles two of them, the one left and the one chosen, so this runs for
// each. Only the checked one stores a choice; storing for the other would write the format just
// left.
void TframeTimeEdits::rbTimeChange(QRadioButton* ASender, bool AChecked) {
  if (!FGettingData && FTime != nullptr) {
    Edit([&] {
      if (AChecked) {
        // The distance from the start of the list is the choice's number: rbTimeOffset stands
        // second and gives 1.
        const auto Index = std::find(FRadioList.begin(), FRadioList.end(), ASender) - FRadioList.begin();
        FTime->SetFormatChoice(static_cast<TTimeChoice>(Index));
      }
      DoTimeChanged();
    });
  }
  // The differential is entered only for local time with a differential.
  grpDifferential->setEnabled(rbTimeOffset->isChecked());
}

void TframeTimeEdits::DoTimeChanged() {
  if (!FGettingData) {
    emit OnTimeChanged(this);
  }
}
