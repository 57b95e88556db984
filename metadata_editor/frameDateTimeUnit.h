// The panels of date and time elements: the date edits or the time edits, and for the
// choice-plus elements a drop-down list above them. A choice from the list and a date (or
// time) exclude each other: changing the date deselects the list, so that the element's
// text is its date.
#pragma once

#include "frameCustomMetaDataUnit.h"

#include <QStringList>

class QComboBox;
class TframeDateEdits;
class TframeTimeEdits;

class TframeDate : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeDate(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TframeDateEdits* DateEdits() const { return frameDate; }

 private:
  IDateMetaDataItem* FData = nullptr;
  TframeDateEdits* frameDate = nullptr;
};

// What the two choice-plus panels share: the list above the date or time edits, and the
// rule that a choice and a date (or time) exclude each other.
class TframeChoicePlusEdits : public TframeCustomMetaData {
  Q_OBJECT

 public:
  QComboBox* ChoiceList() const { return comboChoices; }

 protected:
  explicit TframeChoicePlusEdits(QWidget* AOwner);
  // Places the date or time edits below the list.
  void PlaceEdits(QWidget* AEdits);
  // Fills the list from AData's choices (ALargeFont: the entries in the panel's font size).
  void ShowChoices(IChoiceMetaDataItem* AData, bool ALargeFont);
  // The date or time was edited: it replaces the choice.
  void EditsChanged();

 private:
  void comboChoicesChange(int AIndex);

  IChoiceMetaDataItem* FData = nullptr;
  QComboBox* comboChoices = nullptr;
  QStringList FValues;
};

class TframeChoicePlusDate : public TframeChoicePlusEdits {
  Q_OBJECT

 public:
  explicit TframeChoicePlusDate(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TframeDateEdits* DateEdits() const { return frameDate; }

 private:
  TframeDateEdits* frameDate = nullptr;
};

class TframeTime : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeTime(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TframeTimeEdits* TimeEdits() const { return frameTimeEdits; }

 private:
  ITimeDataItem* FData = nullptr;
  TframeTimeEdits* frameTimeEdits = nullptr;
};

class TframeChoicePlusTime : public TframeChoicePlusEdits {
  Q_OBJECT

 public:
  explicit TframeChoicePlusTime(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TframeTimeEdits* TimeEdits() const { return frameTimeEdits; }

 private:
  TframeTimeEdits* frameTimeEdits = nullptr;
};
