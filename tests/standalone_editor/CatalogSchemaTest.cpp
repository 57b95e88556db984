// Records made and formatted by the program against the standard's own schema (xmllint).
// Skipped when xmllint is absent; the schema is the repository's.
#include "CatalogBuilderUnit.h"
#include "MetaDataSearchUnit.h"
#include "MetaDataValidityUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

QString SchemaFile() { return CsdgmSchemaFile(); }

// GTEST_SKIP works by returning from the function it stands in, so this has to be a macro expanded
// in the test body; inside a helper function the test would carry on after the call. It comes
// first in each test here, before any file is written or any program run.
#define SKIP_WITHOUT_XMLLINT()                                                \
  do {                                                                       \
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) \
      GTEST_SKIP() << "xmllint is not installed";                            \
  } while (false)

// xmllint's verdict: empty when the file validates, else its messages.
QString SchemaErrors(const QString& AFile) {
  // xmllint also writes to standard error when a file validates ("... validates"), so the presence
  // of text decides nothing. The verdict rests on how the process ended, and the text serves only
  // as the failure message.
  QProcess Lint;
  Lint.start(QStringLiteral("xmllint"),
             {QStringLiteral("--noout"), QStringLiteral("--schema"), SchemaFile(), AFile});
  Lint.waitForFinished(60000);
  const QString Messages = QString::fromUtf8(Lint.readAllStandardError());
  // The appended full stop keeps the result non-empty when xmllint fails without printing
  // anything. Callers compare with an empty QString, and a silent failure would otherwise pass as
  // valid.
  return Lint.exitStatus() == QProcess::NormalExit && Lint.exitCode() == 0 ? QString() : Messages + u'.';
}

// Gives every element that the validity rules mark in a fresh tree a valid value, and
// chooses the first alternative of every radio group without a choice, until nothing is
// marked.
void FillRequiredElements(TMetaDataRecord& ARecord) {
  // Giving a value or choosing an alternative can cause other rows to be marked, so the rows are
  // collected again on every pass. A pass makes at most one radio choice: a record with three
  // undecided groups needs at least three passes plus a last one that finds nothing marked. The
  // limit of 50 turns a mark that no filling removes into a failure instead of an endless loop.
  for (int Pass = 0; Pass < 50; ++Pass) {
    bool Changed = false;
    for (TCustomMetaDataItem* Item : CollectRows(ARecord.RootItem())) {
      const TValidityMark Mark = ItemValidity(*Item);
      if (Mark == vmNone) {
        continue;
      }
      Changed = true;
      if (Mark == vmNoAlternativeChosen) {
        Item->SetUsed(true);  // the first of its group: the others are no longer marked
        // This leaves the loop over the rows, unlike the breaks in the switch below, which only
        // end their case. The next pass then starts from the tree as it stands with the chosen
        // branch in use.
        break;
      }
      // The casts below rely on Kind() naming the item's concrete class, so a new kind needs its
      // own case with the matching type.
      switch (Item->Kind()) {
        case mkText:
          static_cast<TTextMetaDataItem*>(Item)->SetContent(QStringLiteral("Sample ") + Item->LongName());
          break;
        case mkChoice:
        case mkChoicePlus: {
          auto* Choice = static_cast<TChoiceMetaDataItem*>(Item);
          // An item whose list is empty gets the sample text, because value() returns its second
          // argument when the index is out of range.
          Choice->SetChoice(Choice->Choices().value(0, QStringLiteral("Sample value")));
          break;
        }
        case mkNumber: {
          auto* Number = static_cast<TNumericMetaDataItem*>(Item);
          // One above the minimum stays clear of the lower bound itself: a minimum of -180 gives
          // -179.
          Number->SetContent(Number->MinValue() + 1);
          break;
        }
        case mkInteger: {
          auto* Integer = static_cast<TIntegerMetaDataItem*>(Item);
          // At least 1, so that zero is not chosen where the range spans it. For utmzone, which
          // allows -60 to 60 but not 0, this gives 1; a minimum of 5 would give 5.
          Integer->SetContent(std::max(Integer->MinValue(), 1));
          break;
        }
        case mkDate:
        case mkChoicePlusDate: {
          // Two kinds share this branch, so the date interface is asked of the object at run time.
          // An item that does not implement it gives null and ends the filling with a failure.
          auto* Date = dynamic_cast<IDate*>(Item);
          ASSERT_NE(Date, nullptr);
          Date->SetYear(2024);
          break;
        }
        case mkExtent: {
          auto* Box = static_cast<TExtentDataItem*>(Item);
          // West lies below east and south below north, as a bounding box needs. The fractions are
          // exact in binary, so writing them as text involves no rounding.
          Box->SetWest(-105.5);
          Box->SetEast(-104.25);
          Box->SetNorth(40.125);
          Box->SetSouth(39.5);
          break;
        }
        default:
          // A marked row of a kind without a case stops the filling at once and names the element.
          // ASSERT and FAIL need a function returning void, which is why the record is changed in
          // place and nothing is handed back.
          FAIL() << "no filling for " << Item->ShortName().toStdString();
      }
      // A value equal to the one held is given too.
      Item->ReplaceFileText();
    }
    // A whole pass without a mark is the one successful way out.
    if (!Changed) {
      return;
    }
  }
  FAIL() << "the record never became free of marks";
}

