/*
 * Drives a metadata record through its full round trip: bytes are parsed, matched to a tree built
 * from a test catalog, changed through the tree's items, and written out again for comparison as
 * text or bytes. The record tests share a fixture holding one catalog and one record, and look
 * their items up again after each new reading. The XML tests call the parser and the writer
 * directly, passing the encoding found by the first to the second. A last table checks the rule
 * that turns a gesture on a check control into a use state.
 */
#include "MetaDataRecordUnit.h"
#include "MetaDataXmlUnit.h"
#include "ScriptedDialogService.h"
#include "TestCatalog.h"
#include "TestHelpers.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Catalog must stay declared before Record: members are constructed in declaration order, and
// Record's initializer already calls Catalog.RootBuilder(). GoogleTest makes a new fixture for
// each test, so no record state passes from one test to the next.
class MetaDataRecord : public ::testing::Test {
 protected:
  TTestCatalog Catalog;
  TMetaDataRecord Record{Catalog.RootBuilder()};

  // The ASSERT leaves only this helper, not the test that called it, so after a failed reading the
  // test body still runs on.
  void Open(const QByteArray& AXml) {
    QString Error;
    ASSERT_TRUE(Record.OpenBytes(AXml, QStringLiteral("test.xml"), Error)) << Error.toStdString();
  }
  // Writes to memory only, so neither a file nor the question about the metadata date is involved.
  // A failed write is reported, but the test goes on with whatever Bytes holds.
  QByteArray SavedBytes() {
    QByteArray Bytes;
    QString Error;
    EXPECT_TRUE(Record.WriteDocument(Bytes, Error)) << Error.toStdString();
    return Bytes;
  }
  // The saved document as text with LF line ends and without the byte-order mark.
  QString Saved() {
    QByteArray Bytes = SavedBytes();
    // The mark has to go before the comparison, as fromUtf8 is applied to the rest. Expected texts
    // can then be written with plain line feeds and tabs. The helper suits records saved as UTF-8;
    // tests of other encodings compare raw bytes.
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
      Bytes.remove(0, 3);
    }
    return QString::fromUtf8(Bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  // ASkip is the number of matches to pass over, so Find("attr", 1) gives the second attr of the
  // tree. Several tests check the result against null before they use it.
  TCustomMetaDataItem* Find(const char* ATag, int ASkip = 0) {
    return TTestCatalog::Find(Record.RootItem(), QString::fromLatin1(ATag), ASkip);
  }
};

QByteArray Doc(const char* ABody) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>") + ABody + "</metadata>\n";
}

}  // namespace

TEST_F(MetaDataRecord, RepeatedElementsKeepFileOrder) {
  // The title stands between the first and second origin on purpose: B and C have to join A as
  // children 1 and 2 instead of following the title.
  Open(Doc("<idinfo><citation><citeinfo><origin>A</origin><title>T</title><origin>B</origin>"
           "<origin>C</origin></citeinfo></citation></idinfo>"));
  TCustomMetaDataItem* CiteInfo = Find("citeinfo");
  ASSERT_EQ(CiteInfo->Child(0)->GetStringContent(), QStringLiteral("A"));
  EXPECT_EQ(CiteInfo->Child(1)->GetStringContent(), QStringLiteral("B"));
  EXPECT_EQ(CiteInfo->Child(2)->GetStringContent(), QStringLiteral("C"));
  EXPECT_EQ(CiteInfo->Child(2)->RadioIndex(), 2);
  const QString Text = Saved();
  // The three origins are written without a gap and are followed by an empty pubdate, which the
  // file lacks. T, which stood after A in the file, therefore no longer separates them.
  EXPECT_TRUE(Text.contains(QStringLiteral("<origin>A</origin>\n\t\t\t\t<origin>B</origin>\n\t\t\t\t<origin>C</origin>\n"
                                           "\t\t\t\t<pubdate />")))
      << Text.toStdString();
}

TEST_F(MetaDataRecord, UnknownElementsAreKeptInOrder) {
  // The third extrainfo comes after foo, and foo has both an attribute and a child, so this input
  // shows at once how repeats are gathered and whether the inside of an unknown element survives.
  Open(Doc("<idinfo><extrainfo>1</extrainfo><extrainfo>2</extrainfo><foo a=\"x\"><bar>b</bar></foo>"
           "<extrainfo>3</extrainfo><Mixed>m</Mixed><Mixed>n</Mixed></idinfo>"));
  std::vector<TCustomMetaDataItem*> Extra;
  TCustomMetaDataItem* IdInfo = Find("idinfo");
  for (int I = 0; I < IdInfo->ChildCount(); ++I) {
    if (IdInfo->Child(I)->ShortName() == QLatin1String("extrainfo")) {
      Extra.push_back(IdInfo->Child(I));
    }
  }
  // Must be an ASSERT, because the lines below index the vector up to 2.
  ASSERT_EQ(Extra.size(), 3u);
  EXPECT_EQ(Extra[0]->GetStringContent(), QStringLiteral("1"));
  EXPECT_EQ(Extra[2]->GetStringContent(), QStringLiteral("3"));
  EXPECT_EQ(Extra[1]->ID(), QStringLiteral("Unknown"));
  EXPECT_EQ(Extra[1]->Description(), QStringLiteral("Unknown"));
  TCustomMetaDataItem* Foo = Find("foo");
  ASSERT_NE(Foo, nullptr);
  // The catalog has no kind for an unknown element, so its content decides: foo holds an element
  // and becomes a compound, while bar holds only text and becomes a text item.
  EXPECT_EQ(Foo->Kind(), mkCompound);
  EXPECT_EQ(Foo->LongName(), QStringLiteral("foo"));
  EXPECT_EQ(Find("bar")->Kind(), mkText);
  const QString Text = Saved();
  // A repeat is placed after the last one of its name, as catalog elements are.
  EXPECT_TRUE(Text.contains(QStringLiteral("<extrainfo>1</extrainfo>\n\t\t<extrainfo>2</extrainfo>\n\t\t"
                                           "<extrainfo>3</extrainfo>\n\t\t<foo a=\"x\">\n\t\t\t<bar>b</bar>\n"
                                           "\t\t</foo>\n\t\t<Mixed>m</Mixed>\n\t\t<Mixed>n</Mixed>")))
      << Text.toStdString();
}

