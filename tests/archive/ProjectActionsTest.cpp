// The project's Open and Save with their dialogs, the save prompt's three answers, the files
// the editor commands make, and the web page addresses of the settings file.
#include "project/ProjectActionsUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "TextFileUnit.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the project commands against a temporary folder, a project and scripted dialogs, so no
// window opens. A test queues the answers and file names, calls a command, then checks four
// things: the return value, the dialogs recorded, the project's changed flag and the files on
// disk. The fixture is built anew for every test, but queued answers and recorded dialogs stay
// within one test until replaced. The settings test at the end stands apart: it works on the
// settings file the program itself names, and so has to clean up after itself.
class ProjectCommandsTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TScriptedDialogService Dialogs;

  // A changed project: the readme slot names a file.
  void Change() {
    WriteTestFile(Dir.filePath(QStringLiteral("readme.txt")), "r");
    // A later call in the same test passes the same name again, so the assertion below also
    // requires that setting an equal name marks the project as changed.
    Project.SetReadmeFileName(Dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(Project.ShouldSaveFile());
  }
};

TEST_F(ProjectCommandsTest, SaveProposesTheLastFileAndAddsTheExtension) {
  Change();
  // The name is queued without an extension; the check for first.asxml shows that the command adds
  // it.
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("first"))};
  ASSERT_TRUE(SaveProjectAction(Project, Dialogs));
  EXPECT_TRUE(QFileInfo(Dir.filePath(QStringLiteral("first.asxml"))).isFile());
  EXPECT_FALSE(Project.ShouldSaveFile());
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdSaveFile);
  EXPECT_TRUE(Dialogs.FileDialogs[0].Request.FileName.isEmpty());

  // The second save starts in the folder of the first and proposes its name; Cancel saves nothing.
  Change();
  // The list held one name, which the first save used up, so this dialog is answered as cancelled.
  EXPECT_FALSE(SaveProjectAction(Project, Dialogs));
  EXPECT_TRUE(Project.ShouldSaveFile());
  ASSERT_EQ(Dialogs.FileDialogs.size(), 2);
  EXPECT_EQ(Dialogs.FileDialogs[1].Request.StartFolder, QFileInfo(Dir.path()).absoluteFilePath());
  EXPECT_EQ(Dialogs.FileDialogs[1].Request.FileName, QStringLiteral("first.asxml"));
}

