// The archive structure file: bytes, relative paths, reading rules, round trips and errors.
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "LayoutTestHelpers.h"
#include "TestHelpers.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns the outcome of Open into a string the tests can compare: the message of an
// EArchiveLayoutError, or a null QString when nothing was thrown. Any other exception type passes
// through and fails the calling test.
QString OpenError(TArchiveProject& AProject, const QString& AFileName) {
  try {
    AProject.Open(AFileName);
  } catch (const EArchiveLayoutError& E) {
    return E.Message();
  }
  return QString();
}

QByteArray Structure(const QByteArray& AContent) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n" + AContent +
         "</Archive_Structure>\r\n";
}

}  // namespace

TEST(ArchiveStructureFile, RelativePaths) {
  struct TCase {
    const char* Base;
    const char* Target;
    const char* Stored;
  };
  // Base may or may not end in a slash, while a slash at the end of Target is kept, because it
  // marks a folder. From /p/proj to /q/x.dat the two share no folder, so the result climbs two
  // levels and then goes down: ../../q/x.dat.
  const TCase Cases[] = {
      {"/p/proj", "/p/proj/a.nam", "a.nam"},
      {"/p/proj", "/p/models/m1/", "../models/m1/"},
      {"/p/proj/", "/p/proj/", "./"},  // the folder itself survives a reload
      {"/p/proj", "/p/archive", "../archive"},
      {"/p/proj", "/q/x.dat", "../../q/x.dat"},
      {"C:/p/proj", "c:/p/proj/sub/a.nam", "sub/a.nam"},  // drive letters ignore case
      {"C:/p/proj", "D:/p/proj/a.nam", "D:/p/proj/a.nam"},  // another drive: unchanged
      {"/p/proj", "rel/a.nam", "rel/a.nam"},              // no drive: unchanged
      {"/p/proj", "", ""},
  };
  for (const TCase& Case : Cases) {
    const QString Base = QString::fromUtf8(Case.Base);
    EXPECT_EQ(ExtractRelativePath(Base, QString::fromUtf8(Case.Target)), QString::fromUtf8(Case.Stored)) << Case.Target;
  }
  // The same struct serves the opposite direction, so its columns change meaning: Target now holds
  // the text as stored in the file, and Stored holds the full path expected from it. An absolute
  // path or an empty text comes back as it was.
  const TCase Expansions[] = {
      {"/p/proj", "a.nam", "/p/proj/a.nam"},
      {"/p/proj", "..\\models\\m1\\", "/p/models/m1/"},  // written on Windows
      {"/p/proj", "./", "/p/proj/"},
      {"/p/proj", "/q/x.dat", "/q/x.dat"},
      {"/p/proj", "", ""},
  };
  for (const TCase& Case : Expansions) {
    EXPECT_EQ(ExpandStoredPath(QString::fromUtf8(Case.Base), QString::fromUtf8(Case.Target)),
              QString::fromUtf8(Case.Stored))
        << Case.Target;
  }
}

