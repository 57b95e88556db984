// The panels of choice elements: a drop-down list of the element's choices, and for the
// choice-plus elements a free text beside it. The list shows the display texts when the
// element has them and stores the choice itself.
#pragma once

#include "frameCustomMetaDataUnit.h"

#include <QStringList>

class QComboBox;
class QPlainTextEdit;

// The entries of a choice list: the stored values in list order, with the value the
// element holds added at the end when it is none of them (a value read from a file, shown
// as it is).
struct TChoiceEntries {
  QStringList Values;
  QStringList Shown;
  int Selected = -1;
};
// AChoices with their display texts AShown (ignored unless they match AChoices entry for
// entry), and the entry of AChoice selected; with AIgnoreCase an entry that differs only in
// letter case is taken for it. AKeepUnlisted adds a non-empty AChoice that is no entry.
TChoiceEntries ChoiceEntries(const QStringList& AChoices, const QStringList& AShown, const QString& AChoice,
                             bool AKeepUnlisted, bool AIgnoreCase = false);
// The drop-down list of a choice panel, filled with AEntries (font size 16 when ABigFont).
QComboBox* NewChoiceList(QWidget* AParent = nullptr);
void FillChoiceList(QComboBox* ACombo, const TChoiceEntries& AEntries, bool ABigFont);

// AlternativeChoices that do not match Choices entry for entry are not shown (the list
// shows Choices); AUnit names the panel in the warning.
QStringList CheckedAlternatives(const QStringList& AChoices, const QStringList& AAlternatives, const char* AUnit);

class TframeChoice : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeChoice(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  QComboBox* ChoiceList() const { return comboChoices; }

 private:
  void comboChoicesChange(int AIndex);
  void PaintList();

  IChoiceMetaDataItem* FData = nullptr;
  QComboBox* comboChoices = nullptr;
  QStringList FValues;
};

class TframeChoicePlus : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeChoicePlus(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  QComboBox* ChoiceList() const { return comboChoices; }
  QPlainTextEdit* FreeTextMemo() const { return memoFreeText; }

 private:
  void comboChoicesChange(int AIndex);
  void memoFreeTextChange();

  IChoicePlusMetaDataItem* FData = nullptr;
  QComboBox* comboChoices = nullptr;
  QPlainTextEdit* memoFreeText = nullptr;
  QStringList FValues;
  bool FClearingText = false;
};
