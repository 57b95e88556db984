// A new modelgeoref.txt takes its corners, datum and projection from the layout's georef
// shapefile (made here by ogr2ogr; the corners checked against gdaltransform of the outline's
// vertices); without one, or when it cannot be read, the plain outline is written and the
// reason told.
#include "TestHelpers.h"

#include "project/ProjectActionsUnit.h"

#include <QPointF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A one-polygon shapefile of the ring APoints ("x y" pairs, closed by the test).
QString MakeOutline(const QString& ADir, const QString& AName, const QList<QPointF>& APoints, const QString& ASrs) {
  QString Ring;
  // GeoJSON wants a ring whose last point repeats its first, so the first point is appended: four
  // corners give five positions. APoints must hold at least one point, since front() is taken
  // without a check.
  for (const QPointF& Point : APoints + QList<QPointF>{APoints.front()}) {
    // Fixed notation with three decimals writes 508660.254 in full and keeps large coordinates out
    // of exponent form; the comma goes before every pair but the first.
    Ring += QStringLiteral("%1[%2,%3]").arg(Ring.isEmpty() ? "" : ",").arg(Point.x(), 0, 'f', 3).arg(Point.y(), 0, 'f', 3);
  }
  const QString Source = ADir + u'/' + AName + QStringLiteral(".geojson");
  WriteTestFile(Source, QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"id":1},)"
                                       R"("geometry":{"type":"Polygon","coordinates":[[%1]]}}]})")
                            .arg(Ring)
                            .toUtf8());
  const QString Target = ADir + u'/' + AName + QStringLiteral(".shp");
  // -a_srs only labels the coordinates with ASrs and moves nothing, although GeoJSON is by default
  // read as longitude and latitude; UTM meters therefore reach the shapefile unchanged. ogr2ogr
  // takes the target before the source.
  const TProgramRun Run = RunProgram(QStringLiteral("ogr2ogr"), {Target, Source, QStringLiteral("-a_srs"), ASrs});
  // A function that returns a value cannot use ASSERT_, so a failed run is recorded here and the
  // path is still returned.
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  return Target;
}

// gdaltransform's longitude and latitude of a point.
QPointF Geographic(const QPointF& APoint, const QString& ASrs, const QString& AGeographic) {
  // The point goes in on standard input as one "x y" line. -output_xy drops the height from the
  // answer, which leaves the two numbers counted below.
  const TProgramRun Run = RunProgram(
      QStringLiteral("gdaltransform"),
      {QStringLiteral("-output_xy"), QStringLiteral("-s_srs"), ASrs, QStringLiteral("-t_srs"), AGeographic},
      QStringLiteral("%1 %2\n").arg(APoint.x(), 0, 'f', 3).arg(APoint.y(), 0, 'f', 3).toUtf8());
  const QStringList Parts = Run.Out.simplified().split(u' ');
  EXPECT_EQ(Parts.size(), 2) << S(Run.Out) << S(Run.Err);
  return Parts.size() == 2 ? QPointF(Parts[0].toDouble(), Parts[1].toDouble()) : QPointF();
}

