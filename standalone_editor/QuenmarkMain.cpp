// Start-up of quenmark: a subcommand runs headless on a QCoreApplication; otherwise the
// editor window opens, on the metadata file named as the first argument when there is one.
#include "ProgramIconUnit.h"
#include "QtDialogServiceUnit.h"
#include "QuenmarkHelpPagesUnit.h"
#include "SubcommandUnit.h"
#include "frmMetaDataUnit.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// A first argument that names a file rather than a subcommand: a path or a name with an
// extension. One that does not exist still opens the window (on the default record);
// a bare word that is no subcommand stays a usage error.
bool NamesAFile(const char* AArgument) {
  const QString Argument = QString::fromLocal8Bit(AArgument);
  return !Argument.startsWith(QLatin1Char('-')) &&
         (Argument.contains(QLatin1Char('/')) || Argument.contains(QLatin1Char('\\')) ||
          !QFileInfo(Argument).suffix().isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
  const TProgramInfo Info{
      QStringLiteral("quenmark"), QStringLiteral("Quenmark 1.0"), QStringLiteral("edits CSDGM metadata files"),
      QStringLiteral("Quenmark edits metadata records in the XML encoding of the FGDC Content Standard for "
                     "Digital Geospatial Metadata (CSDGM): a tree of every element the standard defines, the used "
                     "ones ticked, and beside it a panel that edits the value of the element chosen.\n\n"
                     "Without a subcommand the window opens, on the metadata file FILE when one is named; Qt's own "
                     "options, such as -platform and -style, go to the window. A subcommand works on a record "
                     "without a window: results go to standard output, messages to standard error."),
      QStringLiteral("ravelstow"),
      QuenmarkHelp()};
  SetHelpProgram(Info.Help);
  if (argc < 2 || !NamesAFile(argv[1])) {
    const int Result = RunSubcommand(argc, argv, Info);
    if (Result >= 0) {
      return Result;
    }
  }
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenmark"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  QApplication::setDesktopFileName(QStringLiteral("net.ravelstow.Quenmark"));
  QApplication::setWindowIcon(ProgramIcon(QStringLiteral("net.ravelstow.Quenmark")));
  TQtDialogService Dialogs;
  const QString FileName = WindowFileArgument(QApplication::arguments().mid(1));
  TfrmMetaData Window(Dialogs, FileName.isEmpty() ? QStringList() : QStringList{FileName});
  Dialogs.SetParentWindow(&Window);
  Window.RestoreWindowState();
  Window.show();
  return App.exec();
}
