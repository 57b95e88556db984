// Reads what a data set tells about itself (TDataSetFacts) with the geospatial library: every
// format it reads (shapefile, GeoPackage, GeoTIFF, CSV with coordinates, ...). The only unit
// of the program that links that library.
#pragma once

#include "DataSetFactsUnit.h"

#include <QString>

#include <functional>

// How the records of a shapefile are read: straight from its files where they hold nothing
// unusual (Direct, the default), the rest through the library; or (Direct false) all through
// the library, which gives the same facts more slowly. LayersReadDirectly counts the layers
// read the first way.
struct TRecordReading {
  bool Direct = true;
  int LayersReadDirectly = 0;
};

// Reads AFileName. False, with the message, when the data set cannot be opened, a layer has
// no features, or its projection has no inverse (its extent cannot be given in degrees);
// AFacts is then left as it was. AProgress (when given) hears the fraction of features read
// and answers false to cancel (the message is then "Cancelled"). AReading (when given) says
// how the records are read and tells how they were.
bool ReadDataSetFacts(const QString& AFileName, TDataSetFacts& AFacts, QString& AError,
                      const std::function<bool(double AFraction)>& AProgress = {},
                      TRecordReading* AReading = nullptr);

// Reads the outline of a model grid from the first layer of AFileName (a polygon shapefile).
// False with the message when it cannot be opened, has no features, has no spatial
// reference, or its projection has no inverse.
bool ReadGeorefOutline(const QString& AFileName, TGeorefOutline& AOutline, QString& AError);

// The versions of the geospatial library and of the map projection library under it, for the
// about boxes.
QString GeospatialLibraryVersion();
QString ProjectionLibraryVersion();
