// Small helpers shared by the tests: files in temporary folders, running the programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes AContent to APath, making its folders; fails the test on error.
void WriteTestFile(const QString& APath, const QByteArray& AContent);
QByteArray ReadTestFile(const QString& APath);

// The folder of the read-only shared data, or an empty string when it is absent.
QString SharedDataDir();

struct TProgramRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs a program to its end with the given arguments (and optional standard input).
TProgramRun RunProgram(const QString& AProgram, const QStringList& AArgs,
                       const QByteArray& AInput = QByteArray(), const QString& AWorkDir = QString());
inline TProgramRun RunRavelstow(const QStringList& AArgs, const QString& AWorkDir = QString()) {
  return RunProgram(QStringLiteral(RAVELSTOW_EXE), AArgs, QByteArray(), AWorkDir);
}
inline TProgramRun RunQuenmark(const QStringList& AArgs, const QString& AWorkDir = QString()) {
  return RunProgram(QStringLiteral(QUENMARK_EXE), AArgs, QByteArray(), AWorkDir);
}
