/*
 * Turns a command line's help text and table into a manual page and a bash completion script.
 * ReadParserHelp comes first for each command: it cuts the option and argument blocks into entries
 * and appends them to the command's record, which the two writers later read. ManualPage passes
 * most texts through the man escapes, while BashCompletion puts subcommands and options into the
 * script as single-quoted words. Both writers collect whole lines in a list and join them at the
 * end. Nothing is kept between calls except the compiled patterns.
 */
#include "CommandReferenceUnit.h"

#include <QRegularExpression>

namespace {

// One entry of a block of the parser's help text: "  NAMES  description".
struct TEntry {
  // Still in the help's form, value included, such as "-o, --output <FILE>"; ReadParserHelp takes
  // it apart.
  QString Names;
  QString Description;
};

// Collects the entries between the line equal to AHeading and the next blank line or the end of
// the text. A missing heading gives an empty list, so a command without arguments needs no special
// case.
std::vector<TEntry> BlockEntries(const QString& AHelpText, const QString& AHeading) {
  std::vector<TEntry> Entries;
  const QStringList Lines = AHelpText.split(QLatin1Char('\n'));
  qsizetype Line = Lines.indexOf(AHeading);
  if (Line < 0) {
    return Entries;
  }
  // An entry has exactly two spaces before its names; a deeper indent fails at the third character
  // and counts as a continuation. The names end at the first run of two or more blanks, so "  -o,
  // --output <FILE>  Write here" splits into "-o, --output <FILE>" and "Write here".
  static const QRegularExpression EntryStart(QStringLiteral("^  (\\S.*?)(?:\\s{2,}(.*))?$"));
  for (++Line; Line < Lines.size() && !Lines.at(Line).trimmed().isEmpty(); ++Line) {
    const QString& Text = Lines.at(Line);
    const QRegularExpressionMatch Match = EntryStart.match(Text);
    if (Match.hasMatch()) {
      Entries.push_back({Match.captured(1).trimmed(), Match.captured(2).trimmed()});
    } else if (!Entries.empty()) {
      // A description wrapped onto the next line.
      QString& Description = Entries.back().Description;
      // The joining space is left out when the names filled their line and the description starts
      // only on the next one.
      Description += (Description.isEmpty() ? QString() : QStringLiteral(" ")) + Text.trimmed();
    }
  }
  return Entries;
}

QString ManText(const QString& AText) {
  QString Text = AText;
  // Backslashes go first, because the next replacement adds some of its own: a\b-c becomes
  // a\eb\-c. In the other order the backslash of \- would be escaped too.
  Text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
  Text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
  return Text;
}

// Names in bold, the value in italics: -o and --output with FILE give \fB\-o\fR, \fB\-\-output\fR
// \fIFILE\fR. Each part is escaped before the font marks go around it, so the marks keep their
// backslashes.
QString OptionHeading(const TOptionReference& AOption) {
  QStringList Names;
  for (const QString& Name : AOption.Names) {
    Names << QStringLiteral("\\fB%1\\fR").arg(ManText(Name));
  }
  QString Heading = Names.join(QStringLiteral(", "));
  if (!AOption.ValueName.isEmpty()) {
    Heading += QStringLiteral(" \\fI%1\\fR").arg(ManText(AOption.ValueName));
  }
  return Heading;
}

// Puts .PP between paragraphs only, not before the first. Every line goes through RoffText, since
// a dot can open any of them.
void Paragraphs(QStringList& ALines, const QString& AText) {
  bool First = true;
  for (const QString& Paragraph : AText.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
    if (!First) {
      ALines << QStringLiteral(".PP");
    }
    First = false;
    for (const QString& Line : Paragraph.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      ALines << RoffText(Line.trimmed());
    }
  }
}

// A word as a bash word: single-quoted.
QString ShellWord(const QString& AWord) {
  QString Word = AWord;
  // A single quote can't stand inside single quotes, so the word is closed, an escaped quote added
  // and the word opened again: it's becomes 'it'\''s'.
  Word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + Word + QLatin1Char('\'');
}

// A name usable in a bash function name.
QString FunctionName(const QString& AExecutable) {
  QString Name = AExecutable;
  static const QRegularExpression Other(QStringLiteral("[^A-Za-z0-9_]"));
  Name.replace(Other, QStringLiteral("_"));
  return Name;
}

}  // namespace

// Appends to ACommand without clearing it, so a second call on the same record doubles its
// entries. Name, Synopsis and Summary are left alone.
void ReadParserHelp(const QString& AHelpText, TCommandReference& ACommand) {
  static const QRegularExpression Value(QStringLiteral("\\s*<([^>]*)>$"));
  for (const TEntry& Entry : BlockEntries(AHelpText, QStringLiteral("Options:"))) {
    TOptionReference Option;
    QString Names = Entry.Names;
    const QRegularExpressionMatch Match = Value.match(Names);
    if (Match.hasMatch()) {
      Option.ValueName = Match.captured(1);
      // Cuts the value and the blanks before it, leaving "-o, --output" to be split at the comma.
      Names.truncate(Match.capturedStart());
    }
    for (const QString& Name : Names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      Option.Names << Name.trimmed();
    }
    // Both writers supply --help themselves; kept here, it would appear twice.
    if (Option.Names.contains(QLatin1String("--help"))) {
      continue;
    }
    Option.Description = Entry.Description;
    ACommand.Options.push_back(Option);
  }
  for (const TEntry& Entry : BlockEntries(AHelpText, QStringLiteral("Arguments:"))) {
    ACommand.Arguments.push_back({Entry.Names, Entry.Description});
  }
}

