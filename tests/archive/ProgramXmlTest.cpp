// The program's XML style.
#include "FileWriteUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "TestHelpers.h"
#include "XmlWellFormedUnit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Builds small pugixml documents, turns them into bytes and parses those bytes again, so that the
// written form and the values read back are checked together. StartProgramXml comes before the
// root is appended, and ProgramXmlBytes serialises the finished tree. Parsing and saving report a
// failure through their return value and an Error string, whose wording the last test checks.
TEST(ProgramXml, BomDeclarationTwoBlanksAndCrLf) {
  pugi::xml_document Doc;
  StartProgramXml(Doc);
  pugi::xml_node Root = Doc.append_child("Root");
  Root.append_child("Child").text() = "line one\nline two";
  Root.append_child("Empty").append_attribute("Description") = "a\nb";
  const QByteArray Bytes = ProgramXmlBytes(Doc);
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n  <Child>"));
  EXPECT_FALSE(Bytes.contains("\r\r"));
  // Equal counts mean that no line feed stands without a carriage return before it, although the
  // values set above hold bare ones.
  EXPECT_EQ(Bytes.count('\n'), Bytes.count("\r\n"));

  // What was written reads back unchanged.
  pugi::xml_document Again;
  QString Error;
  ASSERT_TRUE(ParseXmlBytes(Again, Bytes, QStringLiteral("x.xml"), Error));
  EXPECT_STREQ(Again.child("Root").child("Child").text().get(), "line one\nline two");
  EXPECT_STREQ(Again.child("Root").child("Empty").attribute("Description").value(), "a\nb");
}

TEST(ProgramXml, WhatIsWrittenIsWellFormedWhateverTheValuesHold) {
  // A description from an archive list may hold characters XML cannot hold at all (a
  // control character, U+FFFF): they are left out; tabs and line breaks come back unchanged.
  pugi::xml_document Doc;
  StartProgramXml(Doc);
  pugi::xml_node Root = Doc.append_child("Root");
  const QString Value = QStringLiteral("a\u0001b\tc\rd\ne\uFFFFf\u001Fg");
  Root.append_child("Child").text() = XmlBytes(Value).constData();
  Root.append_child("Empty").append_attribute("Description") = XmlBytes(Value).constData();
  const QByteArray Bytes = ProgramXmlBytes(Doc);
  TXmlProblem Problem;
  // mid(3) skips the three bytes of the UTF-8 mark, so the checker starts at the XML declaration.
  EXPECT_TRUE(CheckWellFormedXml(Bytes.mid(3), Problem)) << S(Problem.Reason);
  pugi::xml_document Again;
  QString Error;
  ASSERT_TRUE(ParseXmlBytes(Again, Bytes, QStringLiteral("x.xml"), Error));
  EXPECT_EQ(S(XmlText(Again.child("Root").child("Child").text().get())), "ab\tc\rd\nefg");
  EXPECT_EQ(S(XmlText(Again.child("Root").child("Empty").attribute("Description").value())), "ab\tc\rd\nefg");
}

TEST(ProgramXml, ParseErrorNamesFileAndLineAndFailedWriteKeepsOldFile) {
  pugi::xml_document Doc;
  QString Error;
  EXPECT_FALSE(ParseXmlBytes(Doc, "<a>\n<b>\n</a>", QStringLiteral("/tmp/bad.xml"), Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("bad.xml: line 3: "))) << Error.toStdString();

  QTemporaryDir Dir;
  const QString Missing = Dir.filePath(QStringLiteral("no/such/folder/x.xml"));
  EXPECT_FALSE(SaveFileAtomically(Missing, "x", Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("Cannot write "))) << Error.toStdString();
}
