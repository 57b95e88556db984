// Reading archive lists into the tree, re-reading them, and the list operations.
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ModelOrderUnit.h"
#include "LayoutTestHelpers.h"
#include "TestHelpers.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes small input files into a temporary directory, has them read into the layout tree and
// compares the nodes with expected dumps, in which $ stands for the directory's root. A test first
// puts its files on disk, then hands their paths to the project, and the reading call builds or
// updates the nodes below the categories. The later tests read the same project again after edits,
// deletions or a changed set of lists, so node states and the order of the lists carry over from
// one step to the next. Failures arrive as EArchiveLayoutError, and the nodes read before one stay
// in the tree.
class ArchiveListTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so every test starts with an empty directory of
  // its own, which is removed together with the fixture.
  QTemporaryDir Dir;
  QString Root() const { return Dir.path(); }
  // Joins the names without asking whether the file exists, so tests use it as well for files that
  // must stay missing, such as no.axml.
  QString Path(const QString& ARelative) const { return Dir.filePath(ARelative); }
  void Touch(const QString& ARelative) { WriteTestFile(Path(ARelative), "x"); }
  // Wraps the groups in a complete document and returns its full path, ready to be registered in a
  // project. AGroups is pasted in unescaped, so it has to be well-formed XML in UTF-8 already,
  // unless a broken document is what the test wants.
  QString List(const QString& ARelative, const QByteArray& AGroups) {
    WriteTestFile(Path(ARelative), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArchiveList>\n" + AGroups +
                                       "</ArchiveList>\n");
    return Path(ARelative);
  }
  // Turns the outcome of a pass into text: a null string means that the lists were read to the
  // end. Other exception types pass through and fail the test. Each call is a full reading that
  // changes the project, not a mere query.
  QString ReadError(TArchiveProject& AProject) {
    try {
      ReadArchiveLists(AProject);
    } catch (const EArchiveLayoutError& E) {
      return E.Message();
    }
    return QString();
  }
};

// The file type gives both the category and the model's suffix. "Model input" leads to the
// category model without a suffix, while "Trackwell input" turns "My model" into
// My_model_Trackwell, the blank becoming "_".
TEST_F(ArchiveListTest, ModelsSuffixesCategoriesMissingFilesAndSorting) {
  Touch(QStringLiteral("run/a.nam"));
  Touch(QStringLiteral("run/a.dis"));
  Touch(QStringLiteral("run/a.mpn"));
  Touch(QStringLiteral("run/a.hds"));
  Touch(QStringLiteral("run/zeta.txt"));
  Touch(QStringLiteral("run/Alpha.txt"));
  // Attributes may stand on the group or on the single FileName. The one on the entry wins: a.hds
  // is "Trackwell output" inside a "Model output" group. Out2 shows that a suffix does not carry
  // over into the next group, since its one-word type gives plain B and not B_Trackwell.
  const QString L = List(QStringLiteral("run/run.axml"),
                         "<In FileType=\"Model input\" Model_Name=\"My model\">\n"
                         "  <FileName>a.nam</FileName><FileName>a.dis</FileName>\n"
                         "  <FileName>gone.wel</FileName>\n"
                         "</In>\n"
                         "<Track FileType=\"Trackwell input\" Model_Name=\"My model\"><FileName>a.mpn</FileName></Track>\n"
                         // the second entry's one-word type keeps the suffix left by the first
                         "<Out Model_Name=\"My model\" FileType=\"Model output\">\n"
                         "  <FileName FileType=\"Trackwell output\">a.hds</FileName>\n"
                         "  <Other FileType=\"output\"/>\n"
                         "  <FileName FileType=\"output\">x.cbc</FileName>\n"
                         "</Out>\n"
                         "<Out2 FileType=\"output\"><FileName Model_Name=\"B\">a.hds</FileName></Out2>\n"
                         "<ancillary FileType=\"Ancillary\" Model_Name=\"My model\">\n"
                         "  <FileName>zeta.txt</FileName><FileName>Alpha.txt</FileName>\n"
                         "</ancillary>\n");
  TArchiveProject Project;
  AddArchiveLists(Project, {L});
  // Within a model the files keep the order of the list, unlike those of ancillary below. gone.wel
  // was not written to disk and gets a node all the same, so a missing file stays visible to the
  // user.
  const QStringList Expected = {
      QStringLiteral("My_model\tntModel\tfsArchiveList"),
      QStringLiteral("  $/run/a.nam\tntFile\tfsArchiveList"),
      QStringLiteral("  $/run/a.dis\tntFile\tfsArchiveList"),
      QStringLiteral("  $/run/gone.wel\tntFile\tfsArchiveList"),
      QStringLiteral("My_model_Trackwell\tntModel\tfsArchiveList"),
      QStringLiteral("  $/run/a.mpn\tntFile\tfsArchiveList"),
  };
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()), Expected);
  // a.hds stands here twice because the same path may belong to several models; a duplicate is
  // judged within one model. x.cbc follows it into My_model_Trackwell through the suffix kept from
  // the entry before.
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("output"), Root()),
            (QStringList{QStringLiteral("My_model_Trackwell\tntModel\tfsArchiveList"),
                         QStringLiteral("  $/run/a.hds\tntFile\tfsArchiveList"),
                         QStringLiteral("  $/run/x.cbc\tntFile\tfsArchiveList"),
                         QStringLiteral("B\tntModel\tfsArchiveList"),
                         QStringLiteral("  $/run/a.hds\tntFile\tfsArchiveList")}));
  // Straight into the category, sorted ignoring case.
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("ancillary"), Root()),
            (QStringList{QStringLiteral("$/run/Alpha.txt\tntFile\tfsArchiveList"),
                         QStringLiteral("$/run/zeta.txt\tntFile\tfsArchiveList")}));

  // The first child is My_model, as its group comes first in the list. The model directory is the
  // folder of the list, with a trailing slash.
  const TArchiveObject* Model = Project.Layout().InputNode()->Child(0);
  EXPECT_EQ(Model->ModelName(), QStringLiteral("My_model"));
  EXPECT_EQ(Model->ArchiveList(), L);
  EXPECT_EQ(Model->ModelDirectory(), Root() + QStringLiteral("/run/"));
  EXPECT_EQ(Model->Child(0)->ModelName(), QStringLiteral("My_model"));
  EXPECT_EQ(Project.Layout().InputNode()->Child(1)->ModelName(), QStringLiteral("My_model_Trackwell"));
  // Descriptions come from the extension rules.
  const TExtensionObject* Rule = Project.ExtensionRules().FindRule(QStringLiteral("a.nam"));
  // Asserted and not just expected, because the next line dereferences the rule.
  ASSERT_NE(Rule, nullptr);
  EXPECT_EQ(Model->Child(0)->Description(), Rule->Description);
}

