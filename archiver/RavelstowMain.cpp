// Start-up of ravelstow: a subcommand runs headless; otherwise the main window opens, on the
// structure file named on the command line when there is one.
#include "ProgramIconUnit.h"
#include "QtDialogServiceUnit.h"
#include "SubcommandUnit.h"
#include "frmRavelstowUnit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  const TProgramInfo Info{
      QStringLiteral("ravelstow"), QStringLiteral("Ravelstow 1.0"),
      QStringLiteral("assembles a model archive for a data release"),
      QStringLiteral("Ravelstow lays out a model archive for a data release: the readme and modelgeoref files, "
                     "executables, the georeference shapefile, each model's input and output files, source code, "
                     "ancillary data and the web-release folder with its thumbnail and metadata record. It copies "
                     "every file into the fixed folder layout, packs the folders into zip files, appends the file "
                     "descriptions to readme.txt and writes one download entry per file into the metadata record.\n\n"
                     "Without a subcommand the window opens, on the structure file FILE (.asxml) when one is named; "
                     "Qt's own options, such as -platform and -style, go to the window. A subcommand runs the same "
                     "work without a window: results go to standard output, messages to standard error."),
      QStringLiteral("quenmark"),
      RavelstowHelp()};
  SetHelpProgram(Info.Help);
  const int Result = RunSubcommand(argc, argv, Info);
  if (Result >= 0) {
    return Result;
  }
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ravelstow"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  QApplication::setDesktopFileName(QStringLiteral("net.ravelstow.Ravelstow"));
  QApplication::setWindowIcon(ProgramIcon(QStringLiteral("net.ravelstow.Ravelstow")));
  TQtDialogService Dialogs;
  TfrmRavelstow Window(Dialogs);
  Dialogs.SetParentWindow(&Window);
  Window.RestoreWindowState();
  Window.show();
  const QString FileName = WindowFileArgument(QApplication::arguments().mid(1));
  if (!FileName.isEmpty()) {
    // Opened once the window is on the screen, so that a message about the file sits over it.
    QTimer::singleShot(0, &Window, [&Window, FileName] { Window.OpenStructureFile(FileName); });
  }
  return App.exec();
}
