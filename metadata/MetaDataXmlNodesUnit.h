// Small helpers over the nodes of a metadata document, shared by the elements' reading and
// writing and by the mapping.
#pragma once

#include <QString>

#include <pugixml.hpp>

bool HasChildElement(pugi::xml_node ANode);
// The first child element named AName.
pugi::xml_node ChildNamed(pugi::xml_node ANode, const char* AName);
// The first child element, and the next element after ANode among its siblings.
pugi::xml_node FirstElement(pugi::xml_node ANode);
pugi::xml_node NextElement(pugi::xml_node ANode);
// The node's text (UTF-8 in the document).
QString TextOf(pugi::xml_node ANode);
// Sets the node's text; an empty text removes the text node (or the text the element holds
// itself).
void SetNodeText(pugi::xml_node ANode, const QString& AText);
// The text an element holds itself (a document read with ParseMetaDataXml's AElementText)
// becomes its first child node, so that children given to the element go where they would
// beside a text node; nothing happens to an element that holds none.
void MoveElementTextToNode(pugi::xml_node ANode);
