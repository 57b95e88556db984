// Start-up of ravelstow: a subcommand runs headless; otherwise the main window opens, on the
// structure file named on the command line when there is one.
#include "QtDialogServiceUnit.h"
#include "SubcommandUnit.h"
#include "frmRavelstowUnit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  const TProgramInfo Info{QStringLiteral("ravelstow"), QStringLiteral("Ravelstow 1.0"),
                          QStringLiteral("assembles a model archive for a data release")};
  const int Result = RunSubcommand(argc, argv, Info);
  if (Result >= 0) {
    return Result;
  }
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ravelstow"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  TQtDialogService Dialogs;
  TfrmRavelstow Window(Dialogs);
  Dialogs.SetParentWindow(&Window);
  Window.show();
  const QStringList Args = QApplication::arguments();
  if (Args.size() > 1) {
    // Opened once the window is on the screen, so that a message about the file sits over it.
    const QString FileName = Args.at(1);
    QTimer::singleShot(0, &Window, [&Window, FileName] { Window.OpenStructureFile(FileName); });
  }
  return App.exec();
}
