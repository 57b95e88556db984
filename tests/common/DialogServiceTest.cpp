// The dialog service: the busy cursor's scope, the terminal's answers and what it prints, and
// the scripted double the other tests use.
#include "DialogServiceUnit.h"
#include "ScriptedDialogService.h"
#include "TerminalDialogsUnit.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Checks that a busy cursor is given back when its scope ends, what the terminal implementation
// answers and prints, and that the scripted double replays its answers and records the calls. The
// double also serves the cursor test, where its counters show each cursor going on and off. For
// printed text, Capture points the process's standard streams at temporary files while one call
// runs, and a table of cases compares both files with the expected text.
struct TPrinted {
  std::string Out;
  std::string Err;
};

#ifdef Q_OS_UNIX
// What AAction writes on standard output and standard error.
TPrinted Capture(const std::function<void()>& AAction) {
  QTemporaryFile OutFile;
  QTemporaryFile ErrFile;
  EXPECT_TRUE(OutFile.open() && ErrFile.open());
  // Text still buffered from earlier output has to reach the real streams now; flushed after the
  // switch, it would land in the files and spoil the comparison.
  std::fflush(stdout);
  std::fflush(stderr);
  // The duplicates keep the real streams open, since dup2 closes whatever the standard descriptors
  // referred to before.
  const int SavedOut = dup(STDOUT_FILENO);
  const int SavedErr = dup(STDERR_FILENO);
  dup2(OutFile.handle(), STDOUT_FILENO);
  dup2(ErrFile.handle(), STDERR_FILENO);
  AAction();
  // What AAction printed may still sit in the C buffers, so it is flushed while the descriptors
  // still point at the files.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(SavedOut, STDOUT_FILENO);
  dup2(SavedErr, STDERR_FILENO);
  close(SavedOut);
  close(SavedErr);
  // The duplicated descriptors share their position with the temporary files, so it stands at the
  // end after the writes and reading must go back to 0.
  OutFile.seek(0);
  ErrFile.seek(0);
  return {OutFile.readAll().toStdString(), ErrFile.readAll().toStdString()};
}
#endif

}  // namespace

TEST(BusyCursor, IsOnForItsScopeAlsoWhenAnExceptionLeavesIt) {
  TScriptedDialogService Dialogs;
  {
    TBusyCursor Busy(&Dialogs);
    EXPECT_EQ(Dialogs.BusyDepth, 1);
    {
      TBusyCursor Inner(&Dialogs);
      EXPECT_EQ(Dialogs.BusyDepth, 2);
    }
    EXPECT_EQ(Dialogs.BusyDepth, 1);
  }
  EXPECT_EQ(Dialogs.BusyDepth, 0);
  try {
    TBusyCursor Busy(&Dialogs);
    throw std::runtime_error("stopped");
  } catch (const std::runtime_error&) {
  }
  // Unwinding destroys Busy before the handler runs, so the depth is 0 again. BusyCalls counts
  // only switching on: the outer, the inner and the one in the try block make 3.
  EXPECT_EQ(Dialogs.BusyDepth, 0);
  EXPECT_EQ(Dialogs.BusyCalls, 3);
  TBusyCursor None(nullptr);  // no service: nothing to do
}

TEST(TerminalDialogs, QuestionsAreAnsweredByYesAndDialogsAreCancelled) {
  for (const bool Yes : {false, true}) {
    TTerminalDialogs Dialogs;
    Dialogs.AnswerYes = Yes;
    Dialogs.PrintQuestions = false;
    EXPECT_EQ(Dialogs.AskYesNo(QStringLiteral("q")), Yes);
    // The kind makes no difference to the answer, and with AnswerYes off even a box that has
    // Cancel answers maNo, not maCancel.
    for (const TMessageKind Kind : {mkWarning, mkError, mkInformation, mkConfirmation}) {
      EXPECT_EQ(Dialogs.ShowMessage(Kind, QStringLiteral("q"), mbYesNo), Yes ? maYes : maNo);
      EXPECT_EQ(Dialogs.AskYesNoCancel(QStringLiteral("q"), Kind), Yes ? maYes : maNo);
    }
    const TFileDialogRequest Request{QStringLiteral("Open"), QStringLiteral("/tmp"), QStringLiteral("*.xml"), {}};
    EXPECT_FALSE(Dialogs.OpenFileName(Request).has_value());
    EXPECT_TRUE(Dialogs.OpenFileNames(Request).isEmpty());
    EXPECT_FALSE(Dialogs.SaveFileName(Request).has_value());
    EXPECT_FALSE(Dialogs.FolderName(Request).has_value());
  }
}

