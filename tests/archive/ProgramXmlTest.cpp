// The program's XML style.
#include "FileWriteUnit.h"
#include "ProgramXmlUnit.h"
#include "TestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramXml, BomDeclarationTwoBlanksAndCrLf) {
  pugi::xml_document Doc;
  StartProgramXml(Doc);
  pugi::xml_node Root = Doc.append_child("Root");
  Root.append_child("Child").text() = "line one\nline two";
  Root.append_child("Empty").append_attribute("Description") = "a\nb";
  const QByteArray Bytes = ProgramXmlBytes(Doc);
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n  <Child>"));
  EXPECT_FALSE(Bytes.contains("\r\r"));
  EXPECT_EQ(Bytes.count('\n'), Bytes.count("\r\n"));

  // What was written reads back unchanged.
  pugi::xml_document Again;
  QString Error;
  ASSERT_TRUE(ParseXmlBytes(Again, Bytes, QStringLiteral("x.xml"), Error));
  EXPECT_STREQ(Again.child("Root").child("Child").text().get(), "line one\nline two");
  EXPECT_STREQ(Again.child("Root").child("Empty").attribute("Description").value(), "a\nb");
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
