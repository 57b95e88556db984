// The command-line reference made from a program's table: the options and arguments read
// from a parser's help text, the text of the manual page, and the completion script run by
// bash.
#include "CommandReferenceUnit.h"
#include "SubcommandUnit.h"

#include "TestHelpers.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes a command from a parser's help text to the two outputs made of it. Example() lets
// ReadParserHelp() fill a command from real Qt help text, and that command is the input of the
// tests for the reading, the manual page and the completion. Complete() runs the written script in
// bash and returns the offered words sorted, so the lists it is compared with must be in sorted
// order too. The last test stands apart: it checks which arguments count as Qt's own options and
// which one names the file to open.
TCommandReference Example() {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("IN.xml"), QStringLiteral("metadata file"));
  // The third text is what the usage line shows. The name read back is still PATH, without the
  // dots.
  Parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("files or folders"), QStringLiteral("PATH..."));
  Parser.addOption({QStringList{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("write to OUT.xml"),
                    QStringLiteral("OUT.xml")});
  Parser.addOption({QStringLiteral("archive-dir"), QStringLiteral("archive directory"), QStringLiteral("DIR")});
  Parser.addOption({QStringLiteral("url-root"), QStringLiteral("root of the download addresses"), QStringLiteral("URL")});
  Parser.addOption({QStringLiteral("long"),
                    QStringLiteral("a description long enough to be wrapped by the parser onto a second and even a "
                                   "third line of its help text, which is read back as one")});
  // Declared so that the help text lists it. ReadParserHelp() must drop it, which leaves four of
  // the five options.
  Parser.addOption({QStringList{QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help")});
  // The description starts with a dot to make the manual page escape it. The two empty lists are
  // the ones the help text fills.
  TCommandReference Command{QStringLiteral("format"), QStringLiteral("IN.xml [-o OUT.xml]"),
                            QStringLiteral(".starts with a dot"), {}, {}};
  ReadParserHelp(Parser.helpText(), Command);
  return Command;
}

// COMPREPLY of the completion script for the words typed so far (the last one being
// completed), run in AFolder.
QStringList Complete(const QString& AScript, const QStringList& AWords, const QString& AFolder) {
  QStringList Quoted;
  // A copy of the word, because replace() changes it in place.
  for (QString Word : AWords) {
    // A single quote cannot stand inside single quotes in bash, so it closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    Quoted << QLatin1Char('\'') + Word.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
  }
  // Sets the variables bash would set on Tab, then calls the function directly. For the words
  // quen_mark and f this gives COMP_WORDS=('quen_mark' 'f'), COMP_CWORD=1 and a call of
  // _quen_mark. The first word therefore has to be the function's name without its underscore, and
  // AWords must not be empty.
  const QString Script = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _%4; printf '%s\\n' \"${COMPREPLY[@]}\"")
                             .arg(AScript, Quoted.join(QLatin1Char(' ')))
                             .arg(AWords.size() - 1)
                             .arg(AWords.front());
  QProcess Bash;
  // File names are completed relative to the current folder, so the test's files must lie here.
  Bash.setWorkingDirectory(AFolder);
  Bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), Script});
  // False after ten seconds, and also when bash could not be started.
  EXPECT_TRUE(Bash.waitForFinished(10000));
  EXPECT_EQ(Bash.exitCode(), 0) << Bash.readAllStandardError().toStdString();
  // With an empty COMPREPLY printf still prints one newline. Skipping empty parts turns that into
  // an empty list instead of a list with one empty word.
  QStringList Words = QString::fromUtf8(Bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  Words.sort();
  return Words;
}

}  // namespace

