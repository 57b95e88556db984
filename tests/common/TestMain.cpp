// Test entry point: a QCoreApplication, and a private per-user configuration folder so that
// no test reads or writes the real Extensions.xml or Ravelstow.ini.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryDir ConfigDir;
  qputenv("RAVELSTOW_CONFIG_DIR", ConfigDir.path().toUtf8());
  QCoreApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
