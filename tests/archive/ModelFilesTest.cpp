// Taking a model directory into the archive: the listing, the tree of folders and files with
// its shortened top, the three extension lists checked from the rules, the propagation of
// checks, and "OK" with models, folder nodes, program suffixes and the _Trackwell sibling.
#include "builder/ArchivePlacesUnit.h"
#include "project/ModelFilesUnit.h"
#include "LayoutTestHelpers.h"
#include "PathHelpersUnit.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct TRuleRow {
  const char* Extension;
  TExtensionType Type;
  const char* Description;
};

// The rules a test needs, instead of the default table.
const TRuleRow TestRules[] = {
    {".dis", etModelInput, "discretization"},
    {".nam", etModelInput, "name file"},
    {".nam.archive", etModelInput, "name file"},
    {".lst", etModelOutput, "listing"},
    {".hds", etModelOutput, "heads"},
    {".mpsim", etTrackwellInput, "tracking simulation"},
    {".sloc*", etTrackwellInput, "starting locations"},
    {".zbr", etTallywickInput, "zone budget response"},
    {".ucn", etSolutexOutput, "concentrations"},
    {".oth", etOtherInput, "other input"},
    {".shp", etAncillary, "shapefile"},
    {".rch.R_Mult*", etModelInput, "recharge multiplier"},
};

class ModelFilesTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TModelFiles Files{Project};

  void SetUp() override {
    TExtensionList& Rules = Project.ExtensionRules().Extensions();
    Rules.Clear();
    for (const TRuleRow& Row : TestRules) {
      Rules.Add(QString::fromUtf8(Row.Extension), Row.Type, QString::fromUtf8(Row.Description));
    }
    Layout.SetShouldSaveFile(false);
  }

  // Makes the files (relative to Dir) and fills the dialog's state from ARoot (relative).
  void Fill(const QStringList& ARelative, const QString& ARoot = QString()) {
    for (const QString& Name : ARelative) {
      WriteTestFile(Dir.filePath(Name), "x");
    }
    Files.GetFileData(ARoot.isEmpty() ? Dir.path() : Dir.filePath(ARoot));
  }
  QString P(const QString& ARelative) const { return Dir.filePath(ARelative); }

  // The tree as lines: two blanks per level, the text (Dir shown as "$"), "[x]" when checked.
  QStringList Tree() const {
    QStringList Lines;
    std::function<void(const TModelFileItem*, int)> Dump = [&](const TModelFileItem* AItem, int ADepth) {
      QString Text = AItem->Text();
      Text.replace(Dir.path(), QStringLiteral("$"));
      Lines.append(QString(ADepth * 2, QLatin1Char(' ')) + Text + (AItem->Checked() ? QStringLiteral(" [x]") : QString()));
      for (int I = 0; I < AItem->ChildCount(); ++I) {
        Dump(AItem->Child(I), ADepth + 1);
      }
    };
    for (int I = 0; I < Files.TopLevelCount(); ++I) {
      Dump(Files.TopLevel(I), 0);
    }
    return Lines;
  }
  // The checked entries of a list.
  QStringList CheckedIn(TModelFilesList AList) const {
    QStringList Checked;
    for (const TExtensionEntry& Entry : Files.Entries(AList)) {
      if (Entry.Checked) {
        Checked.append(Entry.Extension);
      }
    }
    return Checked;
  }
  const TModelFileItem* FileItem(const QString& APath) const {
    std::function<const TModelFileItem*(const TModelFileItem*)> Find = [&](const TModelFileItem* AItem) {
      if (AItem->IsFile() && AItem->Path() == APath) {
        return AItem;
      }
      for (int I = 0; I < AItem->ChildCount(); ++I) {
        if (const TModelFileItem* Found = Find(AItem->Child(I))) {
          return Found;
        }
      }
      return static_cast<const TModelFileItem*>(nullptr);
    };
    for (int I = 0; I < Files.TopLevelCount(); ++I) {
      if (const TModelFileItem* Found = Find(Files.TopLevel(I))) {
        return Found;
      }
    }
    return nullptr;
  }
  QStringList Category(const TArchiveObject* ANode) const { return DumpCategory(Layout, ANode->Text(), Dir.path()); }
};

