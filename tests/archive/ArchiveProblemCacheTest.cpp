// The problem colours from the cache: the same answers as working them out afresh, for a table
// of layouts and after every kind of edit, with files looked for on disk only when a node
// comes in, gets another path, or a refresh is asked for.
#include "builder/ArchiveChecksUnit.h"
#include "project/PathUpdateUnit.h"
#include "project/ModelOrderUnit.h"
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "layout/ArchiveProblemsUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "LayoutTestHelpers.h"
#include "TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the names of the set flags in table order, separated by blanks, so that a failed
// comparison can be read: a node with no description that is also a duplicate gives "description
// duplicate", and a node with no problem gives "none" rather than an empty string.
std::string Describe(const TNodeProblems& AProblems) {
  std::string Text;
  // A flag missing from this table would make two different answers print alike in the messages of
  // Disagreements, so a new member of TNodeProblems belongs here too.
  const std::pair<bool, const char*> Flags[] = {
      {AProblems.Deleted, "deleted"},
      {AProblems.MissingDescription, "description"},
      {AProblems.MissingFileOrSlot, "file-or-slot"},
      {AProblems.MissingFileBelow, "file-below"},
      {AProblems.EmptyRequiredCategory, "empty-required"},
      {AProblems.Duplicate, "duplicate"},
  };
  for (const auto& [Set, Name] : Flags) {
    if (Set) {
      Text += std::string(Text.empty() ? "" : " ") + Name;
    }
  }
  return Text.empty() ? "none" : Text;
}

// Holds a project on a temporary directory and helpers that put nodes straight into its layout. It
// makes no cache itself: each test decides whether its cache is built on a finished tree or exists
// before the edits, which are two different ways for the entries to come about.
class ArchiveProblemCacheTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  // Refers to the layout inside Project, so edits made through either one reach the same tree. It
  // has to stay declared after Project, because members are initialised in order of declaration.
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogs Script;
  int Lookups = 0;  // how often the cache asked the file system

  // Gives the cache a file check with the real answer that also counts. The lambda keeps a pointer
  // to the fixture, so a cache using it must not outlive the test.
  TNodeProblemCache::TFileExists CountingExists() {
    return [this](const QString& AFileName) {
      ++Lookups;
      return QFileInfo::exists(AFileName);
    };
  }
  // Makes the file on disk and returns its full path. Gone below returns a path in the same form
  // but makes nothing, which is how the tests get nodes with missing files.
  QString File(const QString& ARelative) {
    WriteTestFile(Dir.filePath(ARelative), "x");
    return Dir.filePath(ARelative);
  }
  QString Gone(const QString& ARelative) const { return Dir.filePath(ARelative); }
  // The default description "d" keeps the missing-description flag out of the way; a case that
  // wants the flag passes an empty QString.
  TArchiveObject* AddFile(TArchiveObject* AParent, const QString& APath, const QString& ADescription = QStringLiteral("d"),
                          TFileSource ASource = fsManual) {
    // The full path is the node's text, so Text() and GetChildByName work with paths for files and
    // with plain names for models.
    TArchiveObject* Node = Layout.AddNode(AParent, APath, ntFile, ASource);
    Node->SetDescription(ADescription);
    return Node;
  }
  TArchiveObject* AddModel(TArchiveObject* AParent, const QString& AName, const QString& ADescription = QStringLiteral("d"),
                           TFileSource ASource = fsManual) {
    TArchiveObject* Node = Layout.AddNode(AParent, AName, ntModel, ASource);
    Node->SetDescription(ADescription);
    return Node;
  }
  // Walks the whole tree and counts the nodes stored as files, whatever their source. This is the
  // number of lookups expected when the cache looks for all files once.
  int FileNodes() const {
    int Count = 0;
    // A std::function rather than auto, because the lambda calls itself by name.
    const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
      Count += ANode->StoredNodeType() == ntFile ? 1 : 0;
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Visit(ANode->Child(I));
      }
    };
    Visit(Layout.Root());
    return Count;
  }
  // Every node where the cache and a fresh working-out disagree, with both answers.
  QStringList Disagreements(const TNodeProblemCache& ACache) const {
    // An empty list means agreement at each node below the root. The tests join it to text and
    // compare with "", so that a failure prints the nodes and both answers.
    QStringList Result;
    const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
      const TNodeProblems Cached = ACache.Problems(ANode);
      // Worked out from the layout and the disk at this moment, without the cache; a file removed
      // since the cache last looked therefore shows as a disagreement.
      const TNodeProblems Fresh = NodeProblems(Layout, ANode);
      if (!(Cached == Fresh)) {
        Result << QStringLiteral("%1: cache %2, fresh %3")
                      .arg(ANode->Text(), QString::fromStdString(Describe(Cached)),
                           QString::fromStdString(Describe(Fresh)));
      }
      // The children are visited even if their parent differs, so one run shows how far a wrong
      // flag has spread.
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Visit(ANode->Child(I));
      }
    };
    // Starts at the top-level nodes; the root itself is not compared.
    for (int I = 0; I < Layout.TopLevelCount(); ++I) {
      Visit(Layout.TopLevel(I));
    }
    return Result;
  }
};

