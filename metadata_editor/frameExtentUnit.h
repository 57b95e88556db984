// The panel of a bounding box: four number boxes in a compass layout (north above, west and
// east beside each other, south below), each tinted red when the box breaks the rule of its
// side (MetaDataValidityUnit's ExtentSideMarks).
#pragma once

#include "frameCustomMetaDataUnit.h"

class QLabel;
class TNumberBox;

class TframeExtent : public TframeCustomMetaData {
  Q_OBJECT

 public:
  explicit TframeExtent(QWidget* AOwner = nullptr);
  void GetMetaData(ICustomMetaData* AData) override;

  TNumberBox* NorthBox() const { return numbxNorth; }
  TNumberBox* SouthBox() const { return numbxSouth; }
  TNumberBox* EastBox() const { return numbxEast; }
  TNumberBox* WestBox() const { return numbxWest; }

 private:
  // Side as TExtentDataItem numbers them: 0 west, 1 east, 2 north, 3 south.
  void SideChange(int ASide, double AValue);
  void numbxNorthChange(double AValue) { SideChange(2, AValue); }
  void numbxSouthChange(double AValue) { SideChange(3, AValue); }
  void numbxEastChange(double AValue) { SideChange(1, AValue); }
  void numbxWestChange(double AValue) { SideChange(0, AValue); }
  // The tints of all four boxes.
  void PaintBoxes();
  TNumberBox* Box(int ASide) const;

  IExtentDataItem* FData = nullptr;
  QLabel* lblNorth = nullptr;
  TNumberBox* numbxNorth = nullptr;
  QLabel* lblWest = nullptr;
  TNumberBox* numbxWest = nullptr;
  QLabel* lblEast = nullptr;
  TNumberBox* numbxEast = nullptr;
  QLabel* lblSouth = nullptr;
  TNumberBox* numbxSouth = nullptr;
};