// A pass runs through the lists in their order and ends at the first error. The good list stands
// before the bad one, so its model "kept" has to be in the tree although the reading threw.
TEST_F(ArchiveListTest, MissingAttributesAndCategoriesStopThePassKeepingWhatWasRead) {
  struct TCase {
    QByteArray Groups;
    QString Message;
  };
  // The two attributes are missed at different places. FileType is reported for the group,
  // Model_Name for the FileName, since a group may leave the model to its entries. For the type
  // Ancillary the element's own name selects the category, hence the complaint about "nowhere".
  // The last case lacks its closing tag, and the parser's message is expected with the file and a
  // line.
  const TCase Cases[] = {
      {"<G Model_Name=\"m\"><FileName>a</FileName></G>",
       QStringLiteral("The required attribute \"FileType\" is missing in the node G.")},
      {"<G FileType=\"Model input\"><FileName>a</FileName></G>",
       QStringLiteral("The required attribute \"Model_Name\" is missing in the node FileName.")},
      {"<nowhere FileType=\"Ancillary\" Model_Name=\"m\"/>", QStringLiteral("\"nowhere\", which is not in the archive tree")},
      {"<G FileType=\"Model input\" Model_Name=\"m\"><FileName>a</FileName>", QStringLiteral("run.axml: line ")},
  };
  for (const TCase& Case : Cases) {
    const QString First = List(QStringLiteral("first.axml"),
                               "<G FileType=\"Model input\" Model_Name=\"kept\"><FileName>k.nam</FileName></G>");
    const QString Bad = Path(QStringLiteral("run.axml"));
    WriteTestFile(Bad, "<ArchiveList>" + Case.Groups + "</ArchiveList>");
    TArchiveProject Project;
    // Storing the paths reads nothing yet, so the exception comes up inside ReadError and not
    // here.
    Project.Layout().SetArchiveLists({First, Bad, First});
    EXPECT_TRUE(ReadError(Project).contains(Case.Message)) << ReadError(Project).toStdString();
    EXPECT_NE(Project.Layout().InputNode()->GetChildByName(QStringLiteral("kept")), nullptr);
  }
}