// One row of the layout table. Build gets the fixture as its argument, since the table's lambdas
// capture nothing, and adds to a skeleton that has just been made afresh.
struct TLayoutCase {
  const char* Name;
  std::function<void(ArchiveProblemCacheTest&)> Build;
};

// Builds each layout completely before the cache exists, so this checks the answers the cache
// works out from a finished tree. Following changes is the subject of the edit table further down.
TEST_F(ArchiveProblemCacheTest, AnswersWhatNodeProblemsAnswersForATableOfLayouts) {
  using T = ArchiveProblemCacheTest;
  const TLayoutCase Cases[] = {
      {"the bare skeleton", [](T&) {}},
      {"files present, missing and without description",
       [](T& F) {
         TArchiveObject* Model = F.AddModel(F.Layout.InputNode(), QStringLiteral("m"));
         F.AddFile(Model, F.File(QStringLiteral("m/a.nam")));
         // The one missing file has to show at the file itself and also, as a missing file below,
         // at the model and the category above it.
         F.AddFile(Model, F.Gone(QStringLiteral("m/gone.dis")));
         F.AddFile(Model, F.File(QStringLiteral("m/b.wel")), QString());
         F.AddFile(F.Layout.BinNode(), F.File(QStringLiteral("bin/run.exe")));
       }},
      {"a model without description holding described files",
       [](T& F) { F.AddFile(F.AddModel(F.Layout.OutputNode(), QStringLiteral("m"), QString()), F.File(QStringLiteral("o/a.hds"))); }},
      {"duplicates by name, by case and by .archive",
       [](T& F) {
         TArchiveObject* Model = F.AddModel(F.Layout.InputNode(), QStringLiteral("m"));
         // The two names differ only in case and lie in different folders, so both files can exist
         // on a file system that ignores case, and the clash comes from the names and not from the
         // paths.
         F.AddFile(Model, F.File(QStringLiteral("one/x.dat")));
         F.AddFile(Model, F.File(QStringLiteral("two/X.DAT")));
         F.AddFile(Model, F.File(QStringLiteral("one/y.bat")));
         F.AddFile(Model, F.File(QStringLiteral("one/y.bat.archive")));
         F.AddFile(Model, F.File(QStringLiteral("one/z.txt")));
         // The folder holds the same path as the model does. Twins are looked for among siblings,
         // so this pair must not count, while the pairs directly under the model do.
         TArchiveObject* Folder = F.Layout.AddNode(Model, QStringLiteral("sub"), ntFolder, fsManual);
         Folder->SetDescription(QStringLiteral("d"));
         F.AddFile(Folder, F.File(QStringLiteral("one/z.txt")));  // not a sibling of the other
       }},
      {"deleted archive-list nodes: a deleted twin is no duplicate, a deleted model's files still count",
       [](T& F) {
         TArchiveObject* Model = F.AddModel(F.Layout.InputNode(), QStringLiteral("m"), QStringLiteral("d"), fsArchiveList);
         F.AddFile(Model, F.File(QStringLiteral("m/x.dat")));
         // The twin is marked deleted and has no description either, so the case also covers how
         // the deleted mark combines with other problems.
         F.AddFile(Model, F.File(QStringLiteral("n/x.dat")), QString(), fsArchiveListDeleted);
         TArchiveObject* Gone = F.AddModel(F.Layout.OutputNode(), QStringLiteral("g"), QString(), fsArchiveListDeleted);
         // The file is not marked deleted itself; only the model above it is. It is missing on
         // disk, so its flag has to pass through a deleted node on the way up.
         F.AddFile(Gone, F.Gone(QStringLiteral("g/missing.hds")), QString(), fsArchiveList);
       }},
      {"deep folders with a missing file at the bottom",
       [](T& F) {
         TArchiveObject* Node = F.AddModel(F.Layout.AncillaryNode(), QStringLiteral("m"));
         // Nests f0 to f3 below the model, with Node stepping down each time. The missing file
         // then sits under five nodes of its category, m and f0 to f3, all described so that no
         // other problem hides an error in the climb.
         for (int I = 0; I < 4; ++I) {
           Node = F.Layout.AddNode(Node, QStringLiteral("f%1").arg(I), ntFolder, fsManual);
           Node->SetDescription(QStringLiteral("d"));
         }
         F.AddFile(Node, F.Gone(QStringLiteral("deep/missing.txt")));
       }},
      {"root slots with one and with two files, required categories filled",
       [](T& F) {
         // The readme slot gets one file and the georef slot two, which covers a filled slot and
         // an overfilled one.
         F.AddFile(F.Layout.ReadMeNode(), F.File(QStringLiteral("readme.txt")));
         F.AddFile(F.Layout.GeoRefNode(), F.File(QStringLiteral("a/modelgeoref.txt")));
         F.AddFile(F.Layout.GeoRefNode(), F.File(QStringLiteral("b/modelgeoref.txt")));
         // The category's own text serves as the folder on disk, so the three files called f.txt
         // get different paths.
         for (TArchiveObject* Category : {F.Layout.GeoRefDirNode(), F.Layout.WebReleaseNode(), F.Layout.SourceNode()}) {
           F.AddFile(Category, F.File(Category->Text() + QStringLiteral("/f.txt")));
         }
       }},
  };
  for (const TLayoutCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Clear alone is not enough: the cases reach for nodes such as InputNode, which
    // CreateBaseNodes puts back.
    Layout.Clear();
    Layout.CreateBaseNodes();
    Case.Build(*this);
    // The cache lives for one round and is gone before the next Clear, so no case is answered from
    // entries of an earlier one.
    TNodeProblemCache Cache(Layout);
    EXPECT_EQ(Disagreements(Cache).join(QStringLiteral("\n")).toStdString(), "");
  }
  // The duplicates case paints what the tree's rules say.
  TNodeProblemCache Cache(Layout);
  // Layout still holds the last case of the table, in which bin got no file. A category without
  // files must not be reported as a missing file or slot.
  EXPECT_FALSE(Cache.Problems(Layout.BinNode()).MissingFileOrSlot);
}

