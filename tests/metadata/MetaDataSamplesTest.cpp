// Real records: opening and saving with the full catalog keeps everything the file holds.
#include "CatalogBuilderUnit.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataXmlUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every element (path of tags, attributes, text), comment and processing instruction of a
// document, counted.
QMap<QString, int> Inventory(const pugi::xml_document& ADocument) {
  // Keys carry no position, so the order of siblings does not count but their number does: two b
  // elements with x="1" inside a give the key "element a/b x=1" the count 2.
  QMap<QString, int> Items;
  struct TWalker : pugi::xml_tree_walker {
    QMap<QString, int>* Items = nullptr;
    QStringList Path;
    bool for_each(pugi::xml_node& ANode) override {
      // depth() is 0 for the root element, so it equals the number of ancestors. Cutting the path
      // to it drops the names a previous, deeper branch left behind.
      Path.resize(depth());
      const QString Where = Path.join(u'/');
      switch (ANode.type()) {
        case pugi::node_element: {
          Path << QString::fromUtf8(ANode.name());
          QStringList Attributes;
          for (const pugi::xml_attribute& A : ANode.attributes()) {
            const QString Name = QString::fromUtf8(A.name());
            // On the root, the two attributes that point to a schema are left out, so a save may
            // add, change or drop them without counting as a loss.
            if (depth() > 0 || (Name != QLatin1String("xmlns:xsi") &&
                                Name != QLatin1String("xsi:noNamespaceSchemaLocation"))) {
              Attributes << Name + u'=' + QString::fromUtf8(A.value());
            }
          }
          // XML gives attribute order no meaning, so sorting keeps a reordering from looking like
          // a loss.
          Attributes.sort();
          (*Items)[QStringLiteral("element ") + Path.join(u'/') + u' ' + Attributes.join(u' ')] += 1;
          break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
          // Text that is only white space is indentation, which a save may lay out anew. CDATA
          // shares the "text" key with plain text, so changing one into the other is no loss.
          if (!QString::fromUtf8(ANode.value()).trimmed().isEmpty()) {
            (*Items)[QStringLiteral("text ") + Where + u' ' + QString::fromUtf8(ANode.value()).trimmed()] += 1;
          }
          break;
        case pugi::node_comment:
          (*Items)[QStringLiteral("comment ") + Where + u' ' + QString::fromUtf8(ANode.value()).trimmed()] += 1;
          break;
        case pugi::node_pi:
          // The stylesheet instruction is not counted; others are counted by name alone, without
          // their content.
          if (std::strcmp(ANode.name(), "xml-stylesheet") != 0) {
            (*Items)[QStringLiteral("pi ") + Where + u' ' + QString::fromUtf8(ANode.name())] += 1;
          }
          break;
        default:
          break;
      }
      Path.resize(depth() + (ANode.type() == pugi::node_element ? 1 : 0));
      return true;
    }
  } Walker;
  Walker.Items = &Items;
  // pugixml declares traverse() non-const, hence the cast; the walker only reads.
  const_cast<pugi::xml_document&>(ADocument).traverse(Walker);
  return Items;
}

// Opens and saves each record with the full catalog: nothing the file holds is lost, a
// second save gives the same bytes, and the saved file opened and saved again is unchanged.
void ExpectRoundTripsKeepEverything(const QStringList& AFiles) {
  QTemporaryDir Dir;
  for (const QString& Input : AFiles) {
    const QString Name = QFileInfo(Input).fileName();
    SCOPED_TRACE(Name.toStdString());
    pugi::xml_document Original;
    TMetaDataXmlEncoding Encoding;
    QString Error;
    // The input is also parsed apart from the record, so the comparison starts from what the file
    // holds and not from what the record understood. A failed ASSERT leaves this function, and the
    // files after it are not tried.
    ASSERT_TRUE(LoadMetaDataXml(Original, Input, Encoding, Error)) << Error.toStdString();

    TMetaDataRecord Record(CsdgmCatalogRootBuilder());
    ASSERT_TRUE(Record.OpenFile(Input, Error)) << Error.toStdString();
    const QString Output = Dir.filePath(Name);
    ASSERT_TRUE(Record.SaveXml(Output, nullptr, Error)) << Error.toStdString();
    const QByteArray First = ReadTestFile(Output);
    // Saving the same record twice shows whether a save alters the record's own state.
    ASSERT_TRUE(Record.SaveXml(Output, nullptr, Error));
    EXPECT_EQ(ReadTestFile(Output), First);

    pugi::xml_document Saved;
    ASSERT_TRUE(LoadMetaDataXml(Saved, Output, Encoding, Error)) << Error.toStdString();
    const QMap<QString, int> Before = Inventory(Original);
    const QMap<QString, int> After = Inventory(Saved);
    int Missing = 0;
    for (auto It = Before.cbegin(); It != Before.cend(); ++It) {
      // An absent key counts as 0. Only losses matter: items the save adds pass. Missing counts
      // keys, not occurrences, and the first five are printed.
      if (After.value(It.key()) < It.value()) {
        if (++Missing <= 5) {
          ADD_FAILURE() << "lost: " << It.key().toStdString();
        }
      }
    }
    EXPECT_EQ(Missing, 0);

    // Opened again and saved, the file does not change.
    TMetaDataRecord Again(CsdgmCatalogRootBuilder());
    ASSERT_TRUE(Again.OpenFile(Output, Error)) << Error.toStdString();
    QByteArray Bytes;
    ASSERT_TRUE(Again.WriteDocument(Bytes, Error));
    EXPECT_EQ(Bytes, First);
  }
}

}  // namespace

TEST(MetaDataSamples, OpenAndSaveKeepEverythingAndAreStable) {
  const QStringList Files = FixtureRecords();
  // Without a minimum, an empty list would pass with nothing tested.
  ASSERT_GE(Files.size(), 3);
  ExpectRoundTripsKeepEverything(Files);
}

// The larger corpus of real records of several publishers, when ../shared is there.
TEST(MetaDataSamples, TheSharedCorpusKeepsEverythingAndIsStable) {
  const QString Shared = SharedDataDir();
  const QDir Samples(Shared + QStringLiteral("/samples/metadata"));
  // The empty path is tested too, because Samples would then mean /samples/metadata at the root of
  // the file system.
  if (Shared.isEmpty() || !Samples.exists()) {
    GTEST_SKIP() << "the shared corpus of records is not there";
  }
  QStringList Files;
  for (const QString& Name : Samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
    Files << Samples.filePath(Name);
  }
  // A corpus directory that exists but holds no records is a failure, not a skip.
  ASSERT_FALSE(Files.isEmpty());
  ExpectRoundTripsKeepEverything(Files);
}
