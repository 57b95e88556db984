#include "HelpFolderUnit.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

bool HoldsPages(const QString& AFolder) { return QFileInfo::exists(AFolder + QStringLiteral("/index.html")); }

THelpProgram& CurrentHelpProgram() {
  static THelpProgram Program = RavelstowHelp();
  return Program;
}

}  // namespace

THelpProgram RavelstowHelp() {
  return {QStringLiteral("ravelstow"), QStringLiteral("Ravelstow Help"), QStringLiteral("help")};
}

const THelpProgram& HelpProgram() { return CurrentHelpProgram(); }

void SetHelpProgram(const THelpProgram& AProgram) { CurrentHelpProgram() = AProgram; }

namespace {

// The first of the program's data folders (see FindHelpFolder) for which AHolds is true;
// empty when none is.
QString FindDataFolder(const QString& AProgramDir, const THelpProgram& AProgram,
                       const std::function<bool(const QString&)>& AHolds) {
  const QDir Program(AProgramDir);
  const QString Beside = QDir::cleanPath(Program.absoluteFilePath(QStringLiteral("Help")));
  const QString Share = QStringLiteral("share/") + AProgram.Name + QStringLiteral("/Help");
  // Installed: the data folder as the program was configured with.
  for (const QString& Candidate :
       {Beside, QDir::cleanPath(Program.absoluteFilePath(QStringLiteral(RAVELSTOW_DATA_FROM_BIN "/") + AProgram.Name +
                                                         QStringLiteral("/Help")))}) {
    if (AHolds(Candidate)) {
      return Candidate;
    }
  }
  // A build folder, whose programs and tests sit in its sub-folders, holds the pages in its
  // share/; the source tree holds them in their source folder.
  QDir Up(Program.absolutePath());
  do {
    for (const QString& Candidate : {Up.absoluteFilePath(Share), Up.absoluteFilePath(AProgram.SourceFolder)}) {
      if (AHolds(Candidate)) {
        return QDir::cleanPath(Candidate);
      }
    }
  } while (Up.cdUp());
  return QString();
}

}  // namespace

QString FindHelpFolder(const QString& AProgramDir, const THelpProgram& AProgram) {
  const QString Folder = FindDataFolder(AProgramDir, AProgram, HoldsPages);
  return Folder.isEmpty() ? QDir::cleanPath(QDir(AProgramDir).absoluteFilePath(QStringLiteral("Help"))) : Folder;
}

QString FindHelpDataFile(const QString& AProgramDir, const THelpProgram& AProgram, const QString& AFileName) {
  const QString Folder = FindDataFolder(AProgramDir, AProgram, [&AFileName](const QString& ACandidate) {
    return QFileInfo(ACandidate + QLatin1Char('/') + AFileName).isFile();
  });
  return Folder.isEmpty() ? QString() : Folder + QLatin1Char('/') + AFileName;
}