// One step of the edit sequence. Unlike the layout cases, these build on each other: each step
// works on the tree the previous ones left behind.
struct TEditCase {
  const char* Name;
  std::function<void(ArchiveProblemCacheTest&)> Edit;
};

// Keeps one cache alive through the whole sequence and compares it with a fresh working-out after
// each step, so an entry that an edit failed to update shows up right at that edit.
TEST_F(ArchiveProblemCacheTest, FollowsEveryKindOfEdit) {
  // An archive list for a model called run. Of the three input files it names, z.nam and
  // z.nam.archive are written below and gone.dis is not, so importing it brings in a .archive twin
  // and a missing file together.
  const QString ListFile = Dir.filePath(QStringLiteral("run/run.axml"));
  WriteTestFile(ListFile, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArchiveList>\n"
                          "<In FileType=\"Model input\" Model_Name=\"run\">\n"
                          "  <FileName>z.nam</FileName><FileName>gone.dis</FileName><FileName>z.nam.archive</FileName>\n"
                          "</In>\n"
                          "<ancillary FileType=\"Ancillary\" Model_Name=\"run\"><FileName>zeta.txt</FileName></ancillary>\n"
                          "</ArchiveList>\n");
  File(QStringLiteral("run/z.nam"));
  File(QStringLiteral("run/z.nam.archive"));
  File(QStringLiteral("run/zeta.txt"));
  const QString Saved = Dir.filePath(QStringLiteral("saved.asxml"));

  // Made before the first edit, so the nodes added later reach it only as changes to the layout.
  TNodeProblemCache Cache(Layout);
  // Set by the first two cases and used by later ones through the lambdas' reference captures.
  // Leaving out or reordering a case can therefore leave these pointers null or pointing at a
  // deleted node.
  TArchiveObject* Model = nullptr;
  TArchiveObject* Missing = nullptr;
  using T = ArchiveProblemCacheTest;
  const TEditCase Cases[] = {
      {"a model and a file added one by one",
       [&](T& F) {
         Model = F.AddModel(F.Layout.InputNode(), QStringLiteral("m"));
         F.AddFile(Model, F.File(QStringLiteral("m/a.nam")));
       }},
      {"files added in a batch, one missing, one without description",
       [&](T& F) {
         AddFilesToNode(F.Project, Model, {F.File(QStringLiteral("m/b.dis")), F.Gone(QStringLiteral("m/gone.wel")),
                                           F.File(QStringLiteral("m/unknown.qqq"))},
                        true, F.Script.Dialogs());
         // Looked up by full path, which is the text of a file node. Later cases give this node an
         // existing path, then a missing one, and at last delete it.
         Missing = Model->GetChildByName(F.Gone(QStringLiteral("m/gone.wel")));
       }},
      {"a duplicate added", [&](T& F) { F.AddFile(Model, F.File(QStringLiteral("other/A.NAM"))); }},
      {"a description cleared", [&](T&) { SetDescriptionFromBox(Model->Child(0), QString()); }},
      {"the description given again", [&](T&) { SetDescriptionFromBox(Model->Child(0), QStringLiteral("again")); }},
      {"the model's description cleared", [&](T&) { SetDescriptionFromBox(Model, QString()); }},
      {"a missing file pointed at one that exists", [&](T& F) { Missing->SetText(F.File(QStringLiteral("m/found.wel"))); }},
      {"the duplicate renamed away",
       [&](T& F) { Model->Child(Model->ChildCount() - 1)->SetText(F.File(QStringLiteral("other/c.nam"))); }},
      {"a file pointed at a missing one", [&](T& F) { Missing->SetText(F.Gone(QStringLiteral("m/lost.wel"))); }},
      {"the missing file deleted",
       [&](T& F) {
         F.Script.AnswerYes = true;
         DeleteNode(F.Project, Missing, F.Script.Dialogs());
       }},
      {"the file without description deleted",
       [&](T& F) {
         F.Script.AnswerYes = true;
         TArchiveObject* Undescribed = Model->GetChildByName(F.Dir.filePath(QStringLiteral("m/unknown.qqq")));
         // A failed ASSERT inside a lambda leaves only the lambda, so the deletion is skipped but
         // the loop over the cases goes on.
         ASSERT_TRUE(Undescribed && Undescribed->Description().isEmpty());
         EXPECT_TRUE(DeleteNode(F.Project, Undescribed, F.Script.Dialogs()));
       }},
      {"a second model with a file of the same name",
       [&](T& F) {
         // The file is called b.dis like one in the first model. The two are no duplicates while
         // they have different parents; the move two cases on makes them so.
         F.AddFile(F.AddModel(F.Layout.InputNode(), QStringLiteral("second"), QString()), F.File(QStringLiteral("n/b.dis")));
       }},
      {"the model moved by cut and paste",
       [&](T& F) {
         // Later cases go on using Model, so cutting and pasting has to bring back the same node
         // and not a copy of it.
         CutNodes(F.Project, Model, {Model}, F.Script.Dialogs());
         PasteNodes(F.Project, F.Layout.OutputNode(), F.Script.Dialogs());
       }},
      {"a file moved beside its namesake",
       [&](T& F) {
         // Now m/b.dis and n/b.dis are siblings, so the node that was already there must turn into
         // a duplicate although it was not touched itself.
         MoveNodes(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("second")),
                   {Model->GetChildByName(F.Dir.filePath(QStringLiteral("m/b.dis")))});
       }},
      {"one of the two moved away again",
       [&](T& F) {
         TArchiveObject* Second = F.Layout.InputNode()->GetChildByName(QStringLiteral("second"));
         // Whichever of the two is taken, the one left behind loses its twin and its flag has to
         // go as well.
         MoveNodes(F.Project, Model, {Second->Child(0)});
       }},
      {"a namesake added beside it and deleted again",
       [&](T& F) {
         // Same idea with adding and deleting: the b.dis in the model gains the flag and loses it
         // again, and the check after this case sees only the end state.
         TArchiveObject* Namesake = F.AddFile(Model, F.File(QStringLiteral("again/b.dis")));
         F.Script.AnswerYes = true;
         EXPECT_TRUE(DeleteNode(F.Project, Namesake, F.Script.Dialogs()));
       }},
      {"the model moved into the other model",
       [&](T& F) { MoveNodes(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("second")), {Model}); }},
      {"a category added and moved to the top",
       [&](T& F) {
         AddCategory(F.Project, QStringLiteral("extra"));
         // Index 10 is the new category as long as ten top-level nodes stand before it; another
         // node in the skeleton would make this drag something else.
         ReleaseMouse(F.Project, F.Layout.TopLevel(10), F.Layout.TopLevel(0), {});
       }},
      {"models sorted", [&](T& F) { SortModels(F.Project, {QStringLiteral("second")}); }},
      {"archive lists imported", [&](T& F) { AddArchiveLists(F.Project, {ListFile}); }},
      {"an archive-list file deleted",
       [&](T& F) {
         F.Script.AnswerYes = true;
         DeleteNode(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("run"))->Child(0), F.Script.Dialogs());
       }},
      {"the lists read again", [&](T& F) { F.Project.ReadArchiveLists(); }},
      {"an archive-list model deleted",
       [&](T& F) {
         // The next case finds the same model by name and undeletes it, so deleting an
         // archive-list model has to leave its node in the tree.
         F.Script.AnswerYes = true;
         DeleteNode(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("run")), F.Script.Dialogs());
       }},
      {"and undeleted", [&](T& F) { UndeleteNode(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("run"))); }},
      {"the georef files replaced", [&](T& F) {
         // Both parts of the shapefile are written, although the call names just the .shp.
         F.File(QStringLiteral("g/one.shp"));
         F.File(QStringLiteral("g/one.dbf"));
         F.Project.SetGeorefShapefileName(F.Dir.filePath(QStringLiteral("g/one.shp")));
       }},
      {"paths updated", [&](T& F) { UpdatePaths(F.Project, F.Dir.filePath(QStringLiteral("m")), F.Dir.filePath(QStringLiteral("other"))); }},
      {"a structure file opened", [&](T& F) {
         // Opening replaces the whole tree under the living cache. Model and Missing are not used
         // from here on.
         F.Project.Save(Saved);
         F.Project.Open(Saved);
       }},
      {"cleared", [&](T& F) { F.Layout.Clear(); }},
  };
  for (const TEditCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Edit(*this);
    // Checked inside the loop, so the trace names the edit after which the answers first went
    // apart.
    EXPECT_EQ(Disagreements(Cache).join(QStringLiteral("\n")).toStdString(), "");
  }
}