TEST(ArchiveStructureFile, BytesFollowTheProgramStyle) {
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TArchiveObject* Model = Layout.AddNode(Layout.InputNode(), QStringLiteral("Regional"), ntModel, fsManual);
  // The model directory is the folder that also holds p.asxml, which is why the expected attribute
  // is "./" and not an empty text. An empty ModelDirectory stands for no directory, as on the file
  // node.
  Model->SetModelDirectory(Dir.path() + QStringLiteral("/"));
  TArchiveObject* File = Layout.AddNode(Model, Dir.filePath(QStringLiteral("a & b.nam")), ntFile, fsArchiveList);
  File->SetModelName(QStringLiteral("Regional"));
  // The quote and the line break need escaping inside an attribute. A raw line break there would
  // be read back as a blank, so it has to be written as &#10; to survive a reload.
  File->SetDescription(QStringLiteral("say \"hi\"\nnext line"));
  Layout.SetAppendMetadataDescriptions(false);
  // The file name supplies the folder that paths are made relative to; that is how the full path
  // of the file node shrinks to "a & b.nam" in the expected text.
  const QByteArray Bytes = ArchiveStructureBytes(Layout, Dir.filePath(QStringLiteral("p.asxml")));

  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n"
                               "  <ArchiveLists />\r\n  <Archive_Root File_Source=\"Manual\" Description=\""));
  // Equal counts mean that no line feed stands without its carriage return. The line break in the
  // description does not disturb the count, since it is written as a character reference.
  EXPECT_EQ(Bytes.count('\n'), Bytes.count("\r\n"));
  EXPECT_TRUE(Bytes.contains(
      "ModelDirectory=\"\">model\r\n"
      "    <Model File_Source=\"Manual\" Description=\"\" ModelDirectory=\"./\">Regional\r\n"
      "      <Model_FileName File_Source=\"ArchiveList\" Model_Name=\"Regional\" "
      "Description=\"say &quot;hi&quot;&#10;next line\" ModelDirectory=\"\">a &amp; b.nam</Model_FileName>\r\n"
      "    </Model>\r\n"
      "  </Category>\r\n"))
      << Bytes.toStdString();
  EXPECT_TRUE(Bytes.endsWith("  <Append_Descriptions>True</Append_Descriptions>\r\n"
                             "  <Append_Metadata_Descriptions>False</Append_Metadata_Descriptions>\r\n"
                             "</Archive_Structure>\r\n"));
  // No archive directory was set in this layout, and then the element is left out altogether
  // instead of being written empty.
  EXPECT_FALSE(Bytes.contains("Archive_Directory"));
}

TEST(ArchiveStructureFile, SaveAndOpenGiveTheSameTree) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path();
  WriteTestFile(Dir.filePath(QStringLiteral("run/a.nam")), "n");
  WriteTestFile(Dir.filePath(QStringLiteral("run/b.dis")), "d");
  WriteTestFile(Dir.filePath(QStringLiteral("run/run.axml")),
                "<L><G FileType=\"Model input\" Model_Name=\"m\"><FileName>a.nam</FileName>"
                "<FileName>b.dis</FileName></G></L>");
  WriteTestFile(Dir.filePath(QStringLiteral("doc/readme.txt")), "r");

  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  AddArchiveLists(Project, {Dir.filePath(QStringLiteral("run/run.axml"))});
  TArchiveObject* ListModel = Layout.InputNode()->Child(0);
  // The two children get different origins, edited and deleted, so that the round trip covers
  // both. The node marked deleted stays in the tree as a child and is therefore saved like its
  // sibling.
  ListModel->Child(0)->SetFileSource(fsArchiveListEdited);
  ListModel->Child(0)->SetDescription(QStringLiteral("edited"));
  ListModel->Child(1)->SetFileSource(fsArchiveListDeleted);
  Layout.AddNode(Layout.ReadMeNode(), Dir.filePath(QStringLiteral("doc/readme.txt")), ntFile, fsManual);
  // The ten skeleton nodes take the top-level positions 0 to 9, so this category lands at position
  // 10, where the checks on the reopened layout look for it.
  TArchiveObject* Category = Layout.CreateCategoryNode(QStringLiteral("extra"));
  TArchiveObject* Sub = Layout.AddNode(Category, QStringLiteral("sub"), ntFolder, fsManual);
  Sub->SetModelDirectory(Folder + QStringLiteral("/"));
  Layout.BinNode()->SetDescription(QStringLiteral("my bin"));
  Layout.SetArchiveDirectory(Dir.filePath(QStringLiteral("archive")));
  Layout.SetAppendDescriptions(false);

  const QString FileName = Dir.filePath(QStringLiteral("project/p.asxml"));
  // The folder has to exist before the save, because saving into a missing folder fails with an
  // error. Keeping the project in a folder of its own also makes the stored paths climb with "../"
  // instead of being bare file names.
  QDir().mkpath(Dir.filePath(QStringLiteral("project")));
  Project.Save(FileName);
  EXPECT_FALSE(Project.ShouldSaveFile());
  // Saving also saves the extension rules.
  EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("RAVELSTOW_CONFIG_DIR") + QStringLiteral("/Extensions.xml")));
  // Every path is stored relative, a deleted file's too, so the layout folder can move with
  // its deletions.
  const QByteArray Saved = ReadTestFile(FileName);
  EXPECT_TRUE(Saved.contains("File_Source=\"ArchiveListDeleted\" Model_Name=\"m\" Description=\"Flow model "
                             "discretization file\" ModelDirectory=\"../run/\" ArchiveList=\"../run/run.axml\">../run/b.dis<"))
      << Saved.toStdString();
  // The absolute temporary folder must not occur anywhere in the bytes. This catches a full path
  // in any element or attribute, also in those that the check above does not spell out.
  EXPECT_FALSE(Saved.contains(Folder.toUtf8()));

  TArchiveProject Reopened;
  Reopened.Open(FileName);
  EXPECT_EQ(DumpTree(Reopened.Layout(), Folder), DumpTree(Layout, Folder));
  // Reading fills a whole layout, yet the project must not count as changed afterwards, or a user
  // would be asked to save a file that was merely opened.
  EXPECT_FALSE(Reopened.ShouldSaveFile());
  EXPECT_EQ(Reopened.Caption(), QDir::toNativeSeparators(FileName) + QStringLiteral("; Ravelstow 1.0"));
  EXPECT_EQ(Reopened.StructureFileName(), FileName);
  const TArchiveLayout& Again = Reopened.Layout();
  EXPECT_EQ(Again.ArchiveLists(), Layout.ArchiveLists());
  EXPECT_EQ(Again.ArchiveDirectory(), Layout.ArchiveDirectory());
  // One switch was turned off before saving and the other left on, so a reader that ignored the
  // elements or mixed up the two would fail one of these checks.
  EXPECT_FALSE(Again.AppendDescriptions());
  EXPECT_TRUE(Again.AppendMetadataDescriptions());
  EXPECT_EQ(Again.BinNode()->Description(), QStringLiteral("my bin"));
  EXPECT_EQ(Again.BaseNodes().size(), 10);
  EXPECT_EQ(Again.InputNode()->Child(0)->Child(0)->Description(), QStringLiteral("edited"));
  const TArchiveObject* ReopenedSub = Again.TopLevel(10)->Child(0);
  EXPECT_EQ(ReopenedSub->ModelDirectory(), Folder + QStringLiteral("/"));
  // A category made by the user must not become part of the fixed skeleton by being reloaded, even
  // though it stands at the top level beside the skeleton nodes.
  EXPECT_FALSE(Again.IsBaseNode(Again.TopLevel(10)));
}

