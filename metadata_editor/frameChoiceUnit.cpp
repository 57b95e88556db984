/*
 * Turns the text a choice element holds into a selected row of a drop-down list, and a picked row
 * back into text. Each panel's GetMetaData has ChoiceEntries pair the values with their display
 * texts and find the row, fills the list from the result and keeps the values in FValues, so that
 * a row number can be translated back later. FData is set after the controls are filled, and the
 * change handlers return while it is null. In the choice-plus panel the list and the memo exclude
 * each other: an entry in one empties the other, in the controls and in the element.
 */
#include "frameChoiceUnit.h"

#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"
#include "frameTextMetaDataUnit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtGlobal>

// Values and Shown stay the same length, so one row number fits both. With the choices A and B,
// the text C gives Selected 2 and a third row when AKeepUnlisted is set, otherwise Selected -1 and
// two rows.
TChoiceEntries ChoiceEntries(const QStringList& AChoices, const QStringList& AShown, const QString& AChoice,
                             bool AKeepUnlisted, bool AIgnoreCase) {
  TChoiceEntries Entries;
  Entries.Values = AChoices;
  Entries.Shown = AShown.size() == AChoices.size() ? AShown : AChoices;
  Entries.Selected = static_cast<int>(AChoices.indexOf(AChoice));
  // The exact match is tried first, so of two entries that differ only in letter case the one
  // spelled like AChoice wins; the first in list order is taken when neither is.
  if (Entries.Selected < 0 && AIgnoreCase) {
    for (qsizetype I = 0; I < AChoices.size(); ++I) {
      if (AChoices[I].compare(AChoice, Qt::CaseInsensitive) == 0) {
        Entries.Selected = static_cast<int>(I);
        break;
      }
    }
  }
  if (Entries.Selected < 0 && AKeepUnlisted && !AChoice.isEmpty()) {
    Entries.Values << AChoice;
    Entries.Shown << AChoice;
    Entries.Selected = static_cast<int>(Entries.Values.size() - 1);
  }
  return Entries;
}

QComboBox* NewChoiceList(QWidget* AParent) {
  auto* Combo = new QComboBox(AParent);
  Combo->setObjectName(QStringLiteral("comboChoices"));
  Combo->setEditable(false);
  Combo->setMinimumWidth(120);
  // The width follows the twelve characters set below instead of the longest entry, so a long
  // display text does not widen the panel.
  Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Combo->setMinimumContentsLength(12);
  Combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return Combo;
}

void FillChoiceList(QComboBox* ACombo, const TChoiceEntries& AEntries, bool ABigFont) {
  // Clearing, filling and selecting would otherwise send index changes for rows the user did not
  // pick.
  const QSignalBlocker Blocker(ACombo);
  ACombo->clear();
  ACombo->addItems(AEntries.Shown);
  QFont Font = ACombo->font();
  if (ABigFont) {
    Font.setPixelSize(16);
  }
  // The font is set on the rows, not on the combo itself; the tooltip gives the whole of a text
  // that the box may cut off.
  for (int I = 0; I < ACombo->count(); ++I) {
    ACombo->setItemData(I, Font, Qt::FontRole);
    ACombo->setItemData(I, AEntries.Shown[I], Qt::ToolTipRole);
  }
  // Adding rows to an empty combo makes row 0 current, so the index has to be set afterwards even
  // when it is -1 (nothing selected).
  ACombo->setCurrentIndex(AEntries.Selected);
}

// No display texts at all is a normal case and gives no warning. ChoiceEntries would also fall
// back to the choices on a wrong count, but silently.
QStringList CheckedAlternatives(const QStringList& AChoices, const QStringList& AAlternatives, const char* AUnit) {
  if (AAlternatives.isEmpty()) {
    return AChoices;
  }
  if (AAlternatives.size() != AChoices.size()) {
    qWarning("%s: %d display texts for %d choices; the choices are shown", AUnit,
             static_cast<int>(AAlternatives.size()), static_cast<int>(AChoices.size()));
    return AChoices;
  }
  return AAlternatives;
}

// ---------------------------------------------------------------------------------------
// TframeChoice

TframeChoice::TframeChoice(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeChoice"));
  comboChoices = NewChoiceList();
  AddValueControl(BottomLayout(), comboChoices);
  BottomLayout()->addStretch(1);
  // Only the user's choices arrive here (filling the list sends nothing).
  connect(comboChoices, &QComboBox::activated, this, &TframeChoice::comboChoicesChange);
}

