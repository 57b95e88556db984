/*
 * Connects the date and time elements of a metadata record to their edit widgets, either alone or
 * below a drop-down list of choices. Each GetMetaData lets the base class take the element first,
 * finds the date, time or choice interface of the same object by a dynamic_cast, gives the edits a
 * callback into Edit and then fills them. In the choice-plus panels a signal from the edits ends
 * in EditsChanged, which clears the choice. Their shared FData stays null until ShowChoices has
 * run, and both change handlers return while it is null.
 */
#include "frameDateTimeUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"
#include "frameChoiceUnit.h"
#include "frameDateEditsUnit.h"
#include "frameTimeEditsUnit.h"

#include <QComboBox>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------
// TframeDate

TframeDate::TframeDate(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeDate"));
  frameDate = new TframeDateEdits;
  BottomLayout()->addWidget(frameDate, 1);
}

void TframeDate::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  FData = dynamic_cast<IDateMetaDataItem*>(AData);
  // The edits get Edit as the way to run their changes, before they are filled, so that a changed
  // date part is handled like the other edits of this panel.
  frameDate->SetEditor([this](const std::function<void()>& AChange) { Edit(AChange); });
  frameDate->GetDate(FData->DateIntf(), HoldsDateFields(AData->GetStringContent(), *FData->DateIntf()));
  ShowKeptTextNotice();
}

// ---------------------------------------------------------------------------------------
// TframeChoicePlusEdits

TframeChoicePlusEdits::TframeChoicePlusEdits(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  comboChoices = NewChoiceList();
  AddValueControl(BottomLayout(), comboChoices);
  // QComboBox sends activated only for a pick by the user, so filling the list or setting its
  // index in code does not count as a new choice.
  connect(comboChoices, &QComboBox::activated, this, &TframeChoicePlusEdits::comboChoicesChange);
}

void TframeChoicePlusEdits::PlaceEdits(QWidget* AEdits) {
  BottomLayout()->addSpacing(12);
  BottomLayout()->addWidget(AEdits, 1);
}

void TframeChoicePlusEdits::ShowChoices(IChoiceMetaDataItem* AData, bool ALargeFont) {
  // A text that is neither a choice nor a date (or time) stays in the list as it is.
  const TChoiceEntries Entries = ChoiceEntries(AData->Choices(), AData->Choices(), AData->Choice(), true);
  FValues = Entries.Values;
  FillChoiceList(comboChoices, Entries, ALargeFont);
  FData = AData;
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusEdits::comboChoicesChange(int AIndex) {
  if (FData == nullptr) {
    return;
  }
  // An index outside FValues clears the choice. With three values, index 2 stores FValues[2],
  // while -1 or 3 stores an empty string.
  Edit([&] { FData->SetChoice(AIndex < 0 || AIndex >= FValues.size() ? QString() : FValues[AIndex]); });
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusEdits::EditsChanged() {
  if (FData == nullptr) {
    return;
  }
  // Setting the index to -1 does not send activated, so comboChoicesChange does not run and the
  // stored choice has to be cleared here too.
  Edit([&] {
    comboChoices->setCurrentIndex(-1);
    FData->SetChoice(QString());
  });
  SetTinted(comboChoices, false);
}

// ---------------------------------------------------------------------------------------
// TframeChoicePlusDate

TframeChoicePlusDate::TframeChoicePlusDate(QWidget* AOwner) : TframeChoicePlusEdits(AOwner) {
  setObjectName(QStringLiteral("TframeChoicePlusDate"));
  frameDate = new TframeDateEdits;
  PlaceEdits(frameDate);
}

void TframeChoicePlusDate::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoicePlusDateMetaDataItem*>(AData);
  frameDate->SetEditor([this](const std::function<void()>& AChange) { Edit(AChange); });
  frameDate->GetDate(Data->DateIntf(), HoldsDateFields(AData->GetStringContent(), *Data->DateIntf()));
  ShowChoices(Data, true);
  // Connected after the edits are filled, so that a signal sent while GetDate fills them cannot
  // reach EditsChanged and clear the choice the element came with.
  connect(frameDate, &TframeDateEdits::OnDateChanged, this, &TframeChoicePlusDate::EditsChanged);
}

// ---------------------------------------------------------------------------------------
// TframeTime

TframeTime::TframeTime(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeTime"));
  frameTimeEdits = new TframeTimeEdits;
  BottomLayout()->addWidget(frameTimeEdits, 1);
}

void TframeTime::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  FData = dynamic_cast<ITimeDataItem*>(AData);
  frameTimeEdits->SetEditor([this](const std::function<void()>& AChange) { Edit(AChange); });
  frameTimeEdits->GetMetaData(FData->TimeIntf());
  ShowKeptTextNotice();
}

// ---------------------------------------------------------------------------------------
// TframeChoicePlusTime

TframeChoicePlusTime::TframeChoicePlusTime(QWidget* AOwner) : TframeChoicePlusEdits(AOwner) {
  setObjectName(QStringLiteral("TframeChoicePlusTime"));
  frameTimeEdits = new TframeTimeEdits;
  PlaceEdits(frameTimeEdits);
}

void TframeChoicePlusTime::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoicePlusTimeMetaDataItem*>(AData);
  frameTimeEdits->SetEditor([this](const std::function<void()>& AChange) { Edit(AChange); });
  frameTimeEdits->GetMetaData(Data->TimeIntf());
  // The entries keep the list's own font size.
  ShowChoices(Data, false);
  // As in the date panel, connected last: filling the time edits must not look like an edit that
  // replaces the choice.
  connect(frameTimeEdits, &TframeTimeEdits::OnTimeChanged, this, &TframeChoicePlusTime::EditsChanged);
}
