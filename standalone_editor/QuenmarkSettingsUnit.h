// The settings file Quenmark.ini in the per-user folder (QUENMARK_CONFIG_DIR when it is set,
// otherwise the user's configuration folder + "/Quenmark"), read with QSettings in INI form.
// Section "URLs", key "MetadataValidation": the address of the geospatial metadata validation
// service that "Quality Control" opens, so that an organisation sets its own; the default is
// a neutral placeholder. The main window keeps its recent files and its state there too
// (common/RecentFilesUnit, WindowStateUnit).
#pragma once

#include <QString>

// The full name of Quenmark.ini (the file and its folder need not exist).
QString QuenmarkSettingsFileName();

// The placeholder address used when the settings file names none.
QString DefaultValidationServiceAddress();
// The address in use: the key's value in Quenmark.ini, else the default.
QString ValidationServiceAddress();
// The menu command's caption, naming the site it opens:
// "Open Geospatial Metadata Validation Service (HOST)".
QString ValidationServiceCaption(const QString& AAddress);
