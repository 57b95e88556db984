/*
 * Dispatches a command line to the registered subcommands, or hands it back with -1 when the
 * window should open. RegisterSubcommand fills a process-wide table; RunSubcommand notes the
 * program's info, answers the built-in options, then looks up the first argument and runs the
 * match. A command that parses through ParseSubcommandArguments is left by a TSubcommandHelpShown
 * exception once help is shown, so the rest of its body does not run. The same call serves the
 * manual page and the shell completion: while Describing is set it records the parser's help text
 * instead of parsing.
 */
#include "SubcommandUnit.h"

#include "CommandReferenceUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#define RAVELSTOW_ISATTY _isatty
#define RAVELSTOW_FILENO _fileno
#else
#include <unistd.h>
#define RAVELSTOW_ISATTY isatty
#define RAVELSTOW_FILENO fileno
#endif

namespace {

// Built on the first call, so commands can register during static initialisation, whatever order
// the source files are initialised in.
std::vector<TSubcommand>& SubcommandTable() {
  static std::vector<TSubcommand> Table;
  return Table;
}

void WriteUtf8(FILE* AStream, const QString& AText) {
  const QByteArray Bytes = AText.toUtf8();
  std::fwrite(Bytes.constData(), 1, static_cast<size_t>(Bytes.size()), AStream);
}

// Not owned: RunSubcommand points it at its caller's info. While it is null, usage lines show an
// empty program name.
const TProgramInfo* CurrentProgram = nullptr;

// While the table is described for the manual page: the help text of the command's parser,
// taken instead of parsing.
bool Describing = false;
QString DescribedHelp;

// Sorts a copy by name, so listings do not depend on the order of registration and the table
// itself stays as it is.
std::vector<TSubcommand> SortedTable() {
  std::vector<TSubcommand> Sorted = SubcommandTable();
  std::sort(Sorted.begin(), Sorted.end(),
            [](const TSubcommand& A, const TSubcommand& B) { return A.Name < B.Name; });
  return Sorted;
}

// Every command of the table with its options and arguments, as its --help lists them: each
// command runs as for "--help", and its parser's help text is read.
TProgramReference DescribeProgram(const TProgramInfo& AInfo, const QString& ADataDir) {
  TProgramReference Program{AInfo.Executable, AInfo.Version, AInfo.Purpose, AInfo.Description, QString(),
                            AInfo.SeeAlso, {}};
  if (!ADataDir.isEmpty()) {
    // With "/usr/share" and the name "ravelstow" this gives "/usr/share/ravelstow/Help".
    Program.HelpFolder = ADataDir + QLatin1Char('/') + AInfo.Help.Name + QStringLiteral("/Help");
  }
  for (const TSubcommand& Command : SortedTable()) {
    TCommandReference Reference{Command.Name, Command.Synopsis, Command.Summary, {}, {}};
    Describing = true;
    // Cleared for each command, so that one which never reaches the parser does not inherit the
    // text of the command before it.
    DescribedHelp.clear();
    try {
      // Run is expected to leave by the exception ParseSubcommandArguments throws after storing
      // the help text. Whatever is thrown is swallowed, so that Describing is reset and the next
      // command still gets its turn.
      Command.Run(QStringList{QStringLiteral("--help")});
    } catch (...) {
    }
    Describing = false;
    ReadParserHelp(DescribedHelp, Reference);
    Program.Commands.push_back(Reference);
  }
  return Program;
}

void PrintHelp(const TProgramInfo& AInfo) {
  PrintLine(AInfo.Version + QStringLiteral(": ") + AInfo.Purpose);
  PrintLine(QString());
  PrintLine(QStringLiteral("Usage: %1 [FILE]            open the window").arg(AInfo.Executable));
  PrintLine(QStringLiteral("       %1 SUBCOMMAND ARGS   run headless").arg(AInfo.Executable));
  PrintLine(QStringLiteral("       %1 --help | --version").arg(AInfo.Executable));
  PrintLine(QString());
  PrintLine(QStringLiteral("Subcommands:"));
  for (const TSubcommand& Command : SortedTable()) {
    PrintLine(QStringLiteral("  %1 %2").arg(Command.Name, Command.Synopsis));
    PrintLine(QStringLiteral("      %1").arg(Command.Summary));
  }
  PrintLine(QString());
  PrintLine(QStringLiteral("Exit status: 0 success, 1 failed check or error, 2 bad usage."));
}

}  // namespace

