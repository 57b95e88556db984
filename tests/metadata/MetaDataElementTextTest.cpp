// A document read with its text in the elements (ParseMetaDataXml's AElementText, as the
// record reads) is the same document as one read with text nodes: the same texts, and the
// same bytes after the same edits of the nodes.
#include "MetaDataXmlNodesUnit.h"
#include "MetaDataXmlUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The line breaks are CRLF and whitespace surrounds the inner part, so the byte comparison covers
// these as well.
QByteArray Record(const QByteArray& AInside) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata>\r\n" + AInside + "\r\n</metadata>\r\n";
}

// Gives the first match in document order, so of two "t" elements only the first is edited, or a
// null node if there is none.
pugi::xml_node Find(pugi::xml_document& ADocument, const char* ATag) {
  return ADocument.find_node(
      [&](const pugi::xml_node& ANode) { return ANode.type() == pugi::node_element && std::strcmp(ANode.name(), ATag) == 0; });
}

struct TEdit {
  const char* Name;
  // The node is passed by value, but it is only a handle: changes made through it reach the
  // document.
  std::function<void(pugi::xml_node)> Apply;
};

}  // namespace

TEST(MetaDataElementText, ReadsAndWritesAsTextNodesDo) {
  // Each document has the element "t" that the edits work on.
  const QByteArray Documents[] = {
      "<t>plain &amp; text</t>",
      "<t>  </t>",
      "<t></t>",
      "<t/>",
      "<t>text<!-- after --></t>",
      "<t><!-- before -->text</t>",
      "<t>text<?pi x?>more</t>",
      "<t>mixed <b>bold</b> tail</t>",
      "<t>\r\n\t<u>child</u>\r\n</t>",
      "<t>stray<u>child</u></t>",
      "<t><![CDATA[data]]></t>",
      "<s><t>a</t><t>b</t></s>",
      "<t>line one\r\nline two</t>",
  };
  const TEdit Edits[] = {
      {"none", [](pugi::xml_node) {}},
      {"new text", [](pugi::xml_node ANode) { SetNodeText(ANode, QStringLiteral("new <value>")); }},
      {"no text", [](pugi::xml_node ANode) { SetNodeText(ANode, QString()); }},
      {"first child",
       [](pugi::xml_node ANode) {
         // The text has to become a node before a child is added. While the element holds it,
         // there is no text node for the new child to be placed before or after.
         MoveElementTextToNode(ANode);
         ANode.prepend_child("first").text().set("1");
       }},
      {"last child",
       [](pugi::xml_node ANode) {
         MoveElementTextToNode(ANode);
         ANode.append_child("last").text().set("2");
       }},
      {"text then children",
       [](pugi::xml_node ANode) {
         SetNodeText(ANode, QStringLiteral("kept"));
         // SetNodeText may leave the new text in the element, so it is moved out again before the
         // children go around it.
         MoveElementTextToNode(ANode);
         ANode.prepend_child("first");
         ANode.append_child("last");
       }},
  };
  for (const QByteArray& Inside : Documents) {
    for (const TEdit& Edit : Edits) {
      SCOPED_TRACE(Inside.toStdString() + " / " + Edit.Name);
      QByteArray Bytes[2];
      QString Texts[2];
      // Pass 0 reads with text nodes and serves as the reference, pass 1 reads with the text in
      // the elements. Each pass parses its own document, since the edit changes it.
      for (int ElementText = 0; ElementText < 2; ++ElementText) {
        pugi::xml_document Document;
        TMetaDataXmlEncoding Encoding;
        QString Error;
        ASSERT_TRUE(ParseMetaDataXml(Document, Record(Inside), QStringLiteral("case.xml"), Encoding, Error,
                                     ElementText == 1))
            << Error.toStdString();
        const pugi::xml_node Target = Find(Document, "t");
        ASSERT_TRUE(Target);
        // Taken before the edit, so the texts compare what was read and the bytes compare what was
        // written.
        Texts[ElementText] = TextOf(Target);
        Edit.Apply(Target);
        ASSERT_TRUE(MetaDataXmlBytes(Document, Encoding, Bytes[ElementText], Error)) << Error.toStdString();
      }
      EXPECT_EQ(Texts[1], Texts[0]);
      EXPECT_EQ(Bytes[1].toStdString(), Bytes[0].toStdString());
    }
  }
}

TEST(MetaDataElementText, TextHeldByTheElementBecomesItsFirstNode) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  ASSERT_TRUE(ParseMetaDataXml(Document, Record("<t>held</t><e/>"), QStringLiteral("case.xml"), Encoding, Error, true));
  pugi::xml_node Held = Find(Document, "t");
  EXPECT_FALSE(Held.first_child());  // no node of its own
  EXPECT_STREQ(Held.text().get(), "held");
  MoveElementTextToNode(Held);
  ASSERT_TRUE(Held.first_child());
  EXPECT_EQ(Held.first_child().type(), pugi::node_pcdata);
  EXPECT_STREQ(Held.first_child().value(), "held");
  // The text was moved, not copied. Had the element kept it, the text would exist twice.
  EXPECT_STREQ(Held.value(), "");
  EXPECT_STREQ(Held.text().get(), "held");
  // An element without text, and a text node, are left alone.
  pugi::xml_node Empty = Find(Document, "e");
  MoveElementTextToNode(Empty);
  EXPECT_FALSE(Empty.first_child());
  // Called on the text node itself, the function must not add a second node beside it; the null
  // node returned as next sibling shows that.
  MoveElementTextToNode(Held.first_child());
  EXPECT_EQ(Held.first_child().next_sibling(), pugi::xml_node());
}
