// Writing the element tree back into the CSDGM document it was read from: the reading steps
// of each element class and the writing of its value children are members of the classes
// (AssignValuesFromXML, WriteChildren, in MetaDataElementsUnit); this brings the document
// in line with one element and its subtree.
#pragma once

#include "MetaDataElementsUnit.h"

#include <QString>

#include <pugixml.hpp>

// Brings the document in line with AElement and its subtree. AParentNode is the parent's
// node, or the document itself for the top level. An unused element loses its node (and
// everything below it); a used one without a node gets one named ShortName, directly after
// APreviousNode (or first among AParentNode's children; appended at the top level). A value
// unchanged since it was read keeps the text it was read with. The used children's nodes
// are put in tree order; a comment (or other non-element node) moves with the element it
// directly precedes.
// Answers false with the failing element's ID in AError when a node cannot be made.
bool WriteItemXml(pugi::xml_node AParentNode, TCustomMetaDataItem* AElement, pugi::xml_node APreviousNode,
                  QString& AError);