// A subtree of many nodes taken out and put back at once: the cache makes and drops all their
// entries in one notification, growing and shrinking its table meanwhile, and the parent's
// counts still follow; the files looked for on several threads give the answers of one.
TEST_F(ArchiveProblemCacheTest, ALargeSubtreeLeavesAndComesBackAtOnce) {
  // Exists before the nodes, so the 600 files come in one at a time here and leave and return as
  // one subtree below.
  TNodeProblemCache Cache(Layout);
  TArchiveObject* Model = AddModel(Layout.InputNode(), QStringLiteral("big"));
  // Every third file exists; the others are missing. So many files are looked for on
  // several threads.
  for (int I = 0; I < 600; ++I) {
    // Existence goes by thirds and descriptions by halves, so all four combinations occur: file0
    // exists without a description, file1 is missing with one, file3 exists with one and file4 is
    // missing without one. In all, 200 files exist and 400 are missing.
    const QString Name = QStringLiteral("big/file%1.dat").arg(I);
    AddFile(Model, I % 3 == 0 ? File(Name) : Dir.filePath(Name), I % 2 ? QStringLiteral("d") : QString());
  }
  ASSERT_TRUE(Disagreements(Cache).isEmpty());
  // Until now each file was looked for as it came in; this call looks for all 600 together and
  // must reach the same flags.
  Cache.RefreshFileExistence();
  EXPECT_TRUE(Disagreements(Cache).isEmpty()) << Disagreements(Cache).join(QLatin1Char('\n')).toStdString();
  // Ownership passes to Taken, so the nodes stay alive outside the layout until they are inserted
  // again.
  std::unique_ptr<TArchiveObject> Taken = Layout.TakeNode(Model);
  EXPECT_TRUE(Disagreements(Cache).isEmpty()) << Disagreements(Cache).join(QLatin1Char('\n')).toStdString();
  // The 400 missing files were the only ones below this category, so its count has to come back
  // exactly to zero.
  EXPECT_FALSE(Cache.Problems(Layout.InputNode()).MissingFileBelow);
  // Goes to a different category than before, so the counts have to be added to a new parent
  // instead of being restored at the old one.
  Layout.InsertNode(Layout.OutputNode(), std::move(Taken));
  EXPECT_TRUE(Disagreements(Cache).isEmpty()) << Disagreements(Cache).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Cache.Problems(Layout.OutputNode()).MissingFileBelow);
  EXPECT_TRUE(Cache.Problems(Layout.OutputNode()).MissingDescription);
}

