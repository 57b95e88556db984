// Filling a record from a data set. The data sets are made by the geospatial library's own
// tools (ogr2ogr, gdal_translate), and what the fill says is checked against those tools
// (gdaltransform of densified edges, gdalsrsinfo of the reference) and against the standard's
// schema in the repository (xmllint).
#include "CatalogBuilderUnit.h"
#include "CsdgmValuesUnit.h"
#include "DataSetReaderUnit.h"
#include "MetaDataFillUnit.h"
#include "MetaDataRecordUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <limits>

namespace {

// A non-zero exit code is recorded as a failure with the command line and the error output, but
// the test goes on. Callers therefore still get the run back and may read output that is empty or
// partial.
TProgramRun Tool(const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput = {}) {
  const TProgramRun Run = RunProgram(AProgram, AArgs, AInput);
  EXPECT_EQ(Run.ExitCode, 0) << S(AProgram) << " " << S(AArgs.join(u' ')) << "\n" << S(Run.Err);
  return Run;
}

// A square polygon feature of GeoJSON with the given properties.
QByteArray Square(double AX, double AY, double ASize, const QByteArray& AProperties) {
  // The ring runs counter-clockwise from the lower left corner and repeats it to close, so
  // Square(10, 10, 1, ...) gives 10,10 then 11,10 then 11,11 then 10,11 then 10,10. One arg() call
  // fills all places with the same number. The properties go in first, so they must not contain a
  // marker such as %2, which the coordinates would then replace. Coordinates are rounded to six
  // decimals.
  return QStringLiteral(R"({"type":"Feature","properties":{%1},"geometry":{"type":"Polygon","coordinates":[[[%2,%3],[%4,%3],[%4,%5],[%2,%5],[%2,%3]]]}})")
      .arg(QString::fromUtf8(AProperties))
      .arg(AX, 0, 'f', 6)
      .arg(AY, 0, 'f', 6)
      .arg(AX + ASize, 0, 'f', 6)
      .arg(AY + ASize, 0, 'f', 6)
      .toUtf8();
}

QByteArray Collection(const QList<QByteArray>& AFeatures) {
  QByteArray Text = R"({"type":"FeatureCollection","features":[)";
  // The comma goes before a feature and is left out for the first, so an empty list still gives a
  // well-formed, empty collection.
  for (int I = 0; I < AFeatures.size(); ++I) Text += (I > 0 ? "," : "") + AFeatures[I];
  return Text + "]}";
}

// A shapefile (or another format by extension) from GeoJSON features, its reference
// assigned (none when ASrs is empty).
QString MakeVector(const QString& ADir, const QString& AName, const QByteArray& AGeoJson, const QString& ASrs,
                   const QStringList& AExtra = {}) {
  // The source takes the whole target name plus .geojson, so airy.gpkg is made from
  // airy.gpkg.geojson and the two cannot collide. It is removed after the conversion, which leaves
  // the folder with the data set alone.
  const QString Source = ADir + u'/' + AName + QStringLiteral(".geojson");
  WriteTestFile(Source, AGeoJson);
  QString Target = ADir + u'/' + AName;
  // A name without a suffix becomes a shapefile. With one, ogr2ogr picks the format from it.
  if (QFileInfo(AName).suffix().isEmpty()) Target += QStringLiteral(".shp");
  QStringList Args{Target, Source};
  if (!ASrs.isEmpty()) Args << QStringLiteral("-a_srs") << ASrs;
  Args << AExtra;
  Tool(QStringLiteral("ogr2ogr"), Args);
  QFile::remove(Source);
  return Target;
}

// The box of AMinX..AMaxY, each edge cut into ASteps pieces (1: the corners alone), through
// gdaltransform into the reference's geographic coordinates.
TGeographicBox DenseBox(const QString& ASrs, const QString& AGeographic, double AMinX, double AMinY, double AMaxX,
                        double AMaxY, int ASteps = 400) {
  QByteArray Points;
  const int Steps = ASteps;
  // A step adds one point to each of the four edges: bottom, top, left and right. The default of
  // 400 steps gives 401 × 4 = 1604 points. With one step T is 0 and then 1, which gives the four
  // corners, each of them twice.
  for (int I = 0; I <= Steps; ++I) {
    const double T = static_cast<double>(I) / Steps;
    const double X = AMinX + T * (AMaxX - AMinX), Y = AMinY + T * (AMaxY - AMinY);
    Points += QByteArray::number(X, 'f', 6) + ' ' + QByteArray::number(AMinY, 'f', 6) + '\n';
    Points += QByteArray::number(X, 'f', 6) + ' ' + QByteArray::number(AMaxY, 'f', 6) + '\n';
    Points += QByteArray::number(AMinX, 'f', 6) + ' ' + QByteArray::number(Y, 'f', 6) + '\n';
    Points += QByteArray::number(AMaxX, 'f', 6) + ' ' + QByteArray::number(Y, 'f', 6) + '\n';
  }
  const TProgramRun Run = Tool(QStringLiteral("gdaltransform"),
                               {QStringLiteral("-output_xy"), QStringLiteral("-s_srs"), ASrs, QStringLiteral("-t_srs"),
                                AGeographic},
                               Points);
  // The members are in the order west, east, north, south, and start turned inside out so that the
  // first point sets all four. If the tool printed no point, the infinities would stay and
  // ExpectBox would fail on them.
  TGeographicBox Box{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (const QString& Line : Run.Out.split(u'\n', Qt::SkipEmptyParts)) {
    // The first number of a line is taken as longitude and the second as latitude. Lines with
    // fewer than two parts are passed over.
    const QStringList Parts = Line.simplified().split(u' ');
    if (Parts.size() < 2) continue;
    const double Lon = Parts[0].toDouble(), Lat = Parts[1].toDouble();
    Box.West = std::min(Box.West, Lon);
    Box.East = std::max(Box.East, Lon);
    Box.South = std::min(Box.South, Lat);
    Box.North = std::max(Box.North, Lat);
  }
  return Box;
}

// A projection parameter of a reference as its PROJ text gives it (+lat_1=...).
double ProjParameter(const QString& ASrs, const QString& AName) {
  const TProgramRun Run = Tool(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-o"), QStringLiteral("proj4"), ASrs});
  // The plus sign and the equals sign bound the name, so lat_1 does not match lat_10, and the
  // value ends at the next blank. Without a match the failure is recorded and the function returns
  // 0, the value of an empty text.
  const auto Match = QRegularExpression(QStringLiteral(R"(\+%1=(\S+))").arg(AName)).match(Run.Out);
  EXPECT_TRUE(Match.hasMatch()) << S(AName) << " in " << S(Run.Out);
  return Match.captured(1).toDouble();
}

// AOccurrence picks among parameters that share a tag. The countdown runs only on a matching tag,
// because the comparison stands before it: for the second stdparll, the first match takes 2 to 1
// and the second takes 1 to 0 and is returned. The NaN returned when nothing is found equals no
// expected value, so the caller's comparison fails as well.
double Parameter(const TSpatialReferenceFacts& AReference, const QString& ATag, int AOccurrence = 1) {
  for (const TProjectionParameter& P : AReference.ProjectionParameters)
    if (P.first == ATag && --AOccurrence == 0) return P.second;
  ADD_FAILURE() << "no parameter " << S(ATag);
  return std::nan("");
}

// For data sets that should be readable. Tests that expect a refusal or a cancel call
// ReadDataSetFacts themselves, since a false result is a failure here.
TDataSetFacts Read(const QString& AFile) {
  TDataSetFacts Facts;
  QString Error;
  EXPECT_TRUE(ReadDataSetFacts(AFile, Facts, Error)) << S(Error);
  return Facts;
}

// The tolerance is in degrees and depends on the source: 1e-12 where the data are already
// geographic and nothing is transformed, and wider where a projected extent is compared with a
// densified one.
void ExpectBox(const TGeographicBox& AActual, const TGeographicBox& AExpected, double ATolerance) {
  EXPECT_NEAR(AActual.West, AExpected.West, ATolerance);
  EXPECT_NEAR(AActual.East, AExpected.East, ATolerance);
  EXPECT_NEAR(AActual.North, AExpected.North, ATolerance);
  EXPECT_NEAR(AActual.South, AExpected.South, ATolerance);
}

// A record without the filled sections: the repository's example with them taken out.
QByteArray BareRecord() {
  // The idinfo section stays and loses only its bounding element, so a fill has to put new
  // elements among existing ones in the order the schema wants.
  pugi::xml_document Document;
  const QByteArray Bytes = ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml"));
  EXPECT_TRUE(Document.load_buffer(Bytes.constData(), static_cast<size_t>(Bytes.size())));
  pugi::xml_node Metadata = Document.child("metadata");
  for (const char* Tag : {"spdoinfo", "spref", "eainfo"}) Metadata.remove_child(Tag);
  Metadata.child("idinfo").child("spdom").remove_child("bounding");
  std::ostringstream Out;
  Document.save(Out, "\t");
  return QByteArray::fromStdString(Out.str());
}

// An empty text means valid. Otherwise it is what xmllint printed, so comparing the result with an
// empty string shows the schema's complaints in the failure message.
QString SchemaErrors(const QString& AFile) {
  const TProgramRun Run = RunProgram(
      QStringLiteral("xmllint"),
      {QStringLiteral("--noout"), QStringLiteral("--schema"),
       QStringLiteral(RAVELSTOW_SOURCE_DIR "/metadata/schema/csdgm-schema.xsd"), AFile});
  return Run.ExitCode == 0 ? QString() : Run.Err;
}

// What the author writes where the fill leaves definitions (and a vector's resolution)
// empty: every empty leaf of the filled sections gets a value of its kind.
void WriteAuthorsPart(const QString& AFile) {
  pugi::xml_document Document;
  const QByteArray Bytes = ReadTestFile(AFile);
  ASSERT_TRUE(Document.load_buffer(Bytes.constData(), static_cast<size_t>(Bytes.size())));
  // A lambda cannot call itself by name, so it gets itself as its second argument. Children are
  // visited first, and an element with any child element is never written to, since text there
  // would make it mixed content.
  const auto Walk = [](pugi::xml_node ANode, auto&& AWalk) -> void {
    bool HasElement = false;
    for (pugi::xml_node Child : ANode.children())
      if (Child.type() == pugi::node_element) {
        HasElement = true;
        AWalk(Child, AWalk);
      }
    // Blank text counts as empty, so an element that holds nothing but white space is filled as
    // well.
    if (!HasElement && QString::fromUtf8(ANode.text().get()).trimmed().isEmpty()) {
      const QString Tag = QString::fromUtf8(ANode.name());
      // Tags that end in res, such as absres and ordres, hold resolutions and need a number. Other
      // empty leaves take free text.
      ANode.text().set(Tag.endsWith(QLatin1String("res")) ? "1" : "Written by the author");
    }
  };
  // A vector's planar coordinates: the resolution the author knows.
  pugi::xml_node Planar = Document.select_node("/metadata/spref/horizsys/planar/planci").node();
  // The node is null for a geographic record, and a grid already has its coordrep from the fill,
  // so this applies to planar vector data alone.
  if (Planar && !Planar.child("coordrep")) {
    // The place matters, because the schema fixes the order of the children: at the end, coordrep
    // would stand after plandu. Its two new leaves are left empty for the walk below to fill, so
    // this step must come before it.
    pugi::xml_node Representation = Planar.insert_child_after("coordrep", Planar.child("plance"));
    Representation.append_child("absres");
    Representation.append_child("ordres");
  }
  for (const char* Tag : {"spdoinfo", "spref", "eainfo"}) {
    if (pugi::xml_node Section = Document.child("metadata").child(Tag)) Walk(Section, Walk);
  }
  ASSERT_TRUE(Document.save_file(AFile.toUtf8().constData(), "\t"));
}

// Both halves of one fill: the plan tells what was to change, and the bytes are the resulting
// document as the record class writes it.
struct TFilled {
  TFillPlan Plan;
  QByteArray Bytes;
};

// Plans and applies the default choice on the record read from ARecordBytes.
TFilled FillBytes(const QByteArray& ARecordBytes, const TDataSetFacts& AFacts, unsigned ASections = flsAll) {
  // The order is open, plan, apply, reopen, write. The plan is applied to the same record it was
  // made from, and ASections limits which sections are planned.
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  EXPECT_TRUE(Record.OpenBytes(ARecordBytes, QStringLiteral("record.xml"), Error)) << S(Error);
  TFilled Result;
  EXPECT_TRUE(PlanRecordFill(Record, AFacts, ASections, Result.Plan, Error)) << S(Error);
  QByteArray Filled;
  EXPECT_TRUE(FilledRecordBytes(Record, Result.Plan, Result.Plan.DefaultSelection(), Filled, Error)) << S(Error);
  // The filled bytes are read back and written once more by the record itself. The result is in
  // the record's own form, which is what lets a test compare a first and a second fill byte for
  // byte.
  EXPECT_TRUE(Record.OpenBytes(Filled, QStringLiteral("record.xml"), Error)) << S(Error);
  EXPECT_TRUE(Record.WriteDocument(Result.Bytes, Error)) << S(Error);
  return Result;
}

// The path must match exactly, indexes such as attr[1] included. The pointer leads into
// APlan.Changes, so it is good as long as the plan lives and its list is not altered. Null means
// that the plan holds no change there, which tests also use to show that an equal value is left
// alone.
const TFillChange* ChangeAt(const TFillPlan& APlan, const QString& APath) {
  for (const TFillChange& Change : APlan.Changes)
    if (Change.Path == APath) return &Change;
  return nullptr;
}

// Gives the text of the first node that matches. A missing node and an empty element both give an
// empty text, so a test that expects an empty text checks that the value is gone, not which of the
// two is the case.
QString Text(const QByteArray& ARecord, const char* AXPath) {
  pugi::xml_document Document;
  Document.load_buffer(ARecord.constData(), static_cast<size_t>(ARecord.size()));
  return QString::fromUtf8(Document.select_node(AXPath).node().text().get());
}

// A shapefile's records read straight from its files, against the library's reading.


// Both readings of AFile: straight from its files where they can be (the default), and all
// through the library. They must tell the same; ADirect says whether the first reading is
// expected to have read the layer straight.
void ExpectBothReadingsAgree(const QString& AFile, bool ADirect) {
  SCOPED_TRACE(S(QFileInfo(AFile).fileName()));
  TDataSetFacts Direct, Library;
  QString Error;
  TRecordReading DirectReading, LibraryReading;
  // Direct reading is on by default, so it is switched off for the second reading alone. The same
  // structures carry back how many layers were read directly.
  LibraryReading.Direct = false;
  ASSERT_TRUE(ReadDataSetFacts(AFile, Direct, Error, {}, &DirectReading)) << S(Error);
  ASSERT_TRUE(ReadDataSetFacts(AFile, Library, Error, {}, &LibraryReading)) << S(Error);
  // Agreement alone would not show which way was taken: a reading that quietly went through the
  // library would agree with itself. The count proves that the direct way was used where it should
  // be and left where it should not.
  EXPECT_EQ(DirectReading.LayersReadDirectly, ADirect ? 1 : 0);
  EXPECT_EQ(LibraryReading.LayersReadDirectly, 0);
  ASSERT_EQ(Direct.Bounding.has_value(), Library.Bounding.has_value());
  if (Direct.Bounding) {
    // Compared exactly, with no tolerance, since both readings should come to the same numbers.
    EXPECT_EQ(Direct.Bounding->West, Library.Bounding->West);
    EXPECT_EQ(Direct.Bounding->North, Library.Bounding->North);
  }
  EXPECT_EQ(Direct.DirectReference, Library.DirectReference);
  // Sizes are asserted before the elements are compared, because the loop indexes both lists by
  // the length of the first.
  ASSERT_EQ(Direct.ObjectTypes.size(), Library.ObjectTypes.size());
  for (int T = 0; T < Direct.ObjectTypes.size(); ++T) {
    EXPECT_EQ(Direct.ObjectTypes[T].Type, Library.ObjectTypes[T].Type);
    EXPECT_EQ(Direct.ObjectTypes[T].Count, Library.ObjectTypes[T].Count);
  }
  EXPECT_EQ(Direct.OrganizationNote, Library.OrganizationNote);
  ASSERT_EQ(Direct.Layers.size(), Library.Layers.size());
  for (int L = 0; L < Direct.Layers.size(); ++L) {
    EXPECT_EQ(Direct.Layers[L].FeatureCount, Library.Layers[L].FeatureCount);
    ASSERT_EQ(Direct.Layers[L].Fields.size(), Library.Layers[L].Fields.size());
    for (int F = 0; F < Direct.Layers[L].Fields.size(); ++F) {
      const TFieldFacts& A = Direct.Layers[L].Fields[F];
      const TFieldFacts& B = Library.Layers[L].Fields[F];
      SCOPED_TRACE(S(B.Name));
      EXPECT_EQ(A.Name, B.Name);
      EXPECT_EQ(A.Domain, B.Domain);
      // The ends of a range are texts, so the two readings must agree on how a number or date is
      // written as well as on its value.
      EXPECT_EQ(A.Minimum, B.Minimum);
      EXPECT_EQ(A.Maximum, B.Maximum);
      EXPECT_EQ(A.Values, B.Values);
    }
  }
}

// The layout of a .dbf: where each field of a record is, and how wide.
struct TDbfLayout {
  int HeaderLength = 0;
  int RecordLength = 0;
  QHash<QString, std::pair<int, int>> Fields;  // offset in the record, width
};

TDbfLayout DbfLayout(const QByteArray& ABytes) {
  TDbfLayout Layout;
  // Through unsigned char, because a plain char may be signed and a byte from 0x80 up would then
  // turn negative and spoil the sums below.
  const auto Byte = [&](int AAt) { return static_cast<unsigned char>(ABytes[AAt]); };
  // Lengths are stored low byte first. A table of three fields has a header of 32 + 3 × 32 + 1 =
  // 129 bytes, so byte 8 is 129 and byte 9 is 0.
  Layout.HeaderLength = Byte(8) | Byte(9) << 8;
  Layout.RecordLength = Byte(10) | Byte(11) << 8;
  // The first byte of a record is its deletion flag, so the first field starts at 1.
  int Offset = 1;
  // Field descriptors are 32 bytes each, follow the 32 bytes of the file header and end at a 0x0D
  // byte. The name fills up to 11 bytes, padded with NULs, and reading it as a C string drops the
  // padding. The width is at byte 16 of the descriptor.
  for (int At = 32; At < Layout.HeaderLength && Byte(At) != 0x0D; At += 32) {
    Layout.Fields.insert(QString::fromLatin1(ABytes.mid(At, 11).constData()), {Offset, Byte(At + 16)});
    Offset += Byte(At + 16);
  }
  return Layout;
}

// Writes AValue into field AField of record ARecord of a .dbf, right-aligned as numbers are
// or left-aligned as texts are, padded with blanks (or as it stands when it fills the field).
void PatchField(const QString& ADbf, int ARecord, const QString& AField, const QByteArray& AValue, bool ARight = true) {
  QByteArray Bytes = ReadTestFile(ADbf);
  const TDbfLayout Layout = DbfLayout(Bytes);
  ASSERT_TRUE(Layout.Fields.contains(AField)) << S(AField);
  const auto [Offset, Width] = Layout.Fields.value(AField);
  // Must hold before the padding is built, as its length would otherwise be negative. The
  // replacement is then exactly as wide as the field, so the file keeps its length and no other
  // field moves.
  ASSERT_LE(AValue.size(), Width);
  const QByteArray Padding(Width - AValue.size(), ' ');
  // Records count from 0. With a header of 129 bytes, records of 30 and a field at offset 10,
  // record 2 is patched at 129 + 2 × 30 + 10 = 199.
  Bytes.replace(Layout.HeaderLength + ARecord * Layout.RecordLength + Offset, Width,
                ARight ? Padding + AValue : AValue + Padding);
  WriteTestFile(ADbf, Bytes);
}

void MarkDeleted(const QString& ADbf, int ARecord) {
  QByteArray Bytes = ReadTestFile(ADbf);
  const TDbfLayout Layout = DbfLayout(Bytes);
  // An asterisk in the first byte marks a record as deleted. The record stays in the table and its
  // shape in the .shp, so the counts in the headers do not change.
  Bytes[Layout.HeaderLength + ARecord * Layout.RecordLength] = '*';
  WriteTestFile(ADbf, Bytes);
}

// Takes off four characters, so the name must end in an extension such as .shp.
QString DbfOf(const QString& AShapefile) { return AShapefile.chopped(4) + QStringLiteral(".dbf"); }

QList<QByteArray> Squares(int ACount, const std::function<QByteArray(int)>& AProperties) {
  QList<QByteArray> Features;
  // Squares of half a degree side by side, going east from longitude -100 at latitude 35. The
  // index is passed to AProperties, so a test can vary the values by record.
  for (int I = 0; I < ACount; ++I) Features << Square(-100 + I * 0.5, 35, 0.5, AProperties(I));
  return Features;
}

// --- What the data sets tell ---

TEST(DataSetReader, ProjectedExtentsAreDensifiedAsTheLibraryTransformsThem) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  // One large square far from the zone's central meridian, so that its edges curve.
  struct TCase {
    const char* Name;
    const char* Srs;
    const char* Geographic;
    double X, Y, Size;
  } Cases[] = {
      {"utm14n", "EPSG:26914", "EPSG:4269", 200000, 3000000, 600000},
      {"albers", "EPSG:5070", "EPSG:4269", -600000, 1000000, 1200000},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString File = MakeVector(Dir.path(), QString::fromUtf8(Case.Name),
                                    Collection({Square(Case.X, Case.Y, Case.Size, R"("id":1)")}),
                                    QString::fromUtf8(Case.Srs));
    const TDataSetFacts Facts = Read(File);
    ASSERT_TRUE(Facts.Bounding.has_value());
    const TGeographicBox Dense = DenseBox(QString::fromUtf8(Case.Srs), QString::fromUtf8(Case.Geographic), Case.X,
                                          Case.Y, Case.X + Case.Size, Case.Y + Case.Size);
    ExpectBox(*Facts.Bounding, Dense, 1e-5);
    // The corners alone would miss the curved edges by far more.
    const TGeographicBox Corners = DenseBox(QString::fromUtf8(Case.Srs), QString::fromUtf8(Case.Geographic),
                                            Case.X, Case.Y, Case.X + Case.Size, Case.Y + Case.Size, 1);
    // The largest error on any of the four sides if only the corners were transformed.
    const double Missed = std::max({std::abs(Corners.West - Dense.West), std::abs(Corners.East - Dense.East),
                                    std::abs(Corners.North - Dense.North), std::abs(Corners.South - Dense.South)});
    // This guards the comparison above: at more than 0.01 degrees the corner box is over a
    // thousand times outside the tolerance of 1e-5, so a reader that dropped the densifying could
    // not pass.
    EXPECT_GT(Missed, 0.01);
  }
}

TEST(DataSetReader, ReferencesInTheRecordsTerms) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  // The projected cases below are about the reference, so the place of this square does not matter
  // to them. The geographic case uses its own square, because its box is checked.
  const QByteArray One = Collection({Square(10, 10, 1, R"("id":1)")});

  const TDataSetFacts Geographic = Read(MakeVector(Dir.path(), QStringLiteral("nad83"),
                                                   Collection({Square(-100.5, 35.25, 0.5, R"("id":1)")}),
                                                   QStringLiteral("EPSG:4269")));
  ASSERT_TRUE(Geographic.Reference.has_value());
  EXPECT_TRUE(Geographic.Reference->Geographic);
  EXPECT_EQ(Geographic.Reference->HorizontalDatum, QStringLiteral("North American Datum of 1983"));
  EXPECT_EQ(Geographic.Reference->Ellipsoid, QStringLiteral("Geodetic Reference System 80"));
  EXPECT_DOUBLE_EQ(Geographic.Reference->SemiMajorAxis, 6378137.0);
  EXPECT_NEAR(Geographic.Reference->DenominatorOfFlattening, 298.257222101, 1e-9);
  ASSERT_TRUE(Geographic.Bounding.has_value());
  // A square of 0.5 from -100.5, 35.25 ends at -100 and 35.75. The order is west, east, north,
  // south, so the larger latitude comes first.
  ExpectBox(*Geographic.Bounding, TGeographicBox{-100.5, -100.0, 35.75, 35.25}, 1e-12);

  const TDataSetFacts Utm = Read(MakeVector(Dir.path(), QStringLiteral("utm"), One, QStringLiteral("EPSG:26914")));
  ASSERT_TRUE(Utm.Reference.has_value());
  EXPECT_FALSE(Utm.Reference->Geographic);
  EXPECT_EQ(Utm.Reference->GridSystemName, QStringLiteral("Universal Transverse Mercator"));
  EXPECT_EQ(Utm.Reference->UtmZone, 14);
  EXPECT_EQ(Utm.Reference->ProjectionTag, QStringLiteral("transmer"));
  // The zone's own definition: scale 0.9996 on meridian 6 × 14 - 183, 500 km false easting.
  EXPECT_DOUBLE_EQ(Parameter(*Utm.Reference, "sfctrmer"), 0.9996);
  EXPECT_DOUBLE_EQ(Parameter(*Utm.Reference, "longcm"), -99.0);
  EXPECT_DOUBLE_EQ(Parameter(*Utm.Reference, "latprjo"), 0.0);
  EXPECT_DOUBLE_EQ(Parameter(*Utm.Reference, "feast"), 500000.0);
  EXPECT_DOUBLE_EQ(Parameter(*Utm.Reference, "fnorth"), 0.0);
  EXPECT_EQ(Utm.Reference->PlanarUnits, QStringLiteral("meters"));
  EXPECT_EQ(Utm.Reference->HorizontalDatum, QStringLiteral("North American Datum of 1983"));

  const TDataSetFacts South = Read(MakeVector(Dir.path(), QStringLiteral("south"), One, QStringLiteral("EPSG:32714")));
  ASSERT_TRUE(South.Reference.has_value());
  // The sign of the zone carries the hemisphere: 14 for the northern zone above, -14 for this
  // southern one.
  EXPECT_EQ(South.Reference->UtmZone, -14);

  const TDataSetFacts Albers = Read(MakeVector(Dir.path(), QStringLiteral("albers"), One, QStringLiteral("EPSG:5070")));
  ASSERT_TRUE(Albers.Reference.has_value());
  EXPECT_FALSE(Albers.Reference->UtmZone.has_value());
  EXPECT_EQ(Albers.Reference->ProjectionName, QStringLiteral("Albers Conical Equal Area"));
  EXPECT_EQ(Albers.Reference->ProjectionTag, QStringLiteral("albers"));
  // Both standard parallels use the tag stdparll and differ only in their order, so the first must
  // be PROJ's lat_1 and the second its lat_2.
  EXPECT_DOUBLE_EQ(Parameter(*Albers.Reference, "stdparll", 1), ProjParameter("EPSG:5070", "lat_1"));
  EXPECT_DOUBLE_EQ(Parameter(*Albers.Reference, "stdparll", 2), ProjParameter("EPSG:5070", "lat_2"));
  EXPECT_DOUBLE_EQ(Parameter(*Albers.Reference, "longcm"), ProjParameter("EPSG:5070", "lon_0"));
  EXPECT_DOUBLE_EQ(Parameter(*Albers.Reference, "latprjo"), ProjParameter("EPSG:5070", "lat_0"));
  EXPECT_DOUBLE_EQ(Parameter(*Albers.Reference, "feast"), ProjParameter("EPSG:5070", "x_0"));

  // A state plane zone in survey feet: its FIPS zone and its units.
  const TDataSetFacts Spcs = Read(MakeVector(Dir.path(), QStringLiteral("spcs"), One, QStringLiteral("EPSG:2277")));
  ASSERT_TRUE(Spcs.Reference.has_value());
  EXPECT_EQ(Spcs.Reference->GridSystemName, QStringLiteral("State Plane Coordinate System 1983"));
  // The zone is kept as text, unlike the UTM zone, which is a number.
  EXPECT_EQ(Spcs.Reference->SpcsZone, QStringLiteral("4203"));
  EXPECT_EQ(Spcs.Reference->ProjectionTag, QStringLiteral("lambertc"));
  EXPECT_EQ(Spcs.Reference->PlanarUnits, QStringLiteral("survey feet"));

  // Without a projection file the data cannot tell its reference or its place.
  const QString BareFile = MakeVector(Dir.path(), QStringLiteral("bare"), One, QString());
  // GeoJSON coordinates are WGS 84 by its standard, so ogr2ogr writes a .prj even when no
  // reference is assigned. It has to be deleted to get a data set without one.
  ASSERT_TRUE(QFile::remove(Dir.filePath("bare.prj")));
  const TDataSetFacts Bare = Read(BareFile);
  EXPECT_FALSE(Bare.Reference.has_value());
  EXPECT_FALSE(Bare.Bounding.has_value());
  EXPECT_FALSE(Bare.ReferenceNote.isEmpty());
  // A missing reference does not stop the reading: the layer is still told, and the note gives the
  // reason for the gaps.
  EXPECT_EQ(Bare.Layers.size(), 1);
}

TEST(DataSetReader, FieldsGetTheirDomainsFromTheValues) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  QList<QByteArray> Features;
  for (int I = 0; I < 12; ++I) {
    // The values are made to land in different domains over the twelve records: kind has three
    // texts, label twelve, layer runs from 1 to 4, and head from 100.25 to 100.25 + 11 × 0.5 =
    // 105.75.
    const QByteArray Kind = I % 3 == 0 ? "well" : (I % 3 == 1 ? "river" : "drain");
    Features << Square(-100 + I, 35, 0.5,
                       QStringLiteral(R"("kind":"%1","label":"cell %2","layer":%3,"head":%4,"empty":null)")
                           .arg(QString::fromUtf8(Kind))
                           .arg(I)
                           .arg(I % 4 + 1)
                           .arg(100.25 + I * 0.5)
                           .toUtf8());
  }
  const TDataSetFacts Facts = Read(MakeVector(Dir.path(), QStringLiteral("fields"), Collection(Features),
                                              QStringLiteral("EPSG:4269")));
  ASSERT_EQ(Facts.Layers.size(), 1);
  EXPECT_EQ(Facts.Layers[0].Name, QStringLiteral("fields"));
  EXPECT_EQ(Facts.Layers[0].FeatureCount, 12);
  // Looked up by name, so the test does not depend on the order of the fields.
  QHash<QString, TFieldFacts> Fields;
  for (const TFieldFacts& Field : Facts.Layers[0].Fields) Fields.insert(Field.Name, Field);
  EXPECT_EQ(Fields["kind"].Domain, fdkEnumerated);
  // The values come out sorted, not in the order they were met, which was well, river, drain.
  EXPECT_EQ(Fields["kind"].Values, (QStringList{"drain", "river", "well"}));
  EXPECT_EQ(Fields["label"].Domain, fdkUnrepresentable);  // twelve distinct texts
  // Numbers get a range even when few of them are distinct: layer has just four values and is
  // still not an enumeration.
  EXPECT_EQ(Fields["layer"].Domain, fdkRange);
  EXPECT_EQ(Fields["layer"].Minimum, QStringLiteral("1"));
  EXPECT_EQ(Fields["layer"].Maximum, QStringLiteral("4"));
  EXPECT_EQ(Fields["head"].Domain, fdkRange);
  EXPECT_EQ(Fields["head"].Minimum, QStringLiteral("100.25"));
  EXPECT_EQ(Fields["head"].Maximum, QStringLiteral("105.75"));
  EXPECT_EQ(Facts.DirectReference, QStringLiteral("Vector"));
  ASSERT_EQ(Facts.ObjectTypes.size(), 1);
  EXPECT_EQ(Facts.ObjectTypes[0].Type, QStringLiteral("G-polygon"));
  EXPECT_EQ(Facts.ObjectTypes[0].Count, 12);
}

