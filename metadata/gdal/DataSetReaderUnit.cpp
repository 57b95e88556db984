/*
 * Gathers the facts a metadata record needs from a vector or raster data set through GDAL, and
 * reads an outline layer's four corners as geographic coordinates. The main entry point opens the
 * file once and takes either the raster path, which works from the header alone, or the vector
 * path, which also scans the features of the layers. A feature scan is split into runs on several
 * threads; each run fills a scan of its own, and these are merged once the threads have ended. The
 * runs share just a stop flag and a counter of features read, from which the calling thread
 * reports progress. Results are built in local objects and handed to the caller on success, so a
 * failure leaves the caller's facts as they were.
 */
#include "DataSetReaderUnit.h"

#include "CatalogDataUnit.h"
#include "CsdgmValuesUnit.h"
#include "FieldScanUnit.h"
#include "ShapefileRecordsUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps the library's own messages off the terminal while a data set is read; the last one
// is kept for ours.
class TQuietErrors {
 public:
  // GDAL keeps its stack of error handlers and its last message per thread, so one object covers
  // just the thread that made it. That is why TRuns makes another inside each of its threads.
  TQuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Clears what an earlier call left behind; otherwise LastMessage could give an old, unrelated
    // reason for a failure that set none.
    CPLErrorReset();
  }
  // The pop must match this object's own push, on the same thread and in reverse order of
  // construction, so an object of this class belongs in a local variable.
  ~TQuietErrors() { CPLPopErrorHandler(); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;
  static QString LastMessage() { return QString::fromUtf8(CPLGetLastErrorMsg()).trimmed(); }
};

void RegisterDrivers() {
  // The flag lets both entry points call this freely, also from several threads at once: later
  // callers wait until the first registration has ended, and then do nothing.
  static std::once_flag Once;
  std::call_once(Once, [] { GDALAllRegister(); });
}

// GDAL data sets are released with GDALClose. The unique_ptr skips this for a null pointer, so a
// failed open needs no special case.
struct TDatasetCloser {
  void operator()(GDALDataset* ADataset) const { GDALClose(ADataset); }
};
using TDatasetPtr = std::unique_ptr<GDALDataset, TDatasetCloser>;

struct TTransformDeleter {
  // The transformation is handed back to GDAL's own destroy function, so that the library that
  // allocated it also frees it.
  void operator()(OGRCoordinateTransformation* ATransform) const {
    OGRCoordinateTransformation::DestroyCT(ATransform);
  }
};
using TTransformPtr = std::unique_ptr<OGRCoordinateTransformation, TTransformDeleter>;

// The box of an extent in the reference's own geographic coordinates, its edges densified so
// that a projected rectangle's curved sides are followed. False with the reason when the
// projection cannot be inverted.
bool GeographicBox(const OGRSpatialReference& ASource, double AMinX, double AMinY, double AMaxX, double AMaxY,
                   TGeographicBox& ABox, QString& AError, const QString& AName) {
  // The reference passed in is const and belongs to a layer or data set, so the axis order is
  // changed on a copy.
  OGRSpatialReference Source(ASource);
  // Makes x the easting or longitude and y the northing or latitude, whatever order the
  // reference's authority defines. Without it a reference defined latitude first would give
  // swapped results.
  Source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference Geographic;
  // Taking the geographic part of the source itself keeps its datum, so the degrees are on the
  // data's own datum and no datum shift is applied.
  Geographic.CopyGeogCSFrom(&Source);
  Geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const QString NoInverse =
      QStringLiteral("The projection of \"%1\" has no inverse: its extent cannot be given in geographic "
                     "degrees. Nothing was changed.")
          .arg(AName);
  TTransformPtr Transform(OGRCreateCoordinateTransformation(&Source, &Geographic));
  if (!Transform) {
    AError = NoInverse;
    return false;
  }
  double West = 0, South = 0, East = 0, North = 0;
  // 21 is the number of points added along each edge before transforming. The finiteness test
  // catches a result that is reported as a success but holds infinity or NaN, which would
  // otherwise reach the record as a coordinate.
  if (!Transform->TransformBounds(AMinX, AMinY, AMaxX, AMaxY, &West, &South, &East, &North, 21) ||
      !std::isfinite(West) || !std::isfinite(East) || !std::isfinite(North) || !std::isfinite(South)) {
    AError = NoInverse;
    return false;
  }
  // The box takes its edges as west, east, north, south, while TransformBounds gives them as west,
  // south, east, north.
  ABox = TGeographicBox{West, East, North, South};
  return true;
}

// The first box is taken whole, because an unset total has no edges to compare with; starting from
// zeros would wrongly draw the point 0, 0 into the result.
void Include(std::optional<TGeographicBox>& ATotal, const TGeographicBox& ABox) {
  if (!ATotal) {
    ATotal = ABox;
    return;
  }
  ATotal->West = std::min(ATotal->West, ABox.West);
  ATotal->East = std::max(ATotal->East, ABox.East);
  ATotal->North = std::max(ATotal->North, ABox.North);
  ATotal->South = std::min(ATotal->South, ABox.South);
}

// --- The spatial reference in the record's terms ---

QString WithSpaces(const char* AName) {
  // A null name becomes an empty text. Underscores turn into spaces and runs of blanks shrink to
  // one, so "Lambert_Conformal_Conic" becomes "Lambert Conformal Conic".
  return QString::fromUtf8(AName != nullptr ? AName : "").replace(u'_', u' ').simplified();
}

// Brings the spellings of the common datums to one wording and passes other names on with spaces.
// ReferenceFacts relies on the wording: it tells the two state plane systems apart by whether this
// result ends in 1983 or 1927.
QString DatumName(const char* AName) {
  const QString Name = QString::fromUtf8(AName != nullptr ? AName : "");
  const bool NorthAmerican = Name.contains(QLatin1String("North_American"), Qt::CaseInsensitive) ||
                             Name.startsWith(QLatin1String("NAD"), Qt::CaseInsensitive);
  if (NorthAmerican && Name.contains(QLatin1String("1983"))) return QStringLiteral("North American Datum of 1983");
  if (NorthAmerican && Name.contains(QLatin1String("1927"))) return QStringLiteral("North American Datum of 1927");
  if (Name.contains(QLatin1String("WGS_1984"), Qt::CaseInsensitive) || Name.compare(QLatin1String("WGS84")) == 0 ||
      Name.contains(QLatin1String("World_Geodetic_System_1984"), Qt::CaseInsensitive))
    return QStringLiteral("World Geodetic System of 1984");
  QString Spaced = WithSpaces(AName);
  // Projection files in the ESRI style put "D_" before a datum's name, which is "D " by now:
  // "D_European_1950" gives "European 1950".
  if (Spaced.startsWith(QLatin1String("D "))) Spaced = Spaced.mid(2);
  return Spaced;
}

