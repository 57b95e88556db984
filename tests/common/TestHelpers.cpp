/*
 * Gives the tests their fixture files, their child process runs and their checks on command-line
 * help and HTML help folders. Program runs go through RunToEnd, so the exit code, output and error
 * text are gathered the same way whoever sets up the process. Helpers report trouble straight to
 * gtest: an ASSERT in a void helper ends that helper but not the test that called it, while
 * helpers with a result record the failure and still return a value.
 */
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

void WriteTestFile(const QString& APath, const QByteArray& AContent) {
  // QFile creates a missing file on open but not its missing folders.
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile File(APath);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << APath.toStdString();
  ASSERT_EQ(File.write(AContent), AContent.size());
}

QByteArray ReadTestFile(const QString& APath) {
  QFile File(APath);
  if (!File.open(QIODevice::ReadOnly)) {
    // ASSERT macros return without a value, so they do not compile in a function with a result.
    // The empty array returned here looks like that of an empty file; the recorded failure tells
    // them apart.
    ADD_FAILURE() << "cannot read " << APath.toStdString();
    return {};
  }
  return File.readAll();
}

void CopyTestFolder(const QString& ASource, const QString& ADestination) {
  QDirIterator It(ASource, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString File = It.next();
    // The path below ASource is kept: with ASource "/a", the file "/a/b/c.xml" goes to
    // ADestination + "/b/c.xml".
    const QString Target = ADestination + QLatin1Char('/') + QDir(ASource).relativeFilePath(File);
    QDir().mkpath(QFileInfo(Target).absolutePath());
    // QFile::copy does not overwrite, so a file already at the target fails the test.
    ASSERT_TRUE(QFile::copy(File, Target)) << File.toStdString();
  }
}

QString SharedDataDir() {
  // A variable that is set but empty still wins over the built-in folder, and so switches the
  // shared data off.
  const QString Dir = qEnvironmentVariableIsSet("RAVELSTOW_TEST_SHARED_DIR")
                          ? qEnvironmentVariable("RAVELSTOW_TEST_SHARED_DIR")
                          : QStringLiteral(RAVELSTOW_SHARED_DIR);
  return !Dir.isEmpty() && QFileInfo(Dir).isDir() ? QDir(Dir).absolutePath() : QString();
}

QStringList FixtureRecords() {
  const QDir Fixtures(QStringLiteral(RAVELSTOW_SOURCE_DIR "/tests/fixtures/metadata"));
  QStringList Files;
  // entryList gives bare names, so the folder is put back in front of each.
  for (const QString& Name : Fixtures.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
    Files << Fixtures.filePath(Name);
  }
  Files << QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml");
  return Files;
}

QString CsdgmSchemaFile() { return QStringLiteral(RAVELSTOW_SOURCE_DIR "/metadata/schema/csdgm-schema.xsd"); }

namespace {

// Starts the program in AProcess and runs it to its end.
TProgramRun RunToEnd(QProcess& AProcess, const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput) {
  AProcess.start(AProgram, AArgs);
  TProgramRun Run;
  if (!AProcess.waitForStarted()) {
    ADD_FAILURE() << "cannot start " << AProgram.toStdString();
    return Run;
  }
  if (!AInput.isEmpty()) {
    AProcess.write(AInput);
  }
  // Gives the program end-of-file on its standard input, without which one that reads to the end
  // would wait on. Bytes already written are still delivered first.
  AProcess.closeWriteChannel();
  AProcess.waitForFinished(600000);
  // A crash has no exit code of its own and becomes -1, the same value a program that never
  // started leaves.
  Run.ExitCode = AProcess.exitStatus() == QProcess::NormalExit ? AProcess.exitCode() : -1;
  Run.Out = QString::fromUtf8(AProcess.readAllStandardOutput());
  Run.Err = QString::fromUtf8(AProcess.readAllStandardError());
  return Run;
}

}  // namespace