TEST_F(MetaDataRecord, UnknownElementsInMixedCaseAreReadLikeOthers) {
  Open(Doc("<ExtInfo><CreaDate>2015</CreaDate></ExtInfo><ExtInfo><Sync/></ExtInfo>"));
  TCustomMetaDataItem* First = Find("ExtInfo");
  TCustomMetaDataItem* Second = Find("ExtInfo", 1);
  ASSERT_NE(Second, nullptr);
  EXPECT_TRUE(First->Used());
  EXPECT_TRUE(First->XmlAssigned());
  ASSERT_EQ(First->ChildCount(), 1);
  EXPECT_EQ(First->Child(0)->GetStringContent(), QStringLiteral("2015"));
  // An empty element still counts as used: its presence in the file is enough, no text is needed.
  EXPECT_TRUE(Find("Sync")->FullUsed());
  // Switched off, it leaves the file.
  First->SetUsed(false);
  const QString Text = Saved();
  EXPECT_FALSE(Text.contains(QStringLiteral("CreaDate"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("<ExtInfo>\n\t\t<Sync />\n\t</ExtInfo>"))) << Text.toStdString();
}

// CSDGM's tags are lower case: only the root is matched in any letter case; an element whose
// tag differs in case is not CSDGM's and is kept, untouched, where it is.
TEST_F(MetaDataRecord, RootMatchesInAnyCaseOtherTagsExactly) {
  // Three spellings are mixed here: a root in capitals, which matches, a section in capitals,
  // which does not, and a metainfo in lower case, which does. IDINFO and the catalog's own idinfo
  // then exist side by side in the tree.
  Open("<METADATA><IDINFO><Descript><ABSTRACT>a</ABSTRACT></Descript></IDINFO><metainfo/></METADATA>");
  EXPECT_TRUE(Record.RootItem()->XmlAssigned());
  EXPECT_FALSE(Find("idinfo")->XmlAssigned());
  EXPECT_TRUE(Find("metainfo")->XmlAssigned());
  TCustomMetaDataItem* Unknown = Find("IDINFO");
  ASSERT_NE(Unknown, nullptr);
  EXPECT_EQ(Unknown->ID(), QStringLiteral("Unknown"));
  // IDINFO is the first element in the file, so it takes index 0, ahead of the catalog's idinfo.
  // The expected text below shows the same order, and the root keeps the spelling it was read
  // with.
  EXPECT_EQ(Unknown->Index(), 0);
  const QString Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<METADATA>\n\t<IDINFO>\n\t\t<Descript>\n\t\t\t"
                                           "<ABSTRACT>a</ABSTRACT>\n\t\t</Descript>\n\t</IDINFO>\n\t<idinfo>")))
      << Text.toStdString();
}

TEST_F(MetaDataRecord, KnownElementsAreWrittenInTreeOrderAroundComments) {
  // The file has the comment, then descript, then citation, while the tree has citation first. On
  // saving, citation moves to the front and the comment stays directly before descript, the
  // element it preceded in the file.
  Open(Doc("<idinfo><!-- about the description --><descript><abstract>a</abstract></descript>"
           "<citation><citeinfo><title>t</title></citeinfo></citation></idinfo>"));
  const QString Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<idinfo>\n\t\t<citation>"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("</citation>\n\t\t<!-- about the description -->\n\t\t<descript>")))
      << Text.toStdString();
}

TEST_F(MetaDataRecord, BoundingGetsItsMissingSidesAppended) {
  // Only west and north are given, and west has a trailing zero. The zero shows whether the text
  // of the file is kept, since a number written anew would lose it.
  Open(Doc("<idinfo><spdom><bounding><westbc>-113.50</westbc><northbc>39.25</northbc></bounding></spdom></idinfo>"));
  auto* Bounding = static_cast<TExtentDataItem*>(Find("bounding"));
  EXPECT_DOUBLE_EQ(Bounding->West(), -113.5);
  EXPECT_DOUBLE_EQ(Bounding->North(), 39.25);
  QString Text = Saved();
  // The sides the file lacks are appended empty: no coordinate is invented.
  EXPECT_TRUE(Text.contains(QStringLiteral("<westbc>-113.50</westbc>\n\t\t\t\t<northbc>39.25</northbc>\n"
                                           "\t\t\t\t<eastbc />\n\t\t\t\t<southbc />")))
      << Text.toStdString();
  // Only the edited side is written anew, as -114. North keeps its text, and east and south stay
  // empty, so setting one side must not give the others a value.
  Bounding->SetWest(-114);
  Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<westbc>-114</westbc>\n\t\t\t\t<northbc>39.25</northbc>\n"
                                           "\t\t\t\t<eastbc />\n\t\t\t\t<southbc />")))
      << Text.toStdString();
  // The value goes into the empty eastbc appended by the earlier save. It keeps that place after
  // northbc, and southbc is still empty.
  Bounding->SetEast(-112);
  Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<eastbc>-112</eastbc>\n\t\t\t\t<southbc />"))) << Text.toStdString();
}

