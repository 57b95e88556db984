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

QString TextOf(pugi::xml_node ANode) { return QString::fromUtf8(ANode.text().get()); }

void SetNodeText(pugi::xml_node ANode, const QString& AText) {
  if (AText.isEmpty()) {
    if (pugi::xml_node Text = ANode.text().data()) {
      ANode.remove_child(Text);
    }
    return;
  }
  ANode.text().set(AText.toUtf8().constData());
}