TProgramRun RunProgram(const QString& AProgram, const QStringList& AArgs,
                       const QByteArray& AInput, const QString& AWorkDir) {
  QProcess Process;
  if (!AWorkDir.isEmpty()) {
    Process.setWorkingDirectory(AWorkDir);
  }
  return RunToEnd(Process, AProgram, AArgs, AInput);
}

void WithFileSizeLimit(std::uint64_t ABytes, const std::function<void()>& AAction) {
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  // Going over the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets the
  // write fail with an error the code under test can handle.
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  // Only the soft limit is lowered. The hard limit stays, since a process without privileges could
  // not raise it again afterwards.
  Small.rlim_cur = static_cast<rlim_t>(ABytes);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  AAction();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Old), 0);
  std::signal(SIGXFSZ, OldHandler);
}

// Works in two passes: first the names and synopses are collected from the program's own help,
// then each name is run once with each help flag. AProgram is what gets started, AExecutable the
// name its usage line must show.
QStringList ExpectEverySubcommandHelps(const QString& AProgram, const QString& AExecutable) {
  const TProgramRun ProgramHelp = RunProgram(AProgram, {QStringLiteral("--help")});
  EXPECT_EQ(ProgramHelp.ExitCode, 0);
  // "  name synopsis" lines follow "Subcommands:".
  QStringList Names;
  QStringList Synopses;
  bool InList = false;
  for (const QString& Line : ProgramHelp.Out.split(u'\n')) {
    if (Line == QLatin1String("Subcommands:")) {
      InList = true;
    } else if (InList && Line.startsWith(QLatin1String("  ")) && !Line.startsWith(QLatin1String("   "))) {
      // Exactly two leading spaces mark an entry; deeper indents are passed over. "  fill --in
      // FILE" gives the name "fill" and the synopsis "--in FILE".
      const QString Entry = Line.mid(2);
      Names << Entry.section(u' ', 0, 0);
      Synopses << Entry.section(u' ', 1);
    } else if (InList && Line.isEmpty()) {
      // A blank line closes the list, so indented lines of later sections are not taken for
      // subcommands.
      InList = false;
    }
  }
  // The dashes must start the text or follow white space, a bracket or a bar: "[--out FILE|-v]"
  // yields "--out" and "-v", while the hyphen in "in-file" yields nothing.
  static const QRegularExpression OptionWord(QStringLiteral("(^|[\\s\\[(|])(--?[a-z][a-z-]*)"));
  for (qsizetype I = 0; I < Names.size(); ++I) {
    for (const QString& Flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
      SCOPED_TRACE((Names[I] + u' ' + Flag).toStdString());
      const TProgramRun Run = RunProgram(AProgram, {Names[I], Flag});
      EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
      EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
      EXPECT_TRUE(Run.Out.startsWith(QStringLiteral("usage: %1 %2").arg(AExecutable, Names[I])))
          << Run.Out.toStdString();
      EXPECT_TRUE(Run.Out.contains(QStringLiteral("--help"))) << Run.Out.toStdString();
      for (auto It = OptionWord.globalMatch(Synopses[I]); It.hasNext();) {
        const QString Option = It.next().captured(2);
        // A comma or white space may stand before the option, so "-h, --help" shows both. The word
        // boundary keeps "--input" from counting as "--in".
        EXPECT_TRUE(Run.Out.contains(QRegularExpression(QStringLiteral("(^|[\\s,])") +
                                                        QRegularExpression::escape(Option) + QStringLiteral("\\b"))))
            << Option.toStdString() << " missing from:\n" << Run.Out.toStdString();
      }
    }
  }
  // An empty list means that no subcommand was found and none was checked, so the caller has to
  // look at the names.
  return Names;
}

namespace {

QString SetprivProgram() { return QStandardPaths::findExecutable(QStringLiteral("setpriv")); }

}  // namespace