TEST(ArchiveStructureFile, ReadingRules) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("p.asxml"));
  // One file gathers the unusual input: a free element name inside ArchiveLists, backslashes in
  // paths, element names in lower case, nodes without File_Source, the same file twice, and switch
  // values other than True and False.
  WriteTestFile(FileName,
                Structure("  <ArchiveLists>\r\n    <Anything>lists\\one.axml</Anything>\r\n  </ArchiveLists>\r\n"
                          "  <Category File_Source=\"ArchiveList\">model\r\n"
                          "    <category>inner</category>\r\n"
                          "    <Model File_Source=\"Manual\" ModelDirectory=\"..\\elsewhere\\\">m\r\n"
                          "      <Model_FileName Description=\"d\">a.nam</Model_FileName>\r\n"
                          "      <Model_FileName Description=\"d\">a.nam</Model_FileName>\r\n"
                          "    </Model>\r\n"
                          "  </Category>\r\n"
                          "  <category>lower</category>\r\n"
                          "  <Model>top</Model>\r\n"
                          "  <Compressed_Category Description=\"user\">bin</Compressed_Category>\r\n"
                          "  <Append_Descriptions>TRUE</Append_Descriptions>\r\n"
                          "  <Append_Metadata_Descriptions>yes</Append_Metadata_Descriptions>\r\n"));
  TArchiveProject Project;
  // The file has no element for the archive directory. Setting a value before opening shows that a
  // missing element leaves the project's value alone, as checked further down with "/kept".
  Project.SetArchiveDirectory(QStringLiteral("/kept"));
  Project.Open(FileName);
  const TArchiveLayout& Layout = Project.Layout();
  // Found skeleton nodes keep their kind and origin; only the stored description is taken.
  EXPECT_EQ(Layout.InputNode()->FileSource(), fsManual);
  // The stored Category has no Description attribute, so the text that the skeleton node had
  // already stays. The bin node below has one, and there the stored text replaces the old.
  EXPECT_EQ(Layout.InputNode()->Description(),
            QStringLiteral("This directory contains all the input files for the models and varnholt.model.reference files."));
  EXPECT_EQ(Layout.BinNode()->Description(), QStringLiteral("user"));
  // In contrast to the top level, "category" in lower case is accepted below another node. A node
  // without File_Source gets fsUnknown, and the two identical file entries both become nodes.
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("model"), Dir.path()),
            (QStringList{QStringLiteral("inner\tntCategory\tfsUnknown"), QStringLiteral("m\tntModel\tfsManual"),
                         // relative entries never match the expanded text of a made node
                         QStringLiteral("  $/a.nam\tntFile\tfsUnknown"), QStringLiteral("  $/a.nam\tntFile\tfsUnknown")}));
  EXPECT_EQ(Layout.TopLevelCount(), 10);  // "category" and "Model" at the top are ignored
  // The model is child 1 because "inner" comes before it. cleanPath resolves the ".." but also
  // drops a slash at the end, so the expected value adds it again; a model directory keeps its
  // closing slash.
  EXPECT_EQ(Layout.InputNode()->Child(1)->ModelDirectory(), QDir::cleanPath(Dir.path() + QStringLiteral("/../elsewhere")) + QStringLiteral("/"));
  EXPECT_EQ(Layout.ArchiveLists(), QStringList{Dir.filePath(QStringLiteral("lists/one.axml"))});
  EXPECT_EQ(Project.ArchiveDirectory(), QStringLiteral("/kept"));
  // The word true is accepted in capitals, while "yes" does not count as true. Since this switch
  // is on in a layout where nobody touched it, the false result shows that the element was read
  // and not skipped.
  EXPECT_TRUE(Project.AppendDescriptions());
  EXPECT_FALSE(Project.AppendMetadataDescriptions());
}

