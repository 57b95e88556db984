// Shared pieces of the fuzz targets: a scratch folder of the process and a file written there
// from the fuzzer's bytes, so that readers that take a path see exactly those bytes.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline QTemporaryDir& FuzzScratchFolder() {
  static QTemporaryDir Folder(QDir::tempPath() + QStringLiteral("/ravelstow-fuzz-XXXXXX"));
  return Folder;
}

// Sets up what every target needs once: a QCoreApplication for Qt's services and a per-user
// configuration folder of its own, so no target reads or writes the user's settings.
inline void FuzzInitialise() {
  static int Argc = 1;
  static char Name[] = "fuzz";
  static char* Argv[] = {Name, nullptr};
  static QCoreApplication App(Argc, Argv);
  const QString Config = FuzzScratchFolder().path() + QStringLiteral("/config");
  QDir().mkpath(Config);
  qputenv("RAVELSTOW_CONFIG_DIR", Config.toLocal8Bit());
}

// Writes the bytes to AName inside the scratch folder and answers its path.
inline QString FuzzWriteFile(const QString& AName, const std::uint8_t* AData, std::size_t ASize) {
  const QString Path = FuzzScratchFolder().path() + QLatin1Char('/') + AName;
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      File.write(reinterpret_cast<const char*>(AData), static_cast<qint64>(ASize)) != static_cast<qint64>(ASize)) {
    std::abort();  // the scratch folder must work, or the run proves nothing
  }
  return Path;
}

// A property of a target that does not hold: abort, so the fuzzer keeps the input.
#define FUZZ_REQUIRE(ACondition)                                                              \
  do {                                                                                        \
    if (!(ACondition)) {                                                                      \
      fprintf(stderr, "property failed: %s (%s:%d)\n", #ACondition, __FILE__, __LINE__);      \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
