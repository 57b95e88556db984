// The editors' file commands: the question before a record is left (every answer, the save
// that is cancelled or fails), what the open and save dialogs ask and propose, the default
// extension, and the captions.
#include "MetaDataFileActionsUnit.h"
#include "TestHelpers.h"
#include "ScriptedDialogService.h"

#include <QDir>

#include <gtest/gtest.h>

// One row is one run of ConfirmLeaveMetaData, which gets two callbacks: one that tells whether the
// record has changed and one that saves. The save returns nothing, so success shows only in the
// changed flag. In the last row it leaves the flag true, and the answer must then be to stay,
// although the save was called once.
TEST(MetaDataFileCommands, TheQuestionBeforeARecordIsLeft) {
  const struct {
    const char* Name;
    bool Changed;
    QList<TMessageAnswer> Answers;
    bool SaveSucceeds;  // what the caller's save does when it runs
    bool GoOn;
    int Saves;
  } Cases[] = {
      {"nothing changed: nothing asked", false, {}, true, true, 0},
      {"No: left unsaved", true, {maNo}, true, true, 0},
      {"Cancel: kept", true, {maCancel}, true, false, 0},
      {"Yes and saved", true, {maYes}, true, true, 1},
      {"Yes, then the save dialog cancelled (or the save failed): kept", true, {maYes}, false, false, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A fresh scripted service for each row keeps the messages counted below from including those
    // of an earlier row.
    TScriptedDialogService Dialogs;
    Dialogs.Answers = Case.Answers;
    bool Changed = Case.Changed;
    int Saves = 0;
    const bool GoOn = ConfirmLeaveMetaData(
        Dialogs, [&] { return Changed; },
        [&] {
          ++Saves;
          if (Case.SaveSucceeds) {
            Changed = false;
          }
        });
    EXPECT_EQ(GoOn, Case.GoOn);
    EXPECT_EQ(Saves, Case.Saves);
    if (Case.Changed) {
      // An assertion that stops the test here, because front() below must not be called on an
      // empty list.
      ASSERT_EQ(Dialogs.Messages.size(), 1);
      EXPECT_EQ(Dialogs.Messages.front().Kind, mkInformation);
      EXPECT_EQ(Dialogs.Messages.front().Buttons, mbYesNoCancel);
      EXPECT_EQ(S(Dialogs.Messages.front().Text), "Do you want to save the changes to your metadata file?");
    } else {
      EXPECT_TRUE(Dialogs.Messages.isEmpty());
    }
  }
}

TEST(MetaDataFileCommands, TheDialogsProposeTheFileOpenedOrSaved) {
  TScriptedDialogService Dialogs;
  TMetaDataFileNames Names;
  // Nothing named yet: the dialogs start where the desktop puts them.
  Dialogs.ChosenNames = {QString(), QString()};
  // An empty chosen name stands for a cancelled dialog, so both functions return no file. The two
  // empty names in ChosenNames serve the two calls in order.
  EXPECT_FALSE(ChooseMetaDataFileToOpen(Dialogs, Names));
  EXPECT_FALSE(ChooseMetaDataFileToSave(Dialogs, Names));
  ASSERT_EQ(Dialogs.FileDialogs.size(), 2);
  EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdOpenFile);
  EXPECT_EQ(Dialogs.FileDialogs[1].Kind, TScriptedDialogService::fdSaveFile);
  for (const auto& Asked : Dialogs.FileDialogs) {
    EXPECT_EQ(S(Asked.Request.Filter), "XML files (*.xml)");
    EXPECT_TRUE(Asked.Request.StartFolder.isEmpty());
    EXPECT_TRUE(Asked.Request.FileName.isEmpty());
  }
  EXPECT_EQ(S(Dialogs.FileDialogs[0].Request.Caption), "Open");
  EXPECT_EQ(S(Dialogs.FileDialogs[1].Request.Caption), "Save");

  // Opened: both propose it. Saved elsewhere: only the save dialog follows.
  MetaDataFileOpened(Names, QStringLiteral("/data/in/record.xml"));
  // Opening sets the name for both dialogs and saving moves the save name alone. That is why the
  // open dialog still proposes /data/in/record.xml below while the save dialog proposes
  // /data/out/copy.xml.
  MetaDataFileSaved(Names, QStringLiteral("/data/out/copy.xml"));
  // Without this, indexes 0 and 1 below would still be the two cancelled dialogs.
  Dialogs.FileDialogs.clear();
  Dialogs.ChosenNames = {QStringLiteral("/data/in/other.xml"), QStringLiteral("/data/out/new")};
  EXPECT_EQ(ChooseMetaDataFileToOpen(Dialogs, Names), std::optional<QString>(QStringLiteral("/data/in/other.xml")));
  // A name without an extension gets ".xml".
  EXPECT_EQ(ChooseMetaDataFileToSave(Dialogs, Names), std::optional<QString>(QStringLiteral("/data/out/new.xml")));
  EXPECT_EQ(S(Dialogs.FileDialogs[0].Request.StartFolder), "/data/in");
  EXPECT_EQ(S(Dialogs.FileDialogs[0].Request.FileName), "record.xml");
  EXPECT_EQ(S(Dialogs.FileDialogs[1].Request.StartFolder), "/data/out");
  EXPECT_EQ(S(Dialogs.FileDialogs[1].Request.FileName), "copy.xml");
}

TEST(MetaDataFileCommands, TheDefaultExtensionAndTheCaptions) {
  const struct {
    const char* Chosen;
    const char* Saved;
  } Extensions[] = {{"/d/record", "/d/record.xml"},
                    {"/d/record.xml", "/d/record.xml"},
                    {"/d/record.XML", "/d/record.XML"},
                    {"/d/record.txt", "/d/record.txt"},
                    {"/d.v2/record", "/d.v2/record.xml"}};
  // The extension is looked for in the file name alone: the dot in /d.v2/record belongs to the
  // folder, so .xml is added. A name that has an extension keeps it as typed, .XML and .txt
  // included.
  for (const auto& Case : Extensions) {
    EXPECT_EQ(S(WithMetaDataExtension(QString::fromUtf8(Case.Chosen))), Case.Saved) << Case.Chosen;
  }
  // The percent sign in the folder must reach the caption unchanged, and the separators become
  // those of the platform.
  const QString File = QStringLiteral("/data/100% model/record.xml");
  const QString Native = QDir::toNativeSeparators(File);
  EXPECT_EQ(MetaDataFileCaption(File, QStringLiteral("Quenmark 1.0")), Native + QStringLiteral("; Quenmark 1.0"));
}
