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
  const QString Share = QStringLiteral("share/") + AProgram.Name + QStringLiteral("/Help");
  // Installed: the data folder as the program was configured with.
  for (const QString& Candidate :
       {Beside, QDir::cleanPath(Program.absoluteFilePath(QStringLiteral(RAVELSTOW_DATA_FROM_BIN "/") + AProgram.Name +
                                                         QStringLiteral("/Help")))}) {
    if (HoldsPages(Candidate)) {
      return Candidate;
    }
  }
  // A build folder, whose programs and tests sit in its sub-folders, holds the pages in its
  // share/; the source tree holds them in their source folder.
  QDir Up(Program.absolutePath());
  do {
    for (const QString& Candidate : {Up.absoluteFilePath(Share), Up.absoluteFilePath(AProgram.SourceFolder)}) {
      if (HoldsPages(Candidate)) {
        return QDir::cleanPath(Candidate);
      }
    }
  } while (Up.cdUp());
  return Beside;
}