// A valid record touching most sections, written as ISO-8859-1.
QByteArray RichRecord() {
  // The values are chosen to agree with one another, so keep them so when editing: the polygon's
  // last point repeats its first (39.5, -105.5), the process step's srcused names the srccitea
  // WELLS, and UTM zone 13 has the central meridian 13 * 6 - 183 = -105. Less common forms are
  // present on purpose for the round trip: a BC year, a time with an offset, repeated origins, and
  // dates given as words such as Present and Unknown.
  const QString Text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<metadata>\n<idinfo><citation><citeinfo>"
      "<origin>Varnholt</origin><origin>Varnholt Water Science Center</origin><pubdate>2024</pubdate>"
      "<title>Groundwater model of the Riverbend aquifer &amp; its surroundings</title><geoform>model</geoform>"
      "<pubinfo><pubplace>Exampleton, EX</pubplace><publish>Varnholt</publish></pubinfo>"
      "<onlink>https://data.example.org/releases/riverbend</onlink>"
      "<lworkcit><citeinfo><origin>Varnholt</origin><pubdate>Unpublished material</pubdate>"
      "<title>Riverbend water resources</title></citeinfo></lworkcit></citeinfo></citation>"
      "<descript><abstract>Model files. Caf\u00e9 &#8211; na\u00efve text.</abstract><purpose>Archive.</purpose></descript>"
      "<timeperd><timeinfo><mdattim><sngdate><caldate>19990704</caldate><time>143015000-0500</time></sngdate>"
      "<sngdate><caldate>bc0500</caldate></sngdate></mdattim></timeinfo><current>ground condition</current></timeperd>"
      "<status><progress>Complete</progress><update>As needed</update></status>"
      "<spdom><bounding><westbc>-105.5</westbc><eastbc>-104.25</eastbc><northbc>40.125</northbc>"
      "<southbc>39.5</southbc></bounding><dsgpoly><dsgpolyo>"
      "<grngpoin><gringlat>39.5</gringlat><gringlon>-105.5</gringlon></grngpoin>"
      "<grngpoin><gringlat>40.125</gringlat><gringlon>-105.5</gringlon></grngpoin>"
      "<grngpoin><gringlat>40.125</gringlat><gringlon>-104.25</gringlon></grngpoin>"
      "<grngpoin><gringlat>39.5</gringlat><gringlon>-105.5</gringlon></grngpoin></dsgpolyo></dsgpoly></spdom>"
      "<keywords><theme><themekt>None</themekt><themekey>groundwater</themekey>"
      "<themekey>varnholtgroundwatermodel</themekey></theme><place><placekt>None</placekt>"
      "<placekey>Riverbend</placekey></place></keywords><accconst>None</accconst><useconst>None</useconst>"
      "<ptcontac><cntinfo><cntorgp><cntorg>Varnholt</cntorg></cntorgp><cntaddr><addrtype>mailing and physical</addrtype>"
      "<address>100 Example Street</address><city>Exampleton</city><state>EX</state><postal>00000</postal></cntaddr>"
      "<cntvoice>1-555-555-0100</cntvoice><cntemail>helpdesk@example.org</cntemail></cntinfo></ptcontac>"
      "<native>The flow model, version 2005</native></idinfo>\n"
      "<dataqual><attracc><attraccr>Checked against field data.</attraccr></attracc><logic>Consistent.</logic>"
      "<complete>Complete.</complete><lineage><srcinfo><srccite><citeinfo><origin>Unknown</origin>"
      "<pubdate>Unknown</pubdate><title>Well logs</title></citeinfo></srccite><srcscale>24000</srcscale>"
      "<typesrc>online</typesrc><srctime><timeinfo><rngdates><begdate>1950</begdate><enddate>Present</enddate>"
      "</rngdates></timeinfo><srccurr>ground condition</srccurr></srctime><srccitea>WELLS</srccitea>"
      "<srccontr>Aquifer thickness</srccontr></srcinfo><procstep><procdesc>Calibrated the model.</procdesc>"
      "<srcused>WELLS</srcused><procdate>20231130</procdate></procstep></lineage><cloud>0</cloud></dataqual>\n"
      "<spdoinfo><direct>Raster</direct><rastinfo><rasttype>Grid Cell</rasttype><rowcount>120</rowcount>"
      "<colcount>80</colcount><vrtcount>4</vrtcount></rastinfo></spdoinfo>\n"
      "<spref><horizsys><planar><gridsys><gridsysn>Universal Transverse Mercator</gridsysn><utm><utmzone>13</utmzone>"
      "<transmer><sfctrmer>0.9996</sfctrmer><longcm>-105</longcm><latprjo>0</latprjo><feast>500000</feast>"
      "<fnorth>0</fnorth></transmer></utm></gridsys><planci><plance>row and column</plance><coordrep>"
      "<absres>250</absres><ordres>250</ordres></coordrep><plandu>meters</plandu></planci></planar>"
      "<geodetic><horizdn>North American Datum of 1983</horizdn><ellips>Geodetic Reference System 80</ellips>"
      "<semiaxis>6378137</semiaxis><denflat>298.257222101</denflat></geodetic></horizsys>"
      "<vertdef><altsys><altdatum>North American Vertical Datum of 1988</altdatum><altres>0.01</altres>"
      "<altunits>meters</altunits><altenc>Attribute values</altenc></altsys></vertdef></spref>\n"
      "<eainfo><detailed><enttyp><enttypl>wells.csv</enttypl><enttypd>Pumping wells</enttypd>"
      "<enttypds>Producer defined</enttypds></enttyp><attr><attrlabl>RATE</attrlabl><attrdef>Pumping rate</attrdef>"
      "<attrdefs>Producer defined</attrdefs><attrdomv><rdom><rdommin>0</rdommin><rdommax>5000</rdommax>"
      "<attrunit>cubic meters per day</attrunit><attrmres>0.5</attrmres></rdom></attrdomv></attr>"
      "<attr><attrlabl>KIND</attrlabl><attrdef>Kind of well</attrdef><attrdefs>Producer defined</attrdefs>"
      "<attrdomv><edom><edomv>1</edomv><edomvd>Pumping</edomvd><edomvds>Producer defined</edomvds></edom>"
      "<edom><edomv>2</edomv><edomvd>Observation</edomvd><edomvds>Producer defined</edomvds></edom></attrdomv>"
      "<begdatea>2001</begdatea></attr></detailed></eainfo>\n"
      "<distinfo><distrib><cntinfo><cntperp><cntper>Help Desk</cntper><cntorg>Varnholt</cntorg></cntperp>"
      "<cntaddr><addrtype>mailing</addrtype><city>Exampleton</city><state>EX</state><postal>00000</postal></cntaddr>"
      "<cntvoice>1-555-555-0100</cntvoice></cntinfo></distrib><distliab>No warranty.</distliab><stdorder><digform>"
      "<digtinfo><formname>ASCII</formname><formvern>1</formvern><transize>12.5</transize></digtinfo><digtopt>"
      "<onlinopt><computer><networka><networkr>https://data.example.org/releases/riverbend/model.zip</networkr>"
      "</networka></computer></onlinopt></digtopt></digform><fees>None</fees></stdorder></distinfo>\n"
      "<metainfo><metd>20240305</metd><metc><cntinfo><cntorgp><cntorg>Varnholt</cntorg></cntorgp><cntaddr>"
      "<addrtype>mailing</addrtype><city>Exampleton</city><state>EX</state><postal>00000</postal></cntaddr>"
      "<cntvoice>1-555-555-0100</cntvoice></cntinfo></metc>"
      "<metstdn>FGDC Content Standard for Digital Geospatial Metadata</metstdn><metstdv>FGDC-STD-001-1998</metstdv>"
      "<mettc>local time</mettc></metainfo>\n</metadata>\n");
  // Latin-1 can hold the accented letters but not the en dash, which is therefore written as the
  // character reference &#8211; in the text. A raw character outside Latin-1 would be lost in this
  // conversion.
  return Text.toLatin1();
}

}  // namespace

