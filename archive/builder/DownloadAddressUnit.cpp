#include "builder/DownloadAddressUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

QString DownloadAddress(const QString& AUrlRoot, const QString& AArchiveName, const QString& AFolderPart,
                        const QString& AFileName) {
  QString Root = AUrlRoot.isEmpty() ? DefaultFileUrlRoot() : AUrlRoot;
  if (!Root.endsWith(QLatin1Char('/'))) {
    Root.append(QLatin1Char('/'));
  }
  // Blanks, accents and reserved characters of names are escaped, so that the address is a
  // URL; the root is the user's and stays as given.
  const auto Segment = [](const QString& AName) { return QString::fromLatin1(QUrl::toPercentEncoding(AName)); };
  QString Url = Root + Segment(AArchiveName) + QLatin1Char('/');
  for (const QString& Folder : AFolderPart.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    Url += Segment(Folder) + QLatin1Char('/');
  }
  return Url + Segment(AFileName);
}

QString ArchiveNameOf(const QString& AArchiveDirectory) {
  return QFileInfo(ExcludeTrailingDelimiter(AArchiveDirectory)).fileName();
}