TEST_F(ArchiveListTest, NamesThatWouldLeaveTheArchiveDirectoryAreRefused) {
  // Steps to the same or the parent folder, both kinds of separator, a drive prefix and the empty
  // name. They go into the XML attribute as they are, which works because none holds a quote, an
  // ampersand or an angle bracket.
  const char* const Unsafe[] = {"..", ".", "a/b", "a\\\\b", "C:x", ""};
  for (const char* Name : Unsafe) {
    const QString L = List(QStringLiteral("bad.axml"), QByteArray("<G FileType=\"Model input\" Model_Name=\"") + Name +
                                                           "\"><FileName>a.nam</FileName></G>");
    TArchiveProject Project;
    Project.Layout().SetArchiveLists({L});
    const QString Error = ReadError(Project);
    EXPECT_TRUE(Error.contains(QStringLiteral("bad.axml")) && Error.contains(QStringLiteral("FileName")) &&
                Error.contains(QStringLiteral("refused")))
        << Name << ": " << Error.toStdString();
    // The name has to be checked before the model node is made, or a refused entry would leave an
    // empty model behind.
    EXPECT_EQ(Project.Layout().InputNode()->ChildCount(), 0) << Name;
  }
  // The suffix taken from a file type counts too.
  const QString L = List(QStringLiteral("suffix.axml"),
                         "<G FileType=\"../x input\" Model_Name=\"m\"><FileName>a.nam</FileName></G>");
  // The check covers the joined name: "m" alone would pass, but the type "../x input" adds the
  // suffix "_../x" and the result m_../x is refused.
  TArchiveProject Project;
  Project.Layout().SetArchiveLists({L});
  EXPECT_TRUE(ReadError(Project).contains(QStringLiteral("m_../x")));
  // Blanks are not unsafe: they become "_".
  const QString Blanks = List(QStringLiteral("ok.axml"),
                              "<G FileType=\"Model input\" Model_Name=\" . \"><FileName>a.nam</FileName></G>");
  // The project is used again with the refused list replaced. The name " . " becomes "_._" and is
  // accepted, so blanks must be neither trimmed nor replaced after the check: a trimmed name would
  // be the refused ".".
  Project.Layout().SetArchiveLists({Blanks});
  EXPECT_EQ(ReadError(Project), QString());
  EXPECT_NE(Project.Layout().InputNode()->GetChildByName(QStringLiteral("_._")), nullptr);
}

// The order of the models the user gave (and the structure file holds) survives a reading of
// the lists and the reopening of the layout; a model new to the lists comes after them.
TEST_F(ArchiveListTest, TheModelOrderSurvivesReadingAndReopening) {
  const QString A = List(QStringLiteral("a/A.axml"), "<G FileType=\"Model input\" Model_Name=\"alpha\"><FileName>a.nam</FileName></G>");
  // beta has an input and an output group, so it gets a model node in both categories. The
  // comparison of the whole trees further down covers the output side too.
  const QString B = List(QStringLiteral("b/B.axml"), "<G FileType=\"Model input\" Model_Name=\"beta\"><FileName>b.nam</FileName></G>"
                                                     "<G FileType=\"Model output\" Model_Name=\"beta\"><FileName>b.hds</FileName></G>");
  const auto Models = [](const TArchiveProject& AProject) {
    QStringList Names;
    for (int I = 0; I < AProject.Layout().InputNode()->ChildCount(); ++I) {
      Names << AProject.Layout().InputNode()->Child(I)->Text();
    }
    return Names;
  };
  TArchiveProject Project;
  AddArchiveLists(Project, {A, B});
  ASSERT_EQ(Models(Project), (QStringList{"alpha", "beta"}));
  // The new order is neither alphabetical nor that of the lists, so it can't come out right by
  // chance. The reading below meets alpha first again and still has to leave beta in front.
  SortModels(Project, {QStringLiteral("beta"), QStringLiteral("alpha")});
  ASSERT_EQ(Models(Project), (QStringList{"beta", "alpha"}));
  ReadArchiveLists(Project);
  EXPECT_EQ(Models(Project), (QStringList{"beta", "alpha"}));
  const QString Saved = Path(QStringLiteral("o.asxml"));
  Project.Save(Saved);

  TArchiveProject Reopened;
  Reopened.Open(Saved);
  EXPECT_EQ(Models(Reopened), (QStringList{"beta", "alpha"}));
  EXPECT_EQ(DumpTree(Reopened.Layout(), Root()), DumpTree(Project.Layout(), Root()));
  // A third list: its model comes last; the known ones stay where they are.
  const QString C = List(QStringLiteral("c/C.axml"), "<G FileType=\"Model input\" Model_Name=\"aardvark\"><FileName>c.nam</FileName></G>");
  // The name aardvark would be first in an alphabetical order and alpha second; finding it last
  // shows that a new model is appended and the known ones are not sorted again.
  AddArchiveLists(Reopened, {C});
  EXPECT_EQ(Models(Reopened), (QStringList{"beta", "alpha", "aardvark"}));
}

