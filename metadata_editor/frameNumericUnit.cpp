/*
 * Puts a number or whole-number element into one edit box and writes what the user enters back to
 * the element. GetMetaData has to run first: it binds the element, fills the box and tints it, and
 * until then the change and paint handlers do nothing. From then on a ValueEdited goes through
 * Edit into the element's content, and the tint is worked out again.
 */
#include "frameNumericUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

TNumberBox* NewValueBox(QVBoxLayout* ALayout) {
  auto* Box = new TNumberBox;
  Box->setObjectName(QStringLiteral("numbxValue"));
  Box->setMinimumWidth(120);
  AddValueControl(ALayout, Box);
  ALayout->addStretch(1);
  return Box;
}

// The box shows the value, or the file's text as it is when that is no number.
void ShowValue(TNumberBox* ABox, const TCustomMetaDataItem& AItem, double AValue, bool AIsNumber) {
  if (AItem.KeepsFileText() && !AIsNumber) {
    ABox->ShowText(AItem.GetStringContent());
  } else {
    ABox->SetValue(AValue);
  }
}

// The element's rule, or a typed text that is not (yet) a number.
void PaintValueBox(TNumberBox* ABox, const TCustomMetaDataItem& AItem) {
  // Text kept from the file is judged by ValueValidity alone; the second test is for typed text,
  // which may have no value to judge yet.
  SetTinted(ABox, ValueValidity(AItem) == vmInvalidValue || (!ABox->ShowsKeptText() && !ABox->HoldsNumber()));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TframeNumeric

TframeNumeric::TframeNumeric(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeNumeric"));
  numbxValue = NewValueBox(BottomLayout());
  connect(numbxValue, &TNumberBox::ValueEdited, this, &TframeNumeric::numbxValueChange);
  // Keeps the tint in step while the user types. textEdited is not sent for text set by code, so
  // GetMetaData paints for itself.
  connect(numbxValue, &QLineEdit::textEdited, this, &TframeNumeric::numbxValuePaint);
  connect(numbxValue, &QLineEdit::editingFinished, this, &TframeNumeric::numbxValuePaint);
}

void TframeNumeric::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  FData = dynamic_cast<INumericInterface*>(AData);
  // NaN is handed in as the fallback, so a NaN result means the text is no number; a fallback of 0
  // could not be told from a file's "0".
  ShowValue(numbxValue, *Item(), FData->Content(),
            !std::isnan(ParseCsdgmNumber(Item()->GetStringContent(), std::nan(""))));
  numbxValuePaint();
}

void TframeNumeric::numbxValueChange(double AValue) {
  if (FData == nullptr) {
    return;
  }
  Edit([&] { FData->SetContent(AValue); });
  numbxValuePaint();
}

void TframeNumeric::numbxValuePaint() {
  if (FData != nullptr) {
    PaintValueBox(numbxValue, *Item());
  }
}

// ---------------------------------------------------------------------------------------
// TframeIntegerMetaData

TframeIntegerMetaData::TframeIntegerMetaData(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeIntegerMetaData"));
  numbxValue = NewValueBox(BottomLayout());
  numbxValue->SetIntegerValues(true);
  connect(numbxValue, &TNumberBox::ValueEdited, this, &TframeIntegerMetaData::numbxValueChange);
  connect(numbxValue, &QLineEdit::textEdited, this, &TframeIntegerMetaData::numbxValuePaint);
  connect(numbxValue, &QLineEdit::editingFinished, this, &TframeIntegerMetaData::numbxValuePaint);
}

void TframeIntegerMetaData::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  FData = dynamic_cast<IIntegerInterface*>(AData);
  // A ValueEdited sent while the box is being filled must not be written back as an edit of the
  // user's.
  FGettingData = true;
  ShowValue(numbxValue, *Item(), FData->Content(), ParseWholeNumber(Item()->GetStringContent()).has_value());
  FGettingData = false;
  numbxValuePaint();
}

void TframeIntegerMetaData::numbxValueChange(double AValue) {
  if (FData == nullptr || FGettingData) {
    return;
  }
  // The box hands over a double in integer mode too, so the value is made whole before it is
  // stored.
  Edit([&] { FData->SetContent(RoundHalfEven(AValue)); });
  numbxValuePaint();
}

void TframeIntegerMetaData::numbxValuePaint() {
  if (FData != nullptr) {
    PaintValueBox(numbxValue, *Item());
  }
}