// Holds the program's validity rules against the schema: if filling just the marked elements of an
// empty record gives a file that xmllint rejects, the rules miss something the schema requires.
TEST(CatalogSchema, FreshTreeWithEveryRequiredElementFilledValidates) {
  SKIP_WITHOUT_XMLLINT();
  QTemporaryDir Dir;
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  // The tree has to exist before the filling, which walks the rows below the root item.
  Record.BuildTree();
  FillRequiredElements(Record);
  const QString File = Dir.filePath(QStringLiteral("filled.xml"));
  QString Error;
  // Fatal, because the checks below all read this file.
  ASSERT_TRUE(Record.SaveXml(File, nullptr, Error)) << Error.toStdString();
  EXPECT_EQ(SchemaErrors(File), QString());

  // The program's own check agrees.
  const TProgramRun Check = RunQuenmark({QStringLiteral("check"), File});
  // Exit code 0 means that check lists no marked row; on failure its output names the rows.
  EXPECT_EQ(Check.ExitCode, 0) << Check.Out.toStdString();

  const QString Formatted = Dir.filePath(QStringLiteral("formatted.xml"));
  // With -o the result goes to a second file, so the saved file and the formatted one are
  // validated separately.
  const TProgramRun Format = RunQuenmark({QStringLiteral("format"), File, QStringLiteral("-o"), Formatted});
  ASSERT_EQ(Format.ExitCode, 0) << Format.Err.toStdString();
  EXPECT_EQ(SchemaErrors(Formatted), QString());
}

