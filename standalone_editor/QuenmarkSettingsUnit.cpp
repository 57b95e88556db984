/*
 * Works out where Quenmark.ini lies and reads the validation service's address from it, with a
 * fixed address as the fallback. No state is kept here, as each call works out the file name
 * again.
 */
#include "QuenmarkSettingsUnit.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString UrlSection = QStringLiteral("URLs");
const QString ValidationKey = QStringLiteral("MetadataValidation");

}  // namespace

QString QuenmarkSettingsFileName() {
  QString Folder = qEnvironmentVariable("QUENMARK_CONFIG_DIR");
  if (Folder.isEmpty()) {
    Folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quenmark");
  }
  // Cleaning drops a trailing slash, so a folder given as "/tmp/q/" yields "/tmp/q/Quenmark.ini".
  return QDir::cleanPath(QDir::fromNativeSeparators(Folder)) + QStringLiteral("/Quenmark.ini");
}

QString DefaultValidationServiceAddress() { return QStringLiteral("https://metadata-validation.example.org/"); }

QString ValidationServiceAddress() {
  const QSettings Settings(QuenmarkSettingsFileName(), QSettings::IniFormat);
  const QString Address = Settings.value(UrlSection + QLatin1Char('/') + ValidationKey).toString().trimmed();
  // The value was trimmed, so a key holding blanks counts as missing.
  return Address.isEmpty() ? DefaultValidationServiceAddress() : Address;
}

QString ValidationServiceCaption(const QString& AAddress) {
  const QUrl Url(AAddress);
  // Text without a scheme, such as "example.org/x", parses as a path with no host and is shown
  // whole.
  const QString Site = Url.host().isEmpty() ? AAddress : Url.host();
  return QStringLiteral("Open Geospatial Metadata Validation Service (%1)").arg(Site);
}