// A large shapefile is read in runs by several threads: what each run saw is merged.
TEST(DataSetReader, ARunByRunReadingMergesTheRuns) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  const int Count = 40000;
  QByteArray Csv = "x,y,early,split,depth\n";
  for (int I = 0; I < Count; ++I) {
    // The halves differ so that merging is put to the test. The smallest depth, -5, is at record
    // 30000 in the second half, and the largest is 39999 at the very end, so the ends of the first
    // half alone, 0 and 19999, would be wrong on both sides.
    const bool FirstHalf = I < Count / 2;
    // "early": three values in the first half, two more in the second (five in all);
    // "split": six in each half, twelve in all (too many for an enumeration).
    Csv += QByteArray::number(-100 + I * 1e-5, 'f', 6) + ',' + QByteArray::number(35 + (I % 7) * 0.01, 'f', 6) +
           ',' + (FirstHalf ? "e" + QByteArray::number(I % 3) : "l" + QByteArray::number(I % 2)) + ',' +
           (FirstHalf ? "a" : "b") + QByteArray::number(I % 6) + ',' + QByteArray::number(I == 30000 ? -5 : I) + '\n';
  }
  WriteTestFile(Dir.filePath("points.csv"), Csv);
  // Columns of a CSV file are texts unless AUTODETECT_TYPE is on, and depth would then have no
  // numeric range. The two name options tell which columns make the points.
  Tool(QStringLiteral("ogr2ogr"), {Dir.filePath("points.shp"), Dir.filePath("points.csv"), QStringLiteral("-a_srs"),
                                   QStringLiteral("EPSG:4269"), QStringLiteral("-oo"), QStringLiteral("X_POSSIBLE_NAMES=x"),
                                   QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=y"), QStringLiteral("-oo"),
                                   QStringLiteral("AUTODETECT_TYPE=YES")});
  int Reports = 0;
  TDataSetFacts Facts;
  QString Error;
  // The callback's result says whether to go on. The count is above 0 from the first call, so this
  // one counts the reports and lets the reading finish.
  ASSERT_TRUE(ReadDataSetFacts(Dir.filePath("points.shp"), Facts, Error, [&](double) { return ++Reports > 0; }))
      << S(Error);
  ASSERT_EQ(Facts.ObjectTypes.size(), 1);
  EXPECT_EQ(Facts.ObjectTypes[0].Type, QStringLiteral("Point"));
  EXPECT_EQ(Facts.ObjectTypes[0].Count, Count);
  EXPECT_EQ(Facts.DirectReference, QStringLiteral("Point"));
  QHash<QString, TFieldFacts> Fields;
  for (const TFieldFacts& Field : Facts.Layers.value(0).Fields) Fields.insert(Field.Name, Field);
  EXPECT_EQ(Fields["early"].Domain, fdkEnumerated);
  EXPECT_EQ(Fields["early"].Values, (QStringList{"e0", "e1", "e2", "l0", "l1"}));
  // Six values in a half would pass for an enumeration. Only the merged twelve are too many, so a
  // reader that judged its runs singly would fail here.
  EXPECT_EQ(Fields["split"].Domain, fdkUnrepresentable);
  EXPECT_EQ(Fields["depth"].Minimum, QStringLiteral("-5"));
  EXPECT_EQ(Fields["depth"].Maximum, QString::number(Count - 1));
  EXPECT_GT(Reports, 0);

  // A cancel stops the reading with nothing told.
  TDataSetFacts Untouched;
  EXPECT_FALSE(ReadDataSetFacts(Dir.filePath("points.shp"), Untouched, Error, [](double) { return false; }));
  EXPECT_EQ(Error, QStringLiteral("Cancelled"));
  // The facts are handed over only after a complete reading, so a cancelled one leaves the
  // caller's structure as it was.
  EXPECT_TRUE(Untouched.Layers.isEmpty());

  // Read straight from its files in runs, it tells what the library tells; so it does when a
  // record near the end leaves the reading to the library after all.
  ExpectBothReadingsAgree(Dir.filePath("points.shp"), true);
  // This changes the file for good, so the comparison that expects a direct reading has to come
  // first. Record 39990 of 40000 means that most of the table has been read when the deletion is
  // met.
  MarkDeleted(Dir.filePath("points.dbf"), Count - 10);
  ExpectBothReadingsAgree(Dir.filePath("points.shp"), false);
}