TEST(CommandReference, ReadsOptionsValuesAndArgumentsFromTheParsersHelp) {
  const TCommandReference Command = Example();
  // An assertion that ends the test, since the lines below index the list up to 3.
  ASSERT_EQ(Command.Options.size(), 4u) << "--help is left out";
  EXPECT_EQ(Command.Options[0].Names, (QStringList{QStringLiteral("-o"), QStringLiteral("--output")}));
  EXPECT_EQ(S(Command.Options[0].ValueName), "OUT.xml");
  EXPECT_EQ(S(Command.Options[0].Description), "write to OUT.xml");
  EXPECT_EQ(S(Command.Options[1].ValueName), "DIR");
  EXPECT_EQ(Command.Options[3].Names, QStringList{QStringLiteral("--long")});
  EXPECT_TRUE(Command.Options[3].ValueName.isEmpty());
  // The wrapped lines are joined with one blank at each break, so the text equals the one given to
  // addOption().
  EXPECT_EQ(S(Command.Options[3].Description),
            "a description long enough to be wrapped by the parser onto a second and even a third line of its help "
            "text, which is read back as one");
  ASSERT_EQ(Command.Arguments.size(), 2u);
  EXPECT_EQ(S(Command.Arguments[0].Name), "IN.xml");
  EXPECT_EQ(S(Command.Arguments[1].Name), "PATH");
  EXPECT_EQ(S(Command.Arguments[1].Description), "files or folders");
}

TEST(CommandReference, TheManualPageEscapesWhatRoffWouldRead) {
  // Roff may set a bare hyphen as a typographic one; the escaped form stays a minus that can be
  // copied into a shell.
  EXPECT_EQ(S(RoffText(QStringLiteral("--update-date"))), "\\-\\-update\\-date");
  // A dot or a single quote at the start of a line marks a roff request. The zero-width \& before
  // it makes the line plain text.
  EXPECT_EQ(S(RoffText(QStringLiteral(".asxml files"))), "\\&.asxml files");
  EXPECT_EQ(S(RoffText(QStringLiteral("'quoted'"))), "\\&'quoted'");
  // In roff \e prints a backslash, so the result reads as \e followed by "path".
  EXPECT_EQ(S(RoffText(QStringLiteral("C:\\path"))), "C:\\epath");
  // The second paragraph starts with a dot, so the escape is also needed in the middle of a text,
  // not just at its beginning.
  TProgramReference Program{QStringLiteral("quenmark"), QStringLiteral("Quenmark 1.0"), QStringLiteral("edits records"),
                            QStringLiteral("First paragraph.\n\n.Second, with a dot."), QStringLiteral("/usr/share/quenmark/Help"),
                            QStringLiteral("ravelstow"), {Example()}};
  const QString Page = ManualPage(Program);
  const QStringList Lines = Page.split(QLatin1Char('\n'));
  EXPECT_EQ(S(Lines.front()), ".TH QUENMARK 1 \"\" \"Quenmark 1.0\" \"User Commands\"");
  EXPECT_TRUE(Lines.contains(QStringLiteral("quenmark \\- edits records")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("\\&.Second, with a dot."))) << S(Page);
  // The heading is quoted because it contains blanks, and its hyphen is escaped inside the quotes
  // as well.
  EXPECT_TRUE(Lines.contains(QStringLiteral(".SS \"format IN.xml [\\-o OUT.xml]\"")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("\\&.starts with a dot")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIOUT.xml\\fR")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("\\fIPATH\\fR")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("\\fI/usr/share/quenmark/Help\\fR")));
  EXPECT_TRUE(Lines.contains(QStringLiteral(".BR ravelstow (1)")));
  // No line but the requests starts with a dot or a quote.
  for (const QString& Line : Lines) {
    // The request name must be followed by a blank or the line's end, so a text line such as
    // ".THx" would be reported too.
    if (Line.startsWith(QLatin1Char('\'')) || (Line.startsWith(QLatin1Char('.')) && !Line.contains(QRegularExpression(QStringLiteral("^\\.(TH|SH|SS|TP|PP|B|BR|br)( |$)")))))
      ADD_FAILURE() << S(Line);
  }
}

TEST(CommandReference, TheCompletionOffersCommandsOptionsFoldersAndFiles) {
  if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) {
    GTEST_SKIP() << "no bash";
  }
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("in.xml")), "<metadata/>");
  // A name with a leading dash, offered only where it cannot be taken for an option.
  WriteTestFile(Dir.filePath(QStringLiteral("-odd.xml")), "<metadata/>");
  QDir(Dir.path()).mkdir(QStringLiteral("archive"));
  // A command without options or arguments shows what the script offers by itself.
  TCommandReference Tree{QStringLiteral("tree"), QString(), QString(), {}, {}};
  TProgramReference Program{QStringLiteral("quen-mark"), QString(), QString(), QString(), QString(), QString(), {Example(), Tree}};
  const QString Script = Dir.filePath(QStringLiteral("completion"));
  WriteTestFile(Script, BashCompletion(Program).toUtf8());
  const QString Exe = QStringLiteral("quen_mark");  // the function's name
  // The script names its function after the program, its characters made safe.
  EXPECT_TRUE(ReadTestFile(Script).contains("complete -o filenames -F _quen_mark quen-mark"));

  // The first word can be a command, an option of the program or a file; the next three checks
  // take one of each.
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("f")}, Dir.path()), QStringList{QStringLiteral("format")});
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("--v")}, Dir.path()), QStringList{QStringLiteral("--version")});
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("in")}, Dir.path()), QStringList{QStringLiteral("in.xml")});
  // --help is offered although the command's own list leaves it out. The short -o is missing
  // because it does not start with the typed "--".
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("format"), QStringLiteral("--")}, Dir.path()),
            (QStringList{QStringLiteral("--"), QStringLiteral("--archive-dir"), QStringLiteral("--help"),
                         QStringLiteral("--long"), QStringLiteral("--output"), QStringLiteral("--url-root")}));
  // The empty last word asks for everything that fits. A DIR value takes folders only, so in.xml
  // and the script itself, which lie in the same folder, are not offered.
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("format"), QStringLiteral("--archive-dir"), QString()}, Dir.path()),
            QStringList{QStringLiteral("archive")});
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("format"), QStringLiteral("-o"), QStringLiteral("i")}, Dir.path()),
            QStringList{QStringLiteral("in.xml")});
  // Nothing on disk can complete a URL, so the list stays empty rather than falling back to file
  // names.
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("format"), QStringLiteral("--url-root"), QString()}, Dir.path()),
            QStringList());
  // After "--" a word starting with "-" is a file name.
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("format"), QStringLiteral("--"), QStringLiteral("-")}, Dir.path()),
            QStringList{QStringLiteral("-odd.xml")});
  EXPECT_EQ(Complete(Script, {Exe, QStringLiteral("tree"), QStringLiteral("--")}, Dir.path()),
            (QStringList{QStringLiteral("--"), QStringLiteral("--help")}));
}

