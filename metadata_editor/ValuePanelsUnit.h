// The value panel of an element: one panel class per element class, chosen by the element's
// kind. The editor panel shows the panel of the selected element and frees it when another
// element is selected.
#pragma once

#include "MetaDataInterfacesUnit.h"

#include <QColor>

class QWidget;
class TCustomMetaDataItem;
class TframeCustomMetaData;

// The panel of AItem's class (a compound's is the base panel), a child of AParent, its memo on
// the colour of AItem's requirement level, bound to AItem and filled from it. Filling writes
// nothing into AItem; the user's edits go through AItem's setters, which mark its record
// changed and tell the record's views (the editor panel repaints AItem's row).
TframeCustomMetaData* CreateValuePanel(TCustomMetaDataItem& AItem, QWidget* AParent = nullptr);

// The colour of a requirement level: optional aqua, mandatory if applicable lime,
// mandatory yellow (the definition memo and the editor panel's legend).
QRgb RequiredTypeColor(TRequiredType AType);
