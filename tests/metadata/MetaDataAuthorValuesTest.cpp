// What the author gives and what the record states of itself: a value typed into an element
// switches it on, a new record holds no value the author did not give.
#include "CatalogBuilderUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataValidityUnit.h"
#include "TestCatalog.h"
#include "TestHelpers.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

QByteArray SmallCsdgmRecord() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata><idinfo><citation><citeinfo>"
         "<origin>A modeller</origin><pubdate>2020</pubdate><title>A model</title>"
         "<onlink>https://example.org/a</onlink></citeinfo></citation>"
         "<descript><abstract>An abstract.</abstract><purpose>A purpose.</purpose></descript>"
         "</idinfo><metainfo><metd>20200101</metd></metainfo></metadata>\n";
}

QString Written(TMetaDataRecord& ARecord) {
  QByteArray Bytes;
  QString Error;
  EXPECT_TRUE(ARecord.WriteDocument(Bytes, Error)) << S(Error);
  return QString::fromUtf8(Bytes);
}

TCustomMetaDataItem* Find(TMetaDataRecord& ARecord, const char* ATag, int ASkip = 0) {
  return TTestCatalog::Find(ARecord.RootItem(), QString::fromLatin1(ATag), ASkip);
}

}  // namespace

TEST(MetaDataAuthorValues, AValueTypedIntoAnUnusedElementSwitchesItAndItsParentsOn) {
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  ASSERT_TRUE(Record.OpenBytes(SmallCsdgmRecord(), QStringLiteral("r.xml"), Error)) << S(Error);

  // 1.2.3 Supplemental Information, not in the file.
  auto* Supplemental = dynamic_cast<TTextMetaDataItem*>(Find(Record, "supplinf"));
  ASSERT_NE(Supplemental, nullptr);
  ASSERT_FALSE(Supplemental->Used());
  Supplemental->SetContent(QStringLiteral("Typed by the author."));
  EXPECT_TRUE(Supplemental->FullUsed());
  EXPECT_TRUE(Record.Changed());

  // A copy of an Online Linkage given a URL.
  TCustomMetaDataItem* Link = Find(Record, "onlink");
  ASSERT_NE(Link, nullptr);
  auto* Copy = dynamic_cast<TTextMetaDataItem*>(Link->NewItem(Link->ParentItem()));
  ASSERT_NE(Copy, nullptr);
  EXPECT_FALSE(Copy->Used());
  Copy->SetContent(QStringLiteral("https://example.org/b"));
  EXPECT_TRUE(Copy->Used());

  // A value deep in a section the file lacks: every parent up to the section.
  auto* Method = dynamic_cast<TChoiceMetaDataItem*>(Find(Record, "direct"));
  ASSERT_NE(Method, nullptr);
  ASSERT_FALSE(Method->ParentItem()->Used());
  Method->SetChoice(QStringLiteral("Raster"));
  EXPECT_TRUE(Method->FullUsed());

  const QString Text = Written(Record);
  EXPECT_TRUE(Text.contains(QStringLiteral("<supplinf>Typed by the author.</supplinf>"))) << S(Text);
  EXPECT_TRUE(Text.contains(QStringLiteral("<onlink>https://example.org/a</onlink>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<onlink>https://example.org/b</onlink>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<direct>Raster</direct>")));
}

TEST(MetaDataAuthorValues, ANewRecordHoldsNoValueTheAuthorDidNotGive) {
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  struct TCase {
    const char* Tag;
    const char* Invented;  // what the record stated of itself
  };
  const TCase Cases[] = {
      {"pubdate", nullptr}, {"bounding", "<westbc>0</westbc>"}, {"themekt", "<themekt>None</themekt>"},
      {"srcscale", nullptr},
  };
  const QString Text = Written(Record);
  const QString Today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Tag);
    TCustomMetaDataItem* Item = Find(Record, Case.Tag);
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(S(Item->GetStringContent()), "");
    if (Case.Invented != nullptr) {
      EXPECT_FALSE(Text.contains(QString::fromLatin1(Case.Invented))) << S(Text);
    }
  }
  EXPECT_FALSE(Text.contains(QStringLiteral("<pubdate>") + Today)) << S(Text);
  // What is required and missing is marked.
  EXPECT_EQ(ItemValidity(*Find(Record, "pubdate")), vmMissingValue);
  EXPECT_EQ(ItemValidity(*Find(Record, "bounding")), vmMissingValue);
  EXPECT_EQ(ItemValidity(*Find(Record, "themekt")), vmMissingValue);
  // The metadata date and the standard's name and version are the record's own.
  EXPECT_TRUE(Text.contains(QStringLiteral("<metd>") + Today + QStringLiteral("</metd>"))) << S(Text);
  EXPECT_FALSE(Find(Record, "metstdn")->GetStringContent().isEmpty());
  EXPECT_FALSE(Find(Record, "metstdv")->GetStringContent().isEmpty());

  // Nor does an element made later: a copy, or children built when it is switched on.
  TCustomMetaDataItem* Theme = Find(Record, "theme");
  TCustomMetaDataItem* Copy = Theme->NewItem(Theme->ParentItem());
  ASSERT_GT(Copy->ChildCount(), 0);
  EXPECT_EQ(S(Copy->Child(0)->GetStringContent()), "");

  // A value typed is kept, also one equal to the catalog's default.
  auto* Scale = dynamic_cast<TIntegerMetaDataItem*>(Find(Record, "srcscale"));
  ASSERT_NE(Scale, nullptr);
  Scale->SetContent(24000);
  Scale->ReplaceFileText();
  EXPECT_EQ(S(Scale->GetStringContent()), "24000");
}