// Formats the record in place and compares the used rows before and after, which covers the loss
// or change of content that a schema check alone would not notice.
TEST(CatalogSchema, ValidRecordStillValidatesAndKeepsItsContentAfterFormat) {
  SKIP_WITHOUT_XMLLINT();
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("rich.xml"));
  WriteTestFile(File, RichRecord());
  // Established before formatting, so that an error found afterwards comes from format and not
  // from the record.
  ASSERT_EQ(SchemaErrors(File), QString()) << "the fixture itself must validate";
  // Taken now because format, run without -o below, overwrites the file.
  const TProgramRun Before = RunQuenmark({QStringLiteral("tree"), File, QStringLiteral("--used")});
  const TProgramRun Check = RunQuenmark({QStringLiteral("check"), File});
  EXPECT_EQ(Check.ExitCode, 0) << Check.Out.toStdString();

  const TProgramRun Format = RunQuenmark({QStringLiteral("format"), File});
  ASSERT_EQ(Format.ExitCode, 0) << Format.Err.toStdString();
  EXPECT_EQ(SchemaErrors(File), QString());
  const TProgramRun After = RunQuenmark({QStringLiteral("tree"), File, QStringLiteral("--used")});
  // Without this, two failed runs with equal output would pass the comparison that follows.
  ASSERT_EQ(Before.ExitCode, 0);
  EXPECT_EQ(After.Out, Before.Out);
  // The reference &#8211; of the record is shown as the character itself, U+2013, and the Latin-1
  // letters come through decoded.
  EXPECT_TRUE(After.Out.contains(QStringLiteral("\tabstract\tused\tModel files. Caf\u00e9 \u2013 na\u00efve text.\n")));
  // Formatting again changes nothing.
  const QByteArray Once = ReadTestFile(File);
  ASSERT_EQ(RunQuenmark({QStringLiteral("format"), File}).ExitCode, 0);
  EXPECT_EQ(ReadTestFile(File), Once);
}