TEST(TerminalDialogs, PrintsMessagesAndQuestionsAsTheSubcommandsDo) {
#ifndef Q_OS_UNIX
  GTEST_SKIP() << "captures the standard streams with dup2";
#else
  // Only an information box with OK goes to standard output; the other boxes that print use
  // standard error. The "warning: " and "error: " prefixes belong to OK boxes: a mkWarning
  // question prints plain "Done". BeforeMessage says whether the hook is expected to run, which it
  // does for OK boxes and not for questions.
  const struct {
    TMessageKind Kind;
    TMessageButtons Buttons;
    bool Yes;
    bool PrintQuestions;
    const char* Out;
    const char* Err;
    TMessageAnswer Answer;
    bool BeforeMessage;
  } Cases[] = {
      {mkInformation, mbOK, false, true, "Done\n", "", maOK, true},
      {mkWarning, mbOK, false, true, "", "warning: Done\n", maOK, true},
      {mkError, mbOK, false, true, "", "error: Done\n", maOK, true},
      {mkConfirmation, mbOK, false, true, "", "Done\n", maOK, true},
      {mkInformation, mbYesNo, false, true, "", "Done\n(answered No; --yes goes on)\n", maNo, false},
      {mkWarning, mbYesNo, true, true, "", "Done\n(answered Yes)\n", maYes, false},
      {mkConfirmation, mbYesNoCancel, false, true, "", "Done\n(answered No; --yes goes on)\n", maNo, false},
      {mkWarning, mbYesNo, true, false, "", "", maYes, false},
  };
  for (const auto& C : Cases) {
    TTerminalDialogs Dialogs;
    Dialogs.AnswerYes = C.Yes;
    Dialogs.PrintQuestions = C.PrintQuestions;
    int Before = 0;
    Dialogs.BeforeMessage = [&] { ++Before; };
    // No case expects maCancel, so an answer that was not assigned inside the capture shows up as
    // a mismatch.
    TMessageAnswer Answer = maCancel;
    const TPrinted Printed = Capture([&] { Answer = Dialogs.ShowMessage(C.Kind, QStringLiteral("Done"), C.Buttons); });
    const std::string Case = std::to_string(C.Kind) + "/" + std::to_string(C.Buttons);
    EXPECT_EQ(Printed.Out, C.Out) << Case;
    EXPECT_EQ(Printed.Err, C.Err) << Case;
    EXPECT_EQ(Answer, C.Answer) << Case;
    EXPECT_EQ(Before, C.BeforeMessage ? 1 : 0) << Case;
    // Each case has its own Dialogs, so the error shown in one case cannot carry over to the next.
    EXPECT_EQ(Dialogs.ErrorShown(), C.Kind == mkError) << Case;
  }
#endif
}

TEST(ScriptedDialogService, AnswersFromTheScriptAndRecordsWhatWasAsked) {
  TScriptedDialogService Dialogs;
  // The first two questions take maYes and maCancel as they are, the third takes the last
  // maCancel, and from the fourth on the list is empty.
  Dialogs.Answers = {maYes, maCancel, maCancel};
  EXPECT_TRUE(Dialogs.AskYesNo(QStringLiteral("first")));
  EXPECT_EQ(Dialogs.AskYesNoCancel(QStringLiteral("second")), maCancel);
  // A box without Cancel is closed with No.
  EXPECT_FALSE(Dialogs.AskYesNo(QStringLiteral("third")));
  // The script is used up: AnswerYes answers.
  EXPECT_FALSE(Dialogs.AskYesNo(QStringLiteral("fourth")));
  Dialogs.AnswerYes = true;
  EXPECT_EQ(Dialogs.AskYesNoCancel(QStringLiteral("fifth"), mkWarning), maYes);
  Dialogs.Inform(mkError, QStringLiteral("shown"));
  // Inform is recorded with mbOK, so it is missing from Questions but is the sixth entry, index 5,
  // of Messages.
  EXPECT_EQ(Dialogs.Questions(), (QStringList{"first", "second", "third", "fourth", "fifth"}));
  ASSERT_EQ(Dialogs.Messages.size(), 6);
  EXPECT_EQ(Dialogs.Messages[4].Kind, mkWarning);
  EXPECT_EQ(Dialogs.Messages[5].Kind, mkError);
  EXPECT_EQ(Dialogs.Messages[5].Buttons, mbOK);

  // Each dialog call takes one entry, so the four entries serve the first four calls; "/b\n/c" is
  // a single entry that OpenFileNames turns into two names.
  Dialogs.ChosenNames = {QStringLiteral("/a.xml"), QString(), QStringLiteral("/b\n/c"), QStringLiteral("/d")};
  const TFileDialogRequest Request{QStringLiteral("Open"), QStringLiteral("/start"), QStringLiteral("*.xml"), {}};
  EXPECT_EQ(Dialogs.OpenFileName(Request), std::optional<QString>(QStringLiteral("/a.xml")));
  EXPECT_FALSE(Dialogs.SaveFileName(Request).has_value());  // an empty name is Cancel
  EXPECT_EQ(Dialogs.OpenFileNames(Request), (QStringList{"/b", "/c"}));
  EXPECT_EQ(Dialogs.FolderName(Request), std::optional<QString>(QStringLiteral("/d")));
  EXPECT_FALSE(Dialogs.FolderName(Request).has_value());  // none left
  // The request is recorded before a name is looked for, so the cancelled save and the last call,
  // which found no name left, count too.
  ASSERT_EQ(Dialogs.FileDialogs.size(), 5);
  EXPECT_EQ(Dialogs.FileDialogs[1].Kind, TScriptedDialogService::fdSaveFile);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.StartFolder, QStringLiteral("/start"));
  Dialogs.Beep();
  EXPECT_EQ(Dialogs.Beeps, 1);
}