TEST_F(MetaDataRecord, PolygonPointsAreRewrittenOnlyAfterAnEdit) {
  QByteArray Points;
  for (int I = 0; I < 5; ++I) {
    // Latitudes are written as 0.0 to 4.0. The ending .0 marks text taken from the file, because a
    // rewritten point gives 3 and not 3.0. The count of five below therefore proves that saving
    // without an edit left the points alone.
    Points += "<grngpoin><gringlat>" + QByteArray::number(I) + ".0</gringlat><gringlon>" + QByteArray::number(-I) +
              "</gringlon></grngpoin>";
  }
  Open(Doc("<idinfo><spdom><dsgpoly><dsgpolyo>" + Points + "</dsgpolyo></dsgpoly></spdom></idinfo>"));
  auto* Ring = static_cast<TPolygonMetaDataItem*>(Find("dsgpolyo"));
  ASSERT_EQ(Ring->Polygon().Count(), 5);
  EXPECT_EQ(Ring->Polygon().Items(4).Latitude(), 4);
  EXPECT_EQ(Ring->Polygon().Items(4).Longitude(), -4);
  EXPECT_EQ(Saved().count(QStringLiteral(".0</gringlat>")), 5);

  // The edit is made on a separate polygon and reaches the ring through SetPolygon. Deleting index
  // 4 leaves the points 0 to 3, so four point elements are expected, the last with latitude 3.
  TPolygon Four = Ring->Polygon();
  Four.Delete(4);
  Ring->SetPolygon(Four);
  const QString Text = Saved();
  EXPECT_EQ(Text.count(QStringLiteral("<grngpoin>")), 4);
  EXPECT_TRUE(Text.contains(QStringLiteral("<gringlat>3</gringlat>")));
}