// Compares the catalog's lists with the schema's enumerations, so that a change to either side
// alone is noticed.
TEST(CatalogSchema, ClosedChoiceListsOfferOnlyWhatTheSchemaAccepts) {
  SKIP_WITHOUT_XMLLINT();
  pugi::xml_document Schema;
  ASSERT_TRUE(Schema.load_file(SchemaFile().toLocal8Bit().constData()));
  const pugi::xml_node Root = Schema.document_element();
  int Checked = 0;
  for (const TCatalogDefinition& Def : TCatalog::Standard().Definitions()) {
    // Lists open to other values (mkChoicePlus) and those marked ChoicesFromSources are not held
    // to the enumerations.
    if (Def.Kind != mkChoice || Def.ChoicesFromSources) {
      continue;
    }
    const QByteArray Tag = Def.Tag.toUtf8();
    // pugixml compares names as plain text, so the prefix xsd: has to be the one the schema file
    // uses. The search covers direct children of the root, which means the element must be
    // declared at the top level.
    const pugi::xml_node Element = Root.find_child_by_attribute("xsd:element", "name", Tag.constData());
    ASSERT_TRUE(Element) << Tag.constData();
    // The element refers to its type by name, and that name must belong to a top-level simple
    // type. A null node here would give no enumerations, hence the assertion below.
    const pugi::xml_node Type =
        Root.find_child_by_attribute("xsd:simpleType", "name", Element.attribute("type").value());
    ASSERT_TRUE(Type) << Tag.constData();
    QStringList Enumerations;
    // The leading ".//" keeps the search inside this type while finding enumerations at any depth
    // below it.
    for (const pugi::xpath_node& Value : Type.select_nodes(".//xsd:enumeration")) {
      Enumerations << QString::fromUtf8(Value.node().attribute("value").value());
    }
    // A closed list offers exactly what the schema accepts, in its order (a value outside
    // the list is marked invalid).
    EXPECT_EQ(Def.Choices.join(u'|'), Enumerations.join(u'|')) << Tag.constData();
    ++Checked;
  }
  // Guards against a loop that skips everything and so passes without comparing. Adding or
  // removing a closed list in the catalog means changing this number.
  EXPECT_EQ(Checked, 16);
}

// Swaps the grid system of the valid record for an oblique projection defined by two points, then
// formats it in place.
TEST(CatalogSchema, ObliqueLinePointsStayInPairsAfterFormat) {
  SKIP_WITHOUT_XMLLINT();
  // The standard pairs each latitude with its longitude; writing both latitudes first would
  // make a valid record invalid.
  QByteArray Record = RichRecord();
  const qsizetype Begin = Record.indexOf("<gridsys>");
  // sizeof counts the terminating null, so 1 is taken off: 11 - 1 = 10 characters, and End lies
  // just past the closing tag.
  const qsizetype End = Record.indexOf("</gridsys>") + int(sizeof("</gridsys>") - 1);
  // indexOf gives -1 when the tag is absent, and the replacement would then work on a wrong range.
  ASSERT_GT(Begin, 0);
  // The four coordinates differ, so a swapped or regrouped pair shows in the output: 10 belongs
  // with 20, and 30 with 40.
  Record.replace(Begin, End - Begin,
                 "<mapproj><mapprojn>Oblique Mercator</mapprojn><obqmerc><sfctrlin>0.9996</sfctrlin><obqlpt>"
                 "<obqllat>10</obqllat><obqllong>20</obqllong><obqllat>30</obqllat><obqllong>40</obqllong></obqlpt>"
                 "<latprjo>0</latprjo><feast>0</feast><fnorth>0</fnorth></obqmerc></mapproj>");
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("oblique.xml"));
  WriteTestFile(File, Record);
  ASSERT_EQ(SchemaErrors(File), QString()) << "the fixture itself must validate";
  ASSERT_EQ(RunQuenmark({QStringLiteral("format"), File}).ExitCode, 0);
  EXPECT_EQ(SchemaErrors(File), QString());
  // Seven tabs match the element's depth: metadata, spref, horizsys, planar, mapproj, obqmerc and
  // obqlpt enclose it. The formatted lines end in CR LF.
  EXPECT_TRUE(ReadTestFile(File).contains("<obqllat>10</obqllat>\r\n\t\t\t\t\t\t\t<obqllong>20</obqllong>"));
}