// A deleted archive-list node read back from a structure file keeps its list: it goes once
// its list is removed, also when the list itself is gone from the disk.
TEST_F(ArchiveListTest, ADeletedNodeReadBackKeepsItsList) {
  Touch(QStringLiteral("m/a.nam"));
  const QString L = List(QStringLiteral("m/one.axml"), "<G FileType=\"Model input\" Model_Name=\"m\"><FileName>a.nam</FileName>"
                                                       "<FileName>b.dis</FileName></G>");
  const QString Saved = Path(QStringLiteral("o.asxml"));
  {
    // The block ends the life of the first project, so everything checked later comes from the
    // saved file.
    TArchiveProject Project;
    AddArchiveLists(Project, {L});
    // This is a.nam, the first file of model m. The second, b.dis, stays an ordinary list node,
    // and it does not exist on disk.
    Project.Layout().InputNode()->Child(0)->Child(0)->SetFileSource(fsArchiveListDeleted);
    Project.Save(Saved);
  }
  const QByteArray Bytes = ReadTestFile(Saved);
  // The list is saved relative to the folder of the structure file. If the attribute were spelled
  // otherwise, the replacement below would change nothing and the old-file case would silently
  // repeat the normal one.
  ASSERT_TRUE(Bytes.contains(" ArchiveList=\"m/one.axml\""));
  QByteArray Old = Bytes;
  Old.replace(" ArchiveList=\"m/one.axml\"", "");  // as files written before the list was kept
  // The order of the values matters: the list file is removed in the second round and not written
  // again, so the rounds that need it have to come first. Three of the four combinations are run.
  for (const bool ListGone : {false, true}) {
    for (const bool OldFile : {false, true}) {
      if (ListGone && OldFile) {
        continue;  // nothing can tell such a node's list
      }
      SCOPED_TRACE(ListGone ? "the list gone from the disk" : OldFile ? "a file without the lists" : "the list on the disk");
      if (ListGone) {
        QFile::remove(L);
      }
      // Written anew in each round, so a round does not depend on what an earlier one left in the
      // file.
      WriteTestFile(Saved, OldFile ? Old : Bytes);
      TArchiveProject Project;
      Project.Open(Saved);
      TArchiveObject* Model = Project.Layout().InputNode()->Child(0);
      // With the list on disk there are two children, the deleted a.nam and b.dis. Without it only
      // a.nam comes back, as the structure file alone does not bring b.dis into the tree.
      ASSERT_EQ(Model->ChildCount(), ListGone ? 1 : 2);
      EXPECT_EQ(Model->Child(0)->FileSource(), fsArchiveListDeleted);
      // In the old-file round the structure file says nothing about the list, so this value can
      // only have come from reading the list while opening.
      EXPECT_EQ(Model->Child(0)->ArchiveList(), L);
      // With no lists left, the deleted node must go, and then its model, which has no children
      // any more. A node that had lost its list could not be matched to the removal and would stay
      // for good.
      Project.Layout().SetArchiveLists({});
      ReadArchiveLists(Project);
      EXPECT_EQ(Project.Layout().InputNode()->ChildCount(), 0) << DumpTree(Project.Layout(), Root()).join('\n').toStdString();
    }
  }
}

