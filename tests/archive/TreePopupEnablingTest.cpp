// Which entries of the tree's popup are enabled, what "Preview Document" shows, and what the
// name-and-directory dialog refuses.
#include "project/ArchiveTreeEditUnit.h"

#include "TestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The start state is separate from having no selection: here adding a folder is allowed, while
// PopupEnablingFor with a null node, the first case of the next test, disables it along with the
// rest.
TEST(TreePopupEnabling, AtStartOnlyAddFolderOfTheSelectionEntriesIsEnabled) {
  const TTreePopupEnabling Start = PopupEnablingAtStart();
  EXPECT_FALSE(Start.AddFile);
  EXPECT_TRUE(Start.AddFolder);
  EXPECT_FALSE(Start.Delete);
  EXPECT_FALSE(Start.EditName);
}

// A file node takes its answers from the nearest node above it that is not a file, so the cases
// pair containers with files inside them. For example, the file in webrelease gets the same three
// values as webrelease itself: files yes, folders no, delete and rename yes.
TEST(TreePopupEnabling, AfterAClickTheSelectedNodeDecides) {
  TArchiveProject Project;
  TArchiveLayout& L = Project.Layout();
  TArchiveObject* Model = L.AddNode(L.InputNode(), QStringLiteral("m"), ntModel, fsManual);
  TArchiveObject* ModelFile = L.AddNode(Model, QStringLiteral("/d/m.nam"), ntFile, fsManual);
  TArchiveObject* WebFile = L.AddNode(L.WebReleaseNode(), QStringLiteral("/d/meta.xml"), ntFile, fsManual);
  TArchiveObject* GeorefFile = L.AddNode(L.GeoRefDirNode(), QStringLiteral("/d/a.shp"), ntFile, fsManual);
  TArchiveObject* Readme = L.AddNode(L.ReadMeNode(), QStringLiteral("/d/readme.txt"), ntFile, fsManual);
  TArchiveObject* Folder = L.AddNode(L.BinNode(), QStringLiteral("tools"), ntFolder, fsManual);
  // Sits in the output category, where folders are allowed, so its row expects AddFolder to be
  // true.
  TArchiveObject* Deleted = L.AddNode(L.OutputNode(), QStringLiteral("/d/o.hds"), ntFile, fsArchiveListDeleted);

  struct TCase {
    const char* Name;
    // A function, so that lambdas returning a null pointer or different nodes fit one column. They
    // capture the layout and nodes by reference and are called only in the loop below, while those
    // still exist.
    std::function<const TArchiveObject*()> Selected;
    // One expected value serves both Delete and EditName, which agree in every row.
    bool AddFile, AddFolder, DeleteAndEditName;
  };
  // The rows count on readme.txt holding exactly one file and modelgeoref.txt none, so the second
  // readme file may be added only after the loop.
  const TCase Cases[] = {
      {"nothing selected", [] { return nullptr; }, false, false, false},
      {"a category", [&] { return L.InputNode(); }, true, true, true},
      {"a model", [&] { return Model; }, true, true, true},
      {"a file in a model", [&] { return ModelFile; }, true, true, true},
      {"a folder in bin", [&] { return Folder; }, true, true, true},
      {"readme.txt with one file", [&] { return L.ReadMeNode(); }, true, false, true},
      {"the file in readme.txt: its slot is above", [&] { return Readme; }, true, false, true},
      {"modelgeoref.txt, empty", [&] { return L.GeoRefNode(); }, true, false, true},
      {"webrelease", [&] { return L.WebReleaseNode(); }, true, false, true},
      {"a file in webrelease", [&] { return WebFile; }, true, false, true},
      {"georef", [&] { return L.GeoRefDirNode(); }, true, false, true},
      {"a file in georef", [&] { return GeorefFile; }, true, false, true},
      {"source", [&] { return L.SourceNode(); }, true, true, true},
      // A deleted file reports ntSkip, so it is its own nearest non-file node.
      {"a deleted file", [&] { return Deleted; }, true, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TTreePopupEnabling E = PopupEnablingFor(L, Case.Selected());
    EXPECT_EQ(E.AddFile, Case.AddFile);
    EXPECT_EQ(E.AddFolder, Case.AddFolder);
    EXPECT_EQ(E.Delete, Case.DeleteAndEditName);
    EXPECT_EQ(E.EditName, Case.DeleteAndEditName);
  }
  // A root slot takes files while it holds fewer than two.
  L.AddNode(L.ReadMeNode(), QStringLiteral("/d/second.txt"), ntFile, fsManual);
  // With one file the same node gave true in the table; the second file reaches the limit and
  // turns AddFile off.
  EXPECT_FALSE(PopupEnablingFor(L, L.ReadMeNode()).AddFile);
  // A full slot blocks only further files; what it holds can still be deleted.
  EXPECT_TRUE(PopupEnablingFor(L, L.ReadMeNode()).Delete);
}

TEST(TreePopupEnabling, PreviewShowsOnlyAnExistingFile) {
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& L = Project.Layout();
  const QString Existing = Dir.filePath(QStringLiteral("a.txt"));
  // Must be on disk before the first check, since the preview depends on the file's existence and
  // not just on the node.
  WriteTestFile(Existing, "x");
  TArchiveObject* File = L.AddNode(L.BinNode(), Existing, ntFile, fsManual);
  EXPECT_EQ(DocumentToPreview(File), Existing);
  EXPECT_EQ(DocumentToPreview(L.AddNode(L.BinNode(), Dir.filePath(QStringLiteral("gone.txt")), ntFile, fsManual)),
            QString());
  // The directory exists, so the empty result here comes from the node being a folder and not from
  // a missing path.
  EXPECT_EQ(DocumentToPreview(L.AddNode(L.BinNode(), Dir.path(), ntFolder, fsManual)), QString());
  // Same path as the node that was previewed above; only the deleted state differs, and that alone
  // must suppress the preview.
  EXPECT_EQ(DocumentToPreview(L.AddNode(L.BinNode(), Existing, ntFile, fsArchiveListDeleted)), QString());
  EXPECT_EQ(DocumentToPreview(nullptr), QString());
}

TEST(NameDialogRefusal, EmptyUnsafeNamesAndMissingDirectoriesAreRefused) {
  QTemporaryDir Dir;
  // Never created, so it stays a well-formed path to nothing.
  const QString Missing = Dir.filePath(QStringLiteral("missing"));
  struct TCase {
    const char* Name;
    TNameDialogAnswer Answer;
    // False stands for a disabled directory box: the directory is then ignored, but the name is
    // still checked, as the "a/b" row shows.
    bool DirectoryEnabled;
    const char* Refusal;  // its start; empty when accepted
  };
  const TCase Cases[] = {
      {"accepted", {QStringLiteral("m"), Dir.path()}, true, ""},
      {"accepted with a trailing delimiter", {QStringLiteral("m"), Dir.path() + QLatin1Char('/')}, true, ""},
      {"empty name", {QString(), Dir.path()}, true, "No name has been specified."},
      {"empty name first, also with a bad directory", {QString(), Missing}, true, "No name has been specified."},
      {"missing directory", {QStringLiteral("m"), Missing}, true, "The specified directory does not exist."},
      {"empty directory", {QStringLiteral("m"), QString()}, true, "The specified directory does not exist."},
      // "Add Category" after an "Add Model" that left a bad path in the disabled box.
      {"a disabled box is not looked at", {QStringLiteral("c"), Missing}, false, ""},
      {"a name that leaves the archive", {QStringLiteral(".."), Dir.path()}, true, "\"..\" cannot be used"},
      {"a name with a separator", {QStringLiteral("a/b"), QString()}, false, "\"a/b\" cannot be used"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString Refusal = NameDialogRefusal(Case.Answer, Case.DirectoryEnabled);
    // Accepted rows need an exact comparison: every string starts with the empty string, so the
    // prefix check below would pass even if the dialog refused.
    if (*Case.Refusal == 0) {
      EXPECT_EQ(Refusal, QString());
    } else {
      EXPECT_TRUE(Refusal.startsWith(QString::fromUtf8(Case.Refusal))) << Refusal.toStdString();
    }
  }
}

}  // namespace
