// The text editor for readme.txt and modelgeoref.txt: files come back byte for byte when
// saved unchanged, keep their encoding and line breaks after an edit, a failed save keeps the
// old file and says so, and closing with changes asks first.
#include "frmReadmeUnit.h"

#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the expected bytes by hand: the mark FF FE, then each 16-bit unit low byte first whatever
// the machine's byte order. The euro sign U+20AC becomes AC 20, and a line feed 0A 00.
QByteArray Utf16LE(const QString& AText) {
  QByteArray Bytes("\xFF\xFE");
  for (const QChar C : AText) {
    Bytes.append(static_cast<char>(C.unicode() & 0xFF));
    Bytes.append(static_cast<char>(C.unicode() >> 8));
  }
  return Bytes;
}

// Types AText at the end of the memo, as the user would (keys for ASCII text, the
// input method's insertion for the rest).
void TypeAtEnd(TfrmReadme& AEditor, const QString& AText) {
  AEditor.Memo()->moveCursor(QTextCursor::End);
  // Despite its name the flag stands for ASCII without line breaks: U+00E9 already clears it, and
  // so does the \n in the UTF-8 case, so those texts are inserted in one piece.
  bool Latin1 = true;
  for (const QChar C : AText) {
    Latin1 = Latin1 && C.unicode() < 0x80 && C != QLatin1Char('\n');
  }
  if (Latin1) {
    QTest::keyClicks(AEditor.Memo(), AText);
  } else {
    AEditor.Memo()->insertPlainText(AText);
  }
}

}  // namespace

TEST(TextEditor, SavedUnchangedIsByteIdenticalAndAnEditKeepsEncodingAndBreaks) {
  QByteArray AllHigh;  // every byte Windows-1252 gives a character, the no-break space included
  // The counter is an int because a byte could not get past 0xFF and the loop would not end. It
  // appends 96 bytes, A0 to FF.
  for (int B = 0xA0; B <= 0xFF; ++B) {
    AllHigh.append(static_cast<char>(B));
  }
  // One row per encoding and break style. Typed text uses \n or no break at all, and EditedBytes
  // shows it in the file's own form: in the Windows-1252 row the typed U+00E9 becomes the single
  // byte E9. The empty file counts as UTF-8 and gets no mark when text is added.
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Typed;           // what an edit adds at the end
    QByteArray EditedBytes;  // the file after it
    TTextEncoding Encoding;
  } Cases[] = {
      {"UTF-16 with CR LF", Utf16LE(QStringLiteral("Model archive\r\n\u00C5sa \u20AC 1\r\n")), QStringLiteral("more"),
       Utf16LE(QStringLiteral("Model archive\r\n\u00C5sa \u20AC 1\r\nmore")), teUtf16LE},
      {"Windows-1252 with CR LF", QByteArray("caf\xE9 \x80 5\r\n") + AllHigh + "\r\n\r\n", QStringLiteral("\u00E9t\u00E9"),
       QByteArray("caf\xE9 \x80 5\r\n") + AllHigh + "\r\n\r\n\xE9t\xE9", teWindows1252},
      {"UTF-8 with LF, no final break", QByteArray("# Datum\nupper_left  \nlast"), QStringLiteral("\n\u03A9"),
       QByteArray("# Datum\nupper_left  \nlast\n\xCE\xA9"), teUtf8},
      {"empty", QByteArray(), QStringLiteral("new"), QByteArray("new"), teUtf8},
  };
  QTemporaryDir Dir;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The path is the same for all rows, so each pass starts by writing its own bytes over what
    // the pass before it saved.
    const QString Path = Dir.filePath(QStringLiteral("readme.txt"));
    WriteTestFile(Path, C.Bytes);
    // Declared before the editor that is constructed with it. Locals are destroyed in reverse
    // order, so the dialogs outlive the editor.
    TScriptedDialogService Dialogs;
    TfrmReadme Editor(Dialogs);
    ASSERT_TRUE(Editor.GetFile(Path));
    EXPECT_EQ(S(Editor.windowTitle()), S(QStringLiteral("Editing ") + Path));
    EXPECT_FALSE(Editor.IsModified());
    Editor.show();
    // First round, saved without typing. QPlainTextEdit hands its text back with plain \n, so CR
    // LF files match only if the save puts their own breaks back.
    QTest::mouseClick(Editor.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(Editor.result(), QDialog::Accepted);
    EXPECT_EQ(ReadTestFile(Path), C.Bytes);

    // Second round on the same editor object after it was accepted: loading again has to start
    // afresh, with nothing left over from the first round.
    ASSERT_TRUE(Editor.GetFile(Path));
    Editor.show();
    TypeAtEnd(Editor, C.Typed);
    EXPECT_TRUE(Editor.IsModified());
    QTest::mouseClick(Editor.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(Editor.result(), QDialog::Accepted);
    EXPECT_FALSE(Editor.isVisible());
    EXPECT_EQ(ReadTestFile(Path), C.EditedBytes);
    TTextFile Saved;
    QString Error;
    // Reading the result back checks that the edited file is still recognised as the same
    // encoding, not just that its bytes match.
    ASSERT_TRUE(ReadTextFile(Path, Saved, Error));
    EXPECT_EQ(Saved.Encoding, C.Encoding);
    // Neither round may show a message, since in all rows the encoding can hold the typed text.
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
  }
}

