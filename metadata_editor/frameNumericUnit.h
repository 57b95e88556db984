// The panels of number and integer elements: one number box each, held inside the element's
// limits and tinted red when its value breaks the element's rule (an excluded bound, an
// illegal integer, a file's text that is no number).
#pragma once

#include "frameCustomMetaDataUnit.h"

class TNumberBox;

class TframeNumeric : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeNumeric(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TNumberBox* ValueBox() const { return numbxValue; }

 private:
  void numbxValueChange(double AValue);
  void numbxValuePaint();

  INumericInterface* FData = nullptr;
  TNumberBox* numbxValue = nullptr;
};

class TframeIntegerMetaData : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeIntegerMetaData(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;
  TNumberBox* ValueBox() const { return numbxValue; }

 private:
  void numbxValueChange(double AValue);
  void numbxValuePaint();

  IIntegerInterface* FData = nullptr;
  bool FGettingData = false;
  TNumberBox* numbxValue = nullptr;
};