// An element's text in pieces (beside a comment, character data in CDATA) reads whole.
TEST(ArchiveStructureFile, AnElementsTextInPiecesReadsWhole) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("p.asxml"));
  // The model's text is "m", a comment, then "one" with a line break and blanks before its first
  // child. The pieces join to "mone": the comment adds nothing and the white space at the end is
  // trimmed. In the folder, "a" from CDATA, "b" and "c" join to "abc".
  WriteTestFile(FileName, Structure("  <Category File_Source=\"Manual\">model\r\n"
                                    "    <Model File_Source=\"Manual\">m<!-- x -->one\r\n"
                                    "      <Folder File_Source=\"Manual\"><![CDATA[a]]>b<!-- y -->c</Folder>\r\n"
                                    "    </Model>\r\n"
                                    "  </Category>\r\n"));
  TArchiveProject Project;
  Project.Open(FileName);
  EXPECT_EQ(DumpCategory(Project.Layout(), QStringLiteral("model"), Dir.path()),
            (QStringList{QStringLiteral("mone\tntModel\tfsManual"), QStringLiteral("  abc\tntFolder\tfsManual")}));
}

// A layout saved with a skeleton node moved below another node (bin in model, which an older
// version allowed) reads with the node back at the top, holding its files: no second "bin".
TEST(ArchiveStructureFile, ASkeletonNodeStoredBelowAnotherGoesBackToItsPlace) {
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("p.asxml"));
  // The model "bin_runs" merely begins with the name of the skeleton node. It has to stay under
  // "model", which shows that the return to the top does not catch names that just start alike.
  WriteTestFile(FileName,
                Structure("  <Category File_Source=\"Manual\">model\r\n"
                          "    <Compressed_Category File_Source=\"Manual\" Description=\"Solvers\">bin\r\n"
                          "      <Model_FileName File_Source=\"Manual\" Description=\"s\">solver.exe</Model_FileName>\r\n"
                          "    </Compressed_Category>\r\n"
                          "    <Model File_Source=\"Manual\">bin_runs</Model>\r\n"
                          "  </Category>\r\n"));
  TArchiveProject Project;
  Project.Open(FileName);
  const TArchiveLayout& Layout = Project.Layout();
  ASSERT_NE(Layout.BinNode(), nullptr);
  EXPECT_TRUE(Layout.BinNode()->IsTopLevel());
  EXPECT_EQ(Layout.BinNode()->Description(), QStringLiteral("Solvers"));
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("bin"), Dir.path()),
            QStringList{QStringLiteral("$/solver.exe\tntFile\tfsManual")});
  EXPECT_EQ(DumpCategory(Layout, QStringLiteral("model"), Dir.path()),
            QStringList{QStringLiteral("bin_runs\tntModel\tfsManual")});
  EXPECT_EQ(Layout.TopLevelCount(), 10);
}

