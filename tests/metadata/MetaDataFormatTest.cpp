// Formatting without the element tree: whenever the catalog says the tree would write the
// document back as it is, the document written alone gives the bytes the record writes; and
// what the tree reorders, adds or rewrites is left to it.
#include "CatalogBuilderUnit.h"
#include "MetaDataFormatUnit.h"
#include "MetaDataRecordUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the record writes for ABytes, read into the tree and saved.
QByteArray RecordBytes(const QByteArray& ABytes) {
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  EXPECT_TRUE(Record.OpenBytes(ABytes, QStringLiteral("record.xml"), Error)) << Error.toStdString();
  QByteArray Bytes;
  EXPECT_TRUE(Record.WriteDocument(Bytes, Error)) << Error.toStdString();
  return Bytes;
}

// Whether the tree keeps the document of ABytes, and then the bytes written from it alone.
bool KeptBytes(const QByteArray& ABytes, QByteArray& AWritten) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  EXPECT_TRUE(ParseMetaDataXml(Document, ABytes, QStringLiteral("record.xml"), Encoding, Error, true))
      << Error.toStdString();
  if (!TreeKeepsDocument(Document, TCatalog::Standard())) {
    return false;
  }
  EXPECT_TRUE(MetaDataXmlBytes(Document, Encoding, AWritten, Error)) << Error.toStdString();
  return true;
}

// A record with every element the tree adds (required ones) already there: what the tree
// writes for a small one, with line feeds for line ends.
QByteArray CompleteRecord(const QByteArray& AContent) {
  return RecordBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>" + AContent + "</metadata>\n")
      .replace("\r\n", "\n");
}

QByteArray Replaced(QByteArray ARecord, const QByteArray& AFrom, const QByteArray& ATo) {
  EXPECT_TRUE(ARecord.contains(AFrom)) << AFrom.toStdString();
  return ARecord.replace(AFrom, ATo);
}

}  // namespace

TEST(MetaDataFormat, WhatTheTreeKeepsIsWrittenAsTheRecordWritesIt) {
  const QByteArray Base = CompleteRecord(
      "<idinfo><descript><abstract>A</abstract><purpose>P</purpose></descript><spdom><bounding><westbc>-100"
      "</westbc><eastbc>-99</eastbc><northbc>40</northbc><southbc>39</southbc></bounding></spdom><keywords><theme>"
      "<themekt>None</themekt><themekey>a</themekey><themekey>b</themekey></theme></keywords></idinfo><dataqual>"
      "<lineage><srcinfo><srccitea>A</srccitea></srcinfo><procstep><procdesc>p</procdesc></procstep></lineage>"
      "</dataqual><metainfo><metd>20010203</metd></metainfo>");
  // Two online options and an offline one between them, a repeated group kept in file order.
  const QByteArray Group = CompleteRecord(
      "<distinfo><stdorder><digform><digtopt><onlinopt><computer><networka><networkr>a</networkr></networka>"
      "</computer></onlinopt><offoptn><offmedia>CD</offmedia></offoptn><onlinopt><computer><networka><networkr>b"
      "</networkr></networka></computer></onlinopt></digtopt></digform></stdorder></distinfo>");
  struct TCase {
    const char* What;
    QByteArray Record;
    bool Kept;
  };
  const TCase Cases[] = {
      {"every element in the tree's order", Base, true},
      {"members of a repeated group interleaved", Group, true},
      {"unknown elements, a comment, an attribute, text beside elements",
       Replaced(Replaced(Base, "<descript>\n", "<!-- c --><local x=\"1\">u<sub>v</sub></local><local>w</local><descript>lead "),
                "</descript>", "tail</descript>"),
       true},
      {"the root in capitals", Replaced(Replaced(Base, "<metadata>", "<METADATA>"), "</metadata>", "</METADATA>"), true},
      {"text in a box", Replaced(Base, "<bounding>", "<bounding>t"), true},
      {"repeated elements next to the first",
       Replaced(Replaced(Base, "<themekey>b</themekey>", "<themekey>b</themekey><themekey>c</themekey>"), "</theme>",
                "</theme><theme><themekt>T</themekt><themekey>d</themekey></theme>"),
       true},
      {"children out of the tree's order",
       Replaced(Base, "<abstract>A</abstract>\n\t\t\t<purpose>P</purpose>", "<purpose>P</purpose><abstract>A</abstract>"),
       false},
      {"a required element missing", Replaced(Base, "<purpose>P</purpose>", ""), false},
      {"a repeated element apart from the first",
       Replaced(Base, "<purpose>P</purpose>", "<purpose>P</purpose><abstract>B</abstract>"), false},
      {"an unknown element repeated apart",
       Replaced(Replaced(Base, "<descript>", "<local>1</local><descript>"), "</descript>", "</descript><local>2</local>"),
       false},
      {"a box lacking a side", Replaced(Base, "<southbc>39</southbc>", ""), false},
      {"one of the two dates of multiple dates",
       Replaced(Base, "<timeinfo />",
                "<timeinfo><mdattim><sngdate><caldate>2001</caldate></sngdate></mdattim></timeinfo>"),
       false},
      {"a source after a process step (no repeated group)",
       Replaced(Base, "</procstep>", "</procstep><srcinfo><srccitea>B</srccitea></srcinfo>"), false},
      {"another top-level element", "<record><idinfo/></record>", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    QByteArray Written;
    const bool Kept = KeptBytes(Case.Record, Written);
    EXPECT_EQ(Kept, Case.Kept);
    if (Kept) {
      EXPECT_EQ(Written, RecordBytes(Case.Record));
    }
  }
}

// The records the repository and the shared corpus hold: each one the tree keeps is written
// as the record writes it.
TEST(MetaDataFormat, RealRecordsKeptAreWrittenAsTheRecordWritesThem) {
  QStringList Files = FixtureRecords();
  const QString Shared = SharedDataDir();
  const QDir Samples(Shared + QStringLiteral("/samples/metadata"));
  if (!Shared.isEmpty() && Samples.exists()) {
    for (const QString& Name : Samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
      Files << Samples.filePath(Name);
    }
  }
  int Kept = 0;
  for (const QString& File : Files) {
    SCOPED_TRACE(File.toStdString());
    const QByteArray Bytes = ReadTestFile(File);
    QByteArray Written;
    if (KeptBytes(Bytes, Written)) {
      ++Kept;
      EXPECT_EQ(Written, RecordBytes(Bytes));
    }
  }
  EXPECT_GT(Kept, 0);
}

// quenmark format gives the record's bytes either way, from a file or standard input.
TEST(MetaDataFormat, FormatWritesTheRecordsBytesWithOrWithoutTheTree) {
  QTemporaryDir Dir;
  const QByteArray Kept = CompleteRecord("<idinfo><descript><abstract>A</abstract><purpose>P</purpose></descript></idinfo>");
  const QByteArray Records[] = {Kept, Replaced(Kept, "<purpose>P</purpose>", "")};
  for (const QByteArray& Record : Records) {
    const QString In = Dir.filePath(QStringLiteral("in.xml"));
    const QString Out = Dir.filePath(QStringLiteral("out.xml"));
    WriteTestFile(In, Record);
    TProgramRun Run = RunQuenmark({QStringLiteral("format"), In, QStringLiteral("-o"), Out});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(ReadTestFile(Out), RecordBytes(Record));
    Run = RunProgram(QStringLiteral(QUENMARK_EXE), {QStringLiteral("format"), QStringLiteral("-")}, Record);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out, QString::fromUtf8(RecordBytes(Record)));
  }
}