TEST_F(ArchiveListTest, ReReadingKeepsEditsAndDeletionsAndFollowsTheList) {
  Touch(QStringLiteral("m/a.nam"));
  Touch(QStringLiteral("m/b.dis"));
  Touch(QStringLiteral("m/c.wel"));
  const QByteArray Groups =
      "<G FileType=\"Model input\" Model_Name=\"m\"><FileName>a.nam</FileName><FileName>b.dis</FileName>"
      "<FileName>c.wel</FileName></G>";
  const QString First = List(QStringLiteral("m/one.axml"), Groups);
  const QString Second = List(QStringLiteral("m/two.axml"), Groups);
  TArchiveProject Project;
  AddArchiveLists(Project, {First, Second});
  TArchiveObject* Model = Project.Layout().InputNode()->Child(0);
  ASSERT_EQ(Model->ChildCount(), 3);  // named by both lists, made once
  // Both lists name the same model and files. The nodes belong to the list that was read first,
  // and the second reading finds them instead of adding to them.
  EXPECT_EQ(Model->ArchiveList(), First);
  EXPECT_EQ(Model->Child(0)->ArchiveList(), First);

  // The three files now stand for three states: a.nam edited, b.dis deleted, c.wel untouched. The
  // source is what protects a node in the next reading, so it is set along with the description.
  Model->Child(0)->SetDescription(QStringLiteral("mine"));
  Model->Child(0)->SetFileSource(fsArchiveListEdited);
  Model->Child(1)->SetFileSource(fsArchiveListDeleted);
  ReadArchiveLists(Project);
  // Fetched again, so that the checks don't depend on a pointer taken before the reading.
  Model = Project.Layout().InputNode()->Child(0);
  // The filter keeps the file lines and drops the categories and the model. The deleted b.dis
  // holds its place between the others and is reported as ntSkip; had its node been removed, the
  // list would have brought the file back as a normal one.
  EXPECT_EQ(DumpTree(Project.Layout(), Root()).filter(QStringLiteral("$/m/")),
            (QStringList{QStringLiteral("    $/m/a.nam\tntFile\tfsArchiveListEdited"),
                         QStringLiteral("    $/m/b.dis\tntSkip\tfsArchiveListDeleted"),
                         QStringLiteral("    $/m/c.wel\tntFile\tfsArchiveList")}));
  EXPECT_EQ(Model->Child(0)->Description(), QStringLiteral("mine"));

  // Without its lists, the unedited and deleted nodes go; the edited one stays with its model.
  Project.Layout().SetArchiveLists({});
  ReadArchiveLists(Project);
  // The model node is itself a plain list node whose list is gone, but it stays as long as it has
  // a child to hold.
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()),
            (QStringList{QStringLiteral("m\tntModel\tfsArchiveList"),
                         QStringLiteral("  $/m/a.nam\tntFile\tfsArchiveListEdited")}));
}

