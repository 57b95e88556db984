/*
 * Chooses and prepares the panel that edits an element. The element's kind selects the panel
 * class; the new panel then gets the colour of the requirement level for its memo and is handed
 * the element through GetMetaData.
 */
#include "ValuePanelsUnit.h"

#include "MetaDataElementsUnit.h"
#include "frameChoiceUnit.h"
#include "frameCustomMetaDataUnit.h"
#include "frameDateTimeUnit.h"
#include "frameExtentUnit.h"
#include "frameNumericUnit.h"
#include "framePolygonUnit.h"
#include "frameTextMetaDataUnit.h"

QRgb RequiredTypeColor(TRequiredType AType) {
  switch (AType) {
    case rtManditoryIfApplicable:
      return 0xFF00FF00;
    case rtManditory:
      return 0xFFFFFF00;
    case rtOptional:
      break;
  }
  // Reached by the optional level and by a value outside the enumeration. The colours are
  // 0xAARRGGBB, with FF in front for opaque.
  return 0xFF00FFFF;
}

TframeCustomMetaData* CreateValuePanel(TCustomMetaDataItem& AItem, QWidget* AParent) {
  TframeCustomMetaData* Panel = nullptr;
  switch (AItem.Kind()) {
    case mkCompound:
      Panel = new TframeCustomMetaData(AParent);
      break;
    case mkText:
      Panel = new TframeTextMetaData(AParent);
      break;
    case mkNumber:
      Panel = new TframeNumeric(AParent);
      break;
    case mkInteger:
      Panel = new TframeIntegerMetaData(AParent);
      break;
    case mkChoice:
      Panel = new TframeChoice(AParent);
      break;
    case mkChoicePlus:
      Panel = new TframeChoicePlus(AParent);
      break;
    case mkChoicePlusDate:
      Panel = new TframeChoicePlusDate(AParent);
      break;
    case mkChoicePlusTime:
      Panel = new TframeChoicePlusTime(AParent);
      break;
    case mkDate:
      Panel = new TframeDate(AParent);
      break;
    case mkTime:
      Panel = new TframeTime(AParent);
      break;
    case mkExtent:
      Panel = new TframeExtent(AParent);
      break;
    case mkPolygon:
      Panel = new TframePolygon(AParent);
      break;
  }
  // A kind that no case names leaves the pointer null, so callers must be ready for a null result.
  if (Panel == nullptr) {
    return nullptr;
  }
  Panel->SetMemoColor(RequiredTypeColor(AItem.RequiredType()));
  Panel->GetMetaData(&AItem);
  return Panel;
}
