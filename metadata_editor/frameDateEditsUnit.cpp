/*
 * Keeps a year, a month and a day box and a calendar in step with one bound date. A user's change
 * runs inside Edit: the handler writes the valid parts to FData, sets the date format and calls
 * ShowDate, which brings the controls up to date, repaints the tints and raises OnDateChanged.
 * FGettingData marks the filling by GetDate and FAssigningDate the writing of the controls, so
 * that signals sent meanwhile are not taken for the user's edits. Until GetDate has bound a date,
 * the handlers do nothing.
 */
#include "frameDateEditsUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QCalendarWidget>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

TframeDateEdits::TframeDateEdits(QWidget* AParent) : QWidget(AParent) {
  setObjectName(QStringLiteral("frameDate"));
  Year = new QLabel(tr("Year"));
  Year->setObjectName(QStringLiteral("Year"));
  lblMonth = new QLabel(tr("Month"));
  lblMonth->setObjectName(QStringLiteral("lblMonth"));
  lblDay = new QLabel(tr("Day"));
  lblDay->setObjectName(QStringLiteral("lblDay"));

  numbxYear = new TNumberBox;
  numbxYear->setObjectName(QStringLiteral("numbxYear"));
  numbxYear->SetIntegerValues(true);
  // Years before the common era count back from 0; a year beyond 9999 is kept and tinted.
  numbxYear->setMinimumWidth(81);
  edMonth = new QLineEdit;
  edMonth->setObjectName(QStringLiteral("edMonth"));
  edMonth->setMinimumWidth(73);
  edDay = new QLineEdit;
  edDay->setObjectName(QStringLiteral("edDay"));
  edDay->setMinimumWidth(73);
  Year->setBuddy(numbxYear);
  lblMonth->setBuddy(edMonth);
  lblDay->setBuddy(edDay);

  calDate = new QCalendarWidget;
  calDate->setObjectName(QStringLiteral("calDate"));
  calDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calDate->setGridVisible(false);
  QFont CalendarFont = calDate->font();
  CalendarFont.setPixelSize(13);
  calDate->setFont(CalendarFont);
  calDate->setMinimumSize(230, 170);
  calDate->setMaximumSize(320, 220);

  auto* Layout = new QGridLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setHorizontalSpacing(8);
  Layout->addWidget(Year, 0, 0);
  Layout->addWidget(lblMonth, 0, 1);
  Layout->addWidget(lblDay, 0, 2);
  Layout->addWidget(numbxYear, 1, 0);
  Layout->addWidget(edMonth, 1, 1);
  Layout->addWidget(edDay, 1, 2);
  Layout->addWidget(calDate, 2, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
  // The empty fourth column and the row below the calendar take the spare room, which keeps the
  // boxes and the calendar at the top left.
  Layout->setColumnStretch(3, 1);
  Layout->setRowStretch(3, 1);
  Layout->setRowMinimumHeight(2, 170);

  connect(numbxYear, &TNumberBox::ValueEdited, this, &TframeDateEdits::numbxYearChange);
  // An entry is taken when it is done (Enter, or leaving the box); the tints follow the keys.
  connect(edMonth, &QLineEdit::editingFinished, this, &TframeDateEdits::edMonthChange);
  connect(edDay, &QLineEdit::editingFinished, this, &TframeDateEdits::edDayChange);
  // The day is repainted too, because it is judged together with the month: 30 may fit until the
  // month becomes 2.
  connect(edMonth, &QLineEdit::textEdited, this, [this] {
    edMonthPaint();
    edDayPaint();
  });
  connect(edDay, &QLineEdit::textEdited, this, &TframeDateEdits::edDayPaint);
  connect(calDate, &QCalendarWidget::selectionChanged, this, &TframeDateEdits::calDateChange);
  // The day's tint follows the year typed.
  connect(numbxYear, &QLineEdit::textEdited, this, &TframeDateEdits::edDayPaint);
  connect(numbxYear, &QLineEdit::textEdited, this, &TframeDateEdits::numbxYearPaint);
}

void TframeDateEdits::GetDate(IDate* AData, bool AShowFields) {
  FData = AData;
  FNoDate = !AShowFields;
  // While this is set, ShowDate raises no OnDateChanged and the handlers write nothing to the
  // date.
  FGettingData = true;
  const auto Done = qScopeGuard([this] { FGettingData = false; });
  ShowDate(true);
}

void TframeDateEdits::ShowDate(bool ARewriteParts) {
  if (FAssigningDate || FData == nullptr) {
    return;
  }
  FAssigningDate = true;
  {
    // The inner block ends the guard before the tints are painted and OnDateChanged is raised, so
    // a receiver of the signal can have the date shown again.
    const auto Done = qScopeGuard([this] { FAssigningDate = false; });
    if (FNoDate) {
      numbxYear->ShowText(QString());
      edMonth->clear();
      edDay->clear();
    } else {
      numbxYear->SetValue(FData->Year());
      // After typing, the month and day boxes keep their text: a 13 entered as the month stays
      // visible and is not replaced by the stored month.
      if (ARewriteParts) {
        if (FData->DateFormat() == dfYear) {
          edMonth->clear();
          edDay->clear();
        } else {
          edMonth->setText(QString::number(FData->Month()));
          edDay->setText(FData->DateFormat() == dfYearMonthDay ? QString::number(FData->Day()) : QString());
        }
      }
      // The stored month and day are used here even when the format is only a year, so the
      // calendar can stand on a full date while those boxes are empty.
      if (FData->Year() >= 1) {
        // No calendar date (February 30th): the calendar keeps its date.
        const QDate Date(FData->Year(), FData->Month(), FData->Day());
        if (Date.isValid()) {
          // This sends selectionChanged. Without FAssigningDate, calDateChange would take it for a
          // pick and turn a date of which only the year was entered into a full one.
          calDate->setSelectedDate(Date);
        }
      }
    }
  }
  numbxYearPaint();
  edMonthPaint();
  edDayPaint();
  if (!FGettingData) {
    emit OnDateChanged(this);
  }
}

void TframeDateEdits::numbxYearChange(double AValue) {
  if (FGettingData || FData == nullptr) {
    return;
  }
  Edit([&] {
    // Cleared before ShowDate, which would otherwise empty the boxes again.
    FNoDate = false;
    // The year has to be stored before UpdateDateFormat, which reads it from FData, not from the
    // box.
    FData->SetYear(RoundHalfEven(AValue));
    UpdateDateFormat();
    ShowDate(false);
  });
}

void TframeDateEdits::edMonthChange() {
  // The box reports being finished on Enter and again when it loses the focus, also when nothing
  // was typed. The modified mark, cleared below, lets each entry through once.
  if (FGettingData || FData == nullptr || !edMonth->isModified()) {
    return;
  }
  Edit([&] {
    FNoDate = false;
    edMonth->setModified(false);
    // Only a month that is one is kept; other text is shown red and left out.
    const std::optional<int> Month = ParseWholeNumber(edMonth->text());
    if (Month && *Month >= 1 && *Month <= 12) {
      FData->SetMonth(*Month);
    }
    UpdateDateFormat();
    ShowDate(false);
  });
}

void TframeDateEdits::edDayChange() {
  if (FGettingData || FData == nullptr || !edDay->isModified()) {
    return;
  }
  Edit([&] {
    FNoDate = false;
    edDay->setModified(false);
    const std::optional<int> Day = ParseWholeNumber(edDay->text());
    // The limit is 31 whatever the month, so February 30th is stored; ShowDate then leaves the
    // calendar where it is, and edDayPaint judges the day against its month.
    if (Day && *Day >= 1 && *Day <= 31) {
      FData->SetDay(*Day);
    }
    UpdateDateFormat();
    ShowDate(false);
  });
}

void TframeDateEdits::calDateChange() {
  if (FGettingData || FAssigningDate || FData == nullptr) {
    return;
  }
  Edit([&] {
    FNoDate = false;
    const QDate Date = calDate->selectedDate();
    FData->SetYear(Date.year());
    FData->SetMonth(Date.month());
    FData->SetDay(Date.day());
    // Set directly, since the boxes still hold their old texts and UpdateDateFormat would read
    // those; ShowDate(true) then rewrites them.
    FData->SetDateFormat(dfYearMonthDay);
    ShowDate(true);
  });
}

void TframeDateEdits::UpdateDateFormat() {
  if (FGettingData || FData == nullptr) {
    return;
  }
  // The month and day come from the boxes because FData cannot tell that a part was removed: when
  // the month box is emptied, FData still holds the previous month.
  FData->SetDateFormat(
      CsdgmDateFormatFor(FData->Year(), ParseWholeNumber(edMonth->text()), ParseWholeNumber(edDay->text())));
}

void TframeDateEdits::numbxYearPaint() {
  // Judged from the text as typed, before it is taken as a value; text that is no number is not
  // tinted.
  const std::optional<double> Typed = ParseLocaleNumber(numbxYear->text());
  SetTinted(numbxYear, Typed && DatePartMarks(RoundHalfEven(*Typed), {}, {}).Year);
}

void TframeDateEdits::edMonthPaint() {
  const QString Text = edMonth->text().trimmed();
  const std::optional<int> Month = ParseWholeNumber(Text);
  // An empty box is a part left out, not a mistake. Text that does not parse is tinted without
  // looking at the year.
  SetTinted(edMonth, !Text.isEmpty() && (!Month || DatePartMarks(RoundHalfEven(numbxYear->Value()), Month, {}).Month));
}

void TframeDateEdits::edDayPaint() {
  const QString MonthText = edMonth->text().trimmed();
  const QString DayText = edDay->text().trimmed();
  bool Tinted = false;
  // A day without a month is not tinted. When the month text does not parse, the day is tinted
  // only if it does not parse either, as there is no month to judge it by.
  if (!MonthText.isEmpty() && !DayText.isEmpty()) {
    const std::optional<int> Day = ParseWholeNumber(DayText);
    const std::optional<int> Month = ParseWholeNumber(MonthText);
    Tinted = !Day || (Month && DatePartMarks(RoundHalfEven(numbxYear->Value()), Month, Day).Day);
  }
  SetTinted(edDay, Tinted);
}