// The tree's top: a directory whose files lie in one folder shows that folder's full path, the
// files below it; a lone file stays below its folder; with two sub-folders the top is the
// chosen directory.
TEST_F(ModelFilesTest, TheTopOfTheTreeIsShortened) {
  struct TCase {
    const char* Name;
    QStringList Files;
    QString Root;
    QStringList Expected;
  };
  const TCase Cases[] = {
      {"one folder",
       {QStringLiteral("data/m1/a.dis"), QStringLiteral("data/m1/b.lst")},
       QStringLiteral("data"),
       {QStringLiteral("$/data/m1/ [x]"), QStringLiteral("  $/data/m1/a.dis [x]"),
        QStringLiteral("  $/data/m1/b.lst [x]")}},
      {"a lone file",
       {QStringLiteral("one/m1/a.dis")},
       QStringLiteral("one"),
       {QStringLiteral("$/one/m1/ [x]"), QStringLiteral("  $/one/m1/a.dis [x]")}},
      {"two sub-folders and a file of no rule",
       {QStringLiteral("two/m1/a.dis"), QStringLiteral("two/m2/b.dis"), QStringLiteral("two/notes.txt")},
       QStringLiteral("two"),
       {QStringLiteral("$/two/ [x]"), QStringLiteral("  m1 [x]"), QStringLiteral("    $/two/m1/a.dis [x]"),
        QStringLiteral("  m2 [x]"), QStringLiteral("    $/two/m2/b.dis [x]"), QStringLiteral("  $/two/notes.txt")}},
  };
  for (const TCase& Case : Cases) {
    Fill(Case.Files, Case.Root);
    EXPECT_EQ(Tree(), Case.Expected) << Case.Name;
    EXPECT_EQ(Files.DirectoryName(), P(Case.Root)) << Case.Name;
  }
}

// The lists hold every extension found, sorted ignoring case, checked in the list of the rule's
// type (patterns by their prefix); an extension without a rule is unchecked everywhere and so
// are its files; a rule made only of stars checks nothing.
TEST_F(ModelFilesTest, TheListsAreCheckedFromTheRules) {
  Project.ExtensionRules().Extensions().Add(QStringLiteral("*"), etAncillary, QStringLiteral("anything"));
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/a.LST"), QStringLiteral("m1/b.lst"), QStringLiteral("m1/a.zzq"),
        QStringLiteral("m1/a.rch.R_Mult1"), QStringLiteral("m1/a.shp"), QStringLiteral("m1/run.mpsim"),
        QStringLiteral("m1/a.sloc1"), QStringLiteral("m1/a.nam.archive")});
  QStringList Found;
  for (const TExtensionEntry& Entry : Files.Entries(mlModel)) {
    Found.append(Entry.Extension);
  }
  EXPECT_EQ(Found, (QStringList{".dis", ".LST", ".mpsim", ".nam.archive", ".rch.R_Mult1", ".shp", ".sloc1", ".zzq"}));
  EXPECT_EQ(CheckedIn(mlModel), (QStringList{".dis", ".mpsim", ".nam.archive", ".rch.R_Mult1", ".sloc1"}));
  EXPECT_EQ(CheckedIn(mlOutput), QStringList{".LST"});
  EXPECT_EQ(CheckedIn(mlAncillary), QStringList{".shp"});
  EXPECT_FALSE(FileItem(P("m1/a.zzq"))->Checked());
  EXPECT_TRUE(FileItem(P("m1/b.lst"))->Checked());
  EXPECT_TRUE(FileItem(P("m1/a.rch.R_Mult1"))->Checked());  // by the pattern
  // The plain rules found are remembered by type; patterns and ancillary rules are not.
  EXPECT_EQ(Files.TypeExtensions(etTrackwellInput), QSet<QString>{QStringLiteral(".mpsim")});
  EXPECT_EQ(Files.TypeExtensions(etModelOutput), QSet<QString>{QStringLiteral(".lst")});
  EXPECT_TRUE(Files.TypeExtensions(etTallywickInput).isEmpty());
}