bool RegisterSubcommand(TSubcommand ACommand) {
  SubcommandTable().push_back(std::move(ACommand));
  return true;
}

void PrintLine(const QString& AText) {
  WriteUtf8(stdout, AText);
  std::fputc('\n', stdout);
}

void PrintErrorLine(const QString& AText) {
  // Standard output is buffered apart from standard error; flushing it first keeps earlier lines
  // ahead of the error when both go to the same place.
  std::fflush(stdout);
  WriteUtf8(stderr, AText);
  std::fputc('\n', stderr);
}

int ReportError(const QString& AMessage) {
  PrintErrorLine(QStringLiteral("error: ") + AMessage);
  return ecFailure;
}

int ReportUsage(const QString& ACommand, const QString& AMessage) {
  PrintErrorLine(QStringLiteral("error: ") + AMessage);
  const QString Program = CurrentProgram ? CurrentProgram->Executable : QString();
  // A name that is not in the table gets the error line alone, without a usage line.
  for (const TSubcommand& Command : SubcommandTable()) {
    if (Command.Name == ACommand) {
      PrintErrorLine(QStringLiteral("usage: %1 %2 %3").arg(Program, Command.Name, Command.Synopsis));
    }
  }
  return ecUsage;
}

bool StandardErrorIsTerminal() {
  return RAVELSTOW_ISATTY(RAVELSTOW_FILENO(stderr)) != 0;
}

QString SubcommandHelpText(QCommandLineParser& AParser, const QString& ACommand) {
  const QString Program = CurrentProgram ? CurrentProgram->Executable : QString();
  QStringList Lines;
  for (const TSubcommand& Command : SubcommandTable()) {
    if (Command.Name == ACommand) {
      // Trimming drops the blank that an empty synopsis leaves at the end.
      Lines << QStringLiteral("usage: %1 %2 %3").arg(Program, Command.Name, Command.Synopsis).trimmed();
      Lines << Command.Summary;
    }
  }
  // The parser's own text, without its usage line (which names the binary, not the command).
  const QString ParserText = AParser.helpText();
  // The newline in the pattern ties the heading to the start of a line. The text is taken from the
  // options on, which includes the arguments after them; with neither heading only the usage line
  // and the summary remain.
  const qsizetype Options = ParserText.indexOf(QLatin1String("\nOptions:"));
  const qsizetype From = Options >= 0 ? Options : ParserText.indexOf(QLatin1String("\nArguments:"));
  QString Text = Lines.join(u'\n');
  if (From >= 0) {
    Text += QStringLiteral("\n\n") + ParserText.mid(From).trimmed();
  }
  return Text;
}