// Uses the counting file check to tell apart the changes that may touch the disk from those that
// must not. Setting Lookups back to zero starts each measurement afresh.
TEST_F(ArchiveProblemCacheTest, LooksForFilesOnlyWhenTheyComeInOrMoveOrOnRefresh) {
  TArchiveObject* Model = AddModel(Layout.InputNode(), QStringLiteral("m"));
  TArchiveObject* First = AddFile(Model, File(QStringLiteral("m/a.nam")));
  AddFile(Model, File(QStringLiteral("m/b.dis")));
  TNodeProblemCache Cache(Layout, CountingExists());
  // Building the cache looks once for each file node; the model and the categories are not looked
  // for.
  EXPECT_EQ(Lookups, FileNodes());

  // Painting every row, twice, asks nothing.
  Lookups = 0;
  for (int Pass = 0; Pass < 2; ++Pass) {
    const std::function<void(const TArchiveObject*)> Paint = [&](const TArchiveObject* ANode) {
      // Fills stands for what painting a row asks of the cache.
      Cache.Fills(ANode);
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Paint(ANode->Child(I));
      }
    };
    Paint(Layout.Root());
  }
  EXPECT_EQ(Lookups, 0);

  // A new file is looked for once; a new description, a move and a sort look for nothing;
  // another path is looked for once.
  TArchiveObject* Added = AddFile(Model, File(QStringLiteral("m/c.wel")));
  EXPECT_EQ(Lookups, 1);
  SetDescriptionFromBox(Added, QStringLiteral("wells"));
  // The model is now under the output category, which is why the check at the end expects the flag
  // there.
  MoveNodes(Project, Layout.OutputNode(), {Model});
  SortModels(Project, {QStringLiteral("m")});
  ReleaseMouse(Project, First, Model->Child(2), {First});
  EXPECT_EQ(Lookups, 1);
  Added->SetText(File(QStringLiteral("m/d.wel")));
  // The count was not reset in between: one lookup for c.wel coming in and one for its new path
  // d.wel make 2.
  EXPECT_EQ(Lookups, 2);

  // A file removed from disk stays as it was seen until the refresh.
  ASSERT_TRUE(QFile::remove(First->Text()));
  EXPECT_FALSE(Cache.Problems(First).MissingFileOrSlot);
  EXPECT_FALSE(Cache.Problems(Model).MissingFileBelow);
  // The fresh working-out already sees the file gone, which proves that the two answers before it
  // came from what the cache remembered.
  EXPECT_TRUE(NodeProblems(Layout, First).MissingFileOrSlot);
  Lookups = 0;
  Cache.RefreshFileExistence();
  EXPECT_EQ(Lookups, FileNodes());
  EXPECT_TRUE(Cache.Problems(First).MissingFileOrSlot);
  EXPECT_TRUE(Cache.Problems(Model).MissingFileBelow);
  // The refresh has to carry the change up through the model to the category, not just to the file
  // node.
  EXPECT_TRUE(Cache.Problems(Layout.OutputNode()).MissingFileBelow);
  EXPECT_EQ(Disagreements(Cache).join(QStringLiteral("\n")).toStdString(), "");
}

