#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

void WriteTestFile(const QString& APath, const QByteArray& AContent) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile File(APath);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << APath.toStdString();
  ASSERT_EQ(File.write(AContent), AContent.size());
}

QByteArray ReadTestFile(const QString& APath) {
  QFile File(APath);
  if (!File.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << APath.toStdString();
    return {};
  }
  return File.readAll();
}

QString SharedDataDir() {
  const QString Dir = QStringLiteral(RAVELSTOW_SHARED_DIR);
  return QFileInfo(Dir).isDir() ? QDir(Dir).absolutePath() : QString();
}

TProgramRun RunProgram(const QString& AProgram, const QStringList& AArgs,
                       const QByteArray& AInput, const QString& AWorkDir) {
  QProcess Process;
  if (!AWorkDir.isEmpty()) {
    Process.setWorkingDirectory(AWorkDir);
  }
  Process.start(AProgram, AArgs);
  TProgramRun Run;
  if (!Process.waitForStarted()) {
    ADD_FAILURE() << "cannot start " << AProgram.toStdString();
    return Run;
  }
  if (!AInput.isEmpty()) {
    Process.write(AInput);
  }
  Process.closeWriteChannel();
  Process.waitForFinished(600000);
  Run.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
  Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
  Run.Err = QString::fromUtf8(Process.readAllStandardError());
  return Run;
}

void WithFileSizeLimit(std::uint64_t ABytes, const std::function<void()>& AAction) {
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  Small.rlim_cur = static_cast<rlim_t>(ABytes);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  AAction();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Old), 0);
  std::signal(SIGXFSZ, OldHandler);
}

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
      const QString Entry = Line.mid(2);
      Names << Entry.section(u' ', 0, 0);
      Synopses << Entry.section(u' ', 1);
    } else if (InList && Line.isEmpty()) {
      InList = false;
    }
  }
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
        EXPECT_TRUE(Run.Out.contains(QRegularExpression(QStringLiteral("(^|[\\s,])") +
                                                        QRegularExpression::escape(Option) + QStringLiteral("\\b"))))
            << Option.toStdString() << " missing from:\n" << Run.Out.toStdString();
      }
    }
  }
  return Names;
}
