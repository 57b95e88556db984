/*
 * Shows the four sides of a bounding box in number boxes and writes an edited side back to the
 * element. Box, SideChange and PaintBoxes share one numbering of the sides, and the local arrays
 * follow the same order. GetMetaData fills the boxes and sets FData afterwards; while FData is
 * null, SideChange and PaintBoxes do nothing. An edit goes from ValueEdited to SideChange, which
 * writes it inside Edit and then has all four tints worked out again.
 */
#include "frameExtentUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "ValuePanelSupportUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// ADesigned is only the starting value of the box; GetMetaData replaces it with the side of the
// element.
TNumberBox* NewSideBox(const char* AName, double ADesigned) {
  auto* Box = new TNumberBox;
  Box->setObjectName(QString::fromLatin1(AName));
  Box->SetValue(ADesigned);
  Box->setMinimumWidth(140);
  Box->setMaximumWidth(260);
  return Box;
}

QLabel* NewSideLabel(const char* AName, const QString& AText, QWidget* ABuddy) {
  auto* Label = new QLabel(AText);
  Label->setObjectName(QString::fromLatin1(AName));
  Label->setBuddy(ABuddy);
  return Label;
}

}  // namespace

TframeExtent::TframeExtent(QWidget* AOwner) : TframeCustomMetaData(AOwner) {
  setObjectName(QStringLiteral("TframeExtent"));
  splResize->SetMemoHeight(129);
  numbxNorth = NewSideBox("numbxNorth", 90);
  numbxWest = NewSideBox("numbxWest", -180);
  numbxEast = NewSideBox("numbxEast", 180);
  numbxSouth = NewSideBox("numbxSouth", -90);
  lblNorth = NewSideLabel("lblNorth", tr("North Extent"), numbxNorth);
  lblWest = NewSideLabel("lblWest", tr("West Extent"), numbxWest);
  lblEast = NewSideLabel("lblEast", tr("East Extent"), numbxEast);
  lblSouth = NewSideLabel("lblSouth", tr("South Extent"), numbxSouth);

  // The compass: north above, west and east beside each other, south below; north and south
  // stand between west and east (each box spans two of four columns).
  auto* Compass = new QGridLayout;
  Compass->setHorizontalSpacing(8);
  Compass->setVerticalSpacing(2);
  Compass->addWidget(lblNorth, 0, 1, 1, 2);
  Compass->addWidget(numbxNorth, 1, 1, 1, 2);
  Compass->addWidget(lblWest, 2, 0, 1, 2);
  Compass->addWidget(lblEast, 2, 2, 1, 2);
  Compass->addWidget(numbxWest, 3, 0, 1, 2);
  Compass->addWidget(numbxEast, 3, 2, 1, 2);
  Compass->addWidget(lblSouth, 4, 1, 1, 2);
  Compass->addWidget(numbxSouth, 5, 1, 1, 2);
  for (int Column = 0; Column < 4; ++Column) {
    // Two columns and the gap between them give 66 + 8 + 66 = 140, the minimum width NewSideBox
    // sets, so a box fits its two columns exactly.
    Compass->setColumnMinimumWidth(Column, 66);
  }
  // Column 4 holds no widget and takes the spare width, which keeps the compass together at the
  // left.
  Compass->setColumnStretch(4, 1);
  BottomLayout()->addLayout(Compass);
  BottomLayout()->addStretch(1);

  // Tab goes round the compass: north, west, east, south.
  setTabOrder(numbxNorth, numbxWest);
  setTabOrder(numbxWest, numbxEast);
  setTabOrder(numbxEast, numbxSouth);

  connect(numbxNorth, &TNumberBox::ValueEdited, this, &TframeExtent::numbxNorthChange);
  connect(numbxSouth, &TNumberBox::ValueEdited, this, &TframeExtent::numbxSouthChange);
  connect(numbxEast, &TNumberBox::ValueEdited, this, &TframeExtent::numbxEastChange);
  connect(numbxWest, &TNumberBox::ValueEdited, this, &TframeExtent::numbxWestChange);
  for (TNumberBox* Side : {numbxNorth, numbxSouth, numbxEast, numbxWest}) {
    // textEdited comes with each change the user types, so the tint follows an unfinished entry;
    // editingFinished paints again once the entry is complete.
    connect(Side, &QLineEdit::textEdited, this, &TframeExtent::PaintBoxes);
    connect(Side, &QLineEdit::editingFinished, this, &TframeExtent::PaintBoxes);
  }
}

TNumberBox* TframeExtent::Box(int ASide) const {
  switch (ASide) {
    case 0:
      return numbxWest;
    case 1:
      return numbxEast;
    case 2:
      return numbxNorth;
    default:
      return numbxSouth;
  }
}

void TframeExtent::GetMetaData(ICustomMetaData* AData) {
  TframeCustomMetaData::GetMetaData(AData);
  auto* Data = dynamic_cast<IExtentDataItem*>(AData);
  auto* Extent = dynamic_cast<TExtentDataItem*>(Item());
  // The order must match the side numbers of Box and SideText, since the loop uses one index for
  // all of them.
  const double Values[4] = {Data->West(), Data->East(), Data->North(), Data->South()};
  for (int Side = 0; Side < 4; ++Side) {
    // A side as read that is no number (or is missing) shows the file's text as it is.
    const QString Text = Extent != nullptr && Extent->SideAsRead(Side) ? Extent->SideText(Side) : QString();
    // NaN is passed as the fallback value, so a NaN result marks a text that is no number. A side
    // read as "12.5" goes to SetValue, one read as "unknown" goes to ShowText.
    if (Extent != nullptr && Extent->SideAsRead(Side) && std::isnan(ParseCsdgmNumber(Text, std::nan("")))) {
      Box(Side)->ShowText(Text);
    } else {
      Box(Side)->SetValue(Values[Side]);
    }
  }
  // Set after the boxes are filled: on the first fill, a ValueEdited sent meanwhile finds FData
  // null in SideChange and writes nothing to the element.
  FData = Data;
  PaintBoxes();
}

void TframeExtent::SideChange(int ASide, double AValue) {
  if (FData == nullptr) {
    return;
  }
  Edit([&] {
    switch (ASide) {
      case 0:
        FData->SetWest(AValue);
        break;
      case 1:
        FData->SetEast(AValue);
        break;
      case 2:
        FData->SetNorth(AValue);
        break;
      default:
        FData->SetSouth(AValue);
        break;
    }
    // Done in the same Edit as the new value, so that the number and the replaced text of the side
    // belong to one edit.
    if (auto* Extent = dynamic_cast<TExtentDataItem*>(Item())) {
      Extent->ReplaceSideText(ASide);
    }
  });
  PaintBoxes();
}

void TframeExtent::PaintBoxes() {
  auto* Extent = dynamic_cast<TExtentDataItem*>(Item());
  if (FData == nullptr || Extent == nullptr) {
    return;
  }
  const TExtentSideMarks Marks = ExtentSideMarks(*Extent);
  // In the order of the side numbers, so that Marked[2] belongs to Box(2), the north box.
  const bool Marked[4] = {Marks.West, Marks.East, Marks.North, Marks.South};
  for (int Side = 0; Side < 4; ++Side) {
    TNumberBox* SideBox = Box(Side);
    // A typed text that is no number is held nowhere: red too (a side as read keeps its text).
    const bool Typing = !SideBox->HoldsNumber() && !SideBox->ShowsKeptText();
    SetTinted(SideBox, Marked[Side] || Typing);
  }
}