TEST_F(MetaDataRecord, PolygonGivenAsTextOrBothWays) {
  // The text form lists longitude before latitude, and this one mixes blanks, commas and quotes as
  // separators. Its six numbers make three pairs, the last being longitude -82 and latitude 42.
  Open(Doc("<idinfo><spdom><dsgpoly><dsgpolyo><gring>-80.5 40, -81 41, \"-82\", 42</gring></dsgpolyo>"
           "</dsgpoly></spdom></idinfo>"));
  auto* Ring = static_cast<TPolygonMetaDataItem*>(Find("dsgpolyo"));
  ASSERT_EQ(Ring->Polygon().Count(), 3);
  EXPECT_EQ(Ring->Polygon().Items(2).Longitude(), -82);
  TPolygon Edited = Ring->Polygon();
  Edited.Add(TPolyPoint(-80.5, 40));
  Ring->SetPolygon(Edited);
  const QString Text = Saved();
  // After the edit the text is written with one separator throughout, and it stays in the gring
  // form: a ring read as text is not turned into point elements.
  EXPECT_TRUE(Text.contains(QStringLiteral("<gring>-80.5, 40, -81, 41, -82, 42, -80.5, 40</gring>"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("grngpoin")));

  // Both forms: the points come from the point elements only, so nothing doubles.
  Open(Doc("<idinfo><spdom><dsgpoly><dsgpolyo><gring>1 2, 3 4</gring><grngpoin><gringlat>2</gringlat>"
           "<gringlon>1</gringlon></grngpoin></dsgpolyo></dsgpoly></spdom></idinfo>"));
  // The text alone would give two points and both forms together three; the single point element
  // gives the expected 1.
  EXPECT_EQ(static_cast<TPolygonMetaDataItem*>(Find("dsgpolyo"))->Polygon().Count(), 1);
}

TEST_F(MetaDataRecord, ValuesReadAreWrittenBackAsRead) {
  // Each row has a text that would change if it were parsed and formatted again, or that its item
  // cannot hold as a value: 1.50 would lose its zero, and Unknown is no number or date.
  const struct {
    const char* Tag;
    const char* Xml;
    const char* Text;
  } Cases[] = {
      {"horizpav", "<dataqual><horizpav>1.50</horizpav></dataqual>", "<horizpav>1.50</horizpav>"},
      {"horizpav", "<dataqual><horizpav>Unknown</horizpav></dataqual>", "<horizpav>Unknown</horizpav>"},
      {"srcscale", "<dataqual><lineage><srcinfo><srcscale>n/a</srcscale></srcinfo></lineage></dataqual>",
       "<srcscale>n/a</srcscale>"},
      {"begdate", "<idinfo><timeperd><timeinfo><rngdates><begdate>Unknown</begdate></rngdates></timeinfo></timeperd></idinfo>",
       "<begdate>Unknown</begdate>"},
      {"time", "<idinfo><timeperd><timeinfo><sngdate><time>1430</time></sngdate></timeinfo></timeperd></idinfo>",
       "<time>1430</time>"},
      {"pubdate", "<idinfo><citation><citeinfo><pubdate>2001-05</pubdate></citeinfo></citation></idinfo>",
       "<pubdate>2001-05</pubdate>"},
      {"metd", "<metainfo><metd>19990704</metd></metainfo>", "<metd>19990704</metd>"},
  };
  for (const auto& Case : Cases) {
    Open(Doc(Case.Xml));
    EXPECT_TRUE(Find(Case.Tag)->KeepsFileText()) << Case.Tag;
    EXPECT_TRUE(Saved().contains(QString::fromLatin1(Case.Text))) << Case.Xml;
    // Cuts the expected value out of the element: for <horizpav>1.50</horizpav> the first section
    // leaves what follows the first > and the second stops at the next <, which gives 1.50.
    EXPECT_EQ(Find(Case.Tag)->GetStringContent(), QString::fromLatin1(Case.Text).section(u'>', 1).section(u'<', 0, 0));
  }
  // Until the user gives a value.
  Open(Doc("<dataqual><horizpav>Unknown</horizpav><lineage><srcinfo><srcscale>n/a</srcscale></srcinfo></lineage></dataqual>"));
  auto* Accuracy = static_cast<TNumericMetaDataItem*>(Find("horizpav"));
  // Unknown cannot be read as a number, so the numeric value stays 0 while the text is kept beside
  // it. Code that uses Content alone cannot tell this from a real 0; KeepsFileText and the string
  // content can.
  EXPECT_EQ(Accuracy->Content(), 0);
  EXPECT_EQ(static_cast<TIntegerMetaDataItem*>(Find("srcscale"))->Content(), 2);  // the minimum, as not read
  // Setting a value ends the hold of the file's text for this item only. The srcscale element was
  // not edited and is still written as n/a.
  Accuracy->SetContent(2.5);
  EXPECT_FALSE(Accuracy->KeepsFileText());
  const QString Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<horizpav>2.5</horizpav>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<srcscale>n/a</srcscale>")));
}

TEST_F(MetaDataRecord, ReadingKeepsBothAlternativesOfAGroup) {
  // The file uses both alternatives of a choice. Reading must not apply the rule that one excludes
  // the other, or saving would drop data the file had.
  Open(Doc("<idinfo><timeperd><timeinfo><sngdate><caldate>2001</caldate></sngdate>"
           "<rngdates><begdate>2000</begdate><enddate>2002</enddate></rngdates></timeinfo></timeperd></idinfo>"));
  EXPECT_TRUE(Find("sngdate")->Used());
  EXPECT_TRUE(Find("rngdates")->Used());
  const QString Text = Saved();
  EXPECT_TRUE(Text.contains(QStringLiteral("<caldate>2001</caldate>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<begdate>2000</begdate>")));
  // The user's choice switches the other alternative off.
  Find("sngdate")->SetUsed(false);
  // Reading already left sngdate on, so it is switched off first to make this call a real change.
  // Switching it on is what turns rngdates off, and its begdate then leaves the saved text.
  Find("sngdate")->SetUsed(true);
  EXPECT_FALSE(Find("rngdates")->Used());
  EXPECT_FALSE(Saved().contains(QStringLiteral("begdate")));
}

TEST_F(MetaDataRecord, SwitchingOffRemovesTheElementAndItsUnknownChildren) {
  Open(Doc("<idinfo><descript><abstract>a</abstract><purpose>p<!-- c --></purpose></descript>"
           "<spdom><bounding><westbc>1</westbc><custom>z</custom></bounding></spdom><foo><bar>x</bar></foo></idinfo>"));
  // One catalog element and one unknown element are switched off. The unknown custom inside
  // bounding has to go with its parent, while the comment inside purpose, which is not touched,
  // has to stay.
  Find("spdom")->SetUsed(false);
  Find("foo")->SetUsed(false);
  const QString Text = Saved();
  EXPECT_FALSE(Text.contains(QStringLiteral("spdom")));
  EXPECT_FALSE(Text.contains(QStringLiteral("custom")));
  EXPECT_FALSE(Text.contains(QStringLiteral("<bar>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<purpose>p<!-- c -->"))) << Text.toStdString();
  // Switched on again, the value read is still there.
  Find("foo")->SetUsed(true);
  EXPECT_TRUE(Saved().contains(QStringLiteral("<foo>\n\t\t\t<bar>x</bar>")));
}

TEST_F(MetaDataRecord, DeferredChildrenAreBuiltWhileReading) {
  // An attr can hold another attr through attrdomv and edom, so the tree cannot be built to its
  // full depth beforehand. The inner attr has to be created when reading reaches it, and its label
  // must not end up in the outer one.
  Open(Doc("<eainfo><detailed><attr><attrlabl>outer</attrlabl><attrdomv><edom><edomv>1</edomv>"
           "<attr><attrlabl>inner</attrlabl></attr></edom></attrdomv></attr></detailed></eainfo>"));
  TCustomMetaDataItem* Inner = Find("attr", 1);
  ASSERT_NE(Inner, nullptr);
  EXPECT_EQ(Inner->ParentItem()->ShortName(), QStringLiteral("edom"));
  EXPECT_EQ(Find("attrlabl", 1)->GetStringContent(), QStringLiteral("inner"));
  EXPECT_EQ(Find("attrlabl", 1)->ParentItem(), Inner);
}

TEST_F(MetaDataRecord, FileWithoutMetadataIsNotSavedIntoAsASecondTopLevelElement) {
  Open("<?xml version=\"1.0\"?>\n<other><idinfo/></other>\n");
  EXPECT_FALSE(Find("idinfo")->XmlAssigned());
  EXPECT_FALSE(Find("dataqual")->Used());
  QByteArray Bytes;
  QString Error;
  // Adding a metadata element next to the existing root would give a file with two top-level
  // elements. Writing is refused instead: the error names the root that was found, and Bytes stays
  // empty.
  EXPECT_FALSE(Record.WriteDocument(Bytes, Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("\"other\""))) << Error.toStdString();
  EXPECT_TRUE(Bytes.isEmpty());
  // A new record starts its own document.
  TMetaDataRecord Fresh(Catalog.RootBuilder());
  ASSERT_TRUE(Fresh.WriteDocument(Bytes, Error)) << Error.toStdString();
  // A new record gets a UTF-8 declaration with a byte-order mark, CRLF line ends and a stylesheet
  // line before the root.
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<?xml-stylesheet type=\"text/xsl\" "
                               "href=\"fgdc_classic.xsl\"?>\r\n<metadata "))
      << Bytes.constData();
  EXPECT_TRUE(Bytes.contains("<metainfo>\r\n\t\t<metd>"));
}

