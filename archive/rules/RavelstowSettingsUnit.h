// The settings file Ravelstow.ini in the per-user folder: section "URLs" with the DOI creation
// tool's address ("DOI_Create") and the root of the archive's download addresses
// ("FileUrlRoot"). Read and written with QSettings in INI form.
#pragma once

#include <QString>

// Built-in defaults, used when the settings file does not name a value.
QString DefaultDoiCreateUrl();
QString DefaultFileUrlRoot();

// The built-in FileUrlRoot is a placeholder under which nothing is published: download
// entries are not written with it. True for it (with or without its final "/") and for an
// empty root, which stands for it.
bool IsPlaceholderFileUrlRoot(const QString& ARoot);
// Why download entries are not written with the placeholder root, and where to give a real
// one (--url-root, or FileUrlRoot in section URLs of Ravelstow.ini).
QString PlaceholderFileUrlRootMessage();

struct TRavelstowSettings {
  QString DoiCreate;
  QString FileUrlRoot;
};

// The full name of Ravelstow.ini (the folder is made when missing); empty with a message in
// AError when there is no per-user folder.
QString SettingsFileName(QString& AError);
// The two values, the defaults where the file (or the key) is absent.
TRavelstowSettings ReadRavelstowSettings();
// Writes both values; false with a message in AError when the file cannot be written.
bool WriteRavelstowSettings(const TRavelstowSettings& ASettings, QString& AError);
