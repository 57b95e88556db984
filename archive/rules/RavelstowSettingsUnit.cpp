/*
 * Reads and writes the program's web addresses in one section of an INI file in the per-user
 * folder, with built-in defaults behind them. Each access asks SettingsFileName for the path and
 * opens the file anew, so nothing is cached between calls. Reading falls back to the defaults
 * without reporting an error when the folder cannot be had, whereas writing reports it. The
 * default file root is a placeholder that IsPlaceholderFileUrlRoot recognises, and two messages
 * explain it, one for the command line and one for the window.
 */
#include "rules/RavelstowSettingsUnit.h"

#include "rules/UserConfigUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QSettings>

namespace {
// These names are part of the file format: with a changed name, values saved earlier would no
// longer be found and the defaults would take their place.
const QString UrlSection = QStringLiteral("URLs");
const QString DoiKey = QStringLiteral("DOI_Create");
const QString FileUrlRootKey = QStringLiteral("FileUrlRoot");
}  // namespace

QString DefaultDoiCreateUrl() { return QStringLiteral("https://doi.example.org/reserve"); }

QString DefaultFileUrlRoot() { return QStringLiteral("https://data.example.org/groundwater-model-archives/"); }

bool IsPlaceholderFileUrlRoot(const QString& ARoot) {
  const auto WithSlash = [](QString AText) {
    AText = AText.trimmed();
    return AText.endsWith(QLatin1Char('/')) ? AText : AText + QLatin1Char('/');
  };
  // The empty text needs its own test because WithSlash turns it into a single slash, which does
  // not equal the default. Adding the slash on both sides makes the default root count as the
  // placeholder even when typed without its final slash; letter case still matters.
  return ARoot.trimmed().isEmpty() || WithSlash(ARoot) == WithSlash(DefaultFileUrlRoot());
}

QString PlaceholderFileUrlRootMessage() {
  QString Error;
  const QString FileName = SettingsFileName(Error);
  // The four texts are filled in by one call, so a percent sign in a path or address is not taken
  // for a place marker. The bare file name stands in when the folder is not available.
  return QStringLiteral("The download addresses in the metadata would begin with the placeholder %1, under which "
                        "nothing is published. Give the address under which the archive will be published with "
                        "--url-root URL, or as %2 in section [%3] of %4.")
      .arg(DefaultFileUrlRoot(), FileUrlRootKey, UrlSection,
           FileName.isEmpty() ? QStringLiteral("Ravelstow.ini") : ShownPath(FileName));
}

QString PlaceholderFileUrlRootWindowMessage() {
  return QStringLiteral("The download addresses in the metadata would begin with the placeholder %1, under which "
                        "nothing is published. Give the address under which the archive will be published in the "
                        "box \"File URL root:\" on the page \"Metadata\".")
      .arg(DefaultFileUrlRoot());
}

// An empty result means failure, with the reason in AError; the callers test for just that.
QString SettingsFileName(QString& AError) {
  QString Folder;
  if (!GetUserConfigFolder(Folder, AError)) {
    return QString();
  }
  return Folder + QStringLiteral("/Ravelstow.ini");
}

TRavelstowSettings ReadRavelstowSettings() {
  TRavelstowSettings Result{DefaultDoiCreateUrl(), DefaultFileUrlRoot()};
  QString Error;
  const QString FileName = SettingsFileName(Error);
  if (FileName.isEmpty()) {
    return Result;
  }
  QSettings Settings(FileName, QSettings::IniFormat);
  Settings.beginGroup(UrlSection);
  // The default is used when the key is absent. A key present with an empty value gives an empty
  // text, which IsPlaceholderFileUrlRoot counts as a placeholder in the case of the root.
  Result.DoiCreate = Settings.value(DoiKey, Result.DoiCreate).toString();
  Result.FileUrlRoot = Settings.value(FileUrlRootKey, Result.FileUrlRoot).toString();
  return Result;
}

bool WriteRavelstowSettings(const TRavelstowSettings& ASettings, QString& AError) {
  const QString FileName = SettingsFileName(AError);
  if (FileName.isEmpty()) {
    return false;
  }
  // Only the two keys set below are changed; other entries of the section, such as addresses for
  // WebPageAddress, stay in the file.
  QSettings Settings(FileName, QSettings::IniFormat);
  Settings.beginGroup(UrlSection);
  Settings.setValue(DoiKey, ASettings.DoiCreate);
  Settings.setValue(FileUrlRootKey, ASettings.FileUrlRoot);
  Settings.endGroup();
  // QSettings holds changes back and writes them later, so without this call the status below
  // could not tell of a failed write.
  Settings.sync();
  if (Settings.status() != QSettings::NoError) {
    AError = QStringLiteral("Cannot write %1").arg(FileName);
    return false;
  }
  return true;
}

TWebPageInfo WebPageInfo(TWebPage APage) {
  switch (APage) {
    case wpArchivingSite:
      return {QStringLiteral("ArchivingSite"), QStringLiteral("Groundwater model archiving site"),
              QStringLiteral("https://www.example.org/groundwater-model-archives/")};
    case wpArchiveMetadataPage:
      return {QStringLiteral("ArchiveMetadataPage"), QStringLiteral("Model archive metadata guide"),
              QStringLiteral("https://www.example.org/groundwater-model-archives/metadata/")};
    case wpOnlineMetadataEditor:
      return {QStringLiteral("OnlineMetadataEditor"), QStringLiteral("Online metadata editor"),
              QStringLiteral("https://metadata-editor.example.org/")};
    case wpMetadataWizard:
      return {QStringLiteral("MetadataWizard"), QStringLiteral("Metadata wizard"),
              QStringLiteral("https://metadata-wizard.example.org/")};
    // Leaves the switch for the return at the end, so that the function has a result for a value
    // outside the enumeration too.
    case wpMetadataValidation:
      break;
  }
  return {QStringLiteral("MetadataValidation"), QStringLiteral("Metadata validation service"),
          QStringLiteral("https://metadata-validation.example.org/")};
}

QString WebPageAddress(TWebPage APage) {
  const TWebPageInfo Info = WebPageInfo(APage);
  QString Error;
  const QString FileName = SettingsFileName(Error);
  if (FileName.isEmpty()) {
    return Info.DefaultAddress;
  }
  QSettings Settings(FileName, QSettings::IniFormat);
  Settings.beginGroup(UrlSection);
  // A missing, empty or blank entry gives an empty text here, so emptying a key in the file brings
  // the built-in address back.
  const QString Address = Settings.value(Info.Key).toString().trimmed();
  return Address.isEmpty() ? Info.DefaultAddress : Address;
}

// The address comes from the caller and is not looked up again, so the caption shows exactly the
// one passed in.
QString WebPageCaption(TWebPage APage, const QString& AAddress) {
  return WebPageInfo(APage).SiteName + QStringLiteral(": ") + AAddress;
}
