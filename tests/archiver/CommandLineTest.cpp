// The command-line conventions shared by every subcommand.
#include "TestHelpers.h"

#include <gtest/gtest.h>

// Version and help are answers, on standard output with exit code 0; an unknown option is a usage
// error, on standard error with exit code 2.
TEST(RavelstowCommandLine, VersionHelpAndUnknownOption) {
  const TProgramRun Version = RunRavelstow({QStringLiteral("--version")});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_EQ(Version.Out, QStringLiteral("Ravelstow 1.0\n"));

  const TProgramRun Help = RunRavelstow({QStringLiteral("--help")});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_TRUE(Help.Out.contains(QStringLiteral("Subcommands:")));

  const TProgramRun Bad = RunRavelstow({QStringLiteral("--frobnicate")});
  EXPECT_EQ(Bad.ExitCode, 2);
  EXPECT_TRUE(Bad.Err.startsWith(QStringLiteral("error: ")));
}

TEST(RavelstowCommandLine, EverySubcommandPrintsItsHelp) {
  const QStringList Names = ExpectEverySubcommandHelps(QStringLiteral(RAVELSTOW_EXE), QStringLiteral("ravelstow"));
  // A lower bound, so that a new subcommand doesn't break the test while a list that came back
  // empty or cut short does.
  EXPECT_GE(Names.size(), 13) << Names.join(u' ').toStdString();
  EXPECT_TRUE(Names.contains(QStringLiteral("create")));
  EXPECT_TRUE(Names.contains(QStringLiteral("update-metadata")));
}
