// How a record read from a file keeps what the file says and states nothing it does not:
// repeated groups stay together in file order, tags match exactly, and elements the file
// lacks are written empty and marked instead of getting invented values.
#include "CatalogTestHelpers.h"
#include "MetaDataReportUnit.h"
#include "MetaDataValidityUnit.h"

#include <QRegularExpression>

namespace {

QString SavedText(TMetaDataRecord& ARecord) {
  QByteArray Bytes;
  QString Error;
  EXPECT_TRUE(ARecord.WriteDocument(Bytes, Error)) << Error.toStdString();
  if (Bytes.startsWith("\xEF\xBB\xBF")) {
    Bytes.remove(0, 3);
  }
  return QString::fromUtf8(Bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The elements named by ATags in the text, in order, as "tag=text" ("tag=" when empty).
QStringList Sequence(const QString& AText, const QStringList& ATags) {
  const QRegularExpression Element(QStringLiteral("<(%1)(?: /|>([^<]*)</\\1)>").arg(ATags.join(u'|')));
  QStringList Found;
  for (auto It = Element.globalMatch(AText); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    Found << M.captured(1) + u'=' + M.captured(2);
  }
  return Found;
}

QStringList Marks(const TCatalogRecord& ARecord) {
  QStringList Lines;
  ForEachMarkedRow(*ARecord.Root(), [&](const TCustomMetaDataItem&, TValidityMark AMark, const QString& APath) {
    Lines << ValidityMarkText(AMark) + u' ' + APath;
  });
  return Lines;
}

QByteArray Attribute(const char* ABody) {
  return QByteArray("<metadata><eainfo><detailed><attr><attrlabl>a</attrlabl>") + ABody +
         "</attr></detailed></eainfo></metadata>";
}

QByteArray Projection(const char* ABody) {
  return QByteArray("<metadata><spref><horizsys><planar><mapproj><mapprojn>x</mapprojn>") + ABody +
         "</mapproj></planar></horizsys></spref></metadata>";
}

}  // namespace

// The standard's repeated groups: attribute value ranges (begdatea, enddatea), the oblique
// line points (obqllat, obqllong), the transfer options (onlinopt, offoptn) and the map
// projection parameters. Their members are written back in the order the file has them.
TEST(MetaDataReadingRules, RepeatedGroupsKeepTheirFileOrder) {
  struct TCase {
    const char* Name;
    QByteArray Xml;
    QStringList Tags;
    QStringList Expected;
  };
  const QStringList Range{QStringLiteral("begdatea"), QStringLiteral("enddatea")};
  const QStringList Options{QStringLiteral("networkr"), QStringLiteral("offmedia")};
  const TCase Cases[] = {
      {"two ranges", Attribute("<begdatea>1990</begdatea><enddatea>1995</enddatea><begdatea>2000</begdatea>"
                               "<enddatea>2005</enddatea>"),
       Range, {"begdatea=1990", "enddatea=1995", "begdatea=2000", "enddatea=2005"}},
      {"three ranges", Attribute("<begdatea>1</begdatea><enddatea>2</enddatea><begdatea>3</begdatea><enddatea>4</enddatea>"
                                 "<begdatea>5</begdatea><enddatea>6</enddatea>"),
       Range, {"begdatea=1", "enddatea=2", "begdatea=3", "enddatea=4", "begdatea=5", "enddatea=6"}},
      {"a beginning without its end first", Attribute("<begdatea>1990</begdatea><begdatea>2000</begdatea>"
                                                      "<enddatea>2005</enddatea>"),
       Range, {"begdatea=1990", "begdatea=2000", "enddatea=2005"}},
      {"a beginning without its end last", Attribute("<begdatea>1990</begdatea><enddatea>1995</enddatea>"
                                                     "<begdatea>2000</begdatea>"),
       Range, {"begdatea=1990", "enddatea=1995", "begdatea=2000"}},
      {"oblique line points", Projection("<obqmerc><sfctrlin>1</sfctrlin><obqlpt><obqllat>10</obqllat>"
                                         "<obqllong>20</obqllong><obqllat>30</obqllat><obqllong>40</obqllong>"
                                         "</obqlpt><latprjo>0</latprjo><feast>0</feast><fnorth>0</fnorth></obqmerc>"),
       {QStringLiteral("obqllat"), QStringLiteral("obqllong")},
       {"obqllat=10", "obqllong=20", "obqllat=30", "obqllong=40"}},
      {"transfer options", "<metadata><distinfo><stdorder><digform><digtinfo><formname>f</formname></digtinfo><digtopt>"
                           "<onlinopt><computer><networka><networkr>a</networkr></networka></computer></onlinopt>"
                           "<offoptn><offmedia>b</offmedia></offoptn>"
                           "<onlinopt><computer><networka><networkr>c</networkr></networka></computer></onlinopt>"
                           "</digtopt></digform></stdorder></distinfo></metadata>",
       Options, {"networkr=a", "offmedia=b", "networkr=c"}},
      {"projection parameters", Projection("<mapprojp><stdparll>30</stdparll><longcm>-96</longcm><stdparll>60</stdparll>"
                                           "<latprjo>23</latprjo><feast>0</feast></mapprojp>"),
       {QStringLiteral("stdparll"), QStringLiteral("longcm"), QStringLiteral("latprjo"), QStringLiteral("feast")},
       {"stdparll=30", "longcm=-96", "stdparll=60", "latprjo=23", "feast=0"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCatalogRecord R;
    R.Open(Case.Xml);
    const QString Text = SavedText(R.Record);
    EXPECT_EQ(Sequence(Text, Case.Tags), Case.Expected) << Text.toStdString();
    // Read again, the file stays as it is.
    TCatalogRecord Again;
    Again.Open(Text.toUtf8());
    EXPECT_EQ(SavedText(Again.Record), Text);
    // The standard repeats these choices: using several alternatives is no conflict.
    for (const QString& Mark : Marks(R)) {
      EXPECT_FALSE(Mark.startsWith(QStringLiteral("conflicting"))) << Mark.toStdString();
    }
  }
}

// A copy of a group member starts a new run after the source's run, so that duplicating
// the beginning and then the end of a range makes a second pair.
TEST(MetaDataReadingRules, CopiesOfGroupMembersStartANewRun) {
  TCatalogRecord R;
  R.Open(Attribute("<begdatea>1990</begdatea><enddatea>1995</enddatea>"));
  TCustomMetaDataItem* Attr = R.At(QStringLiteral("eainfo/detailed/attr"));
  TCustomMetaDataItem* Begin = R.At(QStringLiteral("eainfo/detailed/attr/begdatea"));
  ASSERT_EQ(Begin->Kind(), mkDate);
  TCustomMetaDataItem* BeginCopy = Begin->NewItem(Attr);
  BeginCopy->SetUsed(true);
  static_cast<TDateMetaDataItem*>(BeginCopy)->SetDateFormat(dfYear);
  static_cast<TDateMetaDataItem*>(BeginCopy)->SetYear(2000);
  TCustomMetaDataItem* End = R.At(QStringLiteral("eainfo/detailed/attr/enddatea"));
  TCustomMetaDataItem* EndCopy = End->NewItem(Attr);
  EndCopy->SetUsed(true);
  static_cast<TDateMetaDataItem*>(EndCopy)->SetDateFormat(dfYear);
  static_cast<TDateMetaDataItem*>(EndCopy)->SetYear(2005);
  EXPECT_EQ(Sequence(SavedText(R.Record), {QStringLiteral("begdatea"), QStringLiteral("enddatea")}),
            (QStringList{"begdatea=1990", "enddatea=1995", "begdatea=2000", "enddatea=2005"}));
}

// Values that state facts about the data or its history are never invented for a record
// read from a file: what the file lacks is written empty and marked as a missing value.
TEST(MetaDataReadingRules, ElementsTheFileLacksAreWrittenEmptyAndMarked) {
  struct TCase {
    const char* Name;
    QByteArray Xml;
    const char* Path;      // the element the file lacks
    const char* Written;   // how it is written
  };
  const TCase Cases[] = {
      {"publication date", "<metadata><idinfo><citation><citeinfo><title>t</title></citeinfo></citation></idinfo></metadata>",
       "idinfo/citation/citeinfo/pubdate", "<pubdate />"},
      {"process date", "<metadata><dataqual><lineage><procstep><procdesc>p</procdesc></procstep></lineage></dataqual>"
                       "</metadata>",
       "dataqual/lineage/procstep/procdate", "<procdate />"},
      {"calendar date", "<metadata><idinfo><timeperd><timeinfo><sngdate/></timeinfo></timeperd></idinfo></metadata>",
       "idinfo/timeperd/timeinfo/sngdate/caldate", "<caldate />"},
      {"beginning date", "<metadata><idinfo><timeperd><timeinfo><rngdates><enddate>2001</enddate></rngdates></timeinfo>"
                         "</timeperd></idinfo></metadata>",
       "idinfo/timeperd/timeinfo/rngdates/begdate", "<begdate />"},
      {"ending date", "<metadata><idinfo><timeperd><timeinfo><rngdates><begdate>2001</begdate></rngdates></timeinfo>"
                      "</timeperd></idinfo></metadata>",
       "idinfo/timeperd/timeinfo/rngdates/enddate", "<enddate />"},
      {"metadata date", "<metadata><metainfo/></metadata>", "metainfo/metd", "<metd />"},
      {"bounding box", "<metadata><idinfo><spdom/></idinfo></metadata>", "idinfo/spdom/bounding",
       "<bounding>\n\t\t\t\t<westbc />\n\t\t\t\t<eastbc />\n\t\t\t\t<northbc />\n\t\t\t\t<southbc />\n\t\t\t</bounding>"},
      {"theme thesaurus", "<metadata><idinfo><keywords><theme><themekey>k</themekey></theme></keywords></idinfo></metadata>",
       "idinfo/keywords/theme/themekt", "<themekt />"},
      {"place thesaurus", "<metadata><idinfo><keywords><place><placekey>k</placekey></place></keywords></idinfo></metadata>",
       "idinfo/keywords/place/placekt", "<placekt />"},
      {"security classification", "<metadata><idinfo><secinfo><secsys>s</secsys><sechandl>h</sechandl></secinfo></idinfo>"
                                  "</metadata>",
       "idinfo/secinfo/secclass", "<secclass />"},
      {"attribute accuracy value", "<metadata><dataqual><attracc><attraccr>r</attraccr><qattracc><attracce>e</attracce>"
                                   "</qattracc></attracc></dataqual></metadata>",
       "dataqual/attracc/qattracc/attraccv", "<attraccv />"},
      {"positional accuracy value", "<metadata><dataqual><posacc><horizpa><horizpar>r</horizpar><qhorizpa><horizpae>e"
                                    "</horizpae></qhorizpa></horizpa></posacc></dataqual></metadata>",
       "dataqual/posacc/horizpa/qhorizpa/horizpav", "<horizpav />"},
      {"oblique line latitude", Projection("<obqmerc><sfctrlin>1</sfctrlin><obqlpt><obqllong>20</obqllong></obqlpt>"
                                           "</obqmerc>"),
       "spref/horizsys/planar/mapproj/obqmerc/obqlpt/obqllat", "<obqllat />"},
      {"time of a nested copy", "<metadata><dataqual><lineage><procstep><procdesc>a</procdesc><procdate>2001</procdate>"
                                "</procstep><procstep><procdesc>b</procdesc></procstep></lineage></dataqual></metadata>",
       "dataqual/lineage/procstep[2]/procdate", "<procdate />"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCatalogRecord R;
    R.Open(Case.Xml);
    const TCustomMetaDataItem* Item = R.At(QString::fromLatin1(Case.Path));
    ASSERT_NE(Item, nullptr);
    EXPECT_FALSE(Item->XmlAssigned());
    EXPECT_EQ(Item->GetStringContent(), QString());
    EXPECT_EQ(ItemValidity(*Item), vmMissingValue);
    EXPECT_TRUE(Marks(R).contains(QStringLiteral("missing value ") + ElementTagPath(*Item)))
        << Marks(R).join(u'\n').toStdString();
    const QString Text = SavedText(R.Record);
    EXPECT_TRUE(Text.contains(QString::fromLatin1(Case.Written))) << Text.toStdString();
    // Saved and read again, it stays empty.
    TCatalogRecord Again;
    Again.Open(Text.toUtf8());
    EXPECT_EQ(ItemValidity(*Again.At(QString::fromLatin1(Case.Path))), vmMissingValue);
    EXPECT_EQ(SavedText(Again.Record), Text);
  }
}

// The standard's own name and version are filled as before; in a new record the catalog's
// defaults stay for the elements the user switches on.
TEST(MetaDataReadingRules, TheStandardIsNamedAndNewRecordsStateNoDefaultsAsFacts) {
  TCatalogRecord Read;
  Read.Open("<metadata><metainfo/></metadata>");
  const QString Text = SavedText(Read.Record);
  EXPECT_TRUE(Text.contains(QStringLiteral("<metstdn>FGDC Content Standard for Digital Geospatial Metadata</metstdn>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<metstdv>FGDC-STD-001-1998</metstdv>")));

  struct TCase {
    const char* Switched;  // switched on by the user
    const char* Path;
    const char* Value;
  };
  const TCase Cases[] = {
      {"idinfo/secinfo", "idinfo/secinfo/secclass", "Unclassified"},
      {"idinfo/keywords/place", "idinfo/keywords/place/placekt", "None"},
      {"dataqual/attracc/qattracc", "dataqual/attracc/qattracc/attraccv", "Unknown"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    TCatalogRecord New;
    for (TCustomMetaDataItem* Item = New.At(QString::fromLatin1(Case.Switched)); Item != nullptr;
         Item = Item->ParentItem()) {
      Item->SetUsed(true);
    }
    // The catalog's default is no value the author gave: empty, and marked as missing.
    EXPECT_EQ(New.At(QString::fromLatin1(Case.Path))->GetStringContent(), QString());
    EXPECT_FALSE(SavedText(New.Record).contains(QStringLiteral(">%1<").arg(QString::fromLatin1(Case.Value))));
    const QString Standard = SavedText(New.Record);
    EXPECT_TRUE(Standard.contains(QStringLiteral("<metstdv>FGDC-STD-001-1998</metstdv>")));
  }
}

// CSDGM's tags are lower case and match exactly; an element whose tag differs only in case
// is an unknown element, kept untouched in its place. The root is read in any case.
TEST(MetaDataReadingRules, TagsDifferingInCaseAreKeptAsUnknownElementsInPlace) {
  const QByteArray DistInfo =
      "<distInfo><distributor><distorCont><rpOrgName>Office</rpOrgName></distorCont></distributor></distInfo>";
  struct TCase {
    const char* Name;
    QByteArray Xml;
    const char* Kept;     // written as it is, where it is
    const char* Caught;   // a CSDGM element that must not receive it
  };
  const TCase Cases[] = {
      {"a desktop GIS's distInfo", "<metadata><idinfo><descript><abstract>a</abstract></descript></idinfo><eainfo/>" +
                                       DistInfo + "<metainfo><metd>2020</metd></metainfo></metadata>",
       "\t<eainfo />\n\t<distInfo>\n\t\t<distributor>\n\t\t\t<distorCont>\n\t\t\t\t<rpOrgName>Office</rpOrgName>\n"
       "\t\t\t</distorCont>\n\t\t</distributor>\n\t</distInfo>\n\t<metainfo>",
       "distinfo"},
      {"a section in capitals", "<Metadata><idinfo><descript><abstract>a</abstract></descript></idinfo>"
                                "<METAINFO><METD>2020</METD></METAINFO></Metadata>",
       "\t<METAINFO>\n\t\t<METD>2020</METD>\n\t</METAINFO>\n\t<metainfo>", "metainfo"},
      {"an element in mixed case", "<METADATA><idinfo><citation><citeinfo><Title>t</Title><pubdate>2001</pubdate>"
                                   "</citeinfo></citation></idinfo></METADATA>",
       "<citeinfo>\n\t\t\t\t<Title>t</Title>\n\t\t\t\t<origin />", "idinfo/citation/citeinfo/title"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCatalogRecord R;
    R.Open(Case.Xml);
    EXPECT_TRUE(R.Root()->XmlAssigned());
    const TCustomMetaDataItem* Caught = R.At(QString::fromLatin1(Case.Caught));
    ASSERT_NE(Caught, nullptr);
    EXPECT_FALSE(Caught->XmlAssigned());
    for (const QString& Mark : Marks(R)) {
      EXPECT_FALSE(Mark.contains(QStringLiteral("distInfo")) || Mark.contains(QStringLiteral("METAINFO")) ||
                   Mark.contains(QStringLiteral("/Title")))
          << Mark.toStdString();
    }
    const QString Text = SavedText(R.Record);
    EXPECT_TRUE(Text.contains(QString::fromLatin1(Case.Kept))) << Text.toStdString();
    TCatalogRecord Again;
    Again.Open(Text.toUtf8());
    EXPECT_EQ(SavedText(Again.Record), Text);
  }
}
