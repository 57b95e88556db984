// The manual pages and completion scripts the build writes for both programs: every
// subcommand of --help and every option of its own --help is in them, the manual page reads
// without a warning from man, and the programs' start-up passes Qt's options to the window.
#include "TestHelpers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BuildData = QStringLiteral(RAVELSTOW_BUILD_DATADIR);

QString Unzipped(const QString& APath) {
  QProcess Gzip;
  Gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), APath});
  EXPECT_TRUE(Gzip.waitForFinished(10000));
  EXPECT_EQ(Gzip.exitCode(), 0) << S(APath);
  return QString::fromUtf8(Gzip.readAllStandardOutput());
}

// The option names in a command's --help ("-o, --output <OUT.xml>  ..." lines).
QStringList OptionsOfHelp(const QString& AHelp) {
  QStringList Options;
  bool InOptions = false;
  static const QRegularExpression Name(QStringLiteral("(?:^|, )(--?[A-Za-z?][A-Za-z0-9-]*)"));
  for (const QString& Line : AHelp.split(QLatin1Char('\n'))) {
    if (Line == QLatin1String("Options:")) {
      InOptions = true;
    } else if (Line.trimmed().isEmpty()) {
      InOptions = false;
    } else if (InOptions && Line.startsWith(QLatin1String("  -"))) {
      const QString Names = Line.trimmed().section(QStringLiteral("  "), 0, 0);
      for (auto It = Name.globalMatch(Names); It.hasNext();) {
        Options << It.next().captured(1);
      }
    }
  }
  return Options;
}

void ExpectReferenceOf(const QString& AExe, const QString& AProgram) {
  const QString Page = Unzipped(BuildData + QStringLiteral("/man/man1/") + AProgram + QStringLiteral(".1.gz"));
  const QString Completion = QString::fromUtf8(ReadTestFile(BuildData + QStringLiteral("/bash-completion/completions/") + AProgram));
  ASSERT_FALSE(Page.isEmpty());
  ASSERT_FALSE(Completion.isEmpty());
  // Written by the program itself: the same text as it prints now.
  EXPECT_EQ(RunProgram(AExe, {QStringLiteral("--bash-completion")}).Out, Completion);
  const QStringList Names = ExpectEverySubcommandHelps(AExe, AProgram);
  ASSERT_FALSE(Names.isEmpty());
  for (const QString& Name : Names) {
    SCOPED_TRACE(S(Name));
    QString RoffName = Name;
    RoffName.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    EXPECT_TRUE(Page.contains(QStringLiteral(".SS \"") + RoffName + QLatin1Char(' '))) << S(Page);
    const QString Help = RunProgram(AExe, {Name, QStringLiteral("--help")}).Out;
    const QStringList Options = OptionsOfHelp(Help);
    EXPECT_TRUE(Options.contains(QStringLiteral("--help"))) << S(Help);
    const QRegularExpression Entry(QStringLiteral("\\n    '%1'\\) options='([^']*)'").arg(QRegularExpression::escape(Name)));
    const QRegularExpressionMatch Match = Entry.match(Completion);
    ASSERT_TRUE(Match.hasMatch()) << S(Completion);
    const QStringList Offered = Match.captured(1).split(QLatin1Char(' '));
    for (const QString& Option : Options) {
      if (Option == QLatin1String("-?") || Option == QLatin1String("-h")) {
        continue;
      }
      QString RoffOption = Option;
      RoffOption.replace(QLatin1Char('-'), QStringLiteral("\\-"));
      EXPECT_TRUE(Option == QLatin1String("--help") || Page.contains(QStringLiteral("\\fB") + RoffOption + QStringLiteral("\\fR")))
          << S(Option) << " is not in the manual page";
      EXPECT_TRUE(Offered.contains(Option)) << S(Option) << " is not completed";
    }
  }
  // man reads the page without a warning (as lintian checks it).
  const QString Man = QStandardPaths::findExecutable(QStringLiteral("man"));
  if (!Man.isEmpty()) {
    QProcess Reader;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    Environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    Reader.setProcessEnvironment(Environment);
    Reader.start(Man, {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                       QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                       BuildData + QStringLiteral("/man/man1/") + AProgram + QStringLiteral(".1.gz")});
    ASSERT_TRUE(Reader.waitForFinished(20000));
    EXPECT_EQ(Reader.exitCode(), 0);
    EXPECT_EQ(S(QString::fromUtf8(Reader.readAllStandardError())), "");
  }
}

// Whether the program, started with AArgs offscreen, is still running (its window open)
// after a moment, and what it wrote on standard error.
bool OpensItsWindow(const QString& AExe, const QStringList& AArgs, QString& AErr) {
  QProcess Program;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  Program.setProcessEnvironment(Environment);
  Program.start(AExe, AArgs);
  EXPECT_TRUE(Program.waitForStarted(5000));
  const bool Running = !Program.waitForFinished(1500);
  Program.terminate();
  if (!Program.waitForFinished(5000)) {
    Program.kill();
    Program.waitForFinished(5000);
  }
  AErr = QString::fromUtf8(Program.readAllStandardError());
  return Running;
}

}  // namespace

TEST(ProgramReference, RavelstowsManualPageAndCompletionHoldEverySubcommandAndOption) {
  ExpectReferenceOf(QStringLiteral(RAVELSTOW_EXE), QStringLiteral("ravelstow"));
}

TEST(ProgramReference, QuenmarksManualPageAndCompletionHoldEverySubcommandAndOption) {
  ExpectReferenceOf(QStringLiteral(QUENMARK_EXE), QStringLiteral("quenmark"));
}

TEST(ProgramReference, QtsOwnOptionsReachTheWindow) {
  // Without a display, only -platform offscreen lets the window open at all.
  for (const QString& Exe : {QStringLiteral(RAVELSTOW_EXE), QStringLiteral(QUENMARK_EXE)}) {
    for (const QStringList& Args : {QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")},
                                    QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
                                                QStringLiteral("fusion"), QStringLiteral("-reverse")}}) {
      SCOPED_TRACE(S(Exe + u' ' + Args.join(u' ')));
      QString Err;
      EXPECT_TRUE(OpensItsWindow(Exe, Args, Err)) << S(Err);
      EXPECT_FALSE(Err.contains(QStringLiteral("error:"))) << S(Err);
    }
  }
  // A leading "--": what follows is the file to open, even one that starts with "-".
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("-record.xml")), "<metadata/>");
  QString Err;
  const bool Opened = [&] {
    QProcess Program;
    Program.setWorkingDirectory(Dir.path());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(QUENMARK_EXE), {QStringLiteral("--"), QStringLiteral("-record.xml")});
    EXPECT_TRUE(Program.waitForStarted(5000));
    const bool Running = !Program.waitForFinished(1500);
    Program.terminate();
    Program.waitForFinished(5000);
    Err = QString::fromUtf8(Program.readAllStandardError());
    return Running;
  }();
  EXPECT_TRUE(Opened) << S(Err);
  EXPECT_FALSE(Err.contains(QStringLiteral("error:"))) << S(Err);
}