TEST_F(ArchiveListTest, DeleteQuestionJoinsNamesAsTheListShowsThem) {
  EXPECT_EQ(DeleteArchiveListsQuestion({QStringLiteral("a.axml")}), QStringLiteral("Are you sure you want to delete a.axml?"));
  // Each name but the last is followed by a comma and a line break, and "and" has a line to
  // itself.
  EXPECT_EQ(DeleteArchiveListsQuestion({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
            QStringLiteral("Are you sure you want to delete a,\nb,\nand\nc?"));
}

TEST_F(ArchiveListTest, ListOperations) {
  const QByteArray Group = "<G FileType=\"Model input\" Model_Name=\"m\"><FileName>a.nam</FileName></G>";
  const QString A = List(QStringLiteral("lists/a.axml"), Group);
  const QString B = List(QStringLiteral("lists/sub/b.axml"), Group);
  Touch(QStringLiteral("lists/notes.txt"));
  TArchiveProject Project;

  // The search goes down into subfolders, where it finds b.axml, and passes over notes.txt.
  AddArchiveListDirectory(Project, Path(QStringLiteral("lists")));
  EXPECT_EQ(Project.Layout().ArchiveLists(), (QStringList{A, B}));

  // Dropping: only existing ".axml" files not listed yet, after the entries, whose order
  // (which decides the models' order) stays.
  EXPECT_FALSE(DropArchiveLists(Project, {A, Path(QStringLiteral("lists/notes.txt")), Path(QStringLiteral("no.axml"))}));
  // The entries go from A, B to B, A, which gives the next drop an order that sorting would
  // disturb.
  EXPECT_TRUE(MoveArchiveList(Project, 0, 1));
  ASSERT_EQ(Project.Layout().ArchiveLists(), (QStringList{B, A}));
  const QString C = List(QStringLiteral("C.AXML"), Group);
  // One new entry is enough for a true result: A is listed already and is skipped, C is appended.
  // Its upper-case extension counts as ".axml".
  EXPECT_TRUE(DropArchiveLists(Project, {C, A}));
  EXPECT_EQ(Project.Layout().ArchiveLists(), (QStringList{B, A, C}));

  // Moving an entry onto its own place is no change and is reported as false.
  EXPECT_FALSE(MoveArchiveList(Project, 1, 1));
  // The target is the index the entry has afterwards: B taken from 0 in B, A, C and put at 2 gives
  // A, C, B.
  EXPECT_TRUE(MoveArchiveList(Project, 0, 2));
  EXPECT_EQ(Project.Layout().ArchiveLists(), (QStringList{A, C, B}));

  TScriptedDialogs Script;
  // An empty selection gets a message instead of a question, and the result is false.
  EXPECT_FALSE(DeleteArchiveLists(Project, {}, &Script));
  ASSERT_EQ(Script.Shown().size(), 1);
  EXPECT_EQ(Script.Shown()[0].Text, QStringLiteral("Nothing to delete."));
  // "No" keeps the entries but still reads the lists again.
  TArchiveObject* Model = Project.Layout().InputNode()->Child(0);
  ASSERT_EQ(Model->ChildCount(), 3);  // each list names the a.nam of its own folder
  // This takes the node out altogether and leaves no deleted mark, so a reading creates it again.
  // The count returning to 3 below is thus the proof that the lists were read despite the "No".
  Model->DeleteChild(0);
  EXPECT_FALSE(DeleteArchiveLists(Project, {0}, &Script));
  EXPECT_EQ(Project.Layout().InputNode()->Child(0)->ChildCount(), 3);
  Script.AnswerYes = true;
  // Both indexes refer to the entries as they stand before the call: A, C, B without 2 and 0
  // leaves C. Removing them one by one from the front would shift the later ones.
  EXPECT_TRUE(DeleteArchiveLists(Project, {2, 0}, &Script));
  EXPECT_EQ(Project.Layout().ArchiveLists(), (QStringList{C}));
}

TEST_F(ArchiveListTest, ChangesOfTheListMarkTheProjectChanged) {
  // Also when no node changes (a missing list) and when reading the lists fails.
  TArchiveProject Project;
  // The first list does not exist, which is no error and gives no nodes. The second has a group
  // without a FileType and makes the pass throw.
  Project.Layout().SetArchiveLists({Path(QStringLiteral("gone.axml")), List(QStringLiteral("bad.axml"), "<G/>")});
  Project.SetShouldSaveFile(false);
  // The entries are moved and the project is marked before the lists are read, so the exception
  // does not undo the change.
  EXPECT_THROW(MoveArchiveList(Project, 0, 1), EArchiveLayoutError);
  EXPECT_TRUE(Project.ShouldSaveFile());
  Project.SetShouldSaveFile(false);
  TScriptedDialogs Script;
  Script.AnswerYes = true;
  // After the move the broken list is at index 0. Deleting it leaves the missing one, and the
  // reading gets through; had the move been undone, the broken list would remain and throw here.
  EXPECT_TRUE(DeleteArchiveLists(Project, {0}, &Script));
  EXPECT_TRUE(Project.ShouldSaveFile());
  // A directory of lists that make no node: the new entries are a change to save.
  Project.Layout().SetArchiveLists({});
  // The group has no files, so it needs no Model_Name and makes no node. The mark can then come
  // only from the new entry in the lists.
  List(QStringLiteral("quiet/none.axml"), "<ancillary FileType=\"Ancillary\"/>");
  Project.SetShouldSaveFile(false);
  AddArchiveListDirectory(Project, Path(QStringLiteral("quiet")));
  EXPECT_EQ(Project.Layout().ArchiveLists(), QStringList{Path(QStringLiteral("quiet/none.axml"))});
  EXPECT_TRUE(Project.ShouldSaveFile());
  Project.SetShouldSaveFile(false);
  AddArchiveListDirectory(Project, QString());  // cancelled: nothing new
  EXPECT_FALSE(Project.ShouldSaveFile());
}

TEST_F(ArchiveListTest, WindowsSeparatorsAndAbsolutePathsInEntries) {
  Touch(QStringLiteral("data/sub/a.nam"));
  // The first two entries are the same file, once relative to the folder of the list with a
  // backslash, once as a full path; they must meet in one node. The third is a full path to a
  // missing file and must not be joined to the list's folder.
  const QString L = List(QStringLiteral("data/l.axml"),
                         "<G FileType=\"Model input\" Model_Name=\"m\"><FileName>sub\\a.nam</FileName>"
                         "<FileName>" + Path(QStringLiteral("data/sub/a.nam")).toUtf8() +
                             "</FileName>"
                             "<FileName>" + Path(QStringLiteral("elsewhere/gone.dis")).toUtf8() + "</FileName></G>");
  TArchiveProject Project;
  AddArchiveLists(Project, {L});
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()),
            (QStringList{QStringLiteral("m\tntModel\tfsArchiveList"),
                         QStringLiteral("  $/data/sub/a.nam\tntFile\tfsArchiveList"),
                         QStringLiteral("  $/elsewhere/gone.dis\tntFile\tfsArchiveList")}));
}

