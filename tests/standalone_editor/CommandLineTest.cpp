#include "TestHelpers.h"

#include <gtest/gtest.h>

TEST(QuenmarkCommandLine, VersionAndHelp) {
  const TProgramRun Version = RunQuenmark({QStringLiteral("--version")});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_EQ(Version.Out, QStringLiteral("Quenmark 1.0\n"));
  const TProgramRun Help = RunQuenmark({QStringLiteral("--help")});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_TRUE(Help.Out.startsWith(QStringLiteral("Quenmark 1.0")));
}