// A list entry's check goes to every file of its extension (ignoring case), whatever the other
// lists say; an item's check goes to everything below it.
TEST_F(ModelFilesTest, ChecksPropagate) {
  Fill({QStringLiteral("m1/a.lst"), QStringLiteral("m1/sub/b.LST"), QStringLiteral("m2/c.lst"),
        QStringLiteral("m2/c.dis")});
  const int Lst = Files.EntryRow(QStringLiteral(".lst"));
  ASSERT_GE(Lst, 0);
  Files.SetEntryChecked(mlModel, Lst, true);  // .lst now checked in two lists
  Files.SetEntryChecked(mlOutput, Lst, false);
  EXPECT_EQ(Tree(), (QStringList{"$/ [x]", "  m1 [x]", "    $/m1/a.lst", "    sub [x]", "      $/m1/sub/b.LST",
                                 "  m2 [x]", "    $/m2/c.dis [x]", "    $/m2/c.lst"}));
  EXPECT_TRUE(Files.Entries(mlModel)[static_cast<size_t>(Lst)].Checked);
  Files.SetEntryChecked(mlAncillary, Lst, true);  // checking it anywhere checks them again
  EXPECT_TRUE(FileItem(P("m1/a.lst"))->Checked());
  EXPECT_TRUE(FileItem(P("m1/sub/b.LST"))->Checked());
  EXPECT_TRUE(FileItem(P("m2/c.lst"))->Checked());

  Files.SetItemChecked(Files.TopLevel(0)->Child(0), false);  // m1
  EXPECT_EQ(Tree(), (QStringList{"$/ [x]", "  m1", "    $/m1/a.lst", "    sub", "      $/m1/sub/b.LST", "  m2 [x]",
                                 "    $/m2/c.dis [x]", "    $/m2/c.lst [x]"}));
  Files.SetItemChecked(Files.TopLevel(0), true);
  EXPECT_FALSE(Tree().join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral("[^\\]]$"),
                                                                         QRegularExpression::MultilineOption)));
}

// "OK": a sub-folder of an existing model m1 becomes a folder node inside it (its files land
// directly in it in the archive), a folder without a model becomes one; everything goes in
// one batch, the project is changed and the nodes made are reported.
TEST_F(ModelFilesTest, FilesGoIntoModelsAndFolders) {
  TArchiveObject* M1 = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m1"), P("m1"));
  Layout.SetShouldSaveFile(false);
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/sub/b.dis"), QStringLiteral("m1/sub/c.dis"),
        QStringLiteral("m2/d.nam.archive"), QStringLiteral("m2/e.lst"), QStringLiteral("m2/f.zzq")});
  const TModelFilesAddResult Result = Files.AddCheckedFiles();
  EXPECT_EQ(Category(Layout.InputNode()),
            (QStringList{"m1\tntModel\tfsManual", "  $/m1/a.dis\tntFile\tfsManual", "  sub\tntFolder\tfsManual",
                         "    $/m1/sub/b.dis\tntFile\tfsManual", "    $/m1/sub/c.dis\tntFile\tfsManual",
                         "m2\tntModel\tfsManual", "  $/m2/d.nam.archive\tntFile\tfsManual"}));
  EXPECT_EQ(Category(Layout.OutputNode()),
            (QStringList{"m2\tntModel\tfsManual", "  $/m2/e.lst\tntFile\tfsManual"}));
  EXPECT_EQ(Layout.AncillaryNode()->ChildCount(), 0);
  EXPECT_EQ(Result.FilesAdded, 5);
  EXPECT_EQ(Result.MadeNodes.size(), 8u);  // sub, m2 twice, five files
  EXPECT_TRUE(Project.ShouldSaveFile());

  TArchiveObject* Sub = M1->GetChildByName(QStringLiteral("sub"));
  ASSERT_NE(Sub, nullptr);
  EXPECT_EQ(Sub->ModelDirectory(), P("m1/sub/"));
  EXPECT_EQ(Sub->ModelName(), QStringLiteral("sub"));
  EXPECT_EQ(Sub->Child(0)->ModelDirectory(), P("m1/sub/"));
  EXPECT_EQ(Sub->Child(0)->Description(), QStringLiteral("discretization"));
  const TArchiveObject* M2 = Layout.InputNode()->GetChildByName(QStringLiteral("m2"));
  EXPECT_EQ(M2->ModelDirectory(), P("m2/"));
  EXPECT_EQ(M2->Child(0)->Description(), QStringLiteral("name file"));
  // Where the files land in the archive: every file of the sub-folder directly inside it.
  EXPECT_EQ(FileArchivePath(Sub->Child(0)), QStringLiteral("model/model.m1/sub/b.dis"));
  EXPECT_EQ(FileArchivePath(Sub->Child(1)), QStringLiteral("model/model.m1/sub/c.dis"));
  EXPECT_EQ(FileArchivePath(M2->Child(0)), QStringLiteral("model/model.m2/d.nam"));

  // A second OK adds nothing twice.
  const QStringList Before = DumpTree(Layout, Dir.path());
  EXPECT_EQ(Files.AddCheckedFiles().FilesAdded, 0);
  EXPECT_EQ(DumpTree(Layout, Dir.path()), Before);
}