TEST(DataSetReader, AShapefileReadStraightTellsWhatTheLibraryTells) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  const QString Nad83 = QStringLiteral("EPSG:4269");

  // Nulls as the library writes them (asterisks, blanks), in every kind of field, and a field
  // with no value at all.
  const QString Nulls = MakeVector(Dir.path(), QStringLiteral("nulls"), Collection(Squares(20, [](int I) {
    // The divisors differ from field to field, so nulls fall on different records: i is null at 0,
    // 3, 6, r at 1, 5, 9, s at the odd ones and d at 2, 7, 12. A record thus mixes nulls with
    // values.
    return QStringLiteral(R"("i":%1,"r":%2,"s":%3,"d":%4,"none":null)")
        .arg(I % 3 == 0 ? QStringLiteral("null") : QString::number(I - 5))
        .arg(I % 4 == 1 ? QStringLiteral("null") : QString::number(I * 1.5 - 3))
        .arg(I % 2 ? QStringLiteral("null") : QStringLiteral("\"v%1\"").arg(I % 3))
        .arg(I % 5 == 2 ? QStringLiteral("null") : QStringLiteral("\"20%1-%2-17\"").arg(10 + I).arg(I % 12 + 1, 2, 10, QLatin1Char('0')))
        .toUtf8();
  })), Nad83);
  // The fields patched here held values before, so these lines add blank, partly starred and
  // all-zero fields to the nulls ogr2ogr wrote itself. An empty value pads the whole field with
  // blanks.
  PatchField(DbfOf(Nulls), 1, "i", "");
  PatchField(DbfOf(Nulls), 2, "i", "***");
  PatchField(DbfOf(Nulls), 4, "r", "");
  PatchField(DbfOf(Nulls), 5, "d", "");
  PatchField(DbfOf(Nulls), 6, "d", "00000000");
  ExpectBothReadingsAgree(Nulls, true);

  // Numbers as other writers put them: blanks around, leading zeros, zeros with a sign,
  // digits on one side of the point only, an exponent.
  const QString Numbers = MakeVector(Dir.path(), QStringLiteral("numbers"), Collection(Squares(16, [](int I) {
    // The big numbers are formatted without an exponent and with no decimals, so that they reach
    // the table as whole digits.
    return QStringLiteral(R"("i":%1,"r":%2,"big":%3)").arg(I).arg(I * 0.25).arg(1e12 + I, 0, 'f', 0).toUtf8();
  })), Nad83);
  PatchField(DbfOf(Numbers), 0, "r", "-0.000");
  PatchField(DbfOf(Numbers), 1, "r", "0.0");
  PatchField(DbfOf(Numbers), 2, "r", "  7.5   ", false);
  PatchField(DbfOf(Numbers), 3, "r", ".5");
  PatchField(DbfOf(Numbers), 4, "r", "-12.");
  PatchField(DbfOf(Numbers), 5, "i", "007");
  PatchField(DbfOf(Numbers), 6, "big", "-000000000000009");
  PatchField(DbfOf(Numbers), 7, "i", "-0");
  PatchField(DbfOf(Numbers), 8, "r", "0001.5");
  PatchField(DbfOf(Numbers), 9, "r", "-3.25");
  PatchField(DbfOf(Numbers), 10, "r", "2.5E1");
  // (Just past the ends found so far, by less than one.)
  PatchField(DbfOf(Numbers), 11, "r", "-12.5");
  PatchField(DbfOf(Numbers), 12, "r", "25.5");
  PatchField(DbfOf(Numbers), 13, "r", "1.5e3");  // within the range but for its exponent
  ExpectBothReadingsAgree(Numbers, true);
  // Two readings can agree and both be wrong, so the ends are also checked against known numbers:
  // -12.5 from record 11, 1.5e3 = 1500 from record 13, and -9 from the zero-padded value in record
  // 6.
  const TDataSetFacts NumberFacts = Read(Numbers);
  ASSERT_EQ(NumberFacts.Layers.value(0).Fields.size(), 3);
  EXPECT_EQ(NumberFacts.Layers[0].Fields[1].Minimum, QStringLiteral("-12.5"));
  EXPECT_EQ(NumberFacts.Layers[0].Fields[1].Maximum, QStringLiteral("1500"));
  EXPECT_EQ(NumberFacts.Layers[0].Fields[2].Minimum, QStringLiteral("-9"));

  // Dates, one of the year 0 (which the record writes with its era).
  const QString Dates = MakeVector(Dir.path(), QStringLiteral("dates"), Collection(Squares(14, [](int I) {
    // The years run from 1990 to 2003 with two-digit months and days, so the year 0 patched into
    // record 3 becomes the earliest date.
    return QStringLiteral(R"("d":"%1-%2-%3")").arg(1990 + I).arg(I % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg(I % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8();
  })), Nad83);
  PatchField(DbfOf(Dates), 3, "d", "00001231");
  ExpectBothReadingsAgree(Dates, true);

  // Texts: ten distinct values (enumerated) and eleven (too many), blanks around, NULs after.
  const QString Texts = MakeVector(Dir.path(), QStringLiteral("texts"), Collection(Squares(30, [](int I) {
    return QStringLiteral(R"("ten":"t%1","eleven":"e%2","pad":"p%3")").arg(I % 10).arg(I % 11).arg(I % 2).toUtf8();
  })), Nad83);
  // The length is given because the text contains NULs, which would otherwise end it: two blanks,
  // p1 and three NULs make 7 bytes. In the next line the two letters after the NUL are left-overs
  // that both readings must treat alike.
  PatchField(DbfOf(Texts), 0, "pad", QByteArray("  p1\0\0\0", 7), false);
  PatchField(DbfOf(Texts), 1, "pad", QByteArray("p2\0zz", 5), false);
  // Record 2 held t2, which records 12 and 22 still have, so blanking it leaves ten distinct
  // values and the field stays at the limit of an enumeration.
  PatchField(DbfOf(Texts), 2, "ten", "   ", false);
  ExpectBothReadingsAgree(Texts, true);

  // Encodings: a .cpg of Windows-1252, UTF-8, and the library's default (ISO-8859-1, told
  // by the table's language driver).
  const QByteArray Accented = R"("name":"Grès","free":"Größe %1","n":%1)";
  for (const QStringList& Options : {QStringList{QStringLiteral("-lco"), QStringLiteral("ENCODING=CP1252")},
                                     QStringList{QStringLiteral("-lco"), QStringLiteral("ENCODING=UTF-8")},
                                     QStringList{}}) {
    // The length of the options makes the file name: 19 characters for CP1252, 18 for UTF-8 and 0
    // for none. That is where encoded19.cpg below comes from.
    const QString Name = QStringLiteral("encoded%1").arg(Options.join(QString()).size());
    const QString File = MakeVector(Dir.path(), Name, Collection(Squares(12, [&](int I) {
      // Both places marked %1 get the index, so free has twelve distinct texts, while name has two
      // and is enumerated. Its accented value is therefore compared letter by letter, and a wrong
      // decoding would show.
      return (I % 2 ? QString::fromUtf8(Accented).arg(I) : QStringLiteral(R"("name":"Wald","free":"Öl %1","n":%1)").arg(I)).toUtf8();
    })), Nad83, Options);
    ExpectBothReadingsAgree(File, true);
  }
  EXPECT_TRUE(QFileInfo::exists(Dir.filePath("encoded19.cpg")));

  // Shapes: null geometries among polygons, lines, points, multipolygons.
  const QString NullShapes = MakeVector(Dir.path(), QStringLiteral("nullshapes"), Collection([] {
    QList<QByteArray> Features;
    // Records 0, 3 and 6 have no geometry. The very first one is among them, so the type cannot be
    // taken from the first record.
    for (int I = 0; I < 9; ++I)
      Features << (I % 3 == 0 ? QByteArray(R"({"type":"Feature","properties":{"n":1},"geometry":null})")
                              : Square(-100 + I, 35, 0.5, R"("n":2)"));
    return Features;
  }()), Nad83);
  ExpectBothReadingsAgree(NullShapes, true);
  const QString Lines = MakeVector(Dir.path(), QStringLiteral("lines"),
                                   R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":1},)"
                                   R"("geometry":{"type":"MultiLineString","coordinates":[[[-100,35],[-99,36]],[[-98,35],[-97,36]]]}}]})",
                                   Nad83);
  ExpectBothReadingsAgree(Lines, true);
  const QString Multi = MakeVector(Dir.path(), QStringLiteral("multi"),
                                   R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":1},)"
                                   R"("geometry":{"type":"MultiPolygon","coordinates":[[[[-100,35],[-99,35],[-99,36],[-100,35]]],)"
                                   R"([[[-90,35],[-89,35],[-89,36],[-90,35]]]]}}]})",
                                   Nad83);
  ExpectBothReadingsAgree(Multi, true);
}

// What the direct reading leaves to the library: the two readings agree, the library's
// having read it.
TEST(DataSetReader, WhatAShapefileHoldsUnusuallyTheLibraryReads) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  // A new file for each case, since the patches below alter it in place. A name must not be used
  // twice within the folder.
  const auto Make = [&](const QString& AName) {
    return MakeVector(Dir.path(), AName, Collection(Squares(10, [](int I) {
      return QStringLiteral(R"("i":%1,"r":%2,"s":"k%3","d":"2020-01-%4")").arg(I).arg(I * 0.5).arg(I % 4)
          .arg(I + 10).toUtf8();
    })), QStringLiteral("EPSG:4269"));
  };
  // A deleted record (the library skips it).
  const QString Deleted = Make(QStringLiteral("deleted"));
  // The files of this test start as ordinary ones that the direct reading could take. The single
  // change made to each is what sends it to the library, which the false below checks.
  MarkDeleted(DbfOf(Deleted), 3);
  ExpectBothReadingsAgree(Deleted, false);
  // The count stays at ten with one of the ten records marked deleted.
  EXPECT_EQ(Read(Deleted).Layers.value(0).FeatureCount, 10);
  // Numbers the library parses its own way: a sign, a blank or a comma within, an exponent
  // in an integer, hexadecimal, an infinity.
  for (const auto& [Field, Value] : {std::pair{"i", "+12"}, {"r", "+1.5"}, {"i", "1 2"}, {"r", "12,5"}, {"i", "1e3"},
                                     {"r", "0x1A"}, {"r", "inf"}, {"r", "-1.#INF"}, {"r", "nan"}}) {
    // Values such as 12,5 or -1.#INF make awkward file names, so the name carries their bytes in
    // hexadecimal, which also differs for each value.
    const QString File = Make(QStringLiteral("odd%1").arg(QString::fromLatin1(Value).toUtf8().toHex()));
    PatchField(DbfOf(File), 4, Field, Value);
    ExpectBothReadingsAgree(File, false);
  }
  // A date not written YYYYMMDD.
  const QString Date = Make(QStringLiteral("date"));
  // Eight characters, so it fills the date field exactly and only its form is unusual.
  PatchField(DbfOf(Date), 2, "d", "2020/1/2", false);
  ExpectBothReadingsAgree(Date, false);
  // A polygon whose part starts past its points (the library reads no geometry for it).
  const QString Corrupt = Make(QStringLiteral("corrupt"));
  QByteArray Shapes = ReadTestFile(Corrupt);
  // The file header takes 100 bytes and the record header 8. In the polygon, the type (4), the box
  // (32) and the counts of parts and points (4 each) make 44, after which the list of part starts
  // begins. A square has five points, numbered 0 to 4, so a start at 7 is past the end.
  Shapes[100 + 8 + 44] = 7;  // the first record's first part
  WriteTestFile(Corrupt, Shapes);
  ExpectBothReadingsAgree(Corrupt, false);
  // A table whose record count differs from the shapes'.
  const QString Short = Make(QStringLiteral("short"));
  QByteArray Bytes = ReadTestFile(DbfOf(Short));
  // Byte 4 is the lowest byte of the record count in the table's header. It now says 9 where the
  // shapes number 10.
  Bytes[4] = 9;
  WriteTestFile(DbfOf(Short), Bytes);
  ExpectBothReadingsAgree(Short, false);
}