TEST(ArchiveStructureFile, BadFilesLeaveTheProjectAsItWas) {
  struct TCase {
    QByteArray Content;
    QString Message;
  };
  const TCase Cases[] = {
      {Structure("  <Category>model<Modle>x</Modle></Category>\r\n"),
       QStringLiteral("p.asxml: line 3: the element \"Modle\" is not a node element")},
      {Structure("  <Category>model<Model File_Source=\"Typed\">x</Model></Category>\r\n"),
       QStringLiteral("the element \"Model\" has the unknown File_Source \"Typed\"")},
      {Structure("  <Category>model<Model>..</Model></Category>\r\n"), QStringLiteral("the name \"..\"")},
      {Structure("  <Category>model<Folder>a\\b</Folder></Category>\r\n"), QStringLiteral("the name \"a\\b\"")},
      {Structure("  <Category>../out</Category>\r\n"), QStringLiteral("the name \"../out\"")},
      {Structure("  <Category>model<Model>m<Folder>C:</Folder></Model></Category>\r\n"), QStringLiteral("the name \"C:\"")},
      {"<Archive_Structure><Category>model</Archive_Structure>", QStringLiteral("p.asxml: line 1: ")},
      {Structure("  <Category>model<Model>m<Folder>a&#10;b</Folder></Model></Category>\r\n"),
       QStringLiteral("control character")},
      // Lines are counted in the text as it was, not as the parser left it (it turns the line
      // breaks of attribute values into blanks).
      {Structure("  <Category Description=\"one\r\ntwo\r\nthree\">model\r\n    <Modle>x</Modle></Category>\r\n"),
       QStringLiteral("p.asxml: line 6: the element \"Modle\" is not a node element")},
      {"<Archive_Structure>\r\n<Category Description=\"a\r\nb\">model</Archive_Structure>",
       QStringLiteral("p.asxml: line 3: ")},
      // The line of a file in another encoding is counted in its own text.
      {QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
           QString::fromUtf8(Structure("  <Category>model<Modle>\xC3\xA9</Modle></Category>\r\n"))),
       QStringLiteral("p.asxml: line 3: the element \"Modle\" is not a node element")},
  };
  QTemporaryDir Dir;
  const QString FileName = Dir.filePath(QStringLiteral("p.asxml"));
  for (const TCase& Case : Cases) {
    WriteTestFile(FileName, Case.Content);
    TArchiveProject Project;
    // This node marks the project's state before the failed open. Finding the same pointer at
    // position 10 afterwards proves that the old tree was neither replaced nor emptied, which
    // comparing names alone would not.
    TArchiveObject* Mine = Project.Layout().CreateCategoryNode(QStringLiteral("mine"));
    const QString Error = OpenError(Project, FileName);
    EXPECT_TRUE(Error.contains(Case.Message)) << Error.toStdString();
    EXPECT_EQ(Project.Layout().TopLevel(10), Mine);
    // A caption without a file name shows that the refused file was not taken over as the
    // project's structure file.
    EXPECT_EQ(Project.Caption(), QStringLiteral("Ravelstow 1.0"));
  }
  TArchiveProject Project;
  EXPECT_TRUE(OpenError(Project, Dir.filePath(QStringLiteral("missing.asxml"))).startsWith(QStringLiteral("Cannot read ")));
}

TEST(ArchiveStructureFile, FailedSaveKeepsTheOldFileAndTheChangedMark) {
  QTemporaryDir Dir;
  TArchiveProject Project;
  Project.Layout().CreateCategoryNode(QStringLiteral("extra"));
  try {
    Project.Save(Dir.filePath(QStringLiteral("no/such/folder/p.asxml")));
    // Reaching this line means that no exception came. ADD_FAILURE records the failure without
    // leaving the test, so the check of the changed mark still runs.
    ADD_FAILURE() << "saving into a missing folder succeeded";
  } catch (const EArchiveLayoutError& E) {
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Cannot write "))) << E.Message().toStdString();
  }
  // The new category made the project changed. If a failed save cleared the mark, the user could
  // close the project and lose the edit without being asked.
  EXPECT_TRUE(Project.ShouldSaveFile());
}

