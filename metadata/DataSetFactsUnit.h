// What a data set tells about itself, as the record's spatial and attribute sections need it:
// its extent in geographic degrees, how its objects are organised, its spatial reference and
// its layers with their fields. The data set reader (gdal/DataSetReaderUnit) fills it; the
// fill (MetaDataFillUnit) turns it into element values. Every part the data cannot tell is
// absent, with the reason in its note.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// West, east, north and south in decimal degrees.
struct TGeographicBox {
  double West = 0;
  double East = 0;
  double North = 0;
  double South = 0;
};

// One projection parameter as the record names it (the element's tag) with its value.
using TProjectionParameter = std::pair<QString, double>;

struct TSpatialReferenceFacts {
  bool Geographic = false;
  // Geographic: the resolution of a raster in degrees (absent for vector data).
  std::optional<double> LatitudeResolution;
  std::optional<double> LongitudeResolution;
  // Planar, a map projection: the name (mapprojn), the tag of its parameter element
  // ("albers", "transmer", ...; "mapprojp" for one the record has no element for) and the
  // parameters in the order the element takes them.
  QString ProjectionName;
  QString ProjectionTag;
  QList<TProjectionParameter> ProjectionParameters;
  // Planar, a grid coordinate system: its name (gridsysn), the UTM zone (negative in the
  // southern hemisphere) or the state plane zone (its FIPS number).
  QString GridSystemName;
  std::optional<int> UtmZone;
  QString SpcsZone;
  // Planar coordinate information: the encoding, the resolution of a raster and the units.
  QString PlanarEncoding;
  std::optional<double> AbscissaResolution;
  std::optional<double> OrdinateResolution;
  QString PlanarUnits;
  // The geodetic model.
  QString HorizontalDatum;
  QString Ellipsoid;
  double SemiMajorAxis = 0;
  double DenominatorOfFlattening = 0;
};

// One SDTS object type ("Point", "String", "G-polygon") and how many objects of it.
struct TObjectTypeCount {
  QString Type;
  long long Count = 0;
};

enum TFieldDomainKind {
  fdkNone,           // no value in any feature: the data does not tell the domain
  fdkRange,          // numbers (or dates) from Minimum to Maximum
  fdkEnumerated,     // few distinct values, listed in Values
  fdkUnrepresentable // free text
};

struct TFieldFacts {
  QString Name;
  TFieldDomainKind Domain = fdkNone;
  QString Minimum;
  QString Maximum;
  QStringList Values;
};

struct TLayerFacts {
  QString Name;
  long long FeatureCount = 0;
  QList<TFieldFacts> Fields;
};

struct TDataSetFacts {
  QString Name;  // the data set's file name, for messages

  std::optional<TGeographicBox> Bounding;
  QString BoundingNote;

  // Spatial data organisation: "Point", "Vector" or "Raster" (empty when not told).
  QString DirectReference;
  QList<TObjectTypeCount> ObjectTypes;  // vector data
  QString RasterType;                   // raster data: "Grid Cell", "Point"
  long long RowCount = 0;
  long long ColumnCount = 0;
  QString OrganizationNote;

  std::optional<TSpatialReferenceFacts> Reference;
  QString ReferenceNote;

  QList<TLayerFacts> Layers;
  QString EntitiesNote;
};

// What the outline of a model grid (the georef shapefile of an archive) tells for
// modelgeoref.txt: its four corners in geographic degrees (longitude, latitude), its datum
// and its projection described in words.
struct TGeorefOutline {
  struct TCorner {
    double Longitude = 0;
    double Latitude = 0;
  };
  TCorner UpperLeft, UpperRight, LowerRight, LowerLeft;
  // The corners are the outline's own four vertices (a rectangle, rotated or not); false:
  // the outline has another shape, and they are the corners of its extent.
  bool FromVertices = false;
  QString Datum;
  QString Projection;
};