// The models of a program's files get its suffix unless the folder's name holds it; a file of
// a particle-tracking rule that its folder's model takes goes into the model's _Trackwell
// sibling, found again by the next such file and by a second OK.
TEST_F(ModelFilesTest, ProgramSuffixesAndTheTrackwellSibling) {
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/a.sloc1"), QStringLiteral("m1/b.sloc2"),
        QStringLiteral("m1/run.mpsim"), QStringLiteral("Run_TALLYWICK/z.zbr"), QStringLiteral("m3/z.zbr"),
        QStringLiteral("m3/c.ucn"), QStringLiteral("m3/o.oth"), QStringLiteral("Other_runs/o.oth")});
  struct TSuffixCase {
    const char* Folder;
    const char* Extension;
    const char* Expected;
  };
  const TSuffixCase Suffixes[] = {
      {"m1", ".mpsim", "m1_Trackwell"},          {"m1_trackwell", ".MPSIM", "m1_trackwell"},
      {"Run_TALLYWICK", ".zbr", "Run_TALLYWICK"}, {"m3", ".zbr", "m3_Tallywick"},
      {"m3", ".ucn", "m3_SOLUTEX"},              {"solutex", ".ucn", "solutex"},
      {"m3", ".oth", "m3_Other"},                {"Other_runs", ".oth", "Other_runs"},
      {"m1", ".sloc1", "m1"},                    {"m1", ".dis", "m1"},
  };
  for (const TSuffixCase& Case : Suffixes) {
    EXPECT_EQ(Files.ProgramFolderName(QString::fromUtf8(Case.Folder), QString::fromUtf8(Case.Extension)),
              QString::fromUtf8(Case.Expected))
        << Case.Folder << " " << Case.Extension;
  }

  Files.AddCheckedFiles();
  EXPECT_EQ(Category(Layout.InputNode()),
            (QStringList{"m1\tntModel\tfsManual", "  $/m1/a.dis\tntFile\tfsManual", "m1_Trackwell\tntModel\tfsManual",
                         "  $/m1/a.sloc1\tntFile\tfsManual", "  $/m1/b.sloc2\tntFile\tfsManual",
                         "  $/m1/run.mpsim\tntFile\tfsManual", "m3_Other\tntModel\tfsManual",
                         "  $/m3/o.oth\tntFile\tfsManual", "m3_Tallywick\tntModel\tfsManual",
                         "  $/m3/z.zbr\tntFile\tfsManual", "Other_runs\tntModel\tfsManual",
                         "  $/Other_runs/o.oth\tntFile\tfsManual", "Run_TALLYWICK\tntModel\tfsManual",
                         "  $/Run_TALLYWICK/z.zbr\tntFile\tfsManual"}));
  EXPECT_EQ(Category(Layout.OutputNode()),
            (QStringList{"m3_SOLUTEX\tntModel\tfsManual", "  $/m3/c.ucn\tntFile\tfsManual"}));
  const TArchiveObject* Sibling = Layout.InputNode()->GetChildByName(QStringLiteral("m1_Trackwell"));
  EXPECT_EQ(Sibling->ModelDirectory(), P("m1/"));
  EXPECT_EQ(Sibling->Child(0)->ModelDirectory(), P("m1/"));
  EXPECT_EQ(Sibling->Child(0)->Description(), QStringLiteral("starting locations"));
  EXPECT_EQ(FileArchivePath(Sibling->Child(0)), QStringLiteral("model/model.m1_Trackwell/a.sloc1"));

  // Into an existing m1 the sibling is made with m1's folder as its directory, and a second
  // OK puts no file twice into it.
  TArchiveLayout& L = Layout;
  L.DeleteNode(const_cast<TArchiveObject*>(Sibling));
  EXPECT_EQ(Files.AddCheckedFiles().FilesAdded, 3);
  const TArchiveObject* Again = L.InputNode()->GetChildByName(QStringLiteral("m1_Trackwell"));
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(Again->ModelDirectory(), P("m1/"));
  EXPECT_EQ(Again->ChildCount(), 3);
  EXPECT_EQ(Files.AddCheckedFiles().FilesAdded, 0);
  EXPECT_EQ(Again->ChildCount(), 3);
}