namespace {

// Nodes ADepth levels deep, one per line: a category, folders, a file in the deepest.
QByteArray NestedStructure(int ADepth) {
  QByteArray Xml = "<Category File_Source=\"Manual\" ModelDirectory=\"\">ancillary\r\n";
  for (int I = 2; I < ADepth; ++I) {
    Xml += "<Folder File_Source=\"Manual\" ModelDirectory=\"\">f\r\n";
  }
  Xml += "<Model_FileName File_Source=\"Manual\" ModelDirectory=\"\">/data/deep.txt</Model_FileName>\r\n";
  for (int I = 2; I < ADepth; ++I) {
    Xml += "</Folder>";
  }
  return Structure(Xml + "</Category>\r\n");
}

}  // namespace

// Nodes nested past the limit are refused with the line of the first one too deep (no
// overflow of the walks); up to the limit the file reads, and the archive names of the
// deepest nodes are made by one walk up the parents.
TEST(ArchiveStructureFile, ADeepStructureFileIsRefusedWithItsLine) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("deep.asxml"));
  // MaxStructureDepth + 2 is the smallest depth at which the first node too deep is still a
  // folder; with one level less it would be the file, and the message would name another element.
  // The depth of 20000 must give the same message, as reading stops at the first node past the
  // limit.
  for (const int Depth : {20000, MaxStructureDepth + 2}) {
    SCOPED_TRACE(Depth);
    WriteTestFile(File, NestedStructure(Depth));
    TArchiveProject Project;
    // Line 3 holds the category; the node at depth N is on line N + 2.
    EXPECT_EQ(S(OpenError(Project, File)),
              S(QStringLiteral("%1: line %2: the element \"Folder\" is nested more than %3 levels deep; a structure "
                               "file this deep is refused.")
                    .arg(QDir::toNativeSeparators(File))
                    .arg(MaxStructureDepth + 3)
                    .arg(MaxStructureDepth)));
  }
  // Exactly at the limit the file must still open, which pins the boundary from the other side.
  WriteTestFile(File, NestedStructure(MaxStructureDepth));
  TArchiveProject Project;
  ASSERT_EQ(S(OpenError(Project, File)), "");
  const TArchiveObject* Node = Project.Layout().AncillaryNode();
  ASSERT_NE(Node, nullptr);
  while (Node->ChildCount() > 0) {
    Node = Node->Child(Node->ChildCount() - 1);
  }
  // The expected path has one part for each level: "ancillary", MaxStructureDepth - 2 times "f",
  // and the file. Of the stored /data/deep.txt just the file name appears, because its place in
  // the archive comes from the parents and not from the disk.
  QStringList Expected{QStringLiteral("ancillary")};
  for (int I = 2; I < MaxStructureDepth; ++I) {
    Expected.append(QStringLiteral("f"));
  }
  Expected.append(QStringLiteral("deep.txt"));
  EXPECT_EQ(S(FileArchivePath(Node)), S(Expected.join(QLatin1Char('/'))));
}

// A model or folder named like the models' folders is prefixed by its parent of that name
// once, and the prefixed name prefixes nothing below it.
TEST(ArchiveStructureFile, NamesBelowFoldersNamedModelAlternate) {
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TArchiveObject* Inner = Layout.AddNode(Layout.InputNode(), QStringLiteral("model"), ntFolder, fsManual);
  TArchiveObject* Third = Layout.AddNode(Inner, QStringLiteral("model"), ntFolder, fsManual);
  TArchiveObject* Leaf = Layout.AddNode(Third, QStringLiteral("x"), ntFolder, fsManual);
  // Inner stands below the category "model" and becomes "model.model". That is no longer the plain
  // name "model", so Third gets no prefix. Third is therefore named "model" again, and Leaf below
  // it becomes "model.x".
  EXPECT_EQ(S(Inner->GetName()), "model.model");
  EXPECT_EQ(S(Third->GetName()), "model");
  EXPECT_EQ(S(Leaf->GetName()), "model.x");
}

