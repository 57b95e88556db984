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

class TframeChoicePlusDate : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeChoicePlusDate(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  QComboBox* ChoiceList() const { return comboChoices; }
  TframeDateEdits* DateEdits() const { return frameDate; }

 private:
  void comboChoicesChange(int AIndex);
  void DateChanged();

  IChoicePlusDateMetaDataItem* FData = nullptr;
  QComboBox* comboChoices = nullptr;
  TframeDateEdits* frameDate = nullptr;
  QStringList FValues;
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

class TframeChoicePlusTime : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeChoicePlusTime(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  QComboBox* ChoiceList() const { return comboChoices; }
  TframeTimeEdits* TimeEdits() const { return frameTimeEdits; }

 private:
  void comboChoicesChange(int AIndex);
  void TimeChanged();

  IChoicePlusTimeMetaDataItem* FData = nullptr;
  QComboBox* comboChoices = nullptr;
  TframeTimeEdits* frameTimeEdits = nullptr;
  QStringList FValues;
};
