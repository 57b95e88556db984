/*
 * Runs the program as a separate process and checks what it prints and returns before any record
 * is involved: version, help and usage errors. Exit code 0 goes with an answered request and 2
 * with a command line that makes no sense, with the error on standard error.
 */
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

TEST(QuenmarkCommandLine, UnknownSubcommandsAndOptionsAreUsageErrors) {
  const TProgramRun Unknown = RunQuenmark({QStringLiteral("frobnicate")});
  EXPECT_EQ(Unknown.ExitCode, 2);
  EXPECT_EQ(Unknown.Err, QStringLiteral("error: unknown subcommand frobnicate; see 'quenmark --help'\n"));
  const TProgramRun Option = RunQuenmark({QStringLiteral("--frobnicate")});
  EXPECT_EQ(Option.ExitCode, 2);
  // Just the start is compared, which leaves the rest of the message free to change.
  EXPECT_TRUE(Option.Err.startsWith(QStringLiteral("error: unknown option --frobnicate"))) << Option.Err.toStdString();
}

TEST(QuenmarkCommandLine, EverySubcommandPrintsItsHelp) {
  const QStringList Names = ExpectEverySubcommandHelps(QStringLiteral(QUENMARK_EXE), QStringLiteral("quenmark"));
  // A new subcommand has to be added here, in the alphabetical order used.
  EXPECT_EQ(Names, (QStringList{QStringLiteral("check"), QStringLiteral("fill"), QStringLiteral("format"),
                                QStringLiteral("search"), QStringLiteral("tree"), QStringLiteral("validate")}));
  // Help ends the command before anything else: no file is read or written.
  const TProgramRun Format = RunQuenmark({QStringLiteral("format"), QStringLiteral("/nonexistent/in.xml"),
                                          QStringLiteral("--help")});
  // The input does not exist, so success shows that --help wins over reading it.
  EXPECT_EQ(Format.ExitCode, 0);
  EXPECT_TRUE(Format.Out.contains(QStringLiteral("-o, --output <OUT.xml>"))) << Format.Out.toStdString();
}
