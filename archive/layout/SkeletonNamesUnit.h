// The names the archive's skeleton gives its files and folders. They are the archive's own
// names, the same in every language: never translate them. The builder, the checks, the update
// and the readers compare with these, never with literals of their own.
#pragma once

#include <QLatin1String>
#include <QString>

namespace Skeleton {

// Files at the root of the archive.
inline constexpr QLatin1String ReadMe("readme.txt");
inline constexpr QLatin1String ModelGeoRef("modelgeoref.txt");
// What the zip writer could not store, at the root of the archive directory.
inline constexpr QLatin1String SkippedFiles("SkippedFiles.txt");

// The top-level folders.
inline constexpr QLatin1String Bin("bin");
inline constexpr QLatin1String GeoRef("georef");
inline constexpr QLatin1String Model("model");    // the models' input
inline constexpr QLatin1String Output("output");  // the models' output
inline constexpr QLatin1String Source("source");
inline constexpr QLatin1String WebRelease("webrelease");
inline constexpr QLatin1String Ancillary("ancillary");
inline constexpr QLatin1String NonPublic("nonpublic");

// The model "externalfiles" of "model" (named "model.externalfiles" as a builder node): its
// files go into the folder "externalfiles" inside "model", not into one of the model's name.
inline constexpr QLatin1String ExternalFilesModel("model.externalfiles");
inline constexpr QLatin1String ExternalFiles("externalfiles");

// Whether AName is one of the two folders whose children are models ("model", "output").
inline bool IsModelsFolder(const QString& AName) { return AName == Model || AName == Output; }

}  // namespace Skeleton