void TframeChoice::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoiceMetaDataItem*>(AData);
  // The element's handler runs before Choices is read, so that a list it refreshes is the one
  // shown.
  if (const TNotifyEvent Update = Data->OnUpdateChoices()) {
    Update(Data->ChoiceItemObject());
  }
  const QStringList Choices = Data->Choices();
  const TChoiceEntries Entries =
      ChoiceEntries(Choices, CheckedAlternatives(Choices, Data->AlternativeChoices(), "frameChoiceUnit"),
                    Data->GetStringContent(), true);
  // These values include an unlisted one added at the end, so picking that row again writes the
  // same text back.
  FValues = Entries.Values;
  FillChoiceList(comboChoices, Entries, true);
  // This FData is the panel's own member and hides the base's, which the base call has already
  // set.
  FData = Data;
  PaintList();
}

void TframeChoice::comboChoicesChange(int AIndex) {
  if (FData == nullptr) {
    return;
  }
  // A row outside FValues stores an empty choice.
  Edit([&] { FData->SetChoice(AIndex < 0 || AIndex >= FValues.size() ? QString() : FValues[AIndex]); });
  PaintList();
}

void TframeChoice::PaintList() { SetTinted(comboChoices, ValueValidity(*Item()) == vmInvalidValue); }

// ---------------------------------------------------------------------------------------
// TframeChoicePlus

TframeChoicePlus::TframeChoicePlus(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeChoicePlus"));
  comboChoices = NewChoiceList();
  memoFreeText = new QPlainTextEdit;
  memoFreeText->setObjectName(QStringLiteral("memoFreeText"));
  memoFreeText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoFreeText->setTabChangesFocus(true);
  memoFreeText->setMinimumHeight(50);
  QFont Font = memoFreeText->font();
  Font.setPixelSize(20);
  memoFreeText->setFont(Font);
  AddValueControl(BottomLayout(), comboChoices);
  BottomLayout()->addSpacing(8);
  BottomLayout()->addWidget(memoFreeText, 1);
  connect(comboChoices, &QComboBox::activated, this, &TframeChoicePlus::comboChoicesChange);
}

void TframeChoicePlus::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IChoicePlusMetaDataItem*>(AData);
  const QStringList Choices = Data->Choices();
  // Its reading took a text that differs from an entry only in letter case for that entry.
  const TChoiceEntries Entries =
      ChoiceEntries(Choices, CheckedAlternatives(Choices, Data->AlternativeChoices(), "frameChoicePlusUnit"),
                    Data->Choice(), false, true);
  FValues = Entries.Values;
  FillChoiceList(comboChoices, Entries, true);
  memoFreeText->setPlainText(Data->FreeContent());
  FData = Data;
  // Connected after the memo is filled, so the filling is not taken for typing. It is also why
  // GetMetaData must run once per panel: a second call would connect the memo twice.
  connect(memoFreeText, &QPlainTextEdit::textChanged, this, &TframeChoicePlus::memoFreeTextChange);
}

void TframeChoicePlus::comboChoicesChange(int AIndex) {
  if (FData == nullptr) {
    return;
  }
  Edit([&] {
    if (AIndex >= 0) {
      // A choice from the list replaces the free text.
      FClearingText = true;
      // The memo reports the change at once; without the flag, memoFreeTextChange would run in the
      // middle of this edit. As it is skipped, the element's free text is emptied separately
      // below.
      memoFreeText->clear();
      FClearingText = false;
      FData->SetFreeContent(QString());
    }
    FData->SetChoice(AIndex < 0 || AIndex >= FValues.size() ? QString() : FValues[AIndex]);
  });
}

void TframeChoicePlus::memoFreeTextChange() {
  if (FData == nullptr || FClearingText) {
    return;
  }
  const QString Text = MemoText(*memoFreeText);
  Edit([&] {
    FData->SetFreeContent(Text);
    // Emptying the memo stores the empty text and leaves the choice alone.
    if (!Text.isEmpty()) {
      // A free text replaces the choice from the list.
      comboChoices->setCurrentIndex(-1);
      // Setting the index in code does not send activated, so the element's choice has to be
      // emptied here.
      FData->SetChoice(QString());
    }
  });
}
