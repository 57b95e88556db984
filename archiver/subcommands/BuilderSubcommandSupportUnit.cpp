#include "BuilderSubcommandSupportUnit.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace {

// Set from a signal handler and read from the zip writer's threads: lock-free, so safe for both.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The signals that stop a command: Ctrl-C, a polite kill, the terminal closed.
constexpr int StopSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

// The first stop signal asks the running command to stop at its next file or zip block, so
// that no half-written zip is left and what the run made is removed; a second one of the
// same kind ends the program at once.
extern "C" void OnStopSignal(int ASignal) {
  Interrupted.store(true);
  std::signal(ASignal, SIG_DFL);
}

}  // namespace

void SetUpBuilderConsole(TBuilderConsole& AConsole, const QString& AProgressLabel) {
  TBuilderConsole* Console = &AConsole;
  AConsole.Dialogs.BeforeMessage = [Console] { Console->Progress.reset(); };
  AConsole.Callbacks.Dialogs = &AConsole.Dialogs;
  AConsole.Progress = std::make_unique<TConsoleProgress>(AProgressLabel);
  AConsole.Callbacks.OnProgress = [Console](double AFraction) {
    if (Console->Progress) {
      Console->Progress->Report(AFraction);
    }
  };
  // Once: a command that sets up its console twice must not undo a first Ctrl-C.
  static bool Installed = false;
  if (!Installed) {
    for (const int Signal : StopSignals) {
      // A signal ignored from the start (nohup) stays ignored.
      if (std::signal(Signal, OnStopSignal) == SIG_IGN) {
        std::signal(Signal, SIG_IGN);
      }
    }
    Installed = true;
  }
  AConsole.Callbacks.ShouldCancel = [] { return Interrupted.load(); };
  AConsole.Callbacks.ConfigureSaver = [Console](TArchiveSaver& ASaver) {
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
  if (IsStandardStream(AFileName)) {
    // A layout has no business near this size; the limit stops an endless input.
    constexpr qint64 MaxStandardInputLayout = qint64(1) << 30;
    QByteArray Bytes;
    QString Error;
    if (!ReadStandardInput(Bytes, MaxStandardInputLayout, Error)) {
      throw EArchiveLayoutError(Error);
    }
    AProject.OpenBytes(Bytes, QStringLiteral("standard input"), QDir::currentPath());
  } else {
    AProject.Open(AFileName);
  }
  if (!AArchiveDirectory.isEmpty()) {
    AProject.SetArchiveDirectory(QDir::cleanPath(QFileInfo(AArchiveDirectory).absoluteFilePath()));
  }
}

QString LayoutArgumentDescription() {
  return QStringLiteral("structure file (- for standard input, its paths then taken from the current directory)");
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
  if (AParser.isSet(DefaultRulesOption())) {
    ARules.SetDefaultExtensions();
    return true;
  }
  QString Error;
  if (!ARules.LoadExtensions(Error)) {
    ReportError(Error);
    return false;
  }
  for (const QString& Warning : ARules.LoadWarnings()) {
    PrintErrorLine(QStringLiteral("warning: ") + Warning);
  }
  return true;
}