// The save prompt before the project is left, for each answer (and a cancelled save dialog).
TEST_F(ProjectCommandsTest, TheSavePromptsAnswers) {
  struct TCase {
    const char* Name;
    TMessageAnswer Answer;
    const char* SaveAs;  // the save dialog's choice; "" cancels it
    bool GoesOn;
    bool Saved;
  };
  // Going on and having saved differ only for "no", which leaves the project unsaved yet lets the
  // caller continue.
  const TCase Cases[] = {
      {"yes saves", maYes, "saved.asxml", true, true},
      {"yes with a cancelled save stays", maYes, "", false, false},
      {"no goes on unsaved", maNo, "", true, false},
      {"cancel stays", maCancel, "", false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Needed in every round: the first one saves and clears the changed flag, and an unchanged
    // project would bring up no prompt.
    Change();
    // A fresh service drops the messages of the round before, so the count of one below holds for
    // this round alone. It must come before the answers are queued.
    Dialogs = TScriptedDialogService();
    Dialogs.Answers = {C.Answer};
    Dialogs.ChosenNames = {*C.SaveAs ? Dir.filePath(QString::fromLatin1(C.SaveAs)) : QString()};
    // The first round leaves this file behind; without the removal the later rounds would find it
    // and look as if they had saved.
    QFile::remove(Dir.filePath(QStringLiteral("saved.asxml")));
    EXPECT_EQ(ConfirmLeaveProject(Project, Dialogs), C.GoesOn);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("Do you want to save your project"));
    EXPECT_EQ(Dialogs.Messages[0].Buttons, mbYesNoCancel);
    EXPECT_EQ(QFileInfo::exists(Dir.filePath(QStringLiteral("saved.asxml"))), C.Saved);
    // The flag follows the saving, not the answer: after "no" the function returns true while the
    // project still counts as changed.
    EXPECT_EQ(Project.ShouldSaveFile(), !C.Saved);
  }
  // Nothing changed: nothing asked.
  Dialogs = TScriptedDialogService();
  // The last round ended in Cancel and left the project changed, so the flag is cleared by hand.
  Project.SetShouldSaveFile(false);
  EXPECT_TRUE(ConfirmLeaveProject(Project, Dialogs));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ProjectCommandsTest, OpenAsksFirstAndReadsTheChosenFile) {
  Change();
  const QString Layout = Dir.filePath(QStringLiteral("layout.asxml"));
  Project.Save(Layout);
  TArchiveProject Other;
  Other.SetArchiveDirectory(Dir.filePath(QStringLiteral("elsewhere")));
  // Without the flag the open command would have no reason to ask, and the queued Cancel would go
  // unused.
  Other.SetShouldSaveFile(true);
  // Cancel at the prompt: no dialog, nothing read.
  Dialogs.Answers = {maCancel};
  EXPECT_FALSE(OpenProjectAction(Other, Dialogs));
  EXPECT_TRUE(Dialogs.FileDialogs.isEmpty());
  EXPECT_TRUE(Other.ReadmeFileName().isEmpty());
  // No, then the open dialog's file.
  Dialogs.Answers = {maNo};
  Dialogs.ChosenNames = {Layout};
  ASSERT_TRUE(OpenProjectAction(Other, Dialogs));
  EXPECT_EQ(Other.ReadmeFileName(), Dir.filePath(QStringLiteral("readme.txt")));
  EXPECT_FALSE(Other.ShouldSaveFile());
  EXPECT_EQ(Other.Caption(), QDir::toNativeSeparators(Layout) + QStringLiteral("; Ravelstow 1.0"));
  // The service was not reset after the cancelled attempt, so one entry here also confirms that
  // the attempt opened no file dialog.
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.Filter, QStringLiteral("Archive Structure Files (*.asxml)"));
  // A named file with nothing changed opens without a question.
  Dialogs = TScriptedDialogService();
  // Opening has cleared the changed flag, so nothing is queued here: the path comes as an argument
  // and no answer is needed.
  ASSERT_TRUE(OpenProjectFileAction(Other, Dialogs, Layout));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ProjectCommandsTest, TheEditedFilesAreMadeWhenMissing) {
  QString Error;
  const QString Readme = Dir.filePath(QStringLiteral("new/readme.txt"));
  QDir().mkpath(Dir.filePath(QStringLiteral("new")));
  ASSERT_TRUE(PrepareTextFileToEdit(Readme, etfReadme, Error)) << Error.toStdString();
  EXPECT_EQ(ReadTestFile(Readme), QByteArray());
  const QString GeoRef = Dir.filePath(QStringLiteral("new/modelgeoref.txt"));
  ASSERT_TRUE(PrepareTextFileToEdit(GeoRef, etfModelGeoref, Error)) << Error.toStdString();
  const QByteArray Bytes = ReadTestFile(GeoRef);
  EXPECT_TRUE(Bytes.startsWith("# Reference 1\r\n# Include the reference to the model documentation report and doi.\r\n\r\n"));
  // The labels are padded to 12 characters, "upper_left" with two spaces and "upper_right" with
  // one, so the trailing spaces are part of the expected text.
  EXPECT_TRUE(Bytes.endsWith("\r\nupper_left  \r\nupper_right \r\nlower_right \r\nlower_left  \r\n"));
  EXPECT_EQ(ModelGeorefTemplate().size(), 11);
  // An existing file is kept as it is.
  WriteTestFile(GeoRef, "mine");
  ASSERT_TRUE(PrepareTextFileToEdit(GeoRef, etfModelGeoref, Error));
  EXPECT_EQ(ReadTestFile(GeoRef), QByteArray("mine"));
  EXPECT_EQ(EditWithoutFileNameWarning(etfModelGeoref),
            QStringLiteral("You must specify a modelgeoref.txt file name before you can edit it"));
}

TEST(WebPageSettingsTest, AddressesComeFromTheSettingsFileOrThePlaceholders) {
  QString Error;
  const QString FileName = SettingsFileName(Error);
  ASSERT_FALSE(FileName.isEmpty()) << Error.toStdString();
  // A settings file left from before could hold addresses of its own, and the defaults would not
  // show.
  QFile::remove(FileName);
  for (const TWebPage Page : WebPages) {
    EXPECT_EQ(WebPageAddress(Page), WebPageInfo(Page).DefaultAddress);
    EXPECT_TRUE(WebPageInfo(Page).DefaultAddress.contains(QStringLiteral("example.org")));
  }
  {
    // The block ends the life of this object, whose destructor writes pending changes to the file,
    // before the address is read below.
    QSettings Settings(FileName, QSettings::IniFormat);
    Settings.setValue(QStringLiteral("URLs/MetadataValidation"), QStringLiteral("https://validate.test/"));
  }
  EXPECT_EQ(WebPageAddress(wpMetadataValidation), QStringLiteral("https://validate.test/"));
  EXPECT_EQ(WebPageCaption(wpMetadataValidation, QStringLiteral("https://validate.test/")),
            QStringLiteral("Metadata validation service: https://validate.test/"));
  // Writing the two settings keeps the other keys.
  ASSERT_TRUE(WriteRavelstowSettings({QStringLiteral("https://doi.test/"), QStringLiteral("https://files.test/")}, Error));
  EXPECT_EQ(WebPageAddress(wpMetadataValidation), QStringLiteral("https://validate.test/"));
  EXPECT_EQ(ReadRavelstowSettings().DoiCreate, QStringLiteral("https://doi.test/"));
  // Removes the test addresses so that later tests and runs don't read them.
  QFile::remove(FileName);
}

}  // namespace