// OK with nothing checked, in the tree or in the lists, changes nothing.
TEST_F(ModelFilesTest, NothingCheckedChangesNothing) {
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/a.lst")});
  const QStringList Before = DumpTree(Layout);
  struct TCase {
    const char* Name;
    std::function<void()> Uncheck;
  };
  const TCase Cases[] = {
      {"the tree's top unchecked", [&] { Files.SetItemChecked(Files.TopLevel(0), false); }},
      {"every list entry unchecked",
       [&] {
         Files.SetItemChecked(Files.TopLevel(0), true);
         for (int List = 0; List < ModelFilesListCount; ++List) {
           for (int Row = 0; Row < Files.EntryCount(); ++Row) {
             Files.SetEntryChecked(static_cast<TModelFilesList>(List), Row, false);
           }
         }
         Files.SetItemChecked(Files.TopLevel(0), true);  // the files checked again, their extensions not
       }},
  };
  for (const TCase& Case : Cases) {
    Case.Uncheck();
    const TModelFilesAddResult Result = Files.AddCheckedFiles();
    EXPECT_TRUE(Result.MadeNodes.empty()) << Case.Name;
    EXPECT_EQ(DumpTree(Layout), Before) << Case.Name;
    EXPECT_FALSE(Project.ShouldSaveFile()) << Case.Name;
  }
}

// The categories are the top-level nodes of their names: a folder "output" made inside a model
// does not take the output files; a missing category is made at the end of the tree.
TEST_F(ModelFilesTest, CategoriesAreTopLevelNodes) {
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/output/b.dis"), QStringLiteral("m1/output/c.lst"),
        QStringLiteral("m1/d.shp")});
  Layout.DeleteNode(Layout.AncillaryNode());
  Files.AddCheckedFiles();
  const TArchiveObject* Folder = Layout.InputNode()->GetChildByName(QStringLiteral("m1"))->GetChildByName(QStringLiteral("output"));
  ASSERT_NE(Folder, nullptr);
  EXPECT_EQ(Folder->ChildCount(), 1);
  EXPECT_EQ(Category(Layout.OutputNode()), (QStringList{"output\tntModel\tfsManual", "  $/m1/output/c.lst\tntFile\tfsManual"}));
  const TArchiveObject* Ancillary = Layout.TopLevel(Layout.TopLevelCount() - 1);
  EXPECT_EQ(Ancillary->Text(), QStringLiteral("ancillary"));
  EXPECT_EQ(Ancillary->ModelName(), QStringLiteral("ancillary"));
  EXPECT_EQ(Category(Ancillary), (QStringList{"m1\tntModel\tfsManual", "  $/m1/d.shp\tntFile\tfsManual"}));
}

// The whole add is one batch of layout updates.
TEST_F(ModelFilesTest, OneBatchOfUpdates) {
  struct TCounter : IArchiveLayoutObserver {
    int Batches = 0, Depth = 0, InsertsOutside = 0;
    void NodesInserted(TArchiveObject*, int, int) override { InsertsOutside += Depth == 0 ? 1 : 0; }
    void UpdateBegun() override { Batches += Depth++ == 0 ? 1 : 0; }
    void UpdateEnded() override { --Depth; }
  } Counter;
  Fill({QStringLiteral("m1/a.dis"), QStringLiteral("m1/a.lst"), QStringLiteral("m1/a.shp")});
  Layout.AddObserver(&Counter);
  EXPECT_EQ(Files.AddCheckedFiles().FilesAdded, 3);
  Layout.RemoveObserver(&Counter);
  EXPECT_EQ(Counter.Batches, 1);
  EXPECT_EQ(Counter.InsertsOutside, 0);
}