TEST(TextEditor, TextTheEncodingCannotHoldIsSavedAsUtf8AndSaid) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("modelgeoref.txt"));
  // E9 followed by CR is not valid UTF-8, so the file has to be taken as Windows-1252, which has
  // no byte for the U+03A9 typed below.
  WriteTestFile(Path, "caf\xE9\r\n");
  TScriptedDialogService Dialogs;
  TfrmReadme Editor(Dialogs);
  ASSERT_TRUE(Editor.GetFile(Path));
  Editor.show();
  TypeAtEnd(Editor, QStringLiteral("\u03A9"));
  QTest::mouseClick(Editor.SaveButton(), Qt::LeftButton);
  // The literal is split after \xBF because the "ca" of "caf" would otherwise be read as more hex
  // digits of the escape. The old E9 turns into C3 A9 and CR LF stays.
  EXPECT_EQ(ReadTestFile(Path), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\n\xCE\xA9"));
  // ASSERT rather than EXPECT, as the next lines index the first message.
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkInformation);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("UTF-8"))) << S(Dialogs.Messages[0].Text);
}

TEST(TextEditor, AFailedSaveKeepsTheOldFileAndTheTextAndSaysSo) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("readme.txt"));
  const QByteArray Old("short\r\n");
  WriteTestFile(Path, Old);
  TScriptedDialogService Dialogs;
  TfrmReadme Editor(Dialogs);
  ASSERT_TRUE(Editor.GetFile(Path));
  Editor.show();
  // With the 7 bytes of the old content the save needs 5007 bytes, far past the limit of 1024, so
  // the write fails partway.
  const QString Long(5000, QLatin1Char('x'));
  Editor.Memo()->moveCursor(QTextCursor::End);
  Editor.Memo()->insertPlainText(Long);
  // The limit encloses just the click, so writing the old file above and reading it back below are
  // not affected.
  WithFileSizeLimit(1024, [&] { QTest::mouseClick(Editor.SaveButton(), Qt::LeftButton); });
  EXPECT_EQ(ReadTestFile(Path), Old);
  EXPECT_TRUE(Editor.isVisible());
  // Still modified, so the user can try the save again and a close would still ask about the text.
  EXPECT_TRUE(Editor.IsModified());
  EXPECT_TRUE(Editor.Memo()->toPlainText().endsWith(Long));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(Path)) << S(Dialogs.Messages[0].Text);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("not changed"))) << S(Dialogs.Messages[0].Text);
  // Nothing but the file was left behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("readme.txt")});
}

TEST(TextEditor, ClosingWithChangesAsksAndEachAnswerDoesWhatItSays) {
  // Each row scripts one answer to the question and states what must follow for the window and for
  // the file.
  const struct {
    const char* Name;
    QList<TMessageAnswer> Answers;
    bool Open;          // the editor still open afterwards
    bool Saved;
  } Cases[] = {
      {"Cancel keeps the editor open", {maCancel}, true, false},
      {"No closes without saving", {maNo}, false, false},
      {"Yes saves and closes", {maYes}, false, true},
  };
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("readme.txt"));
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteTestFile(Path, "line\r\n");
    TScriptedDialogService Dialogs;
    Dialogs.Answers = C.Answers;
    TfrmReadme Editor(Dialogs);
    ASSERT_TRUE(Editor.GetFile(Path));
    Editor.show();
    TypeAtEnd(Editor, QStringLiteral("added"));
    // Escape is sent to the memo, where the user is typing, and has to reach the dialog as a
    // request to close.
    QTest::keyClick(Editor.Memo(), Qt::Key_Escape);
    // Exactly one question in each row: after Yes or No the closing must not ask a second time.
    ASSERT_EQ(Dialogs.Questions().size(), 1);
    EXPECT_TRUE(Dialogs.Questions()[0].contains(Path)) << S(Dialogs.Questions()[0]);
    EXPECT_EQ(Editor.isVisible(), C.Open);
    EXPECT_EQ(ReadTestFile(Path), C.Saved ? QByteArray("line\r\nadded") : QByteArray("line\r\n"));
  }
  // Without changes Cancel closes at once.
  TScriptedDialogService Dialogs;
  // The file now holds "line\r\nadded" from the Yes row. It is loaded and not edited, so there is
  // nothing to ask about.
  TfrmReadme Editor(Dialogs);
  ASSERT_TRUE(Editor.GetFile(Path));
  Editor.show();
  // Enter is the text's; "Save and Close" is no default button.
  EXPECT_FALSE(Editor.SaveButton()->isDefault());
  QTest::mouseClick(Editor.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(Editor.isVisible());
  EXPECT_EQ(Editor.result(), QDialog::Rejected);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST(TextEditor, AFileThatCannotBeReadIsReported) {
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  TfrmReadme Editor(Dialogs);
  // The folder "none" is not created, so opening the file fails. GetFile has to return false and
  // also name the path in one error message.
  const QString Missing = Dir.filePath(QStringLiteral("none/readme.txt"));
  EXPECT_FALSE(Editor.GetFile(Missing));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(Missing));
}
