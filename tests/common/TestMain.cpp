// Test entry point: a QCoreApplication (a QApplication for the tests of windows), and a
// private per-user configuration folder so that no test reads or writes the real
// Extensions.xml, Ravelstow.ini or Quenmark.ini.
#include <QCoreApplication>
#include <QTemporaryDir>
#ifdef RAVELSTOW_WIDGET_TESTS
#include <QApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryDir ConfigDir;
  qputenv("RAVELSTOW_CONFIG_DIR", ConfigDir.path().toUtf8());
  qputenv("QUENMARK_CONFIG_DIR", ConfigDir.path().toUtf8());
#ifdef RAVELSTOW_WIDGET_TESTS
  // Windows are tested without a display unless a platform is named.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
#else
  QCoreApplication App(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