TEST(DataSetReader, AGridTellsItsRowsColumnsAndCellSize) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  // 3 rows of 4 cells of 250 m in UTM zone 14.
  WriteTestFile(Dir.filePath("grid.asc"),
                "ncols 4\nnrows 3\nxllcorner 500000\nyllcorner 3500000\ncellsize 250\nNODATA_value -9999\n"
                "1 2 3 4\n5 6 7 8\n9 10 11 12\n");
  // The text grid carries no reference of its own, so it is assigned while converting.
  Tool(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:26914"),
                                          Dir.filePath("grid.asc"), Dir.filePath("grid.tif")});
  const TDataSetFacts Facts = Read(Dir.filePath("grid.tif"));
  EXPECT_EQ(Facts.DirectReference, QStringLiteral("Raster"));
  EXPECT_EQ(Facts.RasterType, QStringLiteral("Grid Cell"));
  EXPECT_EQ(Facts.RowCount, 3);
  EXPECT_EQ(Facts.ColumnCount, 4);
  ASSERT_TRUE(Facts.Reference.has_value());
  EXPECT_EQ(Facts.Reference->PlanarEncoding, QStringLiteral("row and column"));
  EXPECT_EQ(Facts.Reference->AbscissaResolution, 250.0);
  EXPECT_EQ(Facts.Reference->OrdinateResolution, 250.0);
  ASSERT_TRUE(Facts.Bounding.has_value());
  // The upper corner follows from the grid: 500000 + 4 × 250 = 501000 and 3500000 + 3 × 250 =
  // 3500750.
  ExpectBox(*Facts.Bounding, DenseBox("EPSG:26914", "EPSG:4269", 500000, 3500000, 501000, 3500750), 1e-7);
  EXPECT_TRUE(Facts.Layers.isEmpty());
}

