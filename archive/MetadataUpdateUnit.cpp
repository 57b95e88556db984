/*
 * Replaces the digital forms in the stdorder element of a metadata XML document.
 * WriteDigitalFormsToFile loads the document, lets WriteDigitalFormsToDocument rebuild that
 * element, and saves with the encoding found on loading. Missing parent elements are made on the
 * way.
 */
#include "MetadataUpdateUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataXmlUnit.h"

#include <vector>

namespace {

pugi::xml_node FirstChildElement(pugi::xml_node AParent, const char* AName) {
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && std::string_view(Child.name()) == AName) {
      return Child;
    }
  }
  return {};
}

// With several children of this name the first is used; a new one goes to the end of AParent.
pugi::xml_node FirstOrNewChildElement(pugi::xml_node AParent, const char* AName) {
  pugi::xml_node Found = FirstChildElement(AParent, AName);
  return Found ? Found : AParent.append_child(AName);
}

void AppendTextElement(pugi::xml_node AParent, const char* AName, const QString& AText) {
  pugi::xml_node Element = AParent.append_child(AName);
  const QByteArray Bytes = AText.toUtf8();
  // An empty text still leaves the element, only without content.
  if (!Bytes.isEmpty()) {
    Element.text().set(Bytes.constData());
  }
}

void AppendDigitalForm(pugi::xml_node AStdOrder, const TDigitalFormText& AForm) {
  pugi::xml_node DigForm = AStdOrder.append_child("digform");
  pugi::xml_node DigTInfo = DigForm.append_child("digtinfo");
  AppendTextElement(DigTInfo, "formname", AForm.FormName);
  AppendTextElement(DigTInfo, "formvern", QStringLiteral("1.0"));
  AppendTextElement(DigTInfo, "formspec", AForm.FormSpec);
  AppendTextElement(DigTInfo, "formcont", AForm.FormCont);
  AppendTextElement(DigTInfo, "transize", AForm.TransSize);
  pugi::xml_node NetworkA =
      DigForm.append_child("digtopt").append_child("onlinopt").append_child("computer").append_child("networka");
  AppendTextElement(NetworkA, "networkr", AForm.NetworkR);
}

}  // namespace

QString TransferSizeText(double AMegabytes) { return FormatCsdgmNumber(AMegabytes); }

QString TrimDescription(const QString& ADescription) {
  qsizetype First = 0;
  qsizetype Last = ADescription.size();
  // Strips control characters as well as spaces, since the limit is code 32; a no-break space
  // (160) stays. A text of blanks alone makes First meet Last and gives an empty string.
  while (First < Last && ADescription.at(First).unicode() <= 32) {
    ++First;
  }
  while (Last > First && ADescription.at(Last - 1).unicode() <= 32) {
    --Last;
  }
  return ADescription.mid(First, Last - First);
}

void WriteDigitalFormsToDocument(pugi::xml_document& ADocument, const QList<TDigitalFormText>& AForms) {
  pugi::xml_node Root = ADocument.document_element();
  // An empty document gets a metadata root; an existing root is taken whatever its name.
  if (!Root) {
    Root = ADocument.append_child("metadata");
  }
  pugi::xml_node DistInfo = FirstOrNewChildElement(Root, "distinfo");
  pugi::xml_node StdOrder = FirstOrNewChildElement(DistInfo, "stdorder");

  // Set the children aside: old digital forms and text go, nondig comes first, the rest last.
  std::vector<pugi::xml_node> NonDigital;
  std::vector<pugi::xml_node> Others;
  std::vector<pugi::xml_node> Discarded;
  // Nodes are only collected here, since removing or moving one during the walk would break the
  // step to its next sibling.
  for (pugi::xml_node Child = StdOrder.first_child(); Child; Child = Child.next_sibling()) {
    const pugi::xml_node_type Type = Child.type();
    if (Type == pugi::node_pcdata || Type == pugi::node_cdata) {
      Discarded.push_back(Child);
    } else if (Type == pugi::node_element && std::string_view(Child.name()) == "digform") {
      Discarded.push_back(Child);
    } else if (Type == pugi::node_element && std::string_view(Child.name()) == "nondig") {
      NonDigital.push_back(Child);
    } else {
      Others.push_back(Child);
    }
  }
  for (pugi::xml_node Node : Discarded) {
    StdOrder.remove_child(Node);
  }
  StdOrder.remove_attributes();

  // Each append_move puts a node last, so the order of these three loops is the order of the
  // result: with one form, the children fees, digform, nondig, ordering become nondig, digform,
  // fees, ordering.
  for (pugi::xml_node Node : NonDigital) {
    StdOrder.append_move(Node);
  }
  for (const TDigitalFormText& Form : AForms) {
    AppendDigitalForm(StdOrder, Form);
  }
  for (pugi::xml_node Node : Others) {
    StdOrder.append_move(Node);
  }
}

bool WriteDigitalFormsToFile(const QString& AOutputFile, const QString& AInputFile,
                             const QList<TDigitalFormText>& AForms, QString& AError) {
  // An empty input name means updating the output file in place.
  const QString Input = AInputFile.isEmpty() ? AOutputFile : AInputFile;
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  if (!LoadMetaDataXml(Document, Input, Encoding, AError)) {
    return false;
  }
  WriteDigitalFormsToDocument(Document, AForms);
  return SaveMetaDataXml(Document, Encoding, AOutputFile, AError);
}