// The listing: each folder's entries in name order, sub-folders at their place; links to
// folders are not entered; a set cancel flag stops it.
TEST_F(ModelFilesTest, TheListing) {
  for (const char* Name : {"b/z.dis", "a.dis", "B.lst", "b/a.dis", ".hidden"}) {
    WriteTestFile(Dir.filePath(QString::fromUtf8(Name)), "x");
  }
  ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("b")), Dir.filePath(QStringLiteral("c"))));
  QStringList Found;
  int Reported = -1;
  ASSERT_TRUE(ListModelFiles(Dir.path(), Found, nullptr, [&](int AFound) { Reported = AFound; }));
  EXPECT_EQ(Found, (QStringList{P(".hidden"), P("a.dis"), P("b/a.dis"), P("b/z.dis"), P("B.lst")}));
  EXPECT_EQ(Reported, 5);
  std::atomic<bool> Cancel{true};
  EXPECT_FALSE(ListModelFiles(Dir.path(), Found, &Cancel));
}

}  // namespace

namespace {

// A folder the user may not read is reported, and the rest is listed. File modes bind
// everyone but root, so as root the test runs itself again as nobody on a fixture it made.
TEST(ModelFilesListing, AnUnreadableFolderIsReported) {
  const QByteArray Fixture = qgetenv("RAVELSTOW_UNREADABLE_FIXTURE");
  if (!Fixture.isEmpty()) {
    const QString Root = QString::fromLocal8Bit(Fixture);
    QStringList Files;
    QStringList Unreadable;
    ASSERT_TRUE(ListModelFiles(Root, Files, nullptr, {}, &Unreadable));
    EXPECT_EQ(Files, (QStringList{Root + QStringLiteral("/a.dis"), Root + QStringLiteral("/open/b.dis")}));
    EXPECT_EQ(Unreadable, QStringList{Root + QStringLiteral("/locked")});
    EXPECT_EQ(UnreadableFoldersWarning(Unreadable),
              QStringLiteral("These folders could not be read; their files are not listed:\n") +
                  NativePath(Root + QStringLiteral("/locked")));
    return;
  }
  if (!CanRunBoundByFileModes()) {
    GTEST_SKIP() << "neither an unprivileged user nor setpriv";
  }
  QTemporaryDir Dir;
  for (const char* Name : {"m/a.dis", "m/open/b.dis", "m/locked/c.dis"}) {
    WriteTestFile(Dir.filePath(QString::fromUtf8(Name)), "x");
  }
  OpenToEveryone(Dir.path());
  ASSERT_TRUE(QFile::setPermissions(Dir.filePath(QStringLiteral("m/locked")), QFileDevice::Permissions()));
  QProcess Self;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("RAVELSTOW_UNREADABLE_FIXTURE"), Dir.filePath(QStringLiteral("m")));
  Self.setProcessEnvironment(Environment);
  const QStringList Args{QStringLiteral("--gtest_filter=ModelFilesListing.AnUnreadableFolderIsReported")};
  if (geteuid() != 0) {
    Self.start(QCoreApplication::applicationFilePath(), Args);
  } else {
    Self.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                     QStringLiteral("--clear-groups"),
                                                     QCoreApplication::applicationFilePath()} +
                                             Args);
  }
  ASSERT_TRUE(Self.waitForFinished(60000));
  const QString Output = QString::fromLocal8Bit(Self.readAllStandardOutput() + Self.readAllStandardError());
  EXPECT_EQ(Self.exitCode(), 0) << Output.toStdString();
  EXPECT_TRUE(Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << Output.toStdString();
  QFile::setPermissions(Dir.filePath(QStringLiteral("m/locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner);
}

}  // namespace

// In a folder with a name file exactly the files it reaches are checked, and OK puts them where
// their roles say, whatever their extensions; other folders go by their extensions.
TEST_F(ModelFilesTest, NameFilesDecideForTheirFolders) {
  WriteTestFile(P("run/a.nam"), "LIST 7 a.lst\nDIS 8 a.dis\nWEL 9 gone.wel\nDATA(BINARY) 30 a.hds REPLACE\n"
                                "DATA 31 a.sfrx REPLACE\n");
  Fill({QStringLiteral("run/a.dis"), QStringLiteral("run/a.lst"), QStringLiteral("run/a.hds"),
        QStringLiteral("run/a.sfrx"), QStringLiteral("run/old.dis"), QStringLiteral("run/notes.zzq"),
        QStringLiteral("other/b.dis"), QStringLiteral("other/c.zzq")});
  EXPECT_EQ(Tree(), (QStringList{"$/ [x]", "  other [x]", "    $/other/b.dis [x]", "    $/other/c.zzq", "  run [x]",
                                 "    $/run/a.dis [x]", "    $/run/a.hds [x]", "    $/run/a.lst [x]",
                                 "    $/run/a.nam [x]", "    $/run/a.sfrx [x]", "    $/run/notes.zzq",
                                 "    $/run/old.dis"}));
  EXPECT_TRUE(FileItem(P("run/a.lst"))->Reached());
  EXPECT_EQ(FileItem(P("run/a.lst"))->Role(), nrOutput);
  EXPECT_FALSE(FileItem(P("other/b.dis"))->Reached());
  EXPECT_EQ(Files.NameFileReach().Missing, QStringList{P("run/gone.wel")});

  Files.AddCheckedFiles();
  EXPECT_EQ(Category(Layout.InputNode()),
            (QStringList{"other\tntModel\tfsManual", "  $/other/b.dis\tntFile\tfsManual", "run\tntModel\tfsManual",
                         "  $/run/a.dis\tntFile\tfsManual", "  $/run/a.nam\tntFile\tfsManual"}));
  EXPECT_EQ(Category(Layout.OutputNode()),
            (QStringList{"run\tntModel\tfsManual", "  $/run/a.hds\tntFile\tfsManual", "  $/run/a.lst\tntFile\tfsManual",
                         "  $/run/a.sfrx\tntFile\tfsManual"}));
}

// A name file that does not read, or names nothing, leaves its folder to the extensions; the
// first is reported.
TEST_F(ModelFilesTest, ANameFileThatDoesNotReadLeavesItsFolderToTheExtensions) {
  WriteTestFile(P("run/a.nam"), "LIST 7\n");
  WriteTestFile(P("empty/e.nam"), "# nothing yet\n");
  Fill({QStringLiteral("run/a.dis"), QStringLiteral("run/b.zzq"), QStringLiteral("empty/c.dis")});
  EXPECT_EQ(Tree(), (QStringList{"$/ [x]", "  empty [x]", "    $/empty/c.dis [x]", "    $/empty/e.nam [x]", "  run [x]",
                                 "    $/run/a.dis [x]", "    $/run/a.nam [x]", "    $/run/b.zzq"}));
  ASSERT_EQ(Files.NameFileReach().Problems.size(), 1);
  EXPECT_TRUE(Files.NameFileReach().Problems[0].contains(QStringLiteral("line 1")));
}

// Folders of the same name in different places are different models, named apart by the
// folder above them; a second OK, and the files of a sub-folder, find each model again; and
// two such folders dropped on a category stay two folders as well.
TEST_F(ModelFilesTest, SameNamedFoldersInDifferentPlacesStayDifferentModels) {
  Fill({QStringLiteral("runs/A/case1/a.dis"), QStringLiteral("runs/B/case1/b.dis"),
        QStringLiteral("runs/B/case1/sub/c.dis")});
  Files.AddCheckedFiles();
  EXPECT_EQ(Category(Layout.InputNode()),
            (QStringList{"case1\tntModel\tfsManual", "  $/runs/A/case1/a.dis\tntFile\tfsManual",
                         "B_case1\tntModel\tfsManual", "  $/runs/B/case1/b.dis\tntFile\tfsManual",
                         "  sub\tntFolder\tfsManual", "    $/runs/B/case1/sub/c.dis\tntFile\tfsManual"}));
  EXPECT_EQ(Layout.InputNode()->GetChildByName(QStringLiteral("B_case1"))->ModelDirectory(), P("runs/B/case1/"));
  const QStringList Before = DumpTree(Layout, Dir.path());
  EXPECT_EQ(Files.AddCheckedFiles().FilesAdded, 0);
  EXPECT_EQ(DumpTree(Layout, Dir.path()), Before);

  TScriptedDialogs Script;
  DropOnNode(Project, Layout.SourceNode(), {P("runs/A/case1"), P("runs/B/case1")}, Script.Dialogs());
  const TArchiveObject* Source = Layout.SourceNode();
  ASSERT_EQ(Source->ChildCount(), 2);
  EXPECT_EQ(Source->Child(0)->Text(), QStringLiteral("case1"));
  EXPECT_EQ(Source->Child(1)->Text(), QStringLiteral("B_case1"));
  EXPECT_EQ(Source->Child(1)->Child(0)->Text(), P("runs/B/case1/b.dis"));
}
