// quenmark refuses records that are not well-formed XML, and what is not a regular file,
// and then writes nothing: format without -o leaves the user's file as it was.
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Runs the program on input it has to refuse and compares exit code, error text and file content.
// The first test rewrites one file with each malformed record in turn and gives it to format and
// then to check, so the unchanged bytes are verified before the second command runs. The second
// test passes paths that are not regular files to four subcommands and expects the same kind of
// refusal from each.
TEST(QuenmarkBrokenRecord, FormatAndCheckRefuseItWithItsLineAndWriteNothing) {
  const struct {
    const char* Name;
    QByteArray Input;
    const char* Message;  // after "error: <file>: "
  } Cases[] = {
      {"an undefined entity", "<metadata>\n<idinfo>&foo;</idinfo></metadata>",
       "line 2: the entity \"&foo;\" is not declared"},
      {"invalid UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>caf\xE9</metadata>",
       "line 2: invalid UTF-8"},
      {"a forbidden character reference", "<metadata>\n\n&#xFFFE;</metadata>",
       "line 3: the character reference \"&#xFFFE;\" names a character XML does not allow"},
      {"a duplicated attribute", "<metadata a=\"1\" a=\"1\"/>", "line 1: the attribute \"a\" is given twice"},
      {"-- in a comment", "<metadata><!-- a -- b --></metadata>", "line 1: \"--\" inside a comment"},
      {"an expansion bomb",
       "<!DOCTYPE metadata [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
       "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
       "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "]>\n<metadata>&f;</metadata>",
       "line 2: the entities expand to more than 10000000 bytes of text; the file is refused as an entity expansion "
       "bomb"},
  };
  QTemporaryDir Dir;
  const QString In = Dir.filePath(QStringLiteral("in.xml"));
  // The program prints paths with the separators of the platform, so the expected text needs the
  // same form.
  const QString Shown = QDir::toNativeSeparators(In);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteTestFile(In, Case.Input);
    const QString Expected = QStringLiteral("error: %1: %2").arg(Shown, QString::fromUtf8(Case.Message));
    TProgramRun Run = RunQuenmark({QStringLiteral("format"), In});
    EXPECT_EQ(Run.ExitCode, 1);
    // Compares the beginning alone, so text may follow the message.
    EXPECT_TRUE(Run.Err.startsWith(Expected)) << Run.Err.toStdString();
    EXPECT_EQ(ReadTestFile(In), Case.Input);
    Run = RunQuenmark({QStringLiteral("check"), In});
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_TRUE(Run.Err.startsWith(Expected)) << Run.Err.toStdString();
    // Findings of check go to standard output; a refused file must not produce any.
    EXPECT_TRUE(Run.Out.isEmpty());
  }
}

TEST(QuenmarkBrokenRecord, WhatIsNotARegularFileIsRefusedUnread) {
  QTemporaryDir Dir;
  // The temporary directory itself is the case that runs on every platform.
  QStringList Paths{Dir.path()};
#ifdef Q_OS_UNIX
  const QString Fifo = Dir.filePath(QStringLiteral("pipe.xml"));
  // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here. A
  // program that opened it before looking at its type would hang.
  ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  Paths << Fifo;
  // This device never reaches an end of file, so reading it whole would not finish.
  if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
    Paths << QStringLiteral("/dev/zero");
  }
#endif
  for (const QString& Path : Paths) {
    SCOPED_TRACE(Path.toStdString());
    for (const char* Subcommand : {"check", "format", "tree", "search"}) {
      QStringList Args{QString::fromLatin1(Subcommand), Path};
      // Without a term, search stops with a usage error and exit code 2 before the path matters.
      if (QByteArray(Subcommand) == "search") {
        Args << QStringLiteral("x");
      }
      const TProgramRun Run = RunQuenmark(Args);
      EXPECT_EQ(Run.ExitCode, 1) << Subcommand;
      EXPECT_TRUE(Run.Err.startsWith(QStringLiteral("error: Cannot read ") + QDir::toNativeSeparators(Path) +
                                     QStringLiteral(": it is ")))
          << Subcommand << ": " << Run.Err.toStdString();
    }
  }
}
