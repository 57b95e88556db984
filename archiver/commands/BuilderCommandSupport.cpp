/*
 * Connects the archive commands to the console and holds the options and loading steps they share.
 * SetUpBuilderConsole fills the callbacks: questions are answered from AnswerYes without waiting
 * for input, an error message sets Failed, and Ctrl-C reaches the running work as a flag that
 * ShouldCancel reads.
 */
#include "BuilderCommandSupport.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace {

// A handler may interrupt the program anywhere, and this is the type the language lets it write.
// Nothing sets it back to 0, so a cancel holds for the rest of the run.
volatile std::sig_atomic_t Interrupted = 0;

// The first Ctrl-C asks the running command to stop at its next file or zip block, so
// that no half-written zip is left; a second one ends the program at once.
extern "C" void OnInterrupt(int) {
  Interrupted = 1;
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

void SetUpBuilderConsole(TBuilderConsole& AConsole, const QString& AProgressLabel) {
  // The callbacks keep this plain pointer, so the console must outlive them and stay at its
  // address.
  TBuilderConsole* Console = &AConsole;
  AConsole.Callbacks.Ask = [Console](const QString& AQuestion) {
    PrintErrorLine(AQuestion);
    PrintErrorLine(Console->AnswerYes ? QStringLiteral("(answered Yes)") : QStringLiteral("(answered No; --yes goes on)"));
    return Console->AnswerYes;
  };
  AConsole.Callbacks.Show = [Console](const TUserMessage& AMessage) {
    // A message drops the progress display; OnProgress therefore tests for null, and reports go
    // nowhere until BeforeZipFolder makes a new one.
    Console->Progress.reset();
    switch (AMessage.Kind) {
      case mkInformation:
        PrintLine(AMessage.Text);
        break;
      case mkWarning:
        PrintErrorLine(QStringLiteral("warning: ") + AMessage.Text);
        break;
      case mkError:
        Console->Failed = true;
        PrintErrorLine(QStringLiteral("error: ") + AMessage.Text);
        break;
    }
  };
  AConsole.Progress = std::make_unique<TConsoleProgress>(AProgressLabel);
  AConsole.Callbacks.OnProgress = [Console](double AFraction) {
    if (Console->Progress) {
      Console->Progress->Report(AFraction);
    }
  };
  // Once: a command that sets up its console twice must not undo a first Ctrl-C.
  static bool Installed = false;
  if (!Installed) {
    std::signal(SIGINT, OnInterrupt);
    Installed = true;
  }
  AConsole.Callbacks.ShouldCancel = [] { return Interrupted != 0; };
  AConsole.Callbacks.ConfigureSaver = [Console](TArchiveSaver& ASaver) {
    // Each folder gets its own display, labelled with the last part of its path: "a/output" gives
    // "Packing output".
    ASaver.BeforeZipFolder = [Console](const QString& AFolder) {
      Console->Progress = std::make_unique<TConsoleProgress>(QStringLiteral("Packing ") + QFileInfo(AFolder).fileName());
    };
    ASaver.ZipOptions.OnProgress = [Console](double AFraction) {
      if (Console->Progress) {
        Console->Progress->Report(AFraction);
      }
    };
  };
}

void OpenBuilderProject(TArchiveProject& AProject, const QString& AFileName, const QString& AArchiveDirectory) {
  AProject.Open(AFileName);
  // Applied after Open so that it replaces the directory the project has by then; an empty
  // argument leaves that one alone. With "../out" typed in /data/run the project gets /data/out.
  if (!AArchiveDirectory.isEmpty()) {
    AProject.SetArchiveDirectory(QDir::cleanPath(QFileInfo(AArchiveDirectory).absoluteFilePath()));
  }
}

QCommandLineOption ArchiveDirOption() {
  return QCommandLineOption(QStringLiteral("archive-dir"), QStringLiteral("archive directory"), QStringLiteral("DIR"));
}

QCommandLineOption UrlRootOption() {
  return QCommandLineOption(QStringLiteral("url-root"), QStringLiteral("root of the download addresses"),
                            QStringLiteral("URL"));
}

QCommandLineOption DefaultRulesOption() {
  return QCommandLineOption(QStringLiteral("defaults"), QStringLiteral("the built-in rules only, without Extensions.xml"));
}

bool LoadCommandRules(const QCommandLineParser& AParser, TExtensionRules& ARules) {
  // The parser looks an option up by name, so a newly built one finds the option given to it
  // earlier.
  if (AParser.isSet(DefaultRulesOption())) {
    ARules.SetDefaultExtensions();
    return true;
  }
  QString Error;
  if (!ARules.LoadExtensions(Error)) {
    ReportError(Error);
    return false;
  }
  return true;
}