TEST_F(ArchiveListTest, TheSameMissingFileNamedTwiceGivesOneNode) {
  // A missing file keeps the path as written; naming it again another way finds that node,
  // in the same pass and after it was edited.
  const QString L = List(QStringLiteral("data/l.axml"),
                         "<G FileType=\"Model input\" Model_Name=\"m\"><FileName>sub/../gone.dis</FileName>"
                         "<FileName>gone.dis</FileName><FileName>./gone.dis</FileName></G>");
  TArchiveProject Project;
  AddArchiveLists(Project, {L});
  const QStringList Expected{QStringLiteral("m\tntModel\tfsArchiveList"),
                             QStringLiteral("  $/data/sub/../gone.dis\tntFile\tfsArchiveList")};
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()), Expected);
  // An edited node outlives the pass, so all three spellings have to lead to it; one that did not
  // would add a second child.
  Project.Layout().InputNode()->Child(0)->Child(0)->SetFileSource(fsArchiveListEdited);
  ReadArchiveLists(Project);
  EXPECT_EQ(Project.Layout().InputNode()->Child(0)->ChildCount(), 1);
}

TEST_F(ArchiveListTest, ListsInSingleByteAndUnicodeEncodingsFindTheirFiles) {
  // A list written by a Windows program declares its code page; its names must match the
  // files on disk, not turn into replacement characters and missing nodes.
  Touch(QStringLiteral("run/Müller €.dis"));
  const QString Groups = QStringLiteral(
      "<G FileType=\"Model input\" Model_Name=\"Süd\"><FileName>Müller €.dis</FileName></G>\n");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
  };
  // Puts the encoding's name into the declaration only. The result is still a QString, and each
  // case below turns it into bytes in its own way.
  const auto Declared = [&](const char* AEncoding) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<ArchiveList>\n%2</ArchiveList>\n")
        .arg(QLatin1String(AEncoding), Groups);
  };
  // The euro sign is 0x80 in windows-1252; every other character here is the same in Latin-1.
  const QByteArray Cp1252 = Declared("windows-1252").replace(QChar(0x20AC), QChar(0x80)).toLatin1();
  QStringEncoder Utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  // Without a declaration the bytes are no valid UTF-8, as ü is the single byte 0xFC, so the
  // reader has to fall back to a code page. It must be one where 0x80 is the euro sign; plain
  // Latin-1 would miss the file.
  const std::vector<TCase> Cases = {
      {"windows-1252", Cp1252},
      {"no declaration, not UTF-8", QByteArray(Cp1252).replace("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "")},
      {"UTF-16 with its mark", Utf16(Declared("utf-16"))},
      {"UTF-32 with its mark", QStringEncoder(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom)(
                                   Declared("utf-32"))},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + Declared("utf-8").toUtf8()},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The same path is overwritten for each case and read into a new project, so no node from an
    // earlier encoding can satisfy the check.
    WriteTestFile(Path(QStringLiteral("run/l.axml")), C.Bytes);
    TArchiveProject Project;
    AddArchiveLists(Project, {Path(QStringLiteral("run/l.axml"))});
    EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()),
              (QStringList{QStringLiteral("Süd\tntModel\tfsArchiveList"),
                           QStringLiteral("  $/run/Müller €.dis\tntFile\tfsArchiveList")}));
  }
}

}  // namespace