TEST(DataSetReader, RefusesWhatItCannotFillFromAndSaysWhy) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath("garbage.shp"), "not a shapefile at all");
  // The one feature has id 1 and the filter asks for 2, so the result is a proper shapefile
  // without features. Its refusal is thus about the content, not about a file that cannot be
  // opened.
  const QString Empty = MakeVector(Dir.path(), QStringLiteral("empty"),
                                   Collection({Square(1, 1, 1, R"("id":1)")}), QStringLiteral("EPSG:4269"),
                                   {QStringLiteral("-where"), QStringLiteral("id = 2")});
  const QString NoInverse =
      MakeVector(Dir.path(), QStringLiteral("airy.gpkg"), Collection({Square(1000, 1000, 10, R"("id":1)")}),
                 QStringLiteral("+proj=airy +datum=WGS84 +units=m"));
  struct TCase {
    QString File;
    QString Message;
  } Cases[] = {
      {Dir.filePath("missing.shp"), "cannot be read as a data set"},
      {Dir.filePath("garbage.shp"), "cannot be read as a data set"},
      {Empty, "has no features"},
      {NoInverse, "has no inverse"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(S(Case.File));
    TDataSetFacts Facts;
    // Set beforehand so that the check at the end can tell facts left alone from facts that were
    // reset or half filled.
    Facts.Name = QStringLiteral("untouched");
    QString Error;
    EXPECT_FALSE(ReadDataSetFacts(Case.File, Facts, Error));
    EXPECT_TRUE(Error.contains(Case.Message)) << S(Error);
    EXPECT_TRUE(Error.endsWith(QLatin1String("Nothing was changed."))) << S(Error);
    EXPECT_EQ(Facts.Name, QStringLiteral("untouched"));
  }
}