QStringList Lines(const QString& AFile) {
  // Only CRLF separates lines, and blank lines are dropped, so an index such as Datum + 1 below
  // means the next line with text.
  return QString::fromUtf8(ReadTestFile(AFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void ExpectCorner(const QStringList& ALines, const QString& AName, const QPointF& AExpected) {
  for (const QString& Line : ALines) {
    if (!Line.startsWith(AName)) continue;
    const QStringList Parts = Line.mid(AName.size()).simplified().split(u' ');
    // ASSERT_ leaves only this helper, not the test that called it, so the other corners are still
    // checked.
    ASSERT_EQ(Parts.size(), 2) << S(Line);
    // 2e-6 degrees is about 0.2 m on the ground in latitude, which leaves room for the rounding of
    // both texts.
    EXPECT_NEAR(Parts[0].toDouble(), AExpected.x(), 2e-6) << S(Line);
    EXPECT_NEAR(Parts[1].toDouble(), AExpected.y(), 2e-6) << S(Line);
    return;
  }
  ADD_FAILURE() << "no line " << S(AName);
}

TEST(ModelGeorefOutline, ARotatedGridGivesItsFourCornersDatumAndProjection) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  // A grid rotated by about 30 degrees in UTM zone 14N.
  const QPointF LowerLeft(500000, 3500000), LowerRight(508660.254, 3505000), UpperRight(503660.254, 3513660.254),
      UpperLeft(495000, 3508660.254);
  // The sides run (8660.254, 5000) and (-5000, 8660.254), so each is 10000 m long and they meet at
  // a right angle. The ring is given counterclockwise from the lower left corner.
  const QString Georef =
      MakeOutline(Dir.path(), QStringLiteral("grid"), {LowerLeft, LowerRight, UpperRight, UpperLeft}, "EPSG:26914");
  const QString Target = Dir.filePath("modelgeoref.txt");
  QString Error, Note;
  ASSERT_TRUE(PrepareModelGeorefToEdit(Target, Georef, Error, Note)) << S(Error);
  EXPECT_EQ(Note, QString());
  const QStringList Text = Lines(Target);
  ASSERT_GE(Text.size(), 10);
  // The references of the plain outline come first, as they stand.
  EXPECT_TRUE(ReadTestFile(Target).startsWith((ModelGeorefTemplate().mid(0, 6).join(QStringLiteral("\r\n")) +
                                               QStringLiteral("\r\n")).toUtf8()));
  // indexOf matches the whole line and gives -1 when there is none. The lines after it are read
  // with value(), which yields an empty string past the end, so a short file fails the comparison
  // and does not crash.
  const int Datum = Text.indexOf(QStringLiteral("# Datum"));
  ASSERT_GE(Datum, 0);
  EXPECT_EQ(Text.value(Datum + 1), QStringLiteral("North American Datum of 1983"));
  EXPECT_EQ(Text.value(Datum + 2), QStringLiteral("# Projection"));
  EXPECT_TRUE(Text.value(Datum + 3).startsWith(
      QStringLiteral("Universal Transverse Mercator, zone 14 north; Transverse Mercator (Scale Factor at Central "
                     "Meridian 0.9996, Longitude of Central Meridian -99")))
      << S(Text.value(Datum + 3));
  EXPECT_TRUE(Text.value(Datum + 3).endsWith(QStringLiteral("; planar units: meters")));
  // EPSG:4269 is the geographic system on the same datum as EPSG:26914, so the expected corners
  // are unprojected without a datum shift. The names carry their padding to twelve characters, as
  // in the file.
  ExpectCorner(Text, "upper_left  ", Geographic(UpperLeft, "EPSG:26914", "EPSG:4269"));
  ExpectCorner(Text, "upper_right ", Geographic(UpperRight, "EPSG:26914", "EPSG:4269"));
  ExpectCorner(Text, "lower_right ", Geographic(LowerRight, "EPSG:26914", "EPSG:4269"));
  ExpectCorner(Text, "lower_left  ", Geographic(LowerLeft, "EPSG:26914", "EPSG:4269"));

  // An existing file is kept as it is.
  WriteTestFile(Target, "mine");
  ASSERT_TRUE(PrepareModelGeorefToEdit(Target, Georef, Error, Note));
  EXPECT_EQ(ReadTestFile(Target), QByteArray("mine"));
}

TEST(ModelGeorefOutline, AnOutlineOfAnotherShapeGivesTheCornersOfItsExtent) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  const QString Georef = MakeOutline(Dir.path(), QStringLiteral("pentagon"),
                                     {{-100, 35}, {-99, 35}, {-98.5, 35.5}, {-99, 36}, {-100, 36}}, "EPSG:4269");
  const QString Target = Dir.filePath("modelgeoref.txt");
  QString Error, Note;
  ASSERT_TRUE(PrepareModelGeorefToEdit(Target, Georef, Error, Note)) << S(Error);
  const QStringList Text = Lines(Target);
  EXPECT_TRUE(Text.contains(QStringLiteral("# The outline is no quadrilateral: the corners are those of its extent.")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Geographic coordinates (longitude and latitude)")));
  ExpectCorner(Text, "upper_left  ", {-100, 36});
  // The extent runs from -100 to -98.5 and from 35 to 36. The point (-98.5, 35) is no vertex of
  // the pentagon, so only the extent can give it.
  ExpectCorner(Text, "lower_right ", {-98.5, 35});
}

TEST(ModelGeorefOutline, WithoutAReadableGeorefShapefileThePlainOutlineIsWritten) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Dir;
  const QString Bare = MakeOutline(Dir.path(), QStringLiteral("bare"), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "EPSG:4269");
  // Without its .prj the shapefile keeps its geometry but no longer tells its coordinate system.
  ASSERT_TRUE(QFile::remove(Dir.filePath("bare.prj")));
  const QByteArray Plain = "# Reference 1\r\n# Include the reference to the model documentation report and doi.\r\n\r\n"
                           "# Reference 2\r\n# Include the reference to the model data release and doi.\r\n# Datum\r\n\r\n"
                           "upper_left  \r\nupper_right \r\nlower_right \r\nlower_left  \r\n";
  struct TCase {
    const char* Name;
    QString Georef;
    const char* Note;
  } Cases[] = {
      {"no georef shapefile", QString(), ""},
      {"no projection file", Bare, "has no spatial reference"},
      {"missing", Dir.filePath("missing.shp"), "cannot be read as an outline"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case has its own target, because a file left by the case before would be kept and not
    // written anew.
    const QString Target = Dir.filePath(QStringLiteral("%1.txt").arg(Case.Name));
    QString Error, Note;
    // The call succeeds in all three cases; trouble with the shapefile is told in Note and not by
    // a failed return.
    ASSERT_TRUE(PrepareModelGeorefToEdit(Target, Case.Georef, Error, Note)) << S(Error);
    EXPECT_EQ(ReadTestFile(Target), Plain);
    if (*Case.Note == '\0') {
      EXPECT_EQ(Note, QString());
    } else {
      EXPECT_TRUE(Note.startsWith(QStringLiteral("The corners, datum and projection of modelgeoref.txt could not be "
                                                 "taken from the georef shapefile: ")))
          << S(Note);
      EXPECT_TRUE(Note.contains(QString::fromUtf8(Case.Note))) << S(Note);
    }
  }
}

}  // namespace