// Saving a plain UTF-8 document streams it to the file piece by piece: the file holds the
// bytes of the whole write, also where a piece ends inside a character; a value that needs
// finishing is finished as in the whole write; bytes that are not UTF-8, found after pieces
// went out already, leave the old file as it was.
TEST(MetaDataFormat, SavingPieceByPieceWritesWhatTheWholeWriteWould) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("out.xml"));
  const auto Build = [](pugi::xml_document& ADocument, const QByteArray& ALast, bool AMark) {
    ADocument.reset();
    pugi::xml_node Declaration = ADocument.append_child(pugi::node_declaration);
    Declaration.append_attribute("version") = "1.0";
    if (AMark) {
      Declaration.append_attribute("encoding") = "utf-8";
    }
    pugi::xml_node Root = ADocument.append_child("metadata");
    // Two-, three- and four-byte characters, so that pieces end inside characters.
    const QByteArray Text = QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\x8A x").repeated(30000);
    for (int I = 0; I < 12; ++I) {
      Root.append_child("abstract").text().set((QByteArray(I, 'a') + Text).constData());
    }
    Root.append_child("purpose").text().set(ALast.constData());
  };
  struct TCase {
    const char* What;
    QByteArray Last;
    bool Mark;
    bool Written;
  };
  const TCase Cases[] = {
      {"plain, with a byte-order mark", "P", true, true},
      {"plain, without", "P", false, true},
      {"a control character, left out", "P\x01Q", true, true},
      {"a carriage return, written as a reference", "P\rQ", false, true},
      {"bytes that are not UTF-8", "P\xFFQ", true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    pugi::xml_document Document;
    Build(Document, Case.Last, Case.Mark);
    QByteArray Whole;
    QString Error;
    EXPECT_EQ(MetaDataXmlBytes(Document, TMetaDataXmlEncoding(), Whole, Error), Case.Written) << Error.toStdString();
    WriteTestFile(Path, "old");
    EXPECT_EQ(SaveMetaDataXml(Document, TMetaDataXmlEncoding(), Path, Error), Case.Written) << Error.toStdString();
    EXPECT_EQ(ReadTestFile(Path), Case.Written ? Whole : QByteArray("old"));
    if (Case.Written) {
      EXPECT_GT(Whole.size(), 1'000'000);
    }
  }
}
