/*
 * Finds child elements of pugixml nodes and reads, sets or relocates an element's text; the
 * searches skip nodes of other types and answer a null node when nothing matches.
 */
#include "MetaDataXmlNodesUnit.h"

#include <cstring>

bool HasChildElement(pugi::xml_node ANode) {
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element) {
      return true;
    }
  }
  return false;
}

pugi::xml_node ChildNamed(pugi::xml_node ANode, const char* AName) {
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && std::strcmp(Child.name(), AName) == 0) {
      return Child;
    }
  }
  return pugi::xml_node();
}

pugi::xml_node FirstElement(pugi::xml_node ANode) {
  pugi::xml_node Child = ANode.first_child();
  while (Child && Child.type() != pugi::node_element) {
    Child = Child.next_sibling();
  }
  return Child;
}

pugi::xml_node NextElement(pugi::xml_node ANode) {
  pugi::xml_node Next = ANode.next_sibling();
  while (Next && Next.type() != pugi::node_element) {
    Next = Next.next_sibling();
  }
  return Next;
}

// Only the first piece of text is read; an element without text gives an empty string.
QString TextOf(pugi::xml_node ANode) { return QString::fromUtf8(ANode.text().get()); }

void SetNodeText(pugi::xml_node ANode, const QString& AText) {
  if (AText.isEmpty()) {
    pugi::xml_text Text = ANode.text();
    // data() answers ANode itself when it holds its own text, which cannot be removed as a child;
    // otherwise the first text or CDATA child.
    if (const pugi::xml_node Data = Text.data(); Data == ANode) {
      Text.set("");  // text the element holds itself
    } else if (Data) {
      ANode.remove_child(Data);
    }
    return;
  }
  ANode.text().set(AText.toUtf8().constData());
}

void MoveElementTextToNode(pugi::xml_node ANode) {
  if (ANode.type() != pugi::node_element || *ANode.value() == 0) {
    return;
  }
  pugi::xml_node Text = ANode.prepend_child(pugi::node_pcdata);
  // Copied before the clearing below, which would otherwise lose it: an element holding "x" ends
  // with a first text child "x".
  Text.set_value(ANode.value());
  ANode.text().set("");  // the element's own text, which text() answers while there is any
}