// --- Filling a record ---

TEST(MetaDataFill, AFilledRecordIsValidAndASecondFillChangesNothing) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  QList<QByteArray> Features;
  // Five cells of 1000 m in a row. Kind alternates between well and drain, count runs from 0 to 4
  // and rate from 0 to 2 in steps of 0.5, which gives an enumeration and two ranges to fill in.
  for (int I = 0; I < 5; ++I)
    Features << Square(300000 + I * 1000, 3500000, 1000,
                       QStringLiteral(R"("kind":"%1","count":%2,"rate":%3)")
                           .arg(I % 2 == 0 ? "well" : "drain")
                           .arg(I)
                           .arg(0.5 * I)
                           .toUtf8());
  const TDataSetFacts Vector =
      Read(MakeVector(Dir.path(), QStringLiteral("cells"), Collection(Features), QStringLiteral("EPSG:26914")));
  WriteTestFile(Dir.filePath("grid.asc"),
                "ncols 4\nnrows 3\nxllcorner 500000\nyllcorner 3500000\ncellsize 250\n1 2 3 4\n5 6 7 8\n9 10 11 12\n");
  Tool(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:5070"),
                                          Dir.filePath("grid.asc"), Dir.filePath("grid.tif")});
  const TDataSetFacts Grid = Read(Dir.filePath("grid.tif"));
  const TDataSetFacts Geographic = Read(MakeVector(Dir.path(), QStringLiteral("nad83"),
                                                   Collection({Square(-100.5, 35.25, 0.5, R"("id":1)")}),
                                                   QStringLiteral("EPSG:4269")));

  // The three data sets take different branches of the record: a UTM grid system with attributes,
  // a map projection with rows and columns, and a geographic reference.
  for (const auto& [Name, Facts] : {std::pair{"vector", Vector}, {"grid", Grid}, {"geographic", Geographic}}) {
    SCOPED_TRACE(Name);
    const TFilled First = FillBytes(BareRecord(), Facts);
    EXPECT_FALSE(First.Plan.Changes.empty());
    const QString File = Dir.filePath(QStringLiteral("%1.xml").arg(Name));
    WriteTestFile(File, First.Bytes);
    // Definitions are for the author to write and are empty after a fill, so they are completed
    // before the schema is asked. This changes the file alone, not First.Bytes.
    WriteAuthorsPart(File);
    EXPECT_EQ(S(SchemaErrors(File)), "");

    // Starts from the filled bytes without the author's part. An empty plan shows that the values
    // read back equal those the data give, including how numbers are written.
    const TFilled Second = FillBytes(First.Bytes, Facts);
    EXPECT_TRUE(Second.Plan.Changes.empty()) << S(Second.Plan.Changes.front().Path);
    EXPECT_EQ(Second.Bytes, First.Bytes);
  }

  // The grid's values where the record keeps them.
  const TFilled Filled = FillBytes(BareRecord(), Grid);
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/spdoinfo/rastinfo/rowcount"), QStringLiteral("3"));
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/spdoinfo/rastinfo/colcount"), QStringLiteral("4"));
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/spref/horizsys/planar/mapproj/mapprojn"),
            QStringLiteral("Albers Conical Equal Area"));
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/spref/horizsys/planar/mapproj/albers/stdparll[2]"), QStringLiteral("45.5"));
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/spref/horizsys/planar/planci/coordrep/absres"), QStringLiteral("250"));
  // The expected text goes through the same formatter as the fill, since the transformed longitude
  // is no round number that could be written out here.
  EXPECT_EQ(Text(Filled.Bytes, "/metadata/idinfo/spdom/bounding/westbc"), FormatCsdgmNumber(Grid.Bounding->West));
  // The vector's attributes, with their domains, and the UTM zone.
  const TFilled Cells = FillBytes(BareRecord(), Vector);
  EXPECT_EQ(Text(Cells.Bytes, "/metadata/eainfo/detailed/enttyp/enttypl"), QStringLiteral("cells"));
  // The values are sorted, so drain is the first edom and well the second.
  EXPECT_EQ(Text(Cells.Bytes, "/metadata/eainfo/detailed/attr[attrlabl='kind']/attrdomv/edom[2]/edomv"),
            QStringLiteral("well"));
  // The highest rate is 0.5 × 4 = 2, written without decimals.
  EXPECT_EQ(Text(Cells.Bytes, "/metadata/eainfo/detailed/attr[attrlabl='rate']/attrdomv/rdom/rdommax"),
            QStringLiteral("2"));
  EXPECT_EQ(Text(Cells.Bytes, "/metadata/spref/horizsys/planar/gridsys/utm/utmzone"), QStringLiteral("14"));
  EXPECT_EQ(Text(Cells.Bytes, "/metadata/spdoinfo/ptvctinf/sdtsterm/ptvctcnt"), QStringLiteral("5"));
}

