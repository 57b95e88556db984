#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