TEST_F(ArchiveListTest, NameFilesBesideArchiveListsGiveOneModelEach) {
  // The type in the first column decides the category: LIST and the DATA file marked REPLACE
  // become output, DIS and BAS6 input. The comment line is skipped, and gone.bas is left unwritten
  // on purpose.
  WriteTestFile(Path(QStringLiteral("flow/a.nam")),
                "# flow run\nLIST 7 a.lst\nDIS 8 a.dis\nBAS6 9 gone.bas\nDATA(BINARY) 30 a.hds REPLACE\n");
  Touch(QStringLiteral("flow/a.dis"));
  Touch(QStringLiteral("flow/a.lst"));
  Touch(QStringLiteral("flow/a.hds"));
  // The first line names the name file, which is read in turn. The listing and the endpoint file
  // go to the output, the line of numbers gives no node.
  WriteTestFile(Path(QStringLiteral("pt/p.mpsim")), "p.mpn\np.mplst\n1 1 1 1 0 0\np.endpoint\n");
  // The paths count from the folder of the name file, so ../flow/a.dis in pt/ comes out as
  // flow/a.dis, a file the model a has as well.
  WriteTestFile(Path(QStringLiteral("pt/p.mpn")), "DIS 1 ../flow/a.dis\nHEAD 2 ../flow/a.hds\n");
  Touch(QStringLiteral("other/b.dis"));
  const QString L = List(QStringLiteral("other/b.axml"),
                         "<In FileType=\"Model input\" Model_Name=\"b\"><FileName>b.dis</FileName></In>\n");
  const QString NameFile = Path(QStringLiteral("flow/a.nam"));
  TArchiveProject Project;
  // Name files and an archive list may be mixed, and the models follow the order of the entries:
  // a, b, p_Trackwell. The model is called after the file, without its extension.
  AddArchiveLists(Project, {NameFile, L, Path(QStringLiteral("pt/p.mpsim"))});
  const QStringList Model = {
      QStringLiteral("a\tntModel\tfsArchiveList"),
      QStringLiteral("  $/flow/a.nam\tntFile\tfsArchiveList"),
      QStringLiteral("  $/flow/a.dis\tntFile\tfsArchiveList"),
      QStringLiteral("  $/flow/gone.bas\tntFile\tfsArchiveList"),  // missing: a node all the same
      QStringLiteral("b\tntModel\tfsArchiveList"),
      QStringLiteral("  $/other/b.dis\tntFile\tfsArchiveList"),
      QStringLiteral("p_Trackwell\tntModel\tfsArchiveList"),
      QStringLiteral("  $/pt/p.mpsim\tntFile\tfsArchiveList"),
      QStringLiteral("  $/pt/p.mpn\tntFile\tfsArchiveList"),
      QStringLiteral("  $/flow/a.dis\tntFile\tfsArchiveList"),
  };
  const QStringList Output = {
      QStringLiteral("a\tntModel\tfsArchiveList"),
      QStringLiteral("  $/flow/a.lst\tntFile\tfsArchiveList"),
      QStringLiteral("  $/flow/a.hds\tntFile\tfsArchiveList"),
      QStringLiteral("p_Trackwell\tntModel\tfsArchiveList"),
      QStringLiteral("  $/pt/p.mplst\tntFile\tfsArchiveList"),
      QStringLiteral("  $/pt/p.endpoint\tntFile\tfsArchiveList"),
      QStringLiteral("  $/flow/a.hds\tntFile\tfsArchiveList"),
  };
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()), Model);
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("output"), Root()), Output);
  // The name file takes the part of the archive list: the nodes record it as their list, and its
  // folder is the model directory.
  const TArchiveObject* A = Project.Layout().InputNode()->Child(0);
  EXPECT_EQ(A->ArchiveList(), NameFile);
  EXPECT_EQ(A->ModelDirectory(), Root() + QStringLiteral("/flow/"));
  EXPECT_EQ(A->Child(0)->ModelName(), QStringLiteral("a"));
  EXPECT_EQ(A->Child(1)->Description(), Project.ExtensionRules().FindRule(QStringLiteral("a.dis"))->Description);

  // Read again: the same tree, nothing twice.
  ReadArchiveLists(Project);
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()), Model);
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("output"), Root()), Output);

  // A name file that does not read stops the pass with its line; what was read stays.
  WriteTestFile(Path(QStringLiteral("pt/p.mpn")), "DIS 1 ../flow/a.dis\nHEAD 1 ../flow/a.hds\n");
  const QString Error = ReadError(Project);
  EXPECT_TRUE(Error.contains(QStringLiteral("line 2 uses the unit 1, which line 1 uses already"))) << S(Error);
  EXPECT_NE(Project.Layout().InputNode()->GetChildByName(QStringLiteral("b")), nullptr);

  // Taken out of the list, the name file's nodes go at the next reading.
  Project.Layout().SetArchiveLists({L});
  // p.mpn is still broken on disk, but with p.mpsim out of the lists it is not read and the pass
  // succeeds.
  ReadArchiveLists(Project);
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Root()),
            (QStringList{QStringLiteral("b\tntModel\tfsArchiveList"), QStringLiteral("  $/other/b.dis\tntFile\tfsArchiveList")}));
  // The models a and p_Trackwell disappear from the output along with their last files.
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("output"), Root()), QStringList());
}
