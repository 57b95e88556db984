#include "frameDateTimeUnit.h"

#include "MetaDataTreeViewItems.h"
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
  frameDate->GetDate(FData->DateIntf());
  connect(frameDate, &TframeDateEdits::OnDateChanged, this, [this] { EditDone(); });
  ShowKeptTextNotice();
}

// ---------------------------------------------------------------------------------------
// TframeChoicePlusDate

TframeChoicePlusDate::TframeChoicePlusDate(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeChoicePlusDate"));
  comboChoices = NewChoiceList();
  frameDate = new TframeDateEdits;
  AddValueControl(BottomLayout(), comboChoices);
  BottomLayout()->addSpacing(12);
  BottomLayout()->addWidget(frameDate, 1);
  connect(comboChoices, &QComboBox::activated, this, &TframeChoicePlusDate::comboChoicesChange);
}

void TframeChoicePlusDate::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoicePlusDateMetaDataItem*>(AData);
  // A text that is neither a choice nor a date stays in the list as it is.
  const TChoiceEntries Entries = ChoiceEntries(Data->Choices(), Data->Choices(), Data->Choice(), true);
  FValues = Entries.Values;
  FillChoiceList(comboChoices, Entries, true);
  frameDate->GetDate(Data->DateIntf());
  FData = Data;
  connect(frameDate, &TframeDateEdits::OnDateChanged, this, &TframeChoicePlusDate::DateChanged);
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusDate::comboChoicesChange(int AIndex) {
  if (FData == nullptr) {
    return;
  }
  FData->SetChoice(AIndex < 0 || AIndex >= FValues.size() ? QString() : FValues[AIndex]);
  EditDone();
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusDate::DateChanged() {
  if (FData == nullptr) {
    return;
  }
  // The date replaces the choice.
  comboChoices->setCurrentIndex(-1);
  FData->SetChoice(QString());
  EditDone();
  SetTinted(comboChoices, false);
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
  frameTimeEdits->GetMetaData(FData->TimeIntf());
  connect(frameTimeEdits, &TframeTimeEdits::OnTimeChanged, this, [this] { EditDone(); });
  ShowKeptTextNotice();
}

// ---------------------------------------------------------------------------------------
// TframeChoicePlusTime

TframeChoicePlusTime::TframeChoicePlusTime(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeChoicePlusTime"));
  comboChoices = NewChoiceList();
  frameTimeEdits = new TframeTimeEdits;
  AddValueControl(BottomLayout(), comboChoices);
  BottomLayout()->addSpacing(12);
  BottomLayout()->addWidget(frameTimeEdits, 1);
  connect(comboChoices, &QComboBox::activated, this, &TframeChoicePlusTime::comboChoicesChange);
}

void TframeChoicePlusTime::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoicePlusTimeMetaDataItem*>(AData);
  const TChoiceEntries Entries = ChoiceEntries(Data->Choices(), Data->Choices(), Data->Choice(), true);
  FValues = Entries.Values;
  // The entries keep the list's own font size.
  FillChoiceList(comboChoices, Entries, false);
  frameTimeEdits->GetMetaData(Data->TimeIntf());
  FData = Data;
  connect(frameTimeEdits, &TframeTimeEdits::OnTimeChanged, this, &TframeChoicePlusTime::TimeChanged);
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusTime::comboChoicesChange(int AIndex) {
  if (FData == nullptr) {
    return;
  }
  FData->SetChoice(AIndex < 0 || AIndex >= FValues.size() ? QString() : FValues[AIndex]);
  EditDone();
  SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue);
}

void TframeChoicePlusTime::TimeChanged() {
  if (FData == nullptr) {
    return;
  }
  comboChoices->setCurrentIndex(-1);
  FData->SetChoice(QString());
  EditDone();
  SetTinted(comboChoices, false);
}