TEST_F(MetaDataRecord, TopLevelsThatAreNotXmlAndDeepNestingAreRefusedWithTheirLine) {
  const struct {
    const char* Input;
    const char* Message;
  } Cases[] = {
      {"<metadata/>\n<metadata/>\n", "x.xml: line 2: More than one top-level element"},
      {"<?xml version=\"1.0\"?>\njunk<metadata/>", "x.xml: line 2: Text outside the top-level element"},
      {"<metadata/>\n\ntrailing text\n", "x.xml: line 3: Text outside the top-level element"},
      {"<?xml version=\"1.0\"?>\n<!-- only -->\n", "x.xml: line 3: No document element found"},
  };
  for (const auto& Case : Cases) {
    QString Error;
    EXPECT_FALSE(Record.OpenBytes(Case.Input, QStringLiteral("x.xml"), Error)) << Case.Input;
    EXPECT_EQ(Error.toStdString(), Case.Message);
    EXPECT_EQ(Record.Document(), nullptr);
  }
  // Nesting far beyond any record would overflow the stack of the recursive reading.
  QString Error;
  EXPECT_FALSE(Record.OpenBytes("<metadata>\n" + QByteArray("<a>").repeated(20000) +
                                    QByteArray("</a>").repeated(20000) + "</metadata>",
                                QStringLiteral("x.xml"), Error));
  EXPECT_EQ(Error.toStdString(), "x.xml: line 2: Elements nested more than 1000 deep");
  // The limit must not stop deep records that are still plausible. This one has metadata, eainfo
  // and detailed plus 100 rounds of three elements, 303 levels in all, and has to open.
  Open("<metadata>" + QByteArray("<eainfo><detailed>") +
       QByteArray("<attr><attrdomv><edom>").repeated(100) + QByteArray("</edom></attrdomv></attr>").repeated(100) +
       "</detailed></eainfo></metadata>");
}

TEST_F(MetaDataRecord, ARecordReadKeepsItsOwnStylesheetAndSchemaLocation) {
  const struct {
    const char* Name;
    const char* Top;     // what precedes <metadata
    const char* Root;    // the root's attributes
  } Cases[] = {
      {"its own stylesheet and a profile's schema", "<?xml-stylesheet href=\"old.xsl\" media=\"screen\"?>\n",
       " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xsi:noNamespaceSchemaLocation=\"https://example.org/profiles/biological.xsd\" lang=\"en\""},
      {"neither", "", " lang=\"en\""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Open(QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + Case.Top + "<metadata" + Case.Root +
         "><idinfo/></metadata>");
    // An extra save before the one that is checked: a stylesheet or schema location added by
    // saving would show up in the text compared below.
    SavedBytes();
    const QString Text = Saved();
    // Top and root are compared as one string, so nothing may stand between them and the
    // attributes must keep their order and values. With an empty Top, the count below must be 0.
    EXPECT_TRUE(Text.contains(QString::fromUtf8(QByteArray(Case.Top) + "<metadata" + Case.Root + ">")))
        << Text.toStdString();
    EXPECT_EQ(Text.count(QStringLiteral("xml-stylesheet")), QByteArray(Case.Top).isEmpty() ? 0 : 1);
    EXPECT_FALSE(Text.contains(QStringLiteral("fgdc_classic.xsl")));
    EXPECT_FALSE(Text.contains(QStringLiteral("fgdc-std-001-1998.xsd")));
  }
  // A new record names both, once, however often it is saved.
  TMetaDataRecord Fresh(Catalog.RootBuilder());
  QByteArray Bytes;
  QString Error;
  ASSERT_TRUE(Fresh.WriteDocument(Bytes, Error));
  // The second write works on the document made by the first, so the counts of 1 below show that
  // nothing is added twice.
  ASSERT_TRUE(Fresh.WriteDocument(Bytes, Error));
  EXPECT_EQ(Bytes.count("xml-stylesheet"), 1);
  EXPECT_EQ(Bytes.count("noNamespaceSchemaLocation=\"https://www.fgdc.gov/schemas/metadata/fgdc-std-001-1998.xsd\""), 1);
  EXPECT_EQ(Bytes.count("xmlns:xsi="), 1);
}

TEST_F(MetaDataRecord, SavingTwiceGivesTheSameBytesInTheMetadataStyle) {
  // The declaration uses single quotes and the abstract spans two lines, so the test covers the
  // normalizing of quotes and line ends as well as the doctype and the processing instruction,
  // which are kept.
  Open("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE metadata SYSTEM \"csdgm.dtd\">\n<?app keep?>\n"
       "<metadata><idinfo><descript><abstract>line 1\nline 2</abstract></descript></idinfo></metadata>");
  const QByteArray First = SavedBytes();
  EXPECT_EQ(First, SavedBytes());
  EXPECT_TRUE(First.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  EXPECT_TRUE(First.contains("<!DOCTYPE metadata SYSTEM \"csdgm.dtd\">\r\n"));
  EXPECT_TRUE(First.contains("<?app keep?>\r\n"));
  EXPECT_TRUE(First.contains("\r\n\t<idinfo>\r\n\t\t<citation>"));
  EXPECT_TRUE(First.contains("<abstract>line 1\r\nline 2</abstract>"));
  QByteArray Lines = First;
  // Once each CRLF pair is removed, a line feed still present would be one written without its
  // carriage return. The replacement changes the array itself, hence the copy in Lines.
  EXPECT_FALSE(Lines.replace("\r\n", "").contains('\n'));
  // Read back, it gives the same bytes again.
  Open(First);
  EXPECT_EQ(SavedBytes(), First);
}

TEST_F(MetaDataRecord, MalformedFileReportsTheLineAndLeavesTheDefaultTree) {
  // A good record is opened first so that the failed reading has something to clear: afterwards
  // the abstract must be empty and the record unchanged.
  Open(Doc("<idinfo><descript><abstract>a</abstract></descript></idinfo>"));
  QString Error;
  EXPECT_FALSE(Record.OpenBytes("<?xml version=\"1.0\"?>\n<metadata>\n<idinfo>\n</metadata>\n",
                                QStringLiteral("bad.xml"), Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("bad.xml: line 4: "))) << Error.toStdString();
  EXPECT_EQ(Record.Document(), nullptr);
  EXPECT_FALSE(Record.Changed());
  EXPECT_FALSE(Find("idinfo")->XmlAssigned());
  EXPECT_TRUE(Find("abstract")->GetStringContent().isEmpty());

  QTemporaryDir Dir;
  EXPECT_FALSE(Record.OpenFile(Dir.filePath(QStringLiteral("missing.xml")), Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("missing.xml")));
}

TEST_F(MetaDataRecord, ChangeTrackingAndTheReviewDate) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("record.xml"));
  Open(Doc("<metainfo><metd>20200102</metd></metainfo>"));
  EXPECT_FALSE(Record.Changed());
  static_cast<TTextMetaDataItem*>(Find("purpose"))->SetContent(QStringLiteral("p"));
  EXPECT_TRUE(Record.Changed());

  TScriptedDialogService Dialogs;
  QString Error;
  // The clock is replaced so that today is a known day, later than the 2020 date in the file. That
  // difference is what makes saving ask its question.
  Record.SetClock([] { return QDate(2024, 3, 5); });
  Dialogs.Answers = {maNo};
  ASSERT_TRUE(Record.SaveXml(File, &Dialogs, Error)) << Error.toStdString();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  // a warning with Yes and No
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkWarning);
  EXPECT_EQ(Dialogs.Messages[0].Buttons, mbYesNo);
  EXPECT_EQ(Dialogs.Messages[0].Text.toStdString(), "Do you want to update the metadata creation date to today?");
  // Answering No declines only the new date: the record is still saved, the file keeps 20200102,
  // and the change flag is cleared.
  EXPECT_FALSE(Record.Changed());
  EXPECT_TRUE(ReadTestFile(File).contains("<metd>20200102</metd>"));

  Dialogs.AnswerYes = true;
  ASSERT_TRUE(Record.SaveXml(File, &Dialogs, Error));
  EXPECT_EQ(Dialogs.Messages.size(), 2);
  EXPECT_EQ(Record.ReviewItem()->Year(), 2024);
  EXPECT_TRUE(ReadTestFile(File).contains("<metd>20240305</metd>"));
  ASSERT_TRUE(Record.SaveXml(File, &Dialogs, Error));
  EXPECT_EQ(Dialogs.Messages.size(), 2);  // same day: no question

  // A failed write leaves the old file and Changed.
  static_cast<TTextMetaDataItem*>(Find("purpose"))->SetContent(QStringLiteral("another"));
  // The date is already that of the set clock, so no question is due and no dialog service is
  // passed. The directory does not exist, so the write must fail.
  EXPECT_FALSE(Record.SaveXml(Dir.filePath(QStringLiteral("no/such/dir/x.xml")), nullptr, Error));
  EXPECT_TRUE(Record.Changed());
}