QString RoffText(const QString& AText) {
  QString Text = ManText(AText);
  if (Text.startsWith(QLatin1Char('.')) || Text.startsWith(QLatin1Char('\''))) {
    // Added after the escaping, which would otherwise break the backslash of this zero-width mark.
    Text.prepend(QStringLiteral("\\&"));
  }
  return Text;
}

// Each list element must begin a line of its own, as man requests count only at the start of a
// line. After .TP the next line is the tag and the one after it the text, so those three stay
// together.
QString ManualPage(const TProgramReference& AProgram) {
  const QString Exe = AProgram.Executable;
  QStringList L;
  L << QStringLiteral(".TH %1 1 \"\" \"%2\" \"User Commands\"").arg(Exe.toUpper(), AProgram.Version);
  L << QStringLiteral(".SH NAME");
  L << QStringLiteral("%1 \\- %2").arg(ManText(Exe), ManText(AProgram.Purpose));
  L << QStringLiteral(".SH SYNOPSIS");
  L << QStringLiteral(".B %1").arg(ManText(Exe)) << QStringLiteral("[\\fIQT\\-OPTION\\fR]... [\\fIFILE\\fR]");
  L << QStringLiteral(".br");
  L << QStringLiteral(".B %1").arg(ManText(Exe)) << QStringLiteral("\\fISUBCOMMAND\\fR [\\fIOPTION\\fR]... [\\fB\\-\\-\\fR] [\\fIARGUMENT\\fR]...");
  L << QStringLiteral(".br");
  L << QStringLiteral(".B %1").arg(ManText(Exe)) << QStringLiteral("\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR");
  L << QStringLiteral(".SH DESCRIPTION");
  Paragraphs(L, AProgram.Description);
  L << QStringLiteral(".SH OPTIONS");
  L << QStringLiteral(".TP") << QStringLiteral("\\fB\\-h\\fR, \\fB\\-\\-help\\fR")
    << QStringLiteral("Print the subcommands and exit; after a subcommand, print its usage and options.");
  L << QStringLiteral(".TP") << QStringLiteral("\\fB\\-\\-version\\fR") << QStringLiteral("Print the version and exit.");
  L << QStringLiteral(".TP") << QStringLiteral("\\fB\\-\\-help\\-folder\\fR")
    << QStringLiteral("Print the folder of the help pages the window shows; exit 1 when they are not there.");
  L << QStringLiteral(".TP") << QStringLiteral("\\fB\\-\\-\\fR")
    << QStringLiteral("Ends the options of a subcommand: what follows is an argument even when it starts with "
                      "\\(lq\\-\\(rq.");
  L << QStringLiteral(".SH SUBCOMMANDS");
  for (const TCommandReference& Command : AProgram.Commands) {
    // The heading is a quoted argument, so a double quote in the synopsis is written as \(dq,
    // again after ManText.
    L << QStringLiteral(".SS \"%1 %2\"").arg(ManText(Command.Name), ManText(Command.Synopsis).replace(QLatin1Char('"'), QStringLiteral("\\(dq")));
    L << RoffText(Command.Summary);
    for (const TArgumentReference& Argument : Command.Arguments) {
      L << QStringLiteral(".TP") << QStringLiteral("\\fI%1\\fR").arg(ManText(Argument.Name)) << RoffText(Argument.Description);
    }
    for (const TOptionReference& Option : Command.Options) {
      L << QStringLiteral(".TP") << OptionHeading(Option) << RoffText(Option.Description);
    }
  }
  L << QStringLiteral(".SH EXIT STATUS");
  L << QStringLiteral("0 success, 1 failed check or error, 2 bad usage.");
  if (!AProgram.HelpFolder.isEmpty()) {
    L << QStringLiteral(".SH FILES");
    L << QStringLiteral(".TP") << QStringLiteral("\\fI%1\\fR").arg(ManText(AProgram.HelpFolder))
      << QStringLiteral("The help pages the window shows (F1), as HTML; index.html is the contents.");
  }
  if (!AProgram.SeeAlso.isEmpty()) {
    L << QStringLiteral(".SH SEE ALSO");
    L << QStringLiteral(".BR %1 (1)").arg(ManText(AProgram.SeeAlso));
  }
  return L.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString BashCompletion(const TProgramReference& AProgram) {
  const QString Function = QStringLiteral("_") + FunctionName(AProgram.Executable);
  QStringList Names;
  for (const TCommandReference& Command : AProgram.Commands) {
    Names << Command.Name;
  }
  QStringList L;
  L << QStringLiteral("# bash completion for %1, made from its table of subcommands").arg(AProgram.Executable);
  L << QStringLiteral("%1() {").arg(Function);
  L << QStringLiteral("  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}");
  // Splitting replies at newlines only keeps a file name with spaces as one candidate.
  L << QStringLiteral("  local IFS=$'\\n'");
  L << QStringLiteral("  COMPREPLY=()");
  L << QStringLiteral("  if [ \"$COMP_CWORD\" -eq 1 ]; then");
  L << QStringLiteral("    if [[ $cur == -* ]]; then");
  // compgen splits its word list by IFS, so a space is set inside the substitution, where it
  // doesn't reach the rest of the function.
  L << QStringLiteral("      COMPREPLY=($(IFS=' '; compgen -W '--help --version' -- \"$cur\"))");
  L << QStringLiteral("    else");
  L << QStringLiteral("      COMPREPLY=($(IFS=' '; compgen -W %1 -- \"$cur\") $(compgen -f -- \"$cur\"))")
           .arg(ShellWord(Names.join(QLatin1Char(' '))));
  L << QStringLiteral("    fi");
  L << QStringLiteral("    return 0");
  L << QStringLiteral("  fi");
  L << QStringLiteral("  local options='' dirs='' files='' others=''");
  L << QStringLiteral("  case ${COMP_WORDS[1]} in");
  for (const TCommandReference& Command : AProgram.Commands) {
    // Put back here because ReadParserHelp drops it.
    QStringList Options{QStringLiteral("--help")};
    QStringList DirOptions;
    QStringList FileOptions;
    QStringList OtherOptions;
    for (const TOptionReference& Option : Command.Options) {
      for (const QString& Name : Option.Names) {
        Options << Name;
        // The value's name picks the completion: DIR gives folders, FILE or a name with a dot such
        // as LAYOUT.asxml gives files, and another name gives no candidates. An option without a
        // value goes into the options list alone.
        if (Option.ValueName == QLatin1String("DIR")) {
          DirOptions << Name;
        } else if (Option.ValueName == QLatin1String("FILE") || Option.ValueName.contains(QLatin1Char('.'))) {
          FileOptions << Name;
        } else if (!Option.ValueName.isEmpty()) {
          OtherOptions << Name;
        }
      }
    }
    // For a command pack with "-o, --output <FILE>" and "--quiet" the arm sets options='--help -o
    // --output --quiet' and files='-o --output', with dirs and others empty.
    L << QStringLiteral("    %1) options=%2 dirs=%3 files=%4 others=%5 ;;")
             .arg(ShellWord(Command.Name), ShellWord(Options.join(QLatin1Char(' '))),
                  ShellWord(DirOptions.join(QLatin1Char(' '))), ShellWord(FileOptions.join(QLatin1Char(' '))),
                  ShellWord(OtherOptions.join(QLatin1Char(' '))));
  }
  L << QStringLiteral("    *) return 0 ;;");
  L << QStringLiteral("  esac");
  L << QStringLiteral("  local i");
  // Looks only at words before the cursor, so a "--" still being typed doesn't count. It must run
  // before the tests of prev, because after "--" a word like -o is a plain argument.
  L << QStringLiteral("  for ((i = 2; i < COMP_CWORD; i++)); do");
  L << QStringLiteral("    if [ \"${COMP_WORDS[i]}\" = -- ]; then");
  L << QStringLiteral("      COMPREPLY=($(compgen -f -- \"$cur\"))");
  L << QStringLiteral("      return 0");
  L << QStringLiteral("    fi");
  L << QStringLiteral("  done");
  // The spaces around both sides make it a whole-word match; without them -o would be found inside
  // --output. These value tests precede the test for a leading hyphen, so a value that starts with
  // one is still completed as a value.
  L << QStringLiteral("  if [[ \" $dirs \" == *\" $prev \"* ]]; then");
  L << QStringLiteral("    COMPREPLY=($(compgen -d -- \"$cur\"))");
  L << QStringLiteral("  elif [[ \" $files \" == *\" $prev \"* ]]; then");
  L << QStringLiteral("    COMPREPLY=($(compgen -f -- \"$cur\"))");
  L << QStringLiteral("  elif [[ \" $others \" == *\" $prev \"* ]]; then");
  L << QStringLiteral("    return 0");
  L << QStringLiteral("  elif [[ $cur == -* ]]; then");
  L << QStringLiteral("    COMPREPLY=($(IFS=' '; compgen -W \"$options --\" -- \"$cur\"))");
  L << QStringLiteral("  else");
  L << QStringLiteral("    COMPREPLY=($(compgen -f -- \"$cur\"))");
  L << QStringLiteral("  fi");
  L << QStringLiteral("  return 0");
  L << QStringLiteral("}");
  // With -o filenames readline treats the candidates as file names, quoting special characters and
  // adding a slash to folders.
  L << QStringLiteral("complete -o filenames -F %1 %2").arg(Function, AProgram.Executable);
  return L.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