// Ask this before RunRavelstowBoundByFileModes: as root without setpriv, that call has no program
// to start.
bool CanRunBoundByFileModes() { return geteuid() != 0 || !SetprivProgram().isEmpty(); }

TProgramRun RunRavelstowBoundByFileModes(const QStringList& AArgs, const QString& AConfigDir) {
  QProcess Process;
  // setProcessEnvironment replaces the whole environment, so the copy keeps PATH and the rest for
  // the child.
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("RAVELSTOW_CONFIG_DIR"), AConfigDir);
  Process.setProcessEnvironment(Environment);
  if (geteuid() != 0) {
    return RunToEnd(Process, QStringLiteral(RAVELSTOW_EXE), AArgs, QByteArray());
  }
  // Root's supplementary groups are dropped too, as they could still grant access through group
  // modes. setpriv then becomes the program it is given, so exit code and output are the program's
  // own.
  return RunToEnd(Process, SetprivProgram(),
                  QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral(RAVELSTOW_EXE)} +
                      AArgs,
                  QByteArray());
}

void OpenToEveryone(const QString& APath) {
  // A folder needs the execute bit to be entered; plain files go without it.
  const QFileDevice::Permissions All = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  const QFileDevice::Permissions Files = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  // The iterator below visits only what lies inside APath, so APath itself is handled here.
  QFile::setPermissions(APath, QFileInfo(APath).isDir() ? All : Files);
  // Symbolic links are left out because setPermissions follows them and would change targets that
  // may lie outside the tree.
  QDirIterator It(APath, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString Path = It.next();
    QFile::setPermissions(Path, It.fileInfo().isDir() ? All : Files);
  }
}

THelpPagesCount ExpectEveryLinkAndPictureThere(const QString& AFolder) {
  // Group 1 is the target up to a "#": "page.htm#part" gives "page.htm", and "#part" gives an
  // empty text, skipped below. Whether the named place exists on the page is not checked.
  static const QRegularExpression Reference(QStringLiteral("(?:href|src)=\"([^\"#]*)(#[^\"]*)?\""));
  THelpPagesCount Count;
  for (const QFileInfo& Info : QDir(AFolder).entryInfoList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files)) {
    ++Count.Pages;
    QFile File(Info.filePath());
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << S(Info.filePath());
    const QString Text = QString::fromUtf8(File.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("<title>"))) << S(Info.fileName());
    for (auto Match = Reference.globalMatch(Text); Match.hasNext();) {
      const QString Target = Match.next().captured(1);
      if (Target.isEmpty() || Target.contains(QLatin1Char(':'))) {
        continue;  // a place on the page, a web address
      }
      // Counts references, not files: one picture shown on two pages adds 2.
      Count.Pictures += Target.endsWith(QLatin1String(".png")) ? 1 : 0;
      EXPECT_TRUE(QFileInfo(Info.dir().filePath(Target)).isFile()) << S(Info.fileName()) << " refers to " << S(Target);
    }
  }
  return Count;
}

QStringList HelpPageNamesInCode(const QStringList& AFolders) {
  // Every string literal naming an .htm or .html file.
  static const QRegularExpression Literal(QStringLiteral("\"([A-Za-z0-9_./\\\\-]+\\.html?)\""));
  // Names come back as the literal spells them, folder part included. A literal with other
  // characters, such as a space or "%1", does not match.
  QStringList Names;
  for (const QString& Folder : AFolders) {
    QDirIterator It(QStringLiteral(RAVELSTOW_SOURCE_DIR "/") + Folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      QFile File(It.next());
      EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << S(File.fileName());
      const QString Text = QString::fromUtf8(File.readAll());
      for (auto Match = Literal.globalMatch(Text); Match.hasNext();) {
        Names << Match.next().captured(1);
      }
    }
  }
  // A page named in several sources is returned once, at its first place.
  Names.removeDuplicates();
  return Names;
}