TEST(MetaDataFill, ValuesTheAuthorGaveAreOfferedButNotChosen) {
  TDataSetFacts Facts;
  // The facts are built by hand, so this test needs no geospatial programs. The order is west,
  // east, north, south.
  Facts.Bounding = TGeographicBox{-100.5, -100, 35.75, 35.25};
  Facts.Reference = TSpatialReferenceFacts{};
  Facts.Reference->Geographic = true;
  Facts.Reference->HorizontalDatum = QStringLiteral("North American Datum of 1983");
  TLayerFacts Layer;
  Layer.Name = QStringLiteral("wells");
  Layer.Fields.append(TFieldFacts{QStringLiteral("depth"), fdkRange, QStringLiteral("1"), QStringLiteral("90"), {}});
  Facts.Layers.append(Layer);
  // The record is made to meet the facts in different ways: an equal west side, a different east
  // side, no north or south, planar coordinates against geographic facts, and an unrepresentable
  // domain where the facts have a range.
  const QByteArray Record =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><metadata><idinfo><spdom><bounding><westbc>-100.5</westbc>"
      "<eastbc>-99</eastbc></bounding></spdom></idinfo>"
      "<spref><horizsys><planar><planci><plance>coordinate pair</plance><plandu>meters</plandu></planci></planar>"
      "</horizsys></spref>"
      "<eainfo><detailed><enttyp><enttypl>wells</enttypl><enttypd>Wells of the model</enttypd></enttyp>"
      "<attr><attrlabl>depth</attrlabl><attrdef>Depth of the well</attrdef><attrdomv><udom>Any depth</udom>"
      "</attrdomv></attr></detailed></eainfo></metadata>";
  TMetaDataRecord Source(CsdgmCatalogRootBuilder());
  QString Error;
  ASSERT_TRUE(Source.OpenBytes(Record, QStringLiteral("record.xml"), Error)) << S(Error);
  TFillPlan Plan;
  ASSERT_TRUE(PlanRecordFill(Source, Facts, flsAll, Plan, Error)) << S(Error);

  // The same west side is no change; the east one the author gave is offered unchosen; the
  // missing north is chosen.
  EXPECT_EQ(ChangeAt(Plan, "metadata/idinfo/spdom/bounding/westbc"), nullptr);
  const TFillChange* East = ChangeAt(Plan, "metadata/idinfo/spdom/bounding/eastbc");
  ASSERT_NE(East, nullptr);
  EXPECT_EQ(East->ID, QStringLiteral("1.5.1.2"));
  EXPECT_EQ(East->Old, QStringLiteral("-99"));
  EXPECT_EQ(East->New, QStringLiteral("-100"));
  // Given marks a change that would replace something the author wrote. It is what keeps a change
  // out of the default choice.
  EXPECT_TRUE(East->Given);
  const TFillChange* North = ChangeAt(Plan, "metadata/idinfo/spdom/bounding/northbc");
  ASSERT_NE(North, nullptr);
  EXPECT_FALSE(North->Given);
  // Geographic where the record says planar: offered, naming what it would replace.
  const TFillChange* Unit = ChangeAt(Plan, "metadata/spref/horizsys/geograph/geogunit");
  ASSERT_NE(Unit, nullptr);
  // In parentheses stands the name of the alternative that would go, as there is no old value at
  // this very path. The same form is used for the domain below.
  EXPECT_EQ(Unit->Old, QStringLiteral("(Planar)"));
  EXPECT_TRUE(Unit->Given);
  // The range where the author wrote an unrepresentable domain, found by the labels.
  const TFillChange* Minimum =
      ChangeAt(Plan, "metadata/eainfo/detailed[1]/attr[1]/attrdomv[1]/rdom[1]/rdommin");
  ASSERT_NE(Minimum, nullptr);
  // The layer is matched by wells and the field by depth, so the range is planned inside the
  // existing attribute instead of a second one beside it.
  EXPECT_TRUE(Minimum->Given);
  EXPECT_EQ(Minimum->Old, QStringLiteral("(Unrepresentable Domain)"));

  // The default choice keeps everything the author wrote.
  QByteArray Bytes;
  // The changes not chosen must leave no trace, so the planar reference and the author's domain
  // are still there while the missing north is added.
  ASSERT_TRUE(FilledRecordBytes(Source, Plan, Plan.DefaultSelection(), Bytes, Error)) << S(Error);
  EXPECT_EQ(Text(Bytes, "/metadata/idinfo/spdom/bounding/eastbc"), QStringLiteral("-99"));
  EXPECT_EQ(Text(Bytes, "/metadata/idinfo/spdom/bounding/northbc"), QStringLiteral("35.75"));
  EXPECT_EQ(Text(Bytes, "/metadata/spref/horizsys/planar/planci/plandu"), QStringLiteral("meters"));
  EXPECT_EQ(Text(Bytes, "/metadata/eainfo/detailed/attr/attrdomv/udom"), QStringLiteral("Any depth"));
  EXPECT_EQ(Text(Bytes, "/metadata/eainfo/detailed/enttyp/enttypd"), QStringLiteral("Wells of the model"));

  // Choosing everything replaces the other alternatives.
  ASSERT_TRUE(FilledRecordBytes(Source, Plan, std::vector<bool>(Plan.Changes.size(), true), Bytes, Error)) << S(Error);
  EXPECT_EQ(Text(Bytes, "/metadata/idinfo/spdom/bounding/eastbc"), QStringLiteral("-100"));
  EXPECT_EQ(Text(Bytes, "/metadata/spref/horizsys/geograph/geogunit"), QStringLiteral("Decimal degrees"));
  // The record can hold one of the two alternatives, so choosing the geographic unit removes the
  // planar branch. The same goes for udom once the range is in.
  EXPECT_EQ(Text(Bytes, "/metadata/spref/horizsys/planar/planci/plandu"), QString());
  EXPECT_EQ(Text(Bytes, "/metadata/eainfo/detailed/attr/attrdomv/rdom/rdommin"), QStringLiteral("1"));
  EXPECT_EQ(Text(Bytes, "/metadata/eainfo/detailed/attr/attrdomv/udom"), QString());
  // Only the domain is an alternative to be replaced. The definition beside it in the same
  // attribute survives even when everything is chosen.
  EXPECT_EQ(Text(Bytes, "/metadata/eainfo/detailed/attr/attrdef"), QStringLiteral("Depth of the well"));
}

