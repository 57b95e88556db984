// The recent files: the rules of the list (to the front, a repeat moved, eight at most, empty
// names ignored, names made absolute), kept in and read from a settings file beside other
// keys, and a chosen file that is gone said through the dialog service and dropped.
#include "RecentFilesUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "WindowStateUnit.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises two things kept in a settings file: the list of recent files and the state of a
// window. The list is first tested in memory, then written and read back beside a foreign key,
// then used to take a chosen file, where a missing one causes a warning through the scripted
// dialog service and leaves the list. The window state goes through the same writing and reading,
// including a second write over the first. Names() cuts the folders off so that expected lists
// stay short.
QStringList Names(const QStringList& AFiles) {
  QStringList Result;
  for (const QString& File : AFiles) {
    Result.append(QFileInfo(File).fileName());
  }
  return Result;
}

TEST(RecentFiles, AddMovesToTheFrontAndKeepsEight) {
  const struct {
    const char* Name;
    QStringList Adds;      // in the order they are added, below /r/
    QStringList Expected;  // the list's names, the newest first
  } Cases[] = {
      {"the newest first", {"a", "b", "c"}, {"c", "b", "a"}},
      {"a repeat moves to the front", {"a", "b", "c", "a"}, {"a", "c", "b"}},
      {"the front again changes nothing", {"a", "b", "b"}, {"b", "a"}},
      {"eight at most, the oldest drops", {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"9", "8", "7", "6", "5", "4", "3", "2"}},
      {"a repeat of the oldest at eight keeps all", {"1", "2", "3", "4", "5", "6", "7", "8", "1"},
       {"1", "8", "7", "6", "5", "4", "3", "2"}},
      {"empty names are no files", {"a", "", "  "}, {"a"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRecentFiles Files;
    for (const QString& Name : C.Adds) {
      // Empty and blank names go in unchanged; with "/r/" in front they would no longer be empty
      // and the case would test nothing.
      Files.Add(Name.trimmed().isEmpty() ? Name : QStringLiteral("/r/") + Name);
    }
    EXPECT_EQ(Names(Files.Files()), C.Expected);
  }
}

TEST(RecentFiles, NamesAreAbsoluteCleanAndOneFileIsOneEntry) {
  TRecentFiles Files;
  Files.Add(QStringLiteral("/r/x/../a.xml"));
  // Cleans to /r/a.xml like the name before it, so both make one entry.
  Files.Add(QStringLiteral("/r//a.xml"));
  Files.Add(QDir::toNativeSeparators(QStringLiteral("/r/b.xml")));
  Files.Add(QStringLiteral("relative.xml"));
  // Newest first, and the relative name is resolved against the current folder.
  EXPECT_EQ(Files.Files(), (QStringList{QDir::current().absoluteFilePath(QStringLiteral("relative.xml")),
                                        QStringLiteral("/r/b.xml"), QStringLiteral("/r/a.xml")}));
  // Remove() cleans its argument as Add() does, and returns whether an entry was there. The second
  // call finds nothing, and two of the three entries remain.
  EXPECT_TRUE(Files.Remove(QStringLiteral("/r/./b.xml")));
  EXPECT_FALSE(Files.Remove(QStringLiteral("/r/b.xml")));
  EXPECT_EQ(Files.Files().size(), 2);
  // A stored list is taken as it stands, without its repeats and beyond eight.
  const TRecentFiles Stored(QStringList{QStringLiteral("/s/1"), QStringLiteral("/s/2"), QStringLiteral("/s/1"),
                                        QString(), QStringLiteral("/s/3"), QStringLiteral("/s/4"), QStringLiteral("/s/5"),
                                        QStringLiteral("/s/6"), QStringLiteral("/s/7"), QStringLiteral("/s/8"),
                                        QStringLiteral("/s/9")});
  EXPECT_EQ(Names(Stored.Files()), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST(RecentFiles, KeptInTheSettingsFileBesideItsOtherKeys) {
  QTemporaryDir Dir;
  const QString Ini = Dir.filePath(QStringLiteral("Program.ini"));
  {
    // The inner block ends the object's life, which writes the key to the file before the
    // functions below open it.
    QSettings Settings(Ini, QSettings::IniFormat);
    Settings.setValue(QStringLiteral("URLs/FileUrlRoot"), QStringLiteral("https://files.example.org/"));
  }
  EXPECT_TRUE(ReadRecentFiles(Ini).IsEmpty());
  TRecentFiles Files;
  Files.Add(QStringLiteral("/r/a b.asxml"));
  // A comma separates the entries of a list in an INI file, so a name with a comma, a blank and a
  // letter beyond ASCII must come back as one entry.
  Files.Add(QStringLiteral("/r/ü, c.asxml"));
  ASSERT_TRUE(WriteRecentFiles(Ini, Files));
  EXPECT_EQ(ReadRecentFiles(Ini).Files(), Files.Files());
  // Writing the list must leave the other keys of the file alone.
  EXPECT_EQ(QSettings(Ini, QSettings::IniFormat).value(QStringLiteral("URLs/FileUrlRoot")).toString(),
            QStringLiteral("https://files.example.org/"));
  // Without a settings file name, writing reports failure and reading gives an empty list.
  EXPECT_FALSE(WriteRecentFiles(QString(), Files));
  EXPECT_TRUE(ReadRecentFiles(QString()).IsEmpty());
}

TEST(RecentFiles, AChosenFileThatIsGoneIsSaidAndDropped) {
  QTemporaryDir Dir;
  const QString There = Dir.filePath(QStringLiteral("there.xml"));
  const QString Gone = Dir.filePath(QStringLiteral("gone.xml"));
  WriteTestFile(There, "<metadata/>");
  TRecentFiles Files;
  Files.Add(Gone);
  Files.Add(There);
  TScriptedDialogService Dialogs;
  // For a file that exists the call returns true, shows no box and keeps both entries.
  EXPECT_TRUE(TakeRecentFile(Files, Dialogs, There));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(Files.Files().size(), 2);

  EXPECT_FALSE(TakeRecentFile(Files, Dialogs, Gone));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkWarning);
  EXPECT_EQ(Dialogs.Messages[0].Text, MissingRecentFileMessage(Gone));
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QDir::toNativeSeparators(Gone))) << S(Dialogs.Messages[0].Text);
  EXPECT_EQ(Files.Files(), QStringList{There});
  // A folder of the name is no file to open either.
  QDir().mkpath(Gone);
  // Added again because the call before dropped it; otherwise the refusal would not show that the
  // entry is removed.
  Files.Add(Gone);
  EXPECT_FALSE(TakeRecentFile(Files, Dialogs, Gone));
  EXPECT_EQ(Files.Files(), QStringList{There});
}

TEST(WindowState, KeptInTheSettingsFileAndReadBack) {
  QTemporaryDir Dir;
  // The folder "new" does not exist yet, so the write below has to create it.
  const QString Ini = Dir.filePath(QStringLiteral("new/Program.ini"));
  EXPECT_TRUE(ReadWindowState(Ini).IsEmpty());
  // -1 stands for no stored page, since 0 could be a real one.
  EXPECT_EQ(ReadWindowState(Ini).Page, -1);
  TWindowState State;
  // The length is given because the bytes contain a zero, where a constructor without it would
  // stop. It counts four bytes, a blank and eight letters.
  State.Geometry = QByteArray("\x01\x02\x00\xff geometry", 13);
  State.Splitters = {QByteArray("first"), QByteArray("\x00second", 7)};
  State.Page = 9;
  ASSERT_TRUE(WriteWindowState(Ini, State));
  TWindowState Read = ReadWindowState(Ini);
  EXPECT_EQ(Read.Geometry, State.Geometry);
  EXPECT_EQ(Read.Splitters, State.Splitters);
  EXPECT_EQ(Read.Page, 9);
  // Written again with fewer splitters: none of the old ones is left over.
  State.Splitters = {QByteArray("only")};
  // An explicit -1 must replace the stored 9, or the old page would come back.
  State.Page = -1;
  ASSERT_TRUE(WriteWindowState(Ini, State));
  Read = ReadWindowState(Ini);
  EXPECT_EQ(Read.Splitters, State.Splitters);
  EXPECT_EQ(Read.Page, -1);
}

}  // namespace
