// What the author gives and what the record states of itself: a value typed into an element
// switches it on, a new record holds no value the author did not give.
#include "CatalogBuilderUnit.h"
#include "MetaDataRecordUnit.h"
#include "TestCatalog.h"
#include "TestHelpers.h"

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
