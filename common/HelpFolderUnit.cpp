#include "HelpFolderUnit.h"

#include <QDir>
#include <QFileInfo>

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

QString FindHelpFolder(const QString& AProgramDir, const THelpProgram& AProgram) {
  const QDir Program(AProgramDir);
  const QString Beside = QDir::cleanPath(Program.absoluteFilePath(QStringLiteral("Help")));
  const QString Share = QLatin1Char('/') + AProgram.Name + QStringLiteral("/Help");
  // Installed (the data folder as the program was configured with) and in the build folder
  // (whose programs sit one level below it).
  for (const QString& Candidate :
       {Beside, QDir::cleanPath(Program.absoluteFilePath(QStringLiteral(RAVELSTOW_DATA_FROM_BIN) + Share)),
        QDir::cleanPath(Program.absoluteFilePath(QStringLiteral("../share") + Share))}) {
    if (HoldsPages(Candidate)) {
      return Candidate;
    }
  }
  QDir Up(Program.absolutePath());
  do {
    const QString Candidate = Up.absoluteFilePath(AProgram.SourceFolder);
    if (HoldsPages(Candidate)) {
      return QDir::cleanPath(Candidate);
    }
  } while (Up.cdUp());
  return Beside;
}
