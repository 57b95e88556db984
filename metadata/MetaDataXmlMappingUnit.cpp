#include "MetaDataXmlMappingUnit.h"

#include "MetaDataXmlNodesUnit.h"

#include <stdexcept>
#include <vector>

namespace {

// The first of the comments, processing instructions and text directly before ANode (they
// belong to it and move with it), or ANode itself.
pugi::xml_node LeadingRun(pugi::xml_node ANode) {
  pugi::xml_node First = ANode;
  for (pugi::xml_node Previous = ANode.previous_sibling(); Previous && Previous.type() != pugi::node_element;
       Previous = Previous.previous_sibling()) {
    First = Previous;
  }
  return First;
}

// Moves ANode, with the nodes of its leading run, directly after AAfter (or, when AAfter is
// null, directly before the leading run of ABefore).
void MoveWithLeadingRun(pugi::xml_node AParent, pugi::xml_node ANode, pugi::xml_node AAfter, pugi::xml_node ABefore) {
  std::vector<pugi::xml_node> Run;
  for (pugi::xml_node Node = LeadingRun(ANode); Node != ANode; Node = Node.next_sibling()) {
    Run.push_back(Node);
  }
  Run.push_back(ANode);
  if (!AAfter) {
    const pugi::xml_node Anchor = LeadingRun(ABefore);
    for (const pugi::xml_node& Node : Run) {
      AParent.insert_move_before(Node, Anchor);
    }
    return;
  }
  for (const pugi::xml_node& Node : Run) {
    AParent.insert_move_after(Node, AAfter);
    AAfter = Node;
  }
}

}  // namespace

bool WriteItemXml(pugi::xml_node AParentNode, TCustomMetaDataItem* AElement, pugi::xml_node APreviousNode,
                  QString& AError) {
  if (!AElement->Used()) {
    AElement->SetXmlNode(pugi::xml_node());
    return true;
  }
  pugi::xml_node Node = AElement->XmlNode();
  if (!Node) {
    const QByteArray Name = AElement->ShortName().toUtf8();
    if (Name.isEmpty()) {
      AError = AElement->ID();
      return false;
    }
    if (APreviousNode) {
      Node = AParentNode.insert_child_after(pugi::node_element, APreviousNode);
    } else if (AParentNode.type() == pugi::node_document) {
      Node = AParentNode.append_child(pugi::node_element);
    } else {
      Node = AParentNode.prepend_child(pugi::node_element);
    }
    if (!Node || !Node.set_name(Name.constData())) {
      AError = AElement->ID();
      return false;
    }
    AElement->SetXmlNode(Node);
  }
  if (AElement->Kind() != mkCompound && !AElement->KeepsFileText()) {
    SetNodeText(Node, AElement->GetStringContent());
  }
  // The used children's nodes in tree order; each is placed right after the previous one,
  // together with the comments directly before it.
  pugi::xml_node Previous;
  for (int I = 0; I < AElement->ChildCount(); ++I) {
    TCustomMetaDataItem* Child = AElement->Child(I);
    if (!WriteItemXml(Node, Child, Previous, AError)) {
      return false;
    }
    if (!Child->Used()) {
      continue;
    }
    pugi::xml_node ChildNode = Child->XmlNode();
    if (ChildNode.parent() != Node) {
      throw std::logic_error("Assertion failure (MetaDataXmlMappingUnit): a used element's node is not below its parent's node");
    }
    const pugi::xml_node Expected = Previous ? NextElement(Previous) : FirstElement(Node);
    if (ChildNode != Expected) {
      MoveWithLeadingRun(Node, ChildNode, Previous, Expected);
    }
    Previous = ChildNode;
  }
  AElement->WriteChildren(Node);
  return true;
}
