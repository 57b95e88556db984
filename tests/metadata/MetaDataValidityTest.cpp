// The validity rules of rows in catalog trees read from small records.
#include "CatalogTestHelpers.h"
#include "MetaDataReportUnit.h"
#include "MetaDataValidityUnit.h"
#include "TestHelpers.h"

#include <algorithm>

namespace {

// A record around the given idinfo children and other sections.
QByteArray Record(const char* AIdinfo, const char* AOther = "") {
  // The pieces are joined as given, with no escaping, so both arguments have to be well-formed
  // element text already. AOther lands after the closing idinfo tag, which makes sections such as
  // metainfo, dataqual or spref siblings of idinfo. Record("") still yields an empty idinfo
  // element inside metadata.
  return QByteArray("<metadata><idinfo>") + AIdinfo + "</idinfo>" + AOther + "</metadata>";
}

}  // namespace

// One row is judged per case, and the row need not be in the XML: Record("") holds no descript,
// yet its abstract is found and expected to be marked as missing. Whether a row is in use decides
// if it is judged at all. The title under the unused crossref gets no mark although it is empty,
// and cntperp gets none while no alternative is chosen, because its parent is not in use.
TEST(MetaDataValidity, RulesByClassAndRadioGroup) {
  struct TCase {
    const char* Name;
    QByteArray Xml;
    // Relative to the root, so without a leading "metadata/". The paths that ElementTagPath gives
    // in the last test do begin with the root's tag, and the two forms cannot be swapped.
    const char* Path;
    // vmNone is a real expectation here: it pins down the accepted neighbour of a refused value,
    // such as 0.5 beside the excluded minimum 0 for absres, or second 60 beside second 61. Keep
    // such pairs together when a limit changes.
    TValidityMark Mark;
  };
  // Limits depend on the element. A longitude of 180 is refused for longcm and in a ring, but
  // accepted as the east side of a box. A box may have west 178.2 and east -178.9, since it
  // crosses the meridian, while south 6 above north 5 is an error. A ring of three points counts
  // as incomplete, four points ending where they began pass, and five points ending elsewhere are
  // invalid. The year 1900 has no 29 February because it divides by 100 but not by 400; 2000
  // divides by 400 and has one.
  const TCase Cases[] = {
      {"empty required text", Record(""), "idinfo/descript/abstract", vmMissingValue},
      {"filled text", Record("<descript><abstract>a</abstract></descript>"), "idinfo/descript/abstract", vmNone},
      {"unused element", Record(""), "idinfo/descript/supplinf", vmNone},
      {"required inside an unused parent", Record(""), "idinfo/crossref/citeinfo/title", vmNone},
      {"no alternative chosen", Record(""), "idinfo/timeperd/timeinfo/sngdate", vmNoAlternativeChosen},
      {"one alternative chosen", Record("<timeperd><timeinfo><sngdate><caldate>2020</caldate></sngdate></timeinfo></timeperd>"),
       "idinfo/timeperd/timeinfo/rngdates", vmNone},
      {"conflicting alternatives",
       Record("<timeperd><timeinfo><sngdate/><rngdates/></timeinfo></timeperd>"),
       "idinfo/timeperd/timeinfo/rngdates", vmConflictingAlternatives},
      {"radio rule waits for a used parent", Record(""), "idinfo/ptcontac/cntinfo/cntperp", vmNone},
      {"excluded minimum", Record("", "<spref><horizsys><planar><planci><coordrep><absres>0</absres>"
                                      "</coordrep></planci></planar></horizsys></spref>"),
       "spref/horizsys/planar/planci/coordrep/absres", vmInvalidValue},
      {"number inside its limits", Record("", "<spref><horizsys><planar><planci><coordrep><absres>0.5</absres>"
                                              "</coordrep></planci></planar></horizsys></spref>"),
       "spref/horizsys/planar/planci/coordrep/absres", vmNone},
      {"number beyond its limits (from a file)",
       Record("", "<spref><horizsys><planar><mapproj><transmer><longcm>200</longcm></transmer></mapproj>"
                  "</planar></horizsys></spref>"),
       "spref/horizsys/planar/mapproj/transmer/longcm", vmInvalidValue},
      {"excluded maximum", Record("", "<spref><horizsys><planar><mapproj><transmer><longcm>180</longcm>"
                                      "</transmer></mapproj></planar></horizsys></spref>"),
       "spref/horizsys/planar/mapproj/transmer/longcm", vmInvalidValue},
      {"illegal integer", Record("", "<spref><horizsys><planar><gridsys><utm><utmzone>0</utmzone></utm>"
                                     "</gridsys></planar></horizsys></spref>"),
       "spref/horizsys/planar/gridsys/utm/utmzone", vmInvalidValue},
      {"legal integer", Record("", "<spref><horizsys><planar><gridsys><utm><utmzone>-13</utmzone></utm>"
                                   "</gridsys></planar></horizsys></spref>"),
       "spref/horizsys/planar/gridsys/utm/utmzone", vmNone},
      {"integer beyond its limits", Record("", "<dataqual><cloud>150</cloud></dataqual>"), "dataqual/cloud", vmInvalidValue},
      {"whole globe", Record("<spdom><bounding><westbc>-180</westbc><eastbc>180</eastbc><northbc>90</northbc>"
                             "<southbc>-90</southbc></bounding></spdom>"),
       "idinfo/spdom/bounding", vmNone},
      {"across the 180th meridian", Record("<spdom><bounding><westbc>178.2</westbc><eastbc>-178.9</eastbc>"
                                           "<northbc>-16.1</northbc><southbc>-19.2</southbc></bounding></spdom>"),
       "idinfo/spdom/bounding", vmNone},
      {"south of north", Record("<spdom><bounding><westbc>10</westbc><eastbc>20</eastbc><northbc>5</northbc>"
                                "<southbc>6</southbc></bounding></spdom>"),
       "idinfo/spdom/bounding", vmInvalidValue},
      {"projected coordinates", Record("<spdom><bounding><westbc>-9571146</westbc><eastbc>-9189682</eastbc>"
                                       "<northbc>1257037</northbc><southbc>897918</southbc></bounding></spdom>"),
       "idinfo/spdom/bounding", vmInvalidValue},
      {"three ring points", Record("<spdom><dsgpoly><dsgpolyo><gring>0,0 1,0 1,1</gring></dsgpolyo></dsgpoly></spdom>"),
       "idinfo/spdom/dsgpoly/dsgpolyo", vmMissingValue},
      {"open ring", Record("<spdom><dsgpoly><dsgpolyo><gring>0,0 1,0 1,1 0,1 0,2</gring></dsgpolyo></dsgpoly></spdom>"),
       "idinfo/spdom/dsgpoly/dsgpolyo", vmInvalidValue},
      {"closed ring at 180", Record("<spdom><dsgpoly><dsgpolyo><gring>0,0 180,0 1,1 0,0</gring></dsgpolyo></dsgpoly></spdom>"),
       "idinfo/spdom/dsgpoly/dsgpolyo", vmInvalidValue},
      {"number that is not one", Record("", "<dataqual><posacc><horizpa><qhorizpa><horizpav>Unknown</horizpav>"
                                            "</qhorizpa></horizpa></posacc></dataqual>"),
       "dataqual/posacc/horizpa/qhorizpa/horizpav", vmInvalidValue},
      {"empty number", Record("", "<dataqual><posacc><horizpa><qhorizpa><horizpav/></qhorizpa></horizpa></posacc>"
                                  "</dataqual>"),
       "dataqual/posacc/horizpa/qhorizpa/horizpav", vmMissingValue},

      {"integer that is not one", Record("", "<dataqual><lineage><srcinfo><srcscale>n/a</srcscale></srcinfo></lineage>"
                                             "</dataqual>"),
       "dataqual/lineage/srcinfo/srcscale", vmInvalidValue},
      {"date that is not one", Record("", "<metainfo><metd>Unknown</metd></metainfo>"), "metainfo/metd", vmInvalidValue},
      {"date", Record("", "<metainfo><metd>199907</metd></metainfo>"), "metainfo/metd", vmNone},
      {"time that is not one", Record("", "<dataqual><lineage><procstep><proctime>14:30</proctime></procstep>"
                                          "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      // Kept texts are judged by the standard's forms: hours and minutes are a time, a
      // three-digit year or a date with dashes is not a date.
      {"time without seconds", Record("", "<dataqual><lineage><procstep><proctime>1430+0100</proctime></procstep>"
                                          "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmNone},
      {"date of another form", Record("", "<metainfo><metd>2001-01-01</metd></metainfo>"), "metainfo/metd",
       vmInvalidValue},
      {"date with a century", Record("", "<metainfo><metd>cd12345</metd></metainfo>"), "metainfo/metd", vmNone},
      {"date-or-choice that is neither",
       Record("", "<dataqual><lineage><procstep><procdate>last year</procdate></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/procdate", vmInvalidValue},
      {"date-or-choice that is a choice",
       Record("", "<dataqual><lineage><procstep><procdate>Unknown</procdate></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/procdate", vmNone},
      {"value outside a closed list", Record("<status><progress>Finished</progress></status>", ""),
       "idinfo/status/progress", vmInvalidValue},
      {"value of a closed list", Record("<status><progress>Complete</progress></status>", ""),
       "idinfo/status/progress", vmNone},
      {"cloud cover unknown", Record("", "<dataqual><cloud>Unknown</cloud></dataqual>"), "dataqual/cloud", vmNone},
      {"integer beyond 32 bits", Record("", "<dataqual><lineage><srcinfo><srcscale>99999999999</srcscale></srcinfo>"
                                            "</lineage></dataqual>"),
       "dataqual/lineage/srcinfo/srcscale", vmNone},
      {"free text in a date-or-choice", Record("", "<metainfo><metstdv>local profile</metstdv></metainfo>"),
       "metainfo/metstdv", vmNone},
      {"side that is not a number", Record("<spdom><bounding><westbc>-1</westbc><eastbc>1</eastbc><northbc>1</northbc>"
                                           "<southbc>n/a</southbc></bounding></spdom>"),
       "idinfo/spdom/bounding", vmInvalidValue},
      {"empty sides", Record("<spdom><bounding><westbc/><eastbc/><northbc/><southbc/></bounding></spdom>"),
       "idinfo/spdom/bounding", vmMissingValue},
      {"closed ring", Record("<spdom><dsgpoly><dsgpolyo><gring>0,0 1,0 1,1 0,0</gring></dsgpolyo></dsgpoly></spdom>"),
       "idinfo/spdom/dsgpoly/dsgpolyo", vmNone},
      // Dates and times that no calendar or clock has.
      {"month 13", Record("", "<metainfo><metd>199913</metd></metainfo>"), "metainfo/metd", vmInvalidValue},
      {"month 00", Record("", "<metainfo><metd>199900</metd></metainfo>"), "metainfo/metd", vmInvalidValue},
      {"30 February", Record("", "<metainfo><metd>20010230</metd></metainfo>"), "metainfo/metd", vmInvalidValue},
      {"29 February of a common year", Record("", "<metainfo><metd>19000229</metd></metainfo>"), "metainfo/metd",
       vmInvalidValue},
      {"29 February of a leap year", Record("", "<metainfo><metd>20000229</metd></metainfo>"), "metainfo/metd", vmNone},
      {"day 00", Record("", "<metainfo><metd>20010100</metd></metainfo>"), "metainfo/metd", vmInvalidValue},
      {"30 February in a date-or-choice",
       Record("", "<dataqual><lineage><procstep><procdate>20010230</procdate></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/procdate", vmInvalidValue},
      {"hour 25", Record("", "<dataqual><lineage><procstep><proctime>250000</proctime></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"hour 24", Record("", "<dataqual><lineage><procstep><proctime>2400</proctime></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"minute 60", Record("", "<dataqual><lineage><procstep><proctime>1260</proctime></procstep></lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"a leap second", Record("", "<dataqual><lineage><procstep><proctime>235960Z</proctime></procstep></lineage>"
                                   "</dataqual>"),
       "dataqual/lineage/procstep/proctime", vmNone},
      {"second 61", Record("", "<dataqual><lineage><procstep><proctime>235961</proctime></procstep></lineage>"
                               "</dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"differential minutes 75", Record("", "<dataqual><lineage><procstep><proctime>1200-0575</proctime></procstep>"
                                             "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"the zones east of +12", Record("", "<dataqual><lineage><procstep><proctime>1200+1400</proctime></procstep>"
                                           "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmNone},
      {"differential of 15 hours", Record("", "<dataqual><lineage><procstep><proctime>1200+1500</proctime></procstep>"
                                              "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"differential of -13 hours", Record("", "<dataqual><lineage><procstep><proctime>1200-1300</proctime></procstep>"
                                               "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      {"differential of 20 hours", Record("", "<dataqual><lineage><procstep><proctime>1200+2000</proctime></procstep>"
                                              "</lineage></dataqual>"),
       "dataqual/lineage/procstep/proctime", vmInvalidValue},
      // Elements the standard does not know are not judged, with or without a text.
      {"another program's element, its value in an attribute",
       Record("<descript><abstract>a</abstract><languageCode value=\"eng\"/></descript>"),
       "idinfo/descript/languageCode", vmNone},
      {"another program's compound element",
       Record("<toolinfo><CreaDate/><ToolFormat>1.0</ToolFormat></toolinfo>"), "idinfo/toolinfo/CreaDate", vmNone},
  };
  for (const TCase& Case : Cases) {
    // A new record for each case, so that rows put in use by one XML text cannot influence the
    // marks expected for the next.
    TCatalogRecord R;
    R.Open(Case.Xml);
    const TCustomMetaDataItem* Item = R.At(QString::fromLatin1(Case.Path));
    // ASSERT leaves the whole test at the first path that is not found, because the next line
    // dereferences the pointer; the cases after it are then not run. A wrong mark uses EXPECT
    // instead and lets the loop go on.
    ASSERT_NE(Item, nullptr) << Case.Name;
    EXPECT_EQ(ItemValidity(*Item), Case.Mark) << Case.Name << ": " << Case.Path;
  }
}

// Dates and times written from values given are judged as those read.
TEST(MetaDataValidity, DatesAndTimesGivenAreJudgedAsTheyAreWritten) {
  // Both values start out valid, so a mark that appears later can come only from the setters
  // called below.
  TCatalogRecord R;
  R.Open(Record("", "<metainfo><metd>20010203</metd></metainfo><dataqual><lineage><procstep>"
                    "<proctime>1200</proctime></procstep></lineage></dataqual>"));
  // At returns the base class, and the setters belong to the derived one. The cast is unchecked:
  // it relies on the catalog building metd as a date item, and another path put here needs its own
  // matching class.
  auto* Date = static_cast<TDateMetaDataItem*>(R.At(QStringLiteral("metainfo/metd")));
  EXPECT_EQ(ItemValidity(*Date), vmNone);
  // Five digits do not fit the four-digit year of a plain date such as 20010203, so the value is
  // expected to fail once it is written out.
  Date->SetYear(12345);
  EXPECT_EQ(ItemValidity(*Date), vmInvalidValue);
  // Going back to a four-digit year has to clear the mark: the verdict follows the current value
  // and is not remembered from the earlier one.
  Date->SetYear(2001);
  EXPECT_EQ(ItemValidity(*Date), vmNone);
  auto* Time = static_cast<TTimeMetaDataItem*>(R.At(QStringLiteral("dataqual/lineage/procstep/proctime")));
  // The time was read as 1200, without a differential. The format is switched first so that the
  // hours set next form part of the time that is judged.
  Time->SetFormatChoice(tcLocalDifferential);
  Time->SetDifferentialHours(-5);
  EXPECT_EQ(ItemValidity(*Time), vmNone);
  // The same limit as in the table of read texts, where 1200+2000 is refused and +14 is the
  // largest differential accepted. Here it is reached through the setter, with no text read.
  Time->SetDifferentialHours(20);
  EXPECT_EQ(ItemValidity(*Time), vmInvalidValue);
}

// Numbers kept as read are judged by the standard's form: the reader takes "1,5" and Fortran
// exponents for their value, but the text is written back as it is, and the schema refuses it.
TEST(MetaDataValidity, KeptNumbersAreJudgedByTheStandardsForm) {
  struct TCase {
    // Put into the XML exactly as it stands, blanks included. Blanks around a number are accepted,
    // as in " 2.5 ", but one between digits is not, as in "1 000".
    const char* Text;
    TValidityMark Mark;
  };
  // The refused texts differ from accepted ones in form and not in size: "1.5D+01" against
  // "1.5E+00", or "1,5" against ".5". A sign, a point with digits on one side only and an exponent
  // with E or e are all within the form.
  const TCase Cases[] = {
      {"1,5", vmInvalidValue},     {"-1.5D+01", vmInvalidValue}, {"1.5d0", vmInvalidValue},
      {"1.5+00", vmInvalidValue},  {"1 000", vmInvalidValue},    {"0x10", vmInvalidValue},
      {"1.5E+00", vmNone},         {"-1.5e-3", vmNone},          {"+2", vmNone},
      {".5", vmNone},              {"5.", vmNone},               {" 2.5 ", vmNone},
  };
  for (const TCase& Case : Cases) {
    // The checks below carry no message of their own; the trace adds the text under test to any
    // failure.
    SCOPED_TRACE(Case.Text);
    // Made a QByteArray so that + joins it to the literals around it; two plain character pointers
    // cannot be added.
    const QByteArray Text(Case.Text);
    // A number element and a side of the bounding box.
    TCatalogRecord Number;
    // The joined bytes are a temporary that converts to the const char* parameter. It lives until
    // the end of the whole statement, and Record has by then built its own QByteArray, so no
    // pointer is left dangling.
    Number.Open(Record("", "<dataqual><posacc><horizpa><qhorizpa><horizpav>" + Text +
                               "</horizpav></qhorizpa></horizpa></posacc></dataqual>"));
    EXPECT_EQ(ItemValidity(*Number.At(QStringLiteral("dataqual/posacc/horizpa/qhorizpa/horizpav"))), Case.Mark);
    TCatalogRecord Box;
    // The other three sides are plain numbers that make a valid box, with north 1 above south 0.
    // With "1,5" taken as 1.5 the box would be in order, so the expected mark can come only from
    // the form of the west side.
    Box.Open(Record("<spdom><bounding><westbc>" + Text +
                    "</westbc><eastbc>10</eastbc><northbc>1</northbc><southbc>0</southbc></bounding></spdom>"));
    EXPECT_EQ(ItemValidity(*Box.At(QStringLiteral("idinfo/spdom/bounding"))), Case.Mark);
  }
}

// A copy of a compound alternative (edom, which holds edomv) stays under the rule of its radio
// group, while a copy of a simple one (udom) drops out of it. The two halves of the test show one
// kind each.
TEST(MetaDataValidity, CopiesOfAlternativesKeepTheRadioRuleOnlyWhenCompound) {
  TCatalogRecord R;
  R.Open("<metadata><eainfo><detailed><attr><attrdomv><edom><edomv>1</edomv></edom><edom><edomv>2</edomv>"
         "</edom></attrdomv></attr></detailed></eainfo></metadata>");
  // The number in brackets counts from 1 among siblings with the same tag, so this is the edom
  // whose edomv is 2.
  TCustomMetaDataItem* Second = R.At(QStringLiteral("eainfo/detailed/attr/attrdomv/edom[2]"));
  ASSERT_NE(Second, nullptr);
  // The copy is shown as a check box and yet obeys the radio rule, so CheckType alone cannot tell
  // whether the rule applies; HasRadioGroupRule has to be asked.
  EXPECT_EQ(Second->CheckType(), ctCheckBox);
  EXPECT_TRUE(HasRadioGroupRule(*Second));
  // Two edom elements are in use side by side, and this is no conflict: repeats of the same
  // alternative do not compete, unlike sngdate and rngdates together.
  EXPECT_EQ(ItemValidity(*Second), vmNone);
  TCustomMetaDataItem* Unrepresentable = R.At(QStringLiteral("eainfo/detailed/attr/attrdomv/udom"));
  TCustomMetaDataItem* Copy = Unrepresentable->NewItem(Unrepresentable->ParentItem());
  // Asked after the copy was made, to show that copying does not take the rule away from the
  // original.
  EXPECT_TRUE(HasRadioGroupRule(*Unrepresentable));
  EXPECT_FALSE(HasRadioGroupRule(*Copy));
  EXPECT_EQ(ValidityMarkText(vmConflictingAlternatives), QStringLiteral("conflicting alternatives"));
}

// The one-pass walk that check uses gives every mark and path that the rules give row by row.
TEST(MetaDataValidity, MarkedRowsInOnePassMatchTheRowByRowRules) {
  struct TCase {
    const char* Name;
    QByteArray Xml;
    // Without it, two walks that both found nothing would compare equal and the test would pass.
    // It is a full path from the root, with a number only where siblings repeat: attr[3] is the
    // third of three, while the single detailed above it has none.
    const char* ExpectedPath;  // one of the marked rows
  };
  // The XML is chosen for places where a path or a group is easy to get wrong in a single pass:
  // numbered siblings, groups that include copies, and a marked row inside the first of several
  // procstep elements.
  const TCase Cases[] = {
      {"empty record", "<metadata/>", "metadata/idinfo/descript/abstract"},
      {"repeated siblings", "<metadata><eainfo><detailed><attr><attrlabl>a</attrlabl></attr><attr><attrlabl>b</attrlabl>"
                            "</attr><attr><attrdefs/></attr></detailed></eainfo></metadata>",
       "metadata/eainfo/detailed/attr[3]/attrdefs"},
      {"radio groups in copies", "<metadata><idinfo><timeperd><timeinfo><sngdate/><rngdates/></timeinfo></timeperd>"
                                 "</idinfo><eainfo><detailed><attr><attrdomv><edom/><edom/><rdom/></attrdomv></attr>"
                                 "</detailed></eainfo></metadata>",
       "metadata/idinfo/timeperd/timeinfo/rngdates"},
      {"copies of a section", "<metadata><dataqual><lineage><procstep><procdesc/></procstep><procstep><procdesc>p"
                              "</procdesc></procstep><procstep/></lineage></dataqual></metadata>",
       "metadata/dataqual/lineage/procstep[1]/procdesc"},
      // Unknown elements, also empty ones, are not marked.
      {"unknown elements", "<metadata><idinfo><extra>1</extra><extra/></idinfo></metadata>",
       "metadata/idinfo/descript/abstract"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCatalogRecord R;
    R.Open(Case.Xml);
    QStringList RowByRow;
    // An explicit stack gives a depth-first walk that asks ItemValidity afresh for each row. It is
    // the slow but simple reference for the one-pass walk.
    std::vector<const TCustomMetaDataItem*> Stack{R.Root()};
    while (!Stack.empty()) {
      const TCustomMetaDataItem* Item = Stack.back();
      Stack.pop_back();
      // Unmarked rows are left out because ForEachMarkedRow reports just the marked ones. The
      // entry is the mark's text, a blank and the path, built the same way in both lists.
      if (const TValidityMark Mark = ItemValidity(*Item); Mark != vmNone) {
        RowByRow << ValidityMarkText(Mark) + u' ' + ElementTagPath(*Item);
      }
      // Pushed from last to first, so that the first child is popped first and rows come out
      // parent before child, in sibling order. Pushing them forward would reverse the siblings and
      // break the comparison of the lists.
      for (int I = Item->ChildCount() - 1; I >= 0; --I) {
        Stack.push_back(Item->Child(I));
      }
    }
    QStringList OnePass;
    ForEachMarkedRow(*R.Root(), [&](const TCustomMetaDataItem& AItem, TValidityMark AMark, const QString& APath) {
      // Compares the mark with the rule for the very item handed over; the lists alone compare
      // texts and would not show that the item belongs to the path.
      EXPECT_EQ(AMark, ItemValidity(AItem));
      OnePass << ValidityMarkText(AMark) + u' ' + APath;
    });
    // The lists must agree in order and number as well as in content, so a row reported twice,
    // left out or visited out of turn fails here.
    EXPECT_EQ(OnePass, RowByRow);
    const QString Expected = QString::fromLatin1(Case.ExpectedPath);
    // The blank before the path ties the match to the start of the path. Mark texts contain blanks
    // themselves, as in "conflicting alternatives", so the entry is compared from its end and not
    // split.
    EXPECT_TRUE(std::any_of(OnePass.cbegin(), OnePass.cend(), [&](const QString& L) { return L.endsWith(u' ' + Expected); }))
        << OnePass.join(u'\n').toStdString();
    EXPECT_FALSE(OnePass.join(u'\n').contains(QStringLiteral("extra")));

    // What a collapsed row shows: the strongest mark of the rows below it, red before yellow
    // before blue.
    const auto Strength = [](int AMark) {
      // Invalid values and conflicting alternatives share the top rank, so neither replaces the
      // other; the loop below then keeps the one it met first.
      return AMark == vmInvalidValue || AMark == vmConflictingAlternatives ? 3
             : AMark == vmNoAlternativeChosen                             ? 2
             : AMark == vmMissingValue                                    ? 1
                                                                          : 0;
    };
    const TMarksBelow Below = MarksBelow(*R.Root());
    // Serves as result and work list at once: children are appended while the loop runs. It is
    // walked by index because push_back may move the storage and invalidate iterators.
    std::vector<const TCustomMetaDataItem*> All{R.Root()};
    for (size_t I = 0; I < All.size(); ++I) {
      int Expected = vmNone;
      // Holds the rows below All[I] but not that row itself, so a row's own mark does not count
      // towards what it shows for its contents. A row without children expects vmNone.
      std::vector<const TCustomMetaDataItem*> Inside;
      for (int C = 0; C < All[I]->ChildCount(); ++C) {
        All.push_back(All[I]->Child(C));
        Inside.push_back(All[I]->Child(C));
      }
      for (size_t J = 0; J < Inside.size(); ++J) {
        const int Mark = ItemValidity(*Inside[J]);
        // Strictly greater, so on equal rank the mark found earlier stays. Inside is filled level
        // by level, which means that a row nearer to All[I] wins over a deeper one.
        if (Strength(Mark) > Strength(Expected)) {
          Expected = Mark;
        }
        for (int C = 0; C < Inside[J]->ChildCount(); ++C) {
          Inside.push_back(Inside[J]->Child(C));
        }
      }
      // A row may be absent from the map, which counts as having no mark below it. The casts to
      // int give both branches the type of Expected.
      const auto Found = Below.find(All[I]);
      EXPECT_EQ(Found != Below.end() ? int(Found->second) : int(vmNone), Expected) << S(ElementTagPath(*All[I]));
    }
  }
}