TEST_F(MetaDataRecord, ReviewDateThatIsNotADateIsUpdatedToo) {
  // The date held is the day the tree was built, so only the text shows it is not today's.
  for (const char* Text : {"<metd>Unknown</metd>", "<metd/>"}) {
    Open(Doc((QByteArray("<metainfo>") + Text + "</metainfo>").constData()));
    TScriptedDialogService Dialogs;
    Dialogs.AnswerYes = true;
    QString Error;
    QTemporaryDir Dir;
    ASSERT_TRUE(Record.SaveXml(Dir.filePath(QStringLiteral("r.xml")), &Dialogs, Error));
    EXPECT_EQ(Dialogs.Questions().size(), 1) << Text;
    // No clock is set in this test, so the expected date is the system's current day in the
    // yyyyMMdd form.
    EXPECT_TRUE(ReadTestFile(Dir.filePath(QStringLiteral("r.xml")))
                    .contains("<metd>" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1() + "</metd>"))
        << Text;
  }
}

TEST_F(MetaDataRecord, OpeningRebuildsQuietly) {
  struct TObserver : IMetaDataRecordObserver {
    int Resets = 0;
    int Inserts = 0;
    void RecordReset() override { ++Resets; }
    void ItemInserted(TCustomMetaDataItem*) override { ++Inserts; }
  } Observer;
  Record.AddObserver(&Observer);
  Open(Doc("<idinfo><citation><citeinfo><origin>A</origin><origin>B</origin></citeinfo></citation></idinfo>"));
  // The second origin needs a copy of its item, yet no insertion is reported: observers get one
  // reset for the whole reading and have to rebuild their view from it.
  EXPECT_EQ(Observer.Resets, 1);
  EXPECT_EQ(Observer.Inserts, 0);
  Find("attr")->SetUsed(true);  // deferred children appear one by one: attrlabl, attrdomv and its subtree
  // Two of the five are attrlabl and attrdomv, so three more lie below attrdomv. A change to the
  // catalog in this place changes the number.
  EXPECT_EQ(Observer.Inserts, 5);
  // Observer is local to this body, while Record lives until the fixture is destroyed. Without
  // this call the record would keep a pointer to an object that is gone.
  Record.RemoveObserver(&Observer);
}