// Spaces are put in first, so "GRS_1980" and "GRS 1980" meet the same comparison. A name that is
// not known here is returned with its spaces.
QString EllipsoidName(const char* AName) {
  const QString Name = WithSpaces(AName);
  if (Name.compare(QLatin1String("GRS 1980"), Qt::CaseInsensitive) == 0 ||
      Name.compare(QLatin1String("GRS80"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Geodetic Reference System 80");
  if (Name.compare(QLatin1String("Clarke 1866"), Qt::CaseInsensitive) == 0) return QStringLiteral("Clarke 1866");
  return Name;
}

QString LinearUnitsName(const OGRSpatialReference& AReference) {
  const char* Name = nullptr;
  // The factor is the number of metres in one unit. The choice is made by this number and not by
  // the unit's name, whose spelling varies between files.
  const double Factor = AReference.GetLinearUnits(&Name);
  if (std::abs(Factor - 1.0) < 1e-12) return QStringLiteral("meters");
  if (std::abs(Factor - 0.3048) < 1e-12) return QStringLiteral("international feet");
  // A survey foot is 1200/3937 = 0.3048006096 m, about 0.0000006 m more than the international
  // foot. The tolerance of 1e-12 is far below that difference, so the two cannot be confused.
  if (std::abs(Factor - 1200.0 / 3937.0) < 1e-12) return QStringLiteral("survey feet");
  return WithSpaces(Name);
}

// How one projection method of the library maps to the record's element: its name, its tag,
// and its parameters (the library's parameter name for each of the element's children).
struct TProjectionMapping {
  // Compared without regard to letter case with the PROJECTION name of the reference.
  const char* Method;
  const char* Name;
  const char* Tag;
  // The order here is the order in which the parameters reach the record. A tag may stand twice: a
  // conic projection lists "stdparll" once for each of its two standard parallels.
  std::vector<std::pair<const char*, const char*>> Parameters;  // tag, library's parameter
};

const std::vector<TProjectionMapping>& ProjectionMappings() {
  // Each method has one row, so the first match in FillProjection is the only one. Two methods may
  // share a tag, as the two forms of Mercator do: one gives a scale factor at the equator, the
  // other a standard parallel.
  static const std::vector<TProjectionMapping> Mappings{
      {SRS_PT_ALBERS_CONIC_EQUAL_AREA, "Albers Conical Equal Area", "albers",
       {{"stdparll", SRS_PP_STANDARD_PARALLEL_1}, {"stdparll", SRS_PP_STANDARD_PARALLEL_2},
        {"longcm", SRS_PP_LONGITUDE_OF_CENTER}, {"latprjo", SRS_PP_LATITUDE_OF_CENTER},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_LAMBERT_CONFORMAL_CONIC_2SP, "Lambert Conformal Conic", "lambertc",
       {{"stdparll", SRS_PP_STANDARD_PARALLEL_1}, {"stdparll", SRS_PP_STANDARD_PARALLEL_2},
        {"longcm", SRS_PP_CENTRAL_MERIDIAN}, {"latprjo", SRS_PP_LATITUDE_OF_ORIGIN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_TRANSVERSE_MERCATOR, "Transverse Mercator", "transmer",
       {{"sfctrmer", SRS_PP_SCALE_FACTOR}, {"longcm", SRS_PP_CENTRAL_MERIDIAN},
        {"latprjo", SRS_PP_LATITUDE_OF_ORIGIN}, {"feast", SRS_PP_FALSE_EASTING},
        {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_MERCATOR_1SP, "Mercator", "mercator",
       {{"sfequat", SRS_PP_SCALE_FACTOR}, {"longcm", SRS_PP_CENTRAL_MERIDIAN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_MERCATOR_2SP, "Mercator", "mercator",
       {{"stdparll", SRS_PP_STANDARD_PARALLEL_1}, {"longcm", SRS_PP_CENTRAL_MERIDIAN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_POLYCONIC, "Polyconic", "polycon",
       {{"longcm", SRS_PP_CENTRAL_MERIDIAN}, {"latprjo", SRS_PP_LATITUDE_OF_ORIGIN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_EQUIDISTANT_CONIC, "Equidistant Conic", "equicon",
       {{"stdparll", SRS_PP_STANDARD_PARALLEL_1}, {"stdparll", SRS_PP_STANDARD_PARALLEL_2},
        {"longcm", SRS_PP_LONGITUDE_OF_CENTER}, {"latprjo", SRS_PP_LATITUDE_OF_CENTER},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_EQUIRECTANGULAR, "Equirectangular", "equirect",
       {{"stdparll", SRS_PP_STANDARD_PARALLEL_1}, {"longcm", SRS_PP_CENTRAL_MERIDIAN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_LAMBERT_AZIMUTHAL_EQUAL_AREA, "Lambert Azimuthal Equal Area", "lamberta",
       {{"longpc", SRS_PP_LONGITUDE_OF_CENTER}, {"latprjc", SRS_PP_LATITUDE_OF_CENTER},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_AZIMUTHAL_EQUIDISTANT, "Azimuthal Equidistant", "azimequi",
       {{"longcm", SRS_PP_LONGITUDE_OF_CENTER}, {"latprjo", SRS_PP_LATITUDE_OF_CENTER},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_ORTHOGRAPHIC, "Orthographic", "orthogr",
       {{"longpc", SRS_PP_CENTRAL_MERIDIAN}, {"latprjc", SRS_PP_LATITUDE_OF_ORIGIN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_GNOMONIC, "Gnomonic", "gnomonic",
       {{"longpc", SRS_PP_CENTRAL_MERIDIAN}, {"latprjc", SRS_PP_LATITUDE_OF_ORIGIN},
        {"feast", SRS_PP_FALSE_EASTING}, {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_SINUSOIDAL, "Sinusoidal", "sinusoid",
       {{"longcm", SRS_PP_LONGITUDE_OF_CENTER}, {"feast", SRS_PP_FALSE_EASTING},
        {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_MILLER_CYLINDRICAL, "Miller Cylindrical", "miller",
       {{"longcm", SRS_PP_LONGITUDE_OF_CENTER}, {"feast", SRS_PP_FALSE_EASTING},
        {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_ROBINSON, "Robinson", "robinson",
       {{"longpc", SRS_PP_LONGITUDE_OF_CENTER}, {"feast", SRS_PP_FALSE_EASTING},
        {"fnorth", SRS_PP_FALSE_NORTHING}}},
      {SRS_PT_VANDERGRINTEN, "van der Grinten", "vdgrin",
       {{"longcm", SRS_PP_CENTRAL_MERIDIAN}, {"feast", SRS_PP_FALSE_EASTING},
        {"fnorth", SRS_PP_FALSE_NORTHING}}},
  };
  return Mappings;
}

// The projection's name and parameters: the record's element for the method, or, for a
// method it has none for, the parameter element with the false easting and northing and the
// full definition as the other projection's definition.
void FillProjection(const OGRSpatialReference& AReference, TSpatialReferenceFacts& AFacts) {
  // The name is null when the reference has no projection node; it then matches no row, and the
  // generic element below gets an empty name.
  const char* Method = AReference.GetAttrValue("PROJECTION");
  const QString MethodName = QString::fromUtf8(Method != nullptr ? Method : "");
  for (const TProjectionMapping& Mapping : ProjectionMappings()) {
    if (MethodName.compare(QLatin1String(Mapping.Method), Qt::CaseInsensitive) != 0) continue;
    AFacts.ProjectionName = QString::fromUtf8(Mapping.Name);
    AFacts.ProjectionTag = QString::fromUtf8(Mapping.Tag);
    for (const auto& [Tag, Parameter] : Mapping.Parameters) {
      // Parameters are appended, not replaced, so the facts passed in must not hold a projection
      // already. ReferenceFacts passes fresh ones.
      AFacts.ProjectionParameters.append({QString::fromUtf8(Tag), AReference.GetNormProjParm(Parameter, 0.0)});
    }
    return;
  }
  AFacts.ProjectionName = WithSpaces(Method);
  AFacts.ProjectionTag = QStringLiteral("mapprojp");
  // Zero stands for a false easting or northing that the reference does not state.
  AFacts.ProjectionParameters.append({QStringLiteral("feast"), AReference.GetNormProjParm(SRS_PP_FALSE_EASTING, 0.0)});
  AFacts.ProjectionParameters.append({QStringLiteral("fnorth"), AReference.GetNormProjParm(SRS_PP_FALSE_NORTHING, 0.0)});
}

// The state plane zone (FIPS number) where the reference is one, from the name a shapefile's
// projection file gives it ("..._StatePlane_Texas_Central_FIPS_4203_Feet").
QString StatePlaneZone(const OGRSpatialReference& AReference) {
  char* Wkt = nullptr;
  // The zone number is part of the name in the ESRI form of the text, so that form is asked for by
  // name. The list of options must end with a null pointer.
  const char* const Options[] = {"FORMAT=WKT1_ESRI", nullptr};
  if (AReference.exportToWkt(&Wkt, Options) != OGRERR_NONE || Wkt == nullptr) {
    // The text may have been allocated even when the export reports an error; CPLFree accepts null
    // as well.
    CPLFree(Wkt);
    return QString();
  }
  const QString Text = QString::fromUtf8(Wkt);
  CPLFree(Wkt);
  // Excluding quotes between the parts keeps the match inside the coordinate system's own name.
  // PROJCS["NAD_1983_StatePlane_Texas_Central_FIPS_4203_Feet" gives "4203"; the four digits are
  // kept as text, so a leading zero survives.
  static const QRegularExpression Zone(QStringLiteral(R"(^PROJCS\["[^"]*StatePlane_[^"]*_FIPS_(\d{4}))"));
  const auto Match = Zone.match(Text);
  return Match.hasMatch() ? Match.captured(1) : QString();
}

// Fills the planar facts just for a reference that is not geographic, and the datum and ellipsoid
// for both kinds. Of the grid systems UTM is tried first, then state plane; a projection that is
// neither keeps an empty grid system name.
TSpatialReferenceFacts ReferenceFacts(const OGRSpatialReference& AReference) {
  TSpatialReferenceFacts Facts;
  Facts.Geographic = AReference.IsGeographic();
  if (!Facts.Geographic) {
    int North = 0;
    const int Utm = AReference.GetUTMZone(&North);
    // Must come before the state plane test below, which looks at the projection tag set here.
    FillProjection(AReference, Facts);
    if (Utm != 0) {
      Facts.GridSystemName = QStringLiteral("Universal Transverse Mercator");
      // The sign carries the hemisphere: zone 33 south is stored as -33. ProjectionWords reads it
      // back the same way.
      Facts.UtmZone = North != 0 ? Utm : -Utm;
    } else {
      Facts.SpcsZone = StatePlaneZone(AReference);
      static const QStringList SpcsProjections{"lambertc", "transmer", "obqmerc", "polycon"};
      // The name alone does not decide: the projection must also be one of those listed and the
      // datum one of the two that have a state plane system. Otherwise the zone is cleared, so
      // that a zone is never left without a grid system name.
      if (!Facts.SpcsZone.isEmpty() && SpcsProjections.contains(Facts.ProjectionTag)) {
        const QString Datum = DatumName(AReference.GetAttrValue("DATUM"));
        if (Datum.endsWith(QLatin1String("1983")))
          Facts.GridSystemName = QStringLiteral("State Plane Coordinate System 1983");
        else if (Datum.endsWith(QLatin1String("1927")))
          Facts.GridSystemName = QStringLiteral("State Plane Coordinate System 1927");
        else
          Facts.SpcsZone.clear();
      } else {
        Facts.SpcsZone.clear();
      }
    }
    // This is the form for vector data; ReadRaster replaces it for an unrotated grid, whose
    // positions are given by row and column.
    Facts.PlanarEncoding = QStringLiteral("coordinate pair");
    Facts.PlanarUnits = LinearUnitsName(AReference);
  }
  Facts.HorizontalDatum = DatumName(AReference.GetAttrValue("DATUM"));
  Facts.Ellipsoid = EllipsoidName(AReference.GetAttrValue("SPHEROID"));
  Facts.SemiMajorAxis = AReference.GetSemiMajor();
  Facts.DenominatorOfFlattening = AReference.GetInvFlattening();
  return Facts;
}

// --- Fields ---

void ScanValue(TFieldScan& AScan, OGRFeature& AFeature, int AIndex) {
  // Unset and null fields leave no trace in the scan, so a column holding nothing else ends up
  // without a domain.
  if (!AFeature.IsFieldSetAndNotNull(AIndex)) return;
  switch (AScan.Type) {
    case OFTInteger:
    case OFTInteger64:
      AScan.AddInteger(AFeature.GetFieldAsInteger64(AIndex));
      break;
    case OFTReal: {
      const double Value = AFeature.GetFieldAsDouble(AIndex);
      // Infinity and NaN are passed over: they would spoil the minimum and maximum, and have no
      // meaning as the end of a range.
      if (std::isfinite(Value)) AScan.AddReal(Value);
      break;
    }
    case OFTDate:
    case OFTDateTime: {
      int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Zone = 0;
      float Second = 0;
      // A value that cannot be read as a date is skipped. The time of day is dropped, since the
      // range is given in days.
      if (AFeature.GetFieldAsDateTime(AIndex, &Year, &Month, &Day, &Hour, &Minute, &Second, &Zone))
        AScan.AddDateText(DateText(Year, Month, Day));
      break;
    }
    default: {
      // Once the field is known to have too many different values its texts are not used any more,
      // so the conversion to text is saved for the rest of the features.
      if (AScan.Many) break;
      const char* Text = AFeature.GetFieldAsString(AIndex);
      // Empty texts are treated like nulls, so an enumerated domain does not list a blank value.
      if (Text != nullptr && *Text != '\0') AScan.AddText(Text);
      break;
    }
  }
}

TFieldFacts FieldFacts(const TFieldScan& AScan) {
  TFieldFacts Facts;
  Facts.Name = AScan.Name;
  // No value was seen: the facts carry just the name, since the scan's minimum and maximum mean
  // nothing yet.
  if (!AScan.Any) return Facts;
  switch (AScan.Type) {
    case OFTInteger:
    case OFTInteger64:
      Facts.Domain = fdkRange;
      Facts.Minimum = QString::number(AScan.MinInteger);
      Facts.Maximum = QString::number(AScan.MaxInteger);
      break;
    case OFTReal:
      Facts.Domain = fdkRange;
      Facts.Minimum = FormatCsdgmNumber(AScan.MinReal);
      Facts.Maximum = FormatCsdgmNumber(AScan.MaxReal);
      break;
    case OFTDate:
    case OFTDateTime:
      Facts.Domain = fdkRange;
      Facts.Minimum = QString::fromStdString(AScan.MinText);
      Facts.Maximum = QString::fromStdString(AScan.MaxText);
      break;
    case OFTString:
      // A text field lists its values while they are few; with Many set, the list is no longer a
      // full account of them and the domain is given as unrepresentable.
      if (AScan.Many) {
        Facts.Domain = fdkUnrepresentable;
      } else {
        Facts.Domain = fdkEnumerated;
        for (const std::string& Value : AScan.Distinct) Facts.Values << QString::fromStdString(Value);
      }
      break;
    default:
      // Types without a usable range or list, such as times, binary data and lists.
      Facts.Domain = fdkUnrepresentable;
      break;
  }
  return Facts;
}

// The SDTS object type of a geometry, or empty for none.
const char* ObjectType(OGRwkbGeometryType AType) {
  // wkbFlatten drops the Z and M variants, so a 3D point is counted as a point. Types not listed
  // here, a geometry collection for example, answer null and are left out of the counts.
  switch (wkbFlatten(AType)) {
    case wkbPoint:
    case wkbMultiPoint:
      return "Point";
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
      return "String";
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
      return "G-polygon";
    default:
      return nullptr;
  }
}

// Fields keep the order of the layer's definition, because ScanValue addresses a feature's field
// by its position in this list. The runs start from copies of this scan, which holds names and
// types but no values.
TLayerScan StartScan(OGRFeatureDefn& ADefinition) {
  TLayerScan Scan;
  Scan.Fields.resize(static_cast<size_t>(ADefinition.GetFieldCount()));
  for (int F = 0; F < ADefinition.GetFieldCount(); ++F) {
    Scan.Fields[static_cast<size_t>(F)].Name = QString::fromUtf8(ADefinition.GetFieldDefn(F)->GetNameRef());
    Scan.Fields[static_cast<size_t>(F)].Type = ADefinition.GetFieldDefn(F)->GetType();
  }
  return Scan;
}

// Reads the features of ALayer from the one with index AFrom (its FID, in a shapefile) up to
// ATo (excluded; -1: to the end), or until AStop is set.
void ScanFeatures(OGRLayer& ALayer, GIntBig AFrom, GIntBig ATo, TLayerScan& AScan, std::atomic<GIntBig>& ARead,
                  const std::atomic<bool>& AStop) {
  // The layer may have been read before, for its count or extent, so the reading position is set
  // explicitly.
  ALayer.ResetReading();
  if (AFrom > 0) ALayer.SetNextByIndex(AFrom);
  GIntBig Local = 0;
  while (!AStop.load(std::memory_order_relaxed)) {
    std::unique_ptr<OGRFeature> Feature(ALayer.GetNextFeature());
    // The end is judged by the feature's id and not by counting, which holds only where ids follow
    // the reading order. The one caller that gives an end does so for shapefiles.
    if (!Feature || (ATo >= 0 && Feature->GetFID() >= ATo)) break;
    const OGRGeometry* Geometry = Feature->GetGeometryRef();
    // Features with no geometry or an empty one add nothing to the object counts, but their fields
    // are still scanned below.
    if (Geometry != nullptr && !Geometry->IsEmpty()) {
      if (const char* Type = ObjectType(Geometry->getGeometryType())) AScan.AddObject(Type);
    }
    for (size_t F = 0; F < AScan.Fields.size(); ++F) ScanValue(AScan.Fields[F], *Feature, static_cast<int>(F));
    // The shared counter is raised once per 1024 features, so that the threads do not contend for
    // it at each one. For 2500 features it rises by 1024, 1024 and, after the loop, the remaining
    // 452.
    if (++Local == 1024) {
      ARead += Local;
      Local = 0;
    }
  }
  ARead += Local;
}

// Runs ARun(0) to ARun(ARuns - 1), each on a thread of its own (with the library's messages
// kept quiet). Destroyed before Wait, it stops the runs (AStop set) and waits for them.
class TRuns {
 public:
  // The running count is set to its full value before any thread starts, so it reaches 0 only when
  // all the runs have ended. The stop flag belongs to the caller and must outlive this object, as
  // must whatever the function refers to.
  TRuns(int ARuns, std::function<void(int ARun)> ARun, std::atomic<bool>& AStop)
      : FRun(std::move(ARun)), FStop(AStop), FRunning(ARuns) {
    for (int T = 0; T < ARuns; ++T) {
      FThreads.emplace_back([this, T] {
        // GDAL's handler stack is separate for each thread, so the object made by the entry point
        // has no effect here.
        TQuietErrors Quiet;
        FRun(T);
        --FRunning;
      });
    }
  }
  ~TRuns() {
    // This also happens after a normal end, so the caller's flag stays set once the object is gone
    // and must be cleared before it serves another set of runs.
    FStop = true;
    Join();
  }
  TRuns(const TRuns&) = delete;
  TRuns& operator=(const TRuns&) = delete;

  // Waits for the runs, telling AProgress the fraction read meanwhile. False when it answers
  // to cancel: the runs are then stopped.
  bool Wait(const std::atomic<GIntBig>& ARead, GIntBig ATotal, const std::function<bool(double)>& AProgress) {
    // (Asked at least once: the runs may have ended while the caller went on.)
    bool Cancelled = false;
    // AProgress is called on the thread that waits, never on the reading ones. With no function
    // given the loop is skipped and the wait is just the join. The last fraction told may lie
    // below 1, because the runs can end between the call and the test of the running count.
    while (AProgress) {
      if (!AProgress(static_cast<double>(ARead.load()) / static_cast<double>(std::max<GIntBig>(ATotal, 1)))) {
        FStop = true;
        Cancelled = true;
        break;
      }
      if (FRunning.load() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Joining also comes after a cancel: the caller may then read or free the scans without a
    // thread still writing to them.
    Join();
    return !Cancelled;
  }

 private:
  void Join() {
    // Threads already joined are skipped, so the destructor can run this again after Wait.
    for (std::thread& Thread : FThreads)
      if (Thread.joinable()) Thread.join();
  }

  std::function<void(int)> FRun;
  std::atomic<bool>& FStop;
  std::atomic<int> FRunning;
  std::vector<std::thread> FThreads;
};

// How many runs a layer of ACount features is read in: one per ARun features, at most one
// per processor.
int RunCount(GIntBig ACount, GIntBig ARun) {
  // With 8192 features per run, 20000 features give 2 runs, and 3000 give 0, which is raised to 1.
  // hardware_concurrency may answer 0 when the number is unknown, hence the inner lower limit.
  return static_cast<int>(std::clamp<GIntBig>(ACount / ARun, 1, std::max(1u, std::thread::hardware_concurrency())));
}

// The reading of one layer's features into a scan. A shapefile's records are read straight
// from its files where they can be (unless AReading says otherwise), starting at once on
// threads of their own while the caller goes on; else, or when a record holds what only the
// library reads, the library reads the features: a large shapefile layer in runs by several
// threads, each on its own handle of the data set (its records are numbered from 0, so that
// a run starts by index), anything else in one run.
class TLayerReading {
 public:
  // Starts the direct reading, if it is possible, and returns at once; Finish must be called once
  // to get the result. The data set, the scan and the counter are kept by reference and must
  // outlive this object.
  TLayerReading(GDALDataset& ADataset, int ALayerIndex, TLayerScan& AScan, std::atomic<GIntBig>& ARead,
                TRecordReading* AReading)
      : FDataset(ADataset), FLayerIndex(ALayerIndex), FScan(AScan), FRead(ARead), FReading(AReading) {
    // When this leaves early, FRuns stays empty, which is how Finish knows that the library has to
    // do the reading.
    if (AReading != nullptr && !AReading->Direct) return;
    FRecords = TShapefileRecords::Open(ADataset, *ADataset.GetLayer(ALayerIndex));
    if (!FRecords) return;
    const long long Count = FRecords->Count();
    const int Runs = RunCount(Count, 4096);
    // One scan for each run, so the threads write without locks. The list must have its full size
    // before the threads start, since they hold references into it.
    FScans.assign(static_cast<size_t>(Runs), AScan);
    // Taken before any thread starts: the count of the layers read earlier, to which Finish
    // returns if the direct reading has to be thrown away.
    FReadBefore = ARead.load();
    FRuns = std::make_unique<TRuns>(
        Runs,
        [this, Count, Runs](int ARun) {
          // The bounds of neighbouring runs come from the same formula, so no record is missed or
          // read twice: 10000 records in 2 runs are 0 to 5000 and 5000 to 10000. A false answer
          // means an unusual record only if the stop flag was not set yet; a run that was merely
          // stopped by a cancel or by another run finds it set and does not mark the layer.
          if (!FRecords->Scan(Count * ARun / Runs, Count * (ARun + 1) / Runs, FScans[static_cast<size_t>(ARun)], FRead,
                              FStop) &&
              !FStop.exchange(true))
            FUnusual = true;
        },
        FStop);
  }

  // Waits for the reading to end, telling AProgress the fraction of ATotal features read.
  bool Finish(GIntBig ATotal, QString& AError, const std::function<bool(double)>& AProgress) {
    if (FRuns) {
      const bool Finished = FRuns->Wait(FRead, ATotal, AProgress);
      // Ends the direct runs before their results are looked at. It leaves FStop set, which is why
      // the flag is cleared below before the library reads.
      FRuns.reset();
      if (!Finished) {
        AError = QStringLiteral("Cancelled");
        return false;
      }
      if (!FUnusual) {
        // Done by the calling thread after the join, in the order of the runs, which is the order
        // of the records.
        for (const TLayerScan& Scan : FScans) MergeScan(FScan, Scan);
        if (FReading != nullptr) ++FReading->LayersReadDirectly;
        return true;
      }
      // Takes back the features counted by the direct attempt; otherwise they would count twice.
      // With 5000 from earlier layers and 3000 counted here, the counter returns to 5000. The
      // partial scans in FScans are simply not merged.
      FRead = FReadBefore;
      FStop = false;
    }
    return ReadThroughTheLibrary(ATotal, AError, AProgress);
  }

 private:
  // FScan is still as the caller made it at this point, because the direct runs wrote to their own
  // scans; so its copies here start without values.
  bool ReadThroughTheLibrary(GIntBig ATotal, QString& AError, const std::function<bool(double)>& AProgress) {
    OGRLayer* Layer = FDataset.GetLayer(FLayerIndex);
    const GIntBig Count = Layer->GetFeatureCount(TRUE);
    const char* Extension =
        FDataset.GetDriver() != nullptr ? FDataset.GetDriver()->GetMetadataItem(GDAL_DMD_EXTENSION) : nullptr;
    // Several runs need a layer that can jump to an index quickly and whose feature ids equal
    // those indexes. The driver's file extension identifies the shapefile format.
    const bool Shapefile =
        Extension != nullptr && EQUAL(Extension, "shp") && Layer->TestCapability(OLCFastSetNextByIndex);
    const int Runs = Shapefile ? RunCount(Count, 8192) : 1;
    std::vector<TLayerScan> Scans(static_cast<size_t>(Runs), FScan);
    const std::string FileName = FDataset.GetDescription();
    std::atomic<int> Failed{0};
    // The function captures the locals above by reference. They must stay declared before this
    // object, so that it joins its threads before they are destroyed on every way out.
    TRuns Reading(
        Runs,
        [&](int ARun) {
          // The last run has no upper bound and reads to the end of the layer. For 20000 features
          // in 2 runs, run 0 covers 0 to 10000 and run 1 reads from 10000 on.
          const GIntBig From = Count * ARun / Runs, To = ARun + 1 == Runs ? -1 : Count * (ARun + 1) / Runs;
          // A GDAL data set must not be used by two threads at once. Run 0 uses the caller's
          // handle, which the caller leaves alone while it waits, and the others open the file
          // again.
          if (ARun == 0) {
            ScanFeatures(*Layer, From, To, Scans[0], FRead, FStop);
            return;
          }
          TDatasetPtr Own(static_cast<GDALDataset*>(
              GDALOpenEx(FileName.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
          if (!Own || Own->GetLayerCount() <= FLayerIndex) {
            // The failure is just counted here; the message is made by the calling thread after
            // the join. The other runs go on to their end.
            ++Failed;
            return;
          }
          ScanFeatures(*Own->GetLayer(FLayerIndex), From, To, Scans[static_cast<size_t>(ARun)], FRead, FStop);
        },
        FStop);
    if (!Reading.Wait(FRead, ATotal, AProgress)) {
      AError = QStringLiteral("Cancelled");
      return false;
    }
    // Refused before merging, since the features of the failed run are missing from the totals.
    if (Failed > 0) {
      AError = QStringLiteral("\"%1\" could not be read again while its features were read.")
                   .arg(QString::fromStdString(FileName));
      return false;
    }
    for (const TLayerScan& Scan : Scans) MergeScan(FScan, Scan);
    return true;
  }

  GDALDataset& FDataset;
  const int FLayerIndex;
  TLayerScan& FScan;
  std::atomic<GIntBig>& FRead;
  TRecordReading* FReading;
  std::unique_ptr<TShapefileRecords> FRecords;
  std::vector<TLayerScan> FScans;  // the direct reading's runs
  GIntBig FReadBefore = 0;
  // Shared by the direct runs and the library's, one after the other.
  std::atomic<bool> FStop{false};
  // Set by a direct run that met a record it could not read itself; read by Finish once the runs
  // have ended.
  std::atomic<bool> FUnusual{false};
  std::unique_ptr<TRuns> FRuns;  // last: stopped and waited for first
};

// Works in two passes: the first counts the features of all layers, the second scans each layer
// and joins its reference, extent and object types to those of the layers before it. What cannot
// be told for the whole data set is left unset, with a note giving the reason.
bool ReadVector(GDALDataset& ADataset, TDataSetFacts& AFacts, QString& AError,
                const std::function<bool(double)>& AProgress, TRecordReading* AReading) {
  const int LayerCount = ADataset.GetLayerCount();
  GIntBig Total = 0;
  for (int L = 0; L < LayerCount; ++L) {
    OGRLayer* Layer = ADataset.GetLayer(L);
    const GIntBig Count = Layer->GetFeatureCount(TRUE);
    // Any layer without features refuses the whole data set, and does so before a scan is started.
    if (Count <= 0) {
      AError = QStringLiteral("The layer \"%1\" of \"%2\" has no features: there is nothing to fill from. "
                              "Nothing was changed.")
                   .arg(QString::fromUtf8(Layer->GetName()), AFacts.Name);
      return false;
    }
    // The sum over all layers, so that the progress runs once from 0 to 1 and does not start again
    // with each layer.
    Total += Count;
  }

  std::map<std::string, long long> TypeCounts;
  std::vector<std::string> TypeOrder;
  // Points into a layer of the data set, which owns it; it is valid while the data set is open.
  const OGRSpatialReference* FirstReference = nullptr;
  bool SameReference = true;
  bool AnyReference = false;
  bool AnyWithout = false;
  std::atomic<GIntBig> Read{0};
  for (int L = 0; L < LayerCount; ++L) {
    OGRLayer* Layer = ADataset.GetLayer(L);
    OGRFeatureDefn* Definition = Layer->GetLayerDefn();
    TLayerFacts LayerFacts;
    LayerFacts.Name = QString::fromUtf8(Layer->GetName());
    LayerFacts.FeatureCount = Layer->GetFeatureCount(TRUE);

    // The records are read (straight from a shapefile's files, on threads of their own) while
    // the reference and the extent are found.
    TLayerScan Scan = StartScan(*Definition);
    // Declared after the scan it refers to, so it is destroyed first. When the extent fails below,
    // the early return stops and joins its threads before the scan goes away.
    TLayerReading Reading(ADataset, L, Scan, Read, AReading);
    const OGRSpatialReference* Reference = Layer->GetSpatialRef();
    if (Reference != nullptr) {
      AnyReference = true;
      if (FirstReference == nullptr) FirstReference = Reference;
      else if (!FirstReference->IsSame(Reference)) SameReference = false;
      OGREnvelope Extent;
      // A layer whose extent cannot be found adds nothing to the box but is otherwise read as
      // usual.
      if (Definition->GetGeomFieldCount() > 0 && Layer->GetExtent(&Extent, TRUE) == OGRERR_NONE) {
        TGeographicBox Box;
        if (!GeographicBox(*Reference, Extent.MinX, Extent.MinY, Extent.MaxX, Extent.MaxY, Box, AError,
                           AFacts.Name))
          return false;
        Include(AFacts.Bounding, Box);
      }
    } else if (Definition->GetGeomFieldCount() > 0) {
      // Only layers that can hold geometries count as lacking a reference; a plain table has no
      // need of one.
      AnyWithout = true;
    }

    if (!Reading.Finish(Total, AError, AProgress)) return false;
    // Types keep the order in which they were first met across the layers. A layer with 5 points
    // followed by one with 3 strings and 2 points gives Point 7, then String 3.
    for (const std::string& Type : Scan.TypeOrder) {
      if (TypeCounts.count(Type) == 0) TypeOrder.push_back(Type);
      TypeCounts[Type] += Scan.TypeCounts[Type];
    }
    for (const TFieldScan& Field : Scan.Fields) LayerFacts.Fields.append(FieldFacts(Field));
    AFacts.Layers.append(LayerFacts);
  }

  if (!AFacts.Bounding) {
    AFacts.BoundingNote = AnyWithout ? QStringLiteral("the data set has no spatial reference (no projection file)")
                                     : QStringLiteral("the data set has no geometries");
  }
  if (TypeOrder.empty()) {
    AFacts.OrganizationNote = QStringLiteral("the data set has no geometries");
  } else {
    // "Point" is given only when points are the sole type found; a mixture of points and lines is
    // "Vector".
    AFacts.DirectReference =
        TypeOrder.size() == 1 && TypeOrder.front() == "Point" ? QStringLiteral("Point") : QStringLiteral("Vector");
    for (const std::string& Type : TypeOrder)
      AFacts.ObjectTypes.append({QString::fromStdString(Type), TypeCounts[Type]});
  }
  if (!AnyReference) {
    // The layers share one reference only if each layer's reference equals the first one and no
    // layer with geometries lacks it; otherwise none is given, as it would be wrong for part of
    // the data.
    AFacts.ReferenceNote = QStringLiteral("the data set has no spatial reference (no projection file)");
  } else if (!SameReference || AnyWithout) {
    AFacts.ReferenceNote = QStringLiteral("the layers of the data set have different spatial references");
  } else {
    AFacts.Reference = ReferenceFacts(*FirstReference);
  }
  return true;
}

// Reads no cells, just the size, the georeferencing and the reference. A missing reference or
// transform is not a failure: the facts found so far stand and a note explains the gap.
bool ReadRaster(GDALDataset& ADataset, TDataSetFacts& AFacts, QString& AError) {
  AFacts.DirectReference = QStringLiteral("Raster");
  const char* AreaOrPoint = ADataset.GetMetadataItem(GDALMD_AREA_OR_POINT);
  // A raster that does not say how its values lie is taken to hold cells, so only an explicit
  // "Point" changes the type.
  AFacts.RasterType = AreaOrPoint != nullptr && EQUAL(AreaOrPoint, GDALMD_AOP_POINT) ? QStringLiteral("Point")
                                                                                      : QStringLiteral("Grid Cell");
  AFacts.RowCount = ADataset.GetRasterYSize();
  AFacts.ColumnCount = ADataset.GetRasterXSize();
  AFacts.EntitiesNote = QStringLiteral("a raster has no attribute fields");

  double Transform[6];
  const bool HasTransform = ADataset.GetGeoTransform(Transform) == CE_None;
  const OGRSpatialReference* Reference = ADataset.GetSpatialRef();
  if (Reference == nullptr) {
    AFacts.ReferenceNote = QStringLiteral("the data set has no spatial reference");
    AFacts.BoundingNote = AFacts.ReferenceNote;
    return true;
  }
  AFacts.Reference = ReferenceFacts(*Reference);
  if (!HasTransform) {
    AFacts.BoundingNote = QStringLiteral("the grid is not placed on the earth (no georeferencing)");
    return true;
  }
  const double Rows = AFacts.RowCount, Columns = AFacts.ColumnCount;
  // The limits start at infinities of opposite sign, so the first corner replaces them all.
  double MinX = std::numeric_limits<double>::infinity(), MaxX = -MinX, MinY = MinX, MaxY = -MinX;
  // All four corners are needed because a rotated or sheared grid may have its extremes at any of
  // them. With origin 500000, 4000000 and cells of 30 by -30, a grid of 100 columns and 200 rows
  // spans x 500000 to 503000 and y 3994000 to 4000000.
  for (const auto& [Column, Row] : {std::pair{0.0, 0.0}, {Columns, 0.0}, {0.0, Rows}, {Columns, Rows}}) {
    const double X = Transform[0] + Column * Transform[1] + Row * Transform[2];
    const double Y = Transform[3] + Column * Transform[4] + Row * Transform[5];
    MinX = std::min(MinX, X);
    MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y);
    MaxY = std::max(MaxY, Y);
  }
  TGeographicBox Box;
  if (!GeographicBox(*Reference, MinX, MinY, MaxX, MaxY, Box, AError, AFacts.Name)) return false;
  AFacts.Bounding = Box;
  // Resolution of an unrotated grid: its cell size.
  if (Transform[2] == 0 && Transform[4] == 0) {
    // The reference was set above, so it can be used without a test. The absolute values matter
    // because the row step is negative in a grid whose first row is the northern one.
    if (AFacts.Reference->Geographic) {
      AFacts.Reference->LongitudeResolution = std::abs(Transform[1]);
      AFacts.Reference->LatitudeResolution = std::abs(Transform[5]);
    } else {
      AFacts.Reference->PlanarEncoding = QStringLiteral("row and column");
      AFacts.Reference->AbscissaResolution = std::abs(Transform[1]);
      AFacts.Reference->OrdinateResolution = std::abs(Transform[5]);
    }
  }
  return true;
}

}  // namespace

// The progress function and AReading matter for vector data only; a raster is read from its
// header.
bool ReadDataSetFacts(const QString& AFileName, TDataSetFacts& AFacts, QString& AError,
                      const std::function<bool(double AFraction)>& AProgress, TRecordReading* AReading) {
  RegisterDrivers();
  // Declared before the data set, so it is destroyed after it and also covers messages given while
  // the file is closed.
  TQuietErrors Quiet;
  TDataSetFacts Facts;
  Facts.Name = QFileInfo(AFileName).fileName();
  TDatasetPtr Dataset(static_cast<GDALDataset*>(GDALOpenEx(AFileName.toUtf8().constData(),
                                                           GDAL_OF_VECTOR | GDAL_OF_RASTER | GDAL_OF_READONLY,
                                                           nullptr, nullptr, nullptr)));
  if (!Dataset) {
    const QString Reason = TQuietErrors::LastMessage();
    AError = QStringLiteral("\"%1\" cannot be read as a data set%2. Nothing was changed.")
                 .arg(QDir::toNativeSeparators(AFileName), Reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Reason));
    return false;
  }
  if (Dataset->GetRasterCount() == 0 && Dataset->GetLayerCount() == 0) {
    AError = QStringLiteral("\"%1\" holds neither a grid nor a layer: there is nothing to fill from. Nothing was changed.")
                 .arg(Facts.Name);
    return false;
  }
  // A file that holds both rasters and layers is treated as a raster, and its layers are not read.
  const bool Ok = Dataset->GetRasterCount() > 0 ? ReadRaster(*Dataset, Facts, AError)
                                                : ReadVector(*Dataset, Facts, AError, AProgress, AReading);
  if (!Ok) return false;
  // The caller's facts change only here, after everything has succeeded.
  AFacts = std::move(Facts);
  return true;
}

namespace {

// The projection in words, with the record's names of its parameters.
QString ProjectionWords(const TSpatialReferenceFacts& AReference) {
  if (AReference.Geographic) return QStringLiteral("Geographic coordinates (longitude and latitude)");
  QStringList Parameters;
  for (const auto& [Tag, Value] : AReference.ProjectionParameters) {
    // The catalogue gives a tag's long name, taken from its first definition; a tag it does not
    // know is shown as it is.
    const QList<int> Definitions = TCatalog::Standard().IndexesOfTag(Tag);
    const QString Name = Definitions.isEmpty() ? Tag : TCatalog::Standard().Definition(Definitions.front()).LongName;
    Parameters << Name + u' ' + FormatCsdgmNumber(Value);
  }
  QString Text = AReference.ProjectionName;
  if (!Parameters.isEmpty()) Text += QStringLiteral(" (%1)").arg(Parameters.join(QStringLiteral(", ")));
  if (AReference.UtmZone) {
    // The last two values are filled in by one call, so a percent sign within the projection's
    // text is not taken for a marker. A result reads "Universal Transverse Mercator, zone 14
    // north; Transverse Mercator (...)", followed by the planar units.
    Text = QStringLiteral("%1, zone %2 %3; %4")
               .arg(AReference.GridSystemName)
               .arg(std::abs(*AReference.UtmZone))
               .arg(*AReference.UtmZone > 0 ? QStringLiteral("north") : QStringLiteral("south"), Text);
  } else if (!AReference.SpcsZone.isEmpty()) {
    Text = QStringLiteral("%1, zone %2; %3").arg(AReference.GridSystemName, AReference.SpcsZone, Text);
  }
  return Text + QStringLiteral("; planar units: ") + AReference.PlanarUnits;
}

// The four vertices of a quadrilateral outline (a closed ring of five points), or none.
std::optional<std::vector<OGRPoint>> QuadrilateralVertices(const OGRGeometry* AGeometry) {
  // Accepts a polygon, or a multipolygon with a single part, without holes. Other shapes answer
  // none, and the caller falls back on the layer's extent.
  if (AGeometry == nullptr) return std::nullopt;
  const OGRPolygon* Polygon = nullptr;
  if (wkbFlatten(AGeometry->getGeometryType()) == wkbPolygon) {
    Polygon = AGeometry->toPolygon();
  } else if (wkbFlatten(AGeometry->getGeometryType()) == wkbMultiPolygon &&
             AGeometry->toMultiPolygon()->getNumGeometries() == 1) {
    Polygon = AGeometry->toMultiPolygon()->getGeometryRef(0);
  }
  if (Polygon == nullptr || Polygon->getExteriorRing() == nullptr || Polygon->getNumInteriorRings() > 0)
    return std::nullopt;
  const OGRLinearRing* Ring = Polygon->getExteriorRing();
  std::vector<OGRPoint> Points;
  for (int I = 0; I < Ring->getNumPoints(); ++I) {
    OGRPoint Point;
    Ring->getPoint(I, &Point);
    // Points repeated one after the other are dropped: a ring A, A, B, C, D, A becomes A, B, C, D,
    // A, and the closing A is removed below. A point in the middle of a side does count, so such
    // an outline is not taken as a quadrilateral.
    if (Points.empty() || !Points.back().Equals(&Point)) Points.push_back(Point);
  }
  // The size test keeps a ring that shrank to one point from being compared with itself and
  // emptied.
  if (Points.size() > 1 && Points.front().Equals(&Points.back())) Points.pop_back();
  if (Points.size() != 4) return std::nullopt;
  return Points;
}

}  // namespace

// Uses the first layer only. The corners come from the outline's own vertices if it is a single
// quadrilateral, else from the layer's extent, and FromVertices tells which. A rotated sheet thus
// keeps its true corners.
bool ReadGeorefOutline(const QString& AFileName, TGeorefOutline& AOutline, QString& AError) {
  RegisterDrivers();
  TQuietErrors Quiet;
  const QString Name = QFileInfo(AFileName).fileName();
  TDatasetPtr Dataset(static_cast<GDALDataset*>(
      GDALOpenEx(AFileName.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
  if (!Dataset || Dataset->GetLayerCount() == 0) {
    const QString Reason = TQuietErrors::LastMessage();
    AError = QStringLiteral("\"%1\" cannot be read as an outline%2.")
                 .arg(QDir::toNativeSeparators(AFileName), Reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Reason));
    return false;
  }
  OGRLayer* Layer = Dataset->GetLayer(0);
  const GIntBig Count = Layer->GetFeatureCount(TRUE);
  OGREnvelope Extent;
  if (Count <= 0 || Layer->GetExtent(&Extent, TRUE) != OGRERR_NONE) {
    AError = QStringLiteral("The layer \"%1\" of \"%2\" has no features.").arg(QString::fromUtf8(Layer->GetName()), Name);
    return false;
  }
  const OGRSpatialReference* Reference = Layer->GetSpatialRef();
  if (Reference == nullptr) {
    AError = QStringLiteral("\"%1\" has no spatial reference (no projection file).").arg(Name);
    return false;
  }
  // Upper left, upper right, lower right, lower left; the array Corners below follows the same
  // order, and the two must stay in step.
  std::vector<OGRPoint> Vertices{OGRPoint(Extent.MinX, Extent.MaxY), OGRPoint(Extent.MaxX, Extent.MaxY),
                                 OGRPoint(Extent.MaxX, Extent.MinY), OGRPoint(Extent.MinX, Extent.MinY)};
  bool FromVertices = false;
  // With several features no single one is the outline, so the extent of them all is kept.
  if (Count == 1) {
    Layer->ResetReading();
    std::unique_ptr<OGRFeature> Feature(Layer->GetNextFeature());
    if (Feature) {
      if (auto Quadrilateral = QuadrilateralVertices(Feature->GetGeometryRef())) {
        // Upper: the two highest; left of each pair: the smaller easting.
        std::sort(Quadrilateral->begin(), Quadrilateral->end(),
                  [](const OGRPoint& A, const OGRPoint& B) { return A.getY() > B.getY(); });
        auto ByX = [](const OGRPoint& A, const OGRPoint& B) { return A.getX() < B.getX(); };
        // With the pairs split by height, each is put in order from left to right. The points
        // (0,0), (10,1), (11,9), (1,8) become (1,8), (11,9), then (0,0), (10,1).
        std::sort(Quadrilateral->begin(), Quadrilateral->begin() + 2, ByX);
        std::sort(Quadrilateral->begin() + 2, Quadrilateral->end(), ByX);
        // The sorted list has lower left before lower right, so the last two are exchanged to go
        // round the outline.
        Vertices = {(*Quadrilateral)[0], (*Quadrilateral)[1], (*Quadrilateral)[3], (*Quadrilateral)[2]};
        FromVertices = true;
      }
    }
  }
  OGRSpatialReference Source(*Reference);
  // As in GeographicBox, this makes x the longitude and y the latitude of the results, on the
  // datum of the data itself.
  Source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference Geographic;
  Geographic.CopyGeogCSFrom(&Source);
  Geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  TTransformPtr Transform(OGRCreateCoordinateTransformation(&Source, &Geographic));
  TGeorefOutline Outline;
  TGeorefOutline::TCorner* Corners[4] = {&Outline.UpperLeft, &Outline.UpperRight, &Outline.LowerRight,
                                         &Outline.LowerLeft};
  for (int I = 0; I < 4; ++I) {
    double X = Vertices[static_cast<size_t>(I)].getX(), Y = Vertices[static_cast<size_t>(I)].getY();
    // The coordinates are replaced in place. A transformation that could not be made is caught
    // here too, at the first corner, so both failures give the same message.
    if (!Transform || !Transform->Transform(1, &X, &Y) || !std::isfinite(X) || !std::isfinite(Y)) {
      AError = QStringLiteral("The projection of \"%1\" has no inverse: its corners cannot be given in geographic "
                              "degrees.")
                   .arg(Name);
      return false;
    }
    *Corners[I] = {X, Y};
  }
  const TSpatialReferenceFacts Facts = ReferenceFacts(*Reference);
  Outline.FromVertices = FromVertices;
  Outline.Datum = Facts.HorizontalDatum;
  Outline.Projection = ProjectionWords(Facts);
  // Assigned last, so that a corner that fails leaves the caller's outline untouched.
  AOutline = Outline;
  return true;
}

QString GeospatialLibraryVersion() { return QString::fromLatin1(GDALVersionInfo("RELEASE_NAME")); }

QString ProjectionLibraryVersion() {
  int Major = 0, Minor = 0, Patch = 0;
  // Asks the PROJ library in use at run time, which may differ from the one whose headers the
  // program was built with.
  OSRGetPROJVersion(&Major, &Minor, &Patch);
  return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Patch);
}