TEST(MetaDataFill, SectionsTheDataCannotTellAreLeftWithTheReason) {
  TDataSetFacts Facts;
  Facts.BoundingNote = QStringLiteral("the data set has no spatial reference (no projection file)");
  Facts.ReferenceNote = Facts.BoundingNote;
  Facts.DirectReference = QStringLiteral("Vector");
  Facts.ObjectTypes.append({QStringLiteral("Point"), 3});
  pugi::xml_document Document;
  pugi::xml_node Metadata = Document.append_child("metadata");
  // The sections are flags and can be combined. PlanFill works on a bare node, so an empty
  // metadata element is enough here.
  const TFillPlan Plan = PlanFill(Metadata, Facts, flsBounding | flsReference | flsOrganization);
  // A note is made of the section's number and title, the reason from the facts and a full stop.
  // The organization section has data and so gets no note.
  EXPECT_EQ(Plan.Notes, (QStringList{
                            "1.5.1 Bounding Coordinates is left as it is: the data set has no spatial reference (no "
                            "projection file).",
                            "4 Spatial Reference Information is left as it is: the data set has no spatial reference "
                            "(no projection file)."}));
  for (const TFillChange& Change : Plan.Changes) EXPECT_EQ(Change.Section, flsOrganization) << S(Change.Path);
  // Only the sections asked for.
  EXPECT_TRUE(PlanFill(Metadata, Facts, flsEntities).Changes.empty());
}

// --- quenmark fill ---

TEST(FillCommand, DryRunPrintsTheChangesAndOutputWritesThem) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  const QString Data = MakeVector(Dir.path(), QStringLiteral("nad83"),
                                  Collection({Square(-100.5, 35.25, 0.5, R"("kind":"well")")}),
                                  QStringLiteral("EPSG:4269"));
  const QString RecordFile = Dir.filePath("record.xml");
  WriteTestFile(RecordFile, BareRecord());
  const QByteArray Before = ReadTestFile(RecordFile);

  const TProgramRun Dry = RunQuenmark({"fill", RecordFile, Data, "--dry-run", "--sections", "bounding"});
  EXPECT_EQ(Dry.ExitCode, 0) << S(Dry.Err);
  // The columns are the number, the path, the old value and the new one, separated by tabs. The
  // two tabs in a row are an empty old value, as the bare record has no bounding element.
  EXPECT_EQ(Dry.Out, QStringLiteral("1.5.1.1\tmetadata/idinfo/spdom/bounding/westbc\t\t-100.5\n"
                                    "1.5.1.2\tmetadata/idinfo/spdom/bounding/eastbc\t\t-100\n"
                                    "1.5.1.3\tmetadata/idinfo/spdom/bounding/northbc\t\t35.75\n"
                                    "1.5.1.4\tmetadata/idinfo/spdom/bounding/southbc\t\t35.25\n"));
  EXPECT_EQ(ReadTestFile(RecordFile), Before);

  // Without -o nothing is written over the record.
  const TProgramRun NoOutput = RunQuenmark({"fill", RecordFile, Data});
  // Exit code 2 is for a wrong command line, here a missing output and below an unknown section
  // name. A data set that cannot be read gives 1 instead.
  EXPECT_EQ(NoOutput.ExitCode, 2);
  EXPECT_EQ(ReadTestFile(RecordFile), Before);
  const TProgramRun BadSection = RunQuenmark({"fill", RecordFile, Data, "--dry-run", "--sections", "bounds"});
  EXPECT_EQ(BadSection.ExitCode, 2);
  EXPECT_TRUE(BadSection.Err.contains("unknown section \"bounds\"")) << S(BadSection.Err);

  const QString Out = Dir.filePath("out.xml");
  const TProgramRun Write = RunQuenmark({"fill", RecordFile, Data, "-o", Out});
  EXPECT_EQ(Write.ExitCode, 0) << S(Write.Err);
  EXPECT_EQ(Text(ReadTestFile(Out), "/metadata/spref/horizsys/geodetic/horizdn"),
            QStringLiteral("North American Datum of 1983"));
  EXPECT_EQ(Text(ReadTestFile(Out), "/metadata/eainfo/detailed/attr/attrdomv/edom/edomv"), QStringLiteral("well"));
  // A dry run on the file just written prints nothing, so what the command saved is read back as
  // equal to the data.
  const TProgramRun Again = RunQuenmark({"fill", Out, Data, "--dry-run"});
  EXPECT_EQ(Again.ExitCode, 0) << S(Again.Err);
  EXPECT_EQ(Again.Out, QString());

  // A data set that cannot be read: the message, nothing written.
  const TProgramRun Missing = RunQuenmark({"fill", RecordFile, Dir.filePath("none.shp"), "-o", Dir.filePath("x.xml")});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_TRUE(Missing.Err.startsWith("error: ")) << S(Missing.Err);
  // The output must not even be created when the data set fails to read.
  EXPECT_FALSE(QFile::exists(Dir.filePath("x.xml")));
}

}  // namespace