TEST(MetaDataXml, SingleByteEncodingsKeepEveryCharacter) {
  for (const char* Encoding : {"ISO-8859-1", "windows-1252"}) {
    TTestCatalog Catalog;
    TMetaDataRecord Record(Catalog.RootBuilder());
    const QByteArray Xml = QByteArray("<?xml version=\"1.0\" encoding=\"") + Encoding +
                           "\"?>\n<metadata><idinfo><descript><abstract>caf\xE9 &#8364; &#x4E2D;</abstract>"
                           "</descript></idinfo></metadata>";
    QString Error;
    ASSERT_TRUE(Record.OpenBytes(Xml, QStringLiteral("latin.xml"), Error)) << Error.toStdString();
    auto* Abstract = static_cast<TTextMetaDataItem*>(TTestCatalog::Find(Record.RootItem(), QStringLiteral("abstract")));
    EXPECT_EQ(Abstract->Content(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"));
    QByteArray Bytes;
    ASSERT_TRUE(Record.WriteDocument(Bytes, Error));
    EXPECT_FALSE(Bytes.startsWith("\xEF\xBB\xBF"));
    const bool Latin1 = QByteArray(Encoding) == "ISO-8859-1";
    // A character the encoding lacks is written as a decimal reference. Latin-1 has no euro sign
    // and gives &#8364;, while windows-1252 writes it as the byte 80 hex. The Chinese character is
    // in neither, so the hexadecimal 4E2D of the input comes back as 20013 in both.
    EXPECT_TRUE(Bytes.contains(Latin1 ? QByteArray("caf\xE9 &#8364; &#20013;") : QByteArray("caf\xE9 \x80 &#20013;")))
        << Bytes.toStdString();
    // Read back, every character is there.
    ASSERT_TRUE(Record.OpenBytes(Bytes, QStringLiteral("again.xml"), Error));
    Abstract = static_cast<TTextMetaDataItem*>(TTestCatalog::Find(Record.RootItem(), QStringLiteral("abstract")));
    EXPECT_EQ(Abstract->Content(), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"));
  }
}

TEST(MetaDataXml, ByteOrderMarkFollowsTheDeclaration) {
  // A declared UTF-8 gives a mark even if the input had none. Without a declared encoding the
  // output follows the input, with or without an XML declaration.
  const struct {
    QByteArray Input;
    bool Bom;
  } Cases[] = {{"<?xml version=\"1.0\" encoding=\"utf-8\"?><metadata/>", true},
               {"<?xml version=\"1.0\"?><metadata/>", false},
               {"\xEF\xBB\xBF<?xml version=\"1.0\"?><metadata/>", true},
               {"<metadata/>", false},
               {"\xEF\xBB\xBF<metadata/>", true}};
  for (const auto& Case : Cases) {
    pugi::xml_document Document;
    TMetaDataXmlEncoding Encoding;
    QString Error;
    ASSERT_TRUE(ParseMetaDataXml(Document, Case.Input, QStringLiteral("x.xml"), Encoding, Error));
    EXPECT_EQ(MetaDataXmlBytes(Document, Encoding).startsWith("\xEF\xBB\xBF"), Case.Bom) << Case.Input.toStdString();
  }
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  EXPECT_FALSE(ParseMetaDataXml(Document, "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><metadata/>",
                                QStringLiteral("x.xml"), Encoding, Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("EBCDIC")));
  // Undeclared bytes that are not UTF-8 are read as windows-1252, so nothing is lost.
  ASSERT_TRUE(ParseMetaDataXml(Document, "<metadata>\x93q\x94</metadata>", QStringLiteral("x.xml"), Encoding, Error));
  // In windows-1252 the bytes 93 and 94 hex are the curly quotes U+201C and U+201D. As UTF-8 they
  // would be invalid, which is what sends the reader to the other encoding.
  EXPECT_EQ(QString::fromUtf8(Document.child("metadata").text().get()), QString::fromUtf8("\xE2\x80\x9Cq\xE2\x80\x9D"));
}

// What a document holds below its declaration: names, texts and comments, in order.
std::string Content(const pugi::xml_node& ANode) {
  std::string Out;
  for (const pugi::xml_node& Child : ANode.children()) {
    if (Child.type() == pugi::node_declaration) {
      // The declaration is left out because saving may change it, as when a Latin-1 file has to be
      // written as UTF-8, and the content should still compare equal.
      continue;
    }
    // The number is pugixml's node type: 2 element, 3 text, 5 comment, 8 doctype. So
    // <title>x</title> gives 2:title={3:=x{}}. Attributes are not included, so a lost attribute
    // would not show here.
    Out += std::to_string(Child.type()) + ':' + Child.name() + '=' + Child.value() + '{' + Content(Child) + '}';
  }
  return Out;
}

TEST(MetaDataXml, EncodingsByteOrderAndCarriageReturnsSurviveSaving) {
  QStringEncoder ToBE(QStringConverter::Utf16BE);
  const auto Utf16BE = [&](const char* AText, bool AMark) {
    // The encoder is created without the option to write a mark, so the mark is put in front by
    // hand when AMark asks for it. This lets the same text be tested with and without one.
    return (AMark ? QByteArray("\xFE\xFF", 2) : QByteArray()) + QByteArray(ToBE(QString::fromUtf8(AText)));
  };
  const struct {
    const char* Name;
    QByteArray Input;
    const char* Expected;    // the content read, as Content gives it
    QByteArray OutputStart;  // how the saved bytes begin
  } Cases[] = {
      {"UTF-16BE with its mark is written big-endian",
       Utf16BE("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><metadata><title>\xE6\x97\xA5</title></metadata>", true),
       "2:metadata={2:title={3:=\xE6\x97\xA5{}}}", QByteArray("\xFE\xFF\0<", 4)},
      {"UTF-16BE without a mark is read and keeps its byte order",
       Utf16BE("<?xml version=\"1.0\" encoding=\"UTF-16\"?><metadata><title>\xE6\x97\xA5</title></metadata>", false),
       "2:metadata={2:title={3:=\xE6\x97\xA5{}}}", QByteArray("\xFE\xFF\0<", 4)},
      {"a carriage return in text reads back as itself",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata><purpose>a&#13;b&#13;&#10;c</purpose></metadata>",
       "2:metadata={2:purpose={3:=a\rb\r\nc{}}}", "\xEF\xBB\xBF<?xml"},
      {"a name and a comment Latin-1 cannot hold: written as UTF-8",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><metadata><!-- 5 \xE2\x82\xAC --><\xCE\xB1>\xC3\xA9"
       "</\xCE\xB1></metadata>",
       "2:metadata={5:= 5 \xE2\x82\xAC {}2:\xCE\xB1={3:=\xC3\xA9{}}}", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\""},
      {"a quote in a comment of the doctype ends nothing",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE metadata [ <!-- it's here --> ]><metadata>"
       "<title>&#8364;&#13;</title></metadata>",
       "8:=metadata [ <!-- it's here --> ]{}2:metadata={2:title={3:=\xE2\x82\xAC\r{}}}", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\""},
      {"a line break inside the declaration hides no encoding",
       "<?xml version=\"1.0\" encoding\n=\"ISO-8859-1\"?><metadata><title>x\x80\xE9</title></metadata>",
       "2:metadata={2:title={3:=x\xC2\x80\xC3\xA9{}}}", "<?xml"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    pugi::xml_document Document;
    TMetaDataXmlEncoding Encoding;
    QString Error;
    ASSERT_TRUE(ParseMetaDataXml(Document, Case.Input, QStringLiteral("x.xml"), Encoding, Error)) << Error.toStdString();
    EXPECT_EQ(Content(Document), Case.Expected);
    const QByteArray Saved = MetaDataXmlBytes(Document, Encoding);
    EXPECT_TRUE(Saved.startsWith(Case.OutputStart)) << Saved.left(60).toHex().toStdString();
    pugi::xml_document Again;
    // This second parse overwrites Encoding with what the saved bytes say, and the last write uses
    // it. Equal bytes then show that a saved file is stable, even where the first save had to
    // switch to UTF-8.
    ASSERT_TRUE(ParseMetaDataXml(Again, Saved, QStringLiteral("saved.xml"), Encoding, Error)) << Error.toStdString();
    EXPECT_EQ(Content(Again), Case.Expected);
    EXPECT_EQ(MetaDataXmlBytes(Again, Encoding), Saved);
  }
  // A UTF-16 file declaring an encoding that cannot be written is refused, as in UTF-8.
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  EXPECT_FALSE(ParseMetaDataXml(Document, Utf16BE("<?xml version=\"1.0\" encoding=\"unicode\"?><metadata/>", true),
                                QStringLiteral("x.xml"), Encoding, Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("\"unicode\""))) << Error.toStdString();
}

TEST_F(MetaDataRecord, FindChildForNodeMatchesAsReadingDoes) {
  Open(Doc("<idinfo><citation><citeinfo><origin>A</origin><origin>B</origin></citeinfo></citation></idinfo>"));
  auto* CiteInfo = static_cast<TCompoundItemMetaDataItem*>(Find("citeinfo"));
  pugi::xml_document Extra;
  // The nodes belong to a separate document, so the match can rest only on their names and
  // content. ORIGIN differs from origin only in case and must not be taken for it.
  Extra.load_string("<r><origin>C</origin><title>T</title><zzz/><ORIGIN/></r>");
  pugi::xml_node Nodes = Extra.child("r");
  TCustomMetaDataItem* Copy = CiteInfo->FindChildForNode(Nodes.child("origin"));
  EXPECT_EQ(Copy->Index(), 2);  // after the last origin
  EXPECT_EQ(Copy->RadioIndex(), 2);
  EXPECT_EQ(CiteInfo->FindChildForNode(Nodes.child("ORIGIN"))->ID(), QStringLiteral("Unknown"));
  // The title was not in the file, so its item is still free and is returned itself. The origins
  // are both taken, which is why that call made a third one instead.
  EXPECT_EQ(CiteInfo->FindChildForNode(Nodes.child("title")), Find("title"));
  TCustomMetaDataItem* Unknown = CiteInfo->FindChildForNode(Nodes.child("zzz"));
  EXPECT_EQ(Unknown->Kind(), mkText);
  EXPECT_EQ(Unknown->ShortName(), QStringLiteral("zzz"));
  // An element the catalog does not know goes to the end of the children, here also after the
  // ORIGIN item added just before.
  EXPECT_EQ(Unknown->Index(), CiteInfo->ChildCount() - 1);
}

// What each gesture on a check control gives: the one rule of the click, Space and the
// double-click of the editor panel.
TEST(MetaDataRecordEdits, GesturesOnTheCheckControl) {
  struct TCase {
    TCheckType Check;
    bool Required;
    bool Deselectable;
    bool Used;
    TUseGesture Gesture;
    int Expected;  // -1: left alone, else the new Used
  };
  // A check box is switched by click or key unless it is required, and ignores the deselect
  // gesture. A click can only switch a radio button on. Only a deselectable one can be switched
  // off, by key or by the deselect gesture, and that gesture does nothing when the button is
  // already off.
  const TCase Cases[] = {
      {ctCheckBox, false, false, false, ugClick, 1},  {ctCheckBox, false, false, true, ugClick, 0},
      {ctCheckBox, false, false, true, ugKey, 0},     {ctCheckBox, true, false, true, ugClick, -1},
      {ctCheckBox, true, false, true, ugKey, -1},     {ctCheckBox, false, true, true, ugDeselect, -1},
      {ctRadioButton, false, false, false, ugClick, 1}, {ctRadioButton, false, true, true, ugClick, -1},
      {ctRadioButton, false, false, true, ugKey, -1}, {ctRadioButton, false, true, true, ugKey, 0},
      {ctRadioButton, false, true, false, ugKey, 1},  {ctRadioButton, false, true, true, ugDeselect, 0},
      {ctRadioButton, false, false, true, ugDeselect, -1}, {ctRadioButton, false, true, false, ugDeselect, -1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "check " << Case.Check << " required " << Case.Required << " deselectable "
                                    << Case.Deselectable << " used " << Case.Used << " gesture " << Case.Gesture);
    TTextMetaDataItem Item;
    Item.SetCheckType(Case.Check);
    Item.SetRequired(Case.Required);
    Item.SetDeselectable(Case.Deselectable);
    Item.SetUsed(Case.Used);
    // UseAfter only tells the outcome, and an empty result means that the gesture leaves the item
    // alone. SwitchUse then applies the same rule and returns whether there was one, so the
    // prediction has to be taken before the switch.
    const std::optional<bool> After = TMetaDataRecord::UseAfter(Item, Case.Gesture);
    EXPECT_EQ(After.has_value() ? int(*After) : -1, Case.Expected);
    EXPECT_EQ(TMetaDataRecord::SwitchUse(Item, Case.Gesture), After.has_value());
    // With no outcome the item keeps its state, and a required item counts as used whatever was
    // set.
    EXPECT_EQ(Item.Used(), After.value_or(Case.Used || Case.Required));
  }
}