// The legend shows every colour a problem paints by itself: each problem's fills are those of a
// legend row, and every row says something and shows a colour.
TEST(ProblemLegendTest, EveryProblemColourHasALegendRow) {
  // Pointers to members let the loop below set one flag at a time. A new problem has to be added
  // here to be checked against the legend.
  bool TNodeProblems::*const Flags[] = {&TNodeProblems::Deleted,           &TNodeProblems::MissingDescription,
                                        &TNodeProblems::MissingFileOrSlot, &TNodeProblems::MissingFileBelow,
                                        &TNodeProblems::EmptyRequiredCategory, &TNodeProblems::Duplicate};
  // Turns a list of fills into one comparable string: each colour in hexadecimal, then "@" and its
  // opacity, in painting order. Two problems count as painted alike only if colours, opacities and
  // order all agree.
  const auto Key = [](const QList<TProblemFill>& AFills) {
    QStringList Parts;
    for (const TProblemFill& Fill : AFills) {
      Parts.append(QStringLiteral("%1@%2").arg(Fill.Argb, 8, 16).arg(Fill.Opacity));
    }
    return Parts.join(QLatin1Char(' '));
  };
  QStringList Shown;
  for (const TProblemLegendRow& Row : ProblemLegend()) {
    EXPECT_FALSE(QString::fromLatin1(Row.Text).isEmpty());
    // A row whose problems paint nothing would stand in the legend without a colour to explain.
    EXPECT_FALSE(ProblemFills(Row.Problems).isEmpty()) << Row.Text;
    Shown.append(Key(ProblemFills(Row.Problems)));
  }
  for (bool TNodeProblems::*Flag : Flags) {
    TNodeProblems Problems;
    Problems.*Flag = true;
    // Each problem is set alone; how several problems combine is not part of this check.
    EXPECT_TRUE(Shown.contains(Key(ProblemFills(Problems)))) << Describe(Problems);
  }
}

}  // namespace
