// Small helpers shared by the tests: files in temporary folders, running the programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

// A text as gtest prints it.
inline std::string S(const QString& AText) { return AText.toStdString(); }

// Writes AContent to APath, making its folders; fails the test on error.
void WriteTestFile(const QString& APath, const QByteArray& AContent);
QByteArray ReadTestFile(const QString& APath);
// Copies every file below ASource to the same place below ADestination; fails the test on error.
void CopyTestFolder(const QString& ASource, const QString& ADestination);
// Runs AAction with writes limited to ABytes per file, as a full disk would fail them (also
// for root, whom permissions do not stop).
void WithFileSizeLimit(std::uint64_t ABytes, const std::function<void()>& AAction);

// The geospatial library's tools (gdal-bin: ogr2ogr, gdal_translate, gdaltransform) make and
// check the data sets of the fill tests; without them those tests skip.
#define SKIP_WITHOUT_GEOSPATIAL_TOOLS()                                                            \
  do {                                                                                             \
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty())                      \
      GTEST_SKIP() << "the geospatial library's tools (gdal-bin) are not installed";             \
  } while (false)

// The folder of the read-only shared data (../shared beside the source tree, or the folder
// RAVELSTOW_TEST_SHARED_DIR names), or an empty string when it is absent. Only a corpus test
// reads it; every other test uses the repository's own fixtures.
QString SharedDataDir();
// The metadata records of the repository the tests read: tests/fixtures/metadata/*.xml and
// the example release's record, by name.
QStringList FixtureRecords();
// The standard's XML schema as the repository ships it (metadata/schema).
QString CsdgmSchemaFile();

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

// Checks that every subcommand that AProgram's --help lists answers its own --help (and -h)
// with exit 0, its usage line and every option its synopsis names; answers the names found.
QStringList ExpectEverySubcommandHelps(const QString& AProgram, const QString& AExecutable);

// Every page of a help folder has a title, and every link and picture of it is a file there;
// returns the number of pages and of pictures.
struct THelpPagesCount {
  int Pages = 0;
  int Pictures = 0;
};
THelpPagesCount ExpectEveryLinkAndPictureThere(const QString& AFolder);
// The help page names in the string literals of the sources under AFolders (of the source
// tree), as the windows pass them to ShowHelpPage.
QStringList HelpPageNamesInCode(const QStringList& AFolders);

// File modes bind everyone but root. These run ravelstow as a user they bind: as the test's
// own user when it is not root, else as nobody (uid 65534) through setpriv. AConfigDir is the
// run's RAVELSTOW_CONFIG_DIR. CanRunBoundByFileModes is false when neither is possible.
bool CanRunBoundByFileModes();
TProgramRun RunRavelstowBoundByFileModes(const QStringList& AArgs, const QString& AConfigDir);
// Makes every folder and file below APath (APath too) readable and writable by everyone,
// so that a run as nobody can work on fixtures made by root.
void OpenToEveryone(const QString& APath);