// The caller adds its own options and arguments to AParser beforehand, since the help text is
// taken from it here. On false the error and usage are already printed, and the caller has only to
// return its exit code.
bool ParseSubcommandArguments(QCommandLineParser& AParser, const QString& ACommand,
                              const QStringList& AArgs) {
  // Makes "-json" mean the option "json" rather than the four short options j, s, o and n.
  AParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // The names of Qt's own help option ("-?, -h, --help" also keeps the arguments' names on
  // one line in the help text's name column).
  const QCommandLineOption Help(QStringList{QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("show this help and exit"));
  AParser.addOption(Help);
  if (Describing) {
    DescribedHelp = AParser.helpText();
    throw TSubcommandHelpShown();
  }
  QStringList WithProgram = AArgs;
  // The parser skips the first element as the program's name, so without this the command's first
  // argument would be lost.
  WithProgram.prepend(ACommand);
  const bool Parsed = AParser.parse(WithProgram);
  // Looked at before the parse result, so that a request for help is answered even beside a
  // mistaken option.
  if (AParser.isSet(Help)) {
    PrintLine(SubcommandHelpText(AParser, ACommand));
    throw TSubcommandHelpShown();
  }
  if (!Parsed) {
    ReportUsage(ACommand, AParser.errorText());
    return false;
  }
  return true;
}

// Whether to draw is settled once, here: with standard error redirected to a file or pipe, Report
// writes nothing.
TConsoleProgress::TConsoleProgress(QString ALabel)
    : FLabel(std::move(ALabel)), FEnabled(StandardErrorIsTerminal()) {}

TConsoleProgress::~TConsoleProgress() {
  // A negative FLastPercent means that no percentage was drawn, so there is no line to end.
  if (FEnabled && FLastPercent >= 0) {
    std::fputc('\n', stderr);
  }
}

void TConsoleProgress::Report(double AFraction) {
  if (!FEnabled) {
    return;
  }
  // Out-of-range fractions are clamped and the rest cut down, not rounded: 0.999 shows 99%, and
  // 100% appears only at 1.0 or above.
  const int Percent = static_cast<int>(std::clamp(AFraction, 0.0, 1.0) * 100.0);
  // Frequent calls cost little: 0.421 and 0.429 both give 42, and the second writes nothing.
  if (Percent == FLastPercent) {
    return;
  }
  FLastPercent = Percent;
  // The carriage return redraws over the same line; padding the number to three places keeps the
  // line's length constant, so nothing of the former text is left.
  WriteUtf8(stderr, QStringLiteral("\r%1: %2%").arg(FLabel).arg(Percent, 3));
  std::fflush(stderr);
}

// Compares paths with links resolved. A file that does not exist has no canonical path, so two
// equal names of a missing file give false, and so do two hard links to one file.
bool IsSameFile(const QString& A, const QString& B) {
  const QString RealA = QFileInfo(A).canonicalFilePath();
  return !RealA.isEmpty() && RealA == QFileInfo(B).canonicalFilePath();
}

int RunSubcommand(int argc, char** argv, const TProgramInfo& AInfo) {
  CurrentProgram = &AInfo;
  if (argc < 2) {
    return -1;
  }
  const QString First = QString::fromLocal8Bit(argv[1]);
  if (First == QLatin1String("--help") || First == QLatin1String("-h")) {
    PrintHelp(AInfo);
    return ecSuccess;
  }
  if (First == QLatin1String("--version")) {
    PrintLine(AInfo.Version);
    return ecSuccess;
  }
  if (First == QLatin1String("--") || IsQtOption(First)) {
    return -1;  // the window, with Qt's options or on a file named after "--"
  }
  if (First == QLatin1String("--help-folder")) {
    // applicationDirPath needs an application object.
    QCoreApplication App(argc, argv);
    const QString Folder = FindHelpFolder(QCoreApplication::applicationDirPath(), AInfo.Help);
    // Printed even when the pages are missing, so the caller sees where they were expected; the
    // exit status tells the two cases apart.
    PrintLine(QDir::toNativeSeparators(Folder));
    if (!QFileInfo::exists(Folder + QStringLiteral("/index.html"))) {
      return ReportError(QStringLiteral("the help pages are not there: no index.html in %1").arg(QDir::toNativeSeparators(Folder)));
    }
    return ecSuccess;
  }
  if (First == QLatin1String("--man-page") || First == QLatin1String("--bash-completion")) {
    QCoreApplication App(argc, argv);
    const TProgramReference Program = DescribeProgram(AInfo, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    const QString Text = First == QLatin1String("--man-page") ? ManualPage(Program) : BashCompletion(Program);
    WriteUtf8(stdout, Text);
    return ecSuccess;
  }
  const auto& Table = SubcommandTable();
  // The table is searched before the disk, so a subcommand wins over a file of the same name. Such
  // a file can still be opened as "./name" or after "--".
  const auto Found = std::find_if(Table.begin(), Table.end(),
                                  [&](const TSubcommand& C) { return C.Name == First; });
  if (Found == Table.end()) {
    if (First.startsWith(QLatin1Char('-'))) {
      PrintErrorLine(QStringLiteral("error: unknown option %1; see '%2 --help'").arg(First, AInfo.Executable));
      return ecUsage;
    }
    if (!QFileInfo::exists(First)) {
      PrintErrorLine(QStringLiteral("error: unknown subcommand %1; see '%2 --help'").arg(First, AInfo.Executable));
      return ecUsage;
    }
    return -1;  // a file to open in the window
  }
  QCoreApplication App(argc, argv);
  QStringList Args = QCoreApplication::arguments().mid(2);
  try {
    // Found points into the table's vector, so a command must not register another while it runs.
    return Found->Run(Args);
  } catch (const TSubcommandHelpShown&) {
    return ecSuccess;
  } catch (const std::exception& E) {
    return ReportError(QString::fromUtf8(E.what()));
  }
}

bool IsQtOption(const QString& AArgument) {
  // QGuiApplication's and QApplication's options: those that take a value, and the flags.
  static const QStringList WithValue{
      QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
      QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
      QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
      QStringLiteral("icon"),     QStringLiteral("display"),            QStringLiteral("style"),
      QStringLiteral("stylesheet"), QStringLiteral("session"),          QStringLiteral("name"),
      QStringLiteral("qmljsdebugger")};
  static const QStringList Flags{QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
                                 QStringLiteral("sync"), QStringLiteral("widgetcount")};
  if (!AArgument.startsWith(QLatin1Char('-')) || AArgument == QLatin1String("-")) {
    return false;
  }
  // One dash or two are taken alike: "-style" and "--style=fusion" both come down to "style".
  QString Name = AArgument.mid(AArgument.startsWith(QLatin1String("--")) ? 2 : 1);
  const qsizetype Equals = Name.indexOf(QLatin1Char('='));
  const bool HasValue = Equals >= 0;
  if (HasValue) {
    Name.truncate(Equals);
  }
  // An option with a value also counts without "=", since its value may be the next argument. A
  // flag counts only bare: "-reverse" does, "-reverse=1" does not.
  return WithValue.contains(Name) || (!HasValue && Flags.contains(Name));
}

// Expects the arguments without the program's name. After "--" the next one is the file even if it
// begins with a dash; a lone "--" gives none.
QString WindowFileArgument(const QStringList& AArguments) {
  if (AArguments.isEmpty()) {
    return QString();
  }
  if (AArguments.front() == QLatin1String("--")) {
    return AArguments.size() > 1 ? AArguments.at(1) : QString();
  }
  return AArguments.front();
}

QCommandLineOption JsonOption() {
  return QCommandLineOption(QStringLiteral("json"), QStringLiteral("print the findings as a JSON array of objects"));
}

void PrintJsonFindings(const QList<QJsonObject>& AFindings) {
  if (AFindings.isEmpty()) {
    PrintLine(QStringLiteral("[]"));
    return;
  }
  PrintLine(QStringLiteral("["));
  for (qsizetype I = 0; I < AFindings.size(); ++I) {
    const QString Object = QString::fromUtf8(QJsonDocument(AFindings.at(I)).toJson(QJsonDocument::Compact));
    // One object to a line, with a comma after each but the last, so the output reads line by line
    // and is still one valid array.
    PrintLine(QStringLiteral("  ") + Object + (I + 1 < AFindings.size() ? QStringLiteral(",") : QString()));
  }
  PrintLine(QStringLiteral("]"));
}

bool IsStandardStream(const QString& AFileName) { return AFileName == QLatin1String("-"); }

bool ReadStandardInput(QByteArray& ABytes, qint64 AMaxBytes, QString& AError) {
  ABytes.clear();
  QFile Input;
  if (!Input.open(stdin, QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read standard input: %1").arg(Input.errorString());
    return false;
  }
  // In blocks until its end, so that an endless input stops at the limit.
  for (;;) {
    const QByteArray Block = Input.read(64 * 1024);
    // An empty block comes from a failed read as well as from the end of input, so the error is
    // checked first; otherwise a cut input would pass as whole.
    if (Input.error() != QFileDevice::NoError) {
      AError = QStringLiteral("Cannot read standard input: %1").arg(Input.errorString());
      ABytes.clear();
      return false;
    }
    if (Block.isEmpty()) {
      return true;
    }
    ABytes += Block;
    // Exactly AMaxBytes is accepted. The check follows the append, so at most one block beyond the
    // limit is held: with a limit of 100,000, two full blocks make 131,072 bytes and are refused.
    if (ABytes.size() > AMaxBytes) {
      AError = QStringLiteral("Cannot read standard input: it holds more than %1 bytes").arg(AMaxBytes);
      ABytes.clear();
      return false;
    }
  }
}

bool WriteStandardOutput(const QByteArray& ABytes, QString& AError) {
  std::fflush(stdout);
  // fwrite may only fill the stream's buffer, and a full disk then shows at the flush, so both
  // results are checked.
  if (std::fwrite(ABytes.constData(), 1, static_cast<size_t>(ABytes.size()), stdout) != static_cast<size_t>(ABytes.size()) ||
      std::fflush(stdout) != 0) {
    AError = QStringLiteral("Cannot write to standard output");
    return false;
  }
  return true;
}
