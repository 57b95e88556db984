// The settings file Ravelstow.ini in the per-user folder: section "URLs" with the DOI creation
// tool's address ("DOI_Create") and the root of the archive's download addresses
// ("FileUrlRoot"). Read and written with QSettings in INI form. The main window keeps its recent
// files and its state there too (common/RecentFilesUnit, WindowStateUnit).
#pragma once

#include <QString>

#include <cstdint>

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
// The same for the main window, which names its own "File URL root:" box.
QString PlaceholderFileUrlRootWindowMessage();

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

// The web pages that the main window's buttons open besides the DOI tool. Each address is a
// key of section "URLs" of Ravelstow.ini, so that an organisation sets its own; the defaults
// are neutral placeholders.
enum TWebPage : std::uint8_t {
  wpArchivingSite,         // the groundwater model archiving web site
  wpArchiveMetadataPage,   // its page on the metadata of a model archive
  wpOnlineMetadataEditor,  // an online metadata editor
  wpMetadataWizard,        // a metadata wizard tool
  wpMetadataValidation     // a geospatial metadata validation service
};
inline constexpr TWebPage WebPages[] = {wpArchivingSite, wpArchiveMetadataPage, wpOnlineMetadataEditor,
                                        wpMetadataWizard, wpMetadataValidation};
struct TWebPageInfo {
  QString Key;             // in section "URLs"
  QString SiteName;        // what a button's caption calls it
  QString DefaultAddress;  // when the key is absent
};
TWebPageInfo WebPageInfo(TWebPage APage);
// The address in use: the key's value in Ravelstow.ini, else the default.
QString WebPageAddress(TWebPage APage);
// A button's caption: the site's name and the address in use.
QString WebPageCaption(TWebPage APage, const QString& AAddress);