// A structure file that is not valid UTF-8 is refused with the line of the first bad byte,
// instead of being read with replacement characters in its names and paths.
TEST(ArchiveStructureFile, InvalidUtf8IsRefusedWithItsLine) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("bad.asxml"));
  // Byte is the hex value expected in the message. In order: a lone lead byte before a plain
  // character, an overlong form, a surrogate, a value above U+10FFFF, and a three-byte sequence
  // cut short. In the last, the lead byte e2 is reported and not the character that breaks the
  // sequence.
  const struct {
    QByteArray Bytes;
    const char* Byte;
  } Cases[] = {{"caf\xe9", "e9"}, {"\xc0\xaf", "c0"}, {"\xed\xa0\x80", "ed"}, {"\xf4\x90\x80\x80", "f4"}, {"a\xe2\x82", "e2"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Byte);
    WriteTestFile(File, Structure("<Category File_Source=\"Manual\" ModelDirectory=\"\">ancillary\r\n"
                                  "<Folder File_Source=\"Manual\" ModelDirectory=\"\">" +
                                  C.Bytes + "</Folder></Category>\r\n"));
    TArchiveProject Project;
    EXPECT_EQ(S(OpenError(Project, File)),
              S(QStringLiteral("%1: line 4: the file is not valid UTF-8 (the byte 0x%2)")
                    .arg(QDir::toNativeSeparators(File), QLatin1String(C.Byte))));
  }
  // The counterpart with valid bytes: a two-byte and a four-byte character must pass, so the check
  // cannot simply refuse whatever is not ASCII.
  WriteTestFile(File, Structure("<Category File_Source=\"Manual\" ModelDirectory=\"\">ancillary\r\n"
                                "<Folder File_Source=\"Manual\" ModelDirectory=\"\">caf\xc3\xa9 \xf0\x9f\x8c\x8a</Folder></Category>\r\n"));
  TArchiveProject Project;
  EXPECT_EQ(S(OpenError(Project, File)), "");
}

// Saving a layout read from a structure file, and saving it again after reading that, gives
// the same bytes: a control character, which saving could not keep, is refused when read.
TEST(ArchiveStructureFile, SavingIsAFixedPoint) {
  QTemporaryDir Dir;
  const QString First = Dir.filePath(QStringLiteral("first.asxml"));
  const QString Second = Dir.filePath(QStringLiteral("second.asxml"));
  const QString Third = Dir.filePath(QStringLiteral("third.asxml"));
  // The first two values hold a control character, once as a raw byte and once as a character
  // reference, and both must be refused. The tab is let through, so the third value goes on to be
  // saved like the plain fourth one.
  for (const QByteArray& Directory : {QByteArray(".\x12/x"), QByteArray("a&#1;"), QByteArray("./x\t/"),
                                      QByteArray("./x/")}) {
    SCOPED_TRACE(Directory.toHex().toStdString());
    WriteTestFile(First, Structure("<Category File_Source=\"Manual\" ModelDirectory=\"" + Directory +
                                   "\">ancillary\r\n<Model_FileName File_Source=\"Manual\" ModelDirectory=\"" +
                                   Directory + "\">x/a.txt</Model_FileName></Category>\r\n"));
    TArchiveProject Project;
    const QString Error = OpenError(Project, First);
    if (Directory.contains('\x12') || Directory.contains("&#1;")) {
      EXPECT_EQ(S(Error), S(QStringLiteral("%1: line 3: the element \"Category\" holds in its attribute "
                                           "\"ModelDirectory\" a control character, which a structure file cannot hold.")
                                .arg(QDir::toNativeSeparators(First))));
      // A refused file leaves no layout to save, so the rest of the loop applies to the accepted
      // values alone.
      continue;
    }
    ASSERT_EQ(S(Error), "");
    WriteArchiveStructure(Project.Layout(), Second);
    TArchiveProject Again;
    ASSERT_EQ(S(OpenError(Again, Second)), "");
    WriteArchiveStructure(Again.Layout(), Third);
    // The second and third files are compared, not the first, which is written by hand and need
    // not follow the style of the saver. The three lie in one folder, so their relative paths
    // start from the same place and a difference in the bytes comes from reading or writing.
    EXPECT_EQ(ReadTestFile(Third), ReadTestFile(Second)) << ReadTestFile(Second).toStdString() << "\n---\n"
                                                         << ReadTestFile(Third).toStdString();
  }
}