TEST(CommandReference, QtsOptionsAndALeadingDoubleDashGoToTheWindow) {
  for (const char* Option : {"-platform", "--platform", "-platform=offscreen", "-style", "-stylesheet", "-reverse",
                             "-qwindowgeometry", "-display", "-session"}) {
    EXPECT_TRUE(IsQtOption(QString::fromLatin1(Option))) << Option;
  }
  // -reverse takes no value, so the form with "=1" is not Qt's, unlike -platform=offscreen above.
  for (const char* Other : {"-", "--", "-o", "--output", "-reverse=1", "platform", "--archive-dir", "-h"}) {
    EXPECT_FALSE(IsQtOption(QString::fromLatin1(Other))) << Other;
  }
  EXPECT_EQ(S(WindowFileArgument({})), "");
  // The first argument is the file; the second is ignored.
  EXPECT_EQ(S(WindowFileArgument({QStringLiteral("a.asxml"), QStringLiteral("b")})), "a.asxml");
  // The leading "--" is skipped, which lets a name starting with a dash through. With nothing
  // after it the result is empty, as for no arguments.
  EXPECT_EQ(S(WindowFileArgument({QStringLiteral("--"), QStringLiteral("-a.asxml")})), "-a.asxml");
  EXPECT_EQ(S(WindowFileArgument({QStringLiteral("--")})), "");
}
