// The subcommands update and update-metadata on archives made by create: states after
// touching, adding and removing source files, the archive brought in line, the metadata's
// download entries, and zip entries with unsafe names.
#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

namespace {

// The modification time Make gives a source unless told otherwise. With one fixed moment for all
// of them, a test makes a file look changed by moving it some seconds on; UTC keeps it independent
// of the machine's time zone.
const QDateTime Past(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);

// The first stdorder has a digital form, "stale", between nondig and fees: the update has to
// replace it with its own entries in that same place. The second distinfo has a digital form too,
// which must survive.
const char* const SourceMetadata =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata>\r\n<idinfo><citation><citeinfo><title>Lake model"
    "</title></citeinfo></citation></idinfo>\r\n<distinfo><distrib>d</distrib><stdorder><nondig>On request</nondig>"
    "<digform>stale</digform><fees>None</fees></stdorder></distinfo>\r\n<distinfo><stdorder><digform>second</digform>"
    "</stdorder></distinfo>\r\n<metainfo><metd>20240301</metd></metainfo>\r\n</metadata>\r\n";

// The document with the digital forms of its first distinfo/stdorder removed, as raw XML.
std::string WithoutDigitalForms(const QByteArray& AXml) {
  pugi::xml_document Document;
  EXPECT_TRUE(Document.load_buffer(AXml.constData(), static_cast<size_t>(AXml.size())));
  pugi::xml_node StdOrder = Document.document_element().child("distinfo").child("stdorder");
  // Looks up the first digform afresh after each removal, so the loop does not step on from a
  // removed node. An empty node counts as false and ends it.
  while (pugi::xml_node DigForm = StdOrder.child("digform")) {
    StdOrder.remove_child(DigForm);
  }
  // pugixml may hand over the text in several pieces, so write appends instead of assigning.
  struct TWriter final : pugi::xml_writer {
    std::string Text;
    void write(const void* AData, size_t ASize) override { Text.append(static_cast<const char*>(AData), ASize); }
  } Writer;
  // Raw output without the declaration, and the default parsing drops text that is only white
  // space. Two documents therefore compare equal when they differ just in line breaks or
  // indentation between elements.
  Document.save(Writer, "", pugi::format_raw | pugi::format_no_declaration);
  return Writer.Text;
}

// Each test gets its own project, layout and empty archive folder below a temporary directory. A
// test usually runs Create, changes sources or the layout members, calls WriteLayout again, runs
// the program, and then compares Differences, ArchiveFiles or StdOrder with what it expects.
class UpdateCommands : public ::testing::Test {
 protected:
  // Must stay the first member: Project is built from its path, and Layout and Archive from
  // Project, and members are initialised in the order they are declared.
  QTemporaryDir Dir;
  QString Project = Dir.path() + QStringLiteral("/proj/");
  QString Layout = Project + QStringLiteral("layout.asxml");
  QString Archive = Project + QStringLiteral("archive");
  // The file lists are read by WriteLayout alone. Changing them in a test has no effect until
  // WriteLayout is called again, and it leaves the source files on disk.
  QStringList BinFiles{QStringLiteral("bin/solver.exe"), QStringLiteral("bin/old.exe")};
  QStringList ModelFiles{QStringLiteral("models/regional/run.nam"), QStringLiteral("models/regional/run.wel"),
                         QStringLiteral("models/regional/arrays/top.ref")};
  // When false, the modelgeoref.txt root stays in the layout but names no source file.
  bool WithModelGeoref = true;
  QString NonPublic;  // a file of the nonpublic category, when set
  QString Extra;      // a file of a user category "extra data", when set

  void SetUp() override {
    for (const char* File : {"docs/readme.txt", "docs/modelgeoref.txt", "bin/solver.exe", "bin/old.exe",
                             "gis/outline.shp", "gis/outline.shx", "gis/outline.dbf", "models/regional/run.nam",
                             "models/regional/run.wel", "models/regional/arrays/top.ref", "web/thumb.png"}) {
      // The content contains the file's own path, so no two of these sources are equal and a
      // mix-up between them would show.
      Make(QString::fromLatin1(File), QByteArray("content of ") + File + "\r\n");
    }
    Make(QStringLiteral("web/meta.xml"), SourceMetadata);
    WriteLayout();
    // The archive folder exists before create is run, still empty.
    QDir().mkpath(Archive);
    // The download root the entries are written with (the built-in one is refused).
    WriteTestFile(Settings, "[URLs]\nFileUrlRoot=https://files.example.org/releases\n");
  }

  // The settings file lies in the shared configuration folder, not below Dir, so the temporary
  // directory does not take it away and the next test would inherit it.
  void TearDown() override { QFile::remove(Settings); }

  // Initialised when the fixture is constructed, thus before SetUp uses it, although it is
  // declared below it. RAVELSTOW_CONFIG_DIR must be set by then; otherwise the path would be
  // /Ravelstow.ini at the root.
  const QString Settings = qEnvironmentVariable("RAVELSTOW_CONFIG_DIR") + QStringLiteral("/Ravelstow.ini");

  // The time is set after the content, because writing the file sets its modification time to now.
  void Make(const QString& ARelative, const QByteArray& AContent, const QDateTime& ATime = Past) {
    WriteTestFile(Project + ARelative, AContent);
    SetTime(ARelative, ATime);
  }

  // setFileTime needs an open file; opening it for reading and appending leaves the content as it
  // is. A failing ASSERT leaves this helper but not the test that called it.
  void SetTime(const QString& ARelative, const QDateTime& ATime) {
    QFile File(Project + ARelative);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite | QIODevice::Append));
    ASSERT_TRUE(File.setFileTime(ATime, QFileDevice::FileModificationTime));
  }

  // Both values go in with one call of arg, so a percent sign in a path is not taken for a
  // placeholder. Nothing is escaped: a path must not contain &, < or quotes.
  static QString FileNode(const QString& ARelative, const QString& AModelDir = QString()) {
    return QStringLiteral("<Model_FileName File_Source=\"Manual\" Description=\"About %1\" ModelDirectory=\"%2\">%1"
                          "</Model_FileName>")
        .arg(ARelative, AModelDir);
  }

  void WriteLayout() {
    QString Bin, Model;
    for (const QString& F : BinFiles) {
      Bin += FileNode(F);
    }
    // The model's files carry their model directory. The part of the path below it is what appears
    // in the zip: models/regional/arrays/top.ref becomes model.Regional/arrays/top.ref.
    for (const QString& F : ModelFiles) {
      Model += FileNode(F, QStringLiteral("models/regional/"));
    }
    // One arg call fills %1 to %8 in a single pass, so percent signs in the inserted nodes stay as
    // they are. With NonPublic or Extra empty the category is still in the layout but has no file,
    // and then the archive gets no zip for it.
    const QString Xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Archive_Structure>\r\n<ArchiveLists/>\r\n"
            "<Archive_Root File_Source=\"Manual\" Description=\"Readme\" ModelDirectory=\"\">readme.txt%1</Archive_Root>\r\n"
            "<Archive_Root File_Source=\"Manual\" ModelDirectory=\"\">modelgeoref.txt%2</Archive_Root>\r\n"
            "<Compressed_Category File_Source=\"Manual\" Description=\"Executables\" ModelDirectory=\"\">bin%3"
            "</Compressed_Category>\r\n"
            "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">georef%4</Compressed_Category>\r\n"
            "<Category File_Source=\"Manual\" ModelDirectory=\"\">model<Model File_Source=\"Manual\" "
            "Model_Name=\"Regional\" Description=\"Regional model\" ModelDirectory=\"models/regional/\">Regional%5"
            "</Model></Category>\r\n"
            "<Uncompressed_Category File_Source=\"Manual\" ModelDirectory=\"\">webrelease%6</Uncompressed_Category>\r\n"
            "<Compressed_Category File_Source=\"Manual\" ModelDirectory=\"\">nonpublic%7</Compressed_Category>\r\n"
            "<Category File_Source=\"Manual\" Description=\"Extra data\" ModelDirectory=\"\">extra data%8</Category>\r\n"
            "<Archive_Directory>archive</Archive_Directory>\r\n<Append_Descriptions>True</Append_Descriptions>\r\n"
            "<Append_Metadata_Descriptions>True</Append_Metadata_Descriptions>\r\n</Archive_Structure>\r\n")
            .arg(FileNode(QStringLiteral("docs/readme.txt")),
                 WithModelGeoref ? FileNode(QStringLiteral("docs/modelgeoref.txt")) : QString(), Bin,
                 FileNode(QStringLiteral("gis/outline.shp")) + FileNode(QStringLiteral("gis/outline.shx")) +
                     FileNode(QStringLiteral("gis/outline.dbf")),
                 Model, FileNode(QStringLiteral("web/thumb.png")) + FileNode(QStringLiteral("web/meta.xml")),
                 NonPublic.isEmpty() ? QString() : FileNode(NonPublic), Extra.isEmpty() ? QString() : FileNode(Extra));
    WriteTestFile(Layout, Xml.toUtf8());
  }

  // A failed create ends this helper only; the test goes on, and its later checks fail as well.
  void Create() {
    const TProgramRun Run = RunRavelstow({QStringLiteral("create"), Layout, QStringLiteral("--yes")});
    ASSERT_EQ(Run.ExitCode, 0) << S(Run.Err);
  }

  // The dry run's lines that are not "unchanged".
  QStringList Differences(const QStringList& AExtra = {}) {
    // Extra options follow --dry-run, so a test can see how --delete-removed or --keep-removed
    // changes the marks.
    const TProgramRun Run = RunRavelstow(QStringList{QStringLiteral("update"), Layout, QStringLiteral("--dry-run")} + AExtra);
    EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
    QStringList Lines;
    for (const QString& Line : Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      // A line has three fields parted by tabs: the state, whether the update would act on it, and
      // the place in the archive, as in "removed, checked, bin.zip!old.exe".
      EXPECT_EQ(Line.split(QLatin1Char('\t')).size(), 3) << S(Line);
      // Both fields have to match for a line to be dropped, so an unchanged file that is checked
      // would still be listed.
      if (!Line.startsWith(QLatin1String("unchanged\tunchecked\t"))) {
        Lines << QDir::fromNativeSeparators(Line);
      }
    }
    return Lines;
  }

  // Every file of the archive, relative, sorted.
  QStringList ArchiveFiles() const {
    QStringList Files;
    // Hidden files are included so that a leftover temporary file shows up in the comparison.
    // Folders are not listed, so an empty one goes unnoticed here; Snapshot does see it.
    QDirIterator It(Archive, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      Files << QDir(Archive).relativeFilePath(It.next());
    }
    Files.sort();
    return Files;
  }

  void ExpectZipsPassUnzipTest() {
    // Without unzip on the machine the check is skipped silently and the test goes on.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
      return;
    }
    for (const QString& File : ArchiveFiles()) {
      if (File.endsWith(QLatin1String(".zip"))) {
        QProcess Unzip;
        // With -t unzip reads each entry and compares its checksum without extracting; an exit
        // code other than 0 means a damaged zip. Its output goes into the failure message.
        Unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), Archive + QLatin1Char('/') + File});
        Unzip.waitForFinished();
        EXPECT_EQ(Unzip.exitCode(), 0) << S(File) << S(QString::fromLocal8Bit(Unzip.readAll()));
      }
    }
  }

  // The children of the first distinfo/stdorder of a metadata file of the archive, each
  // digform by its formname.
  QStringList StdOrder(const QString& AName = QStringLiteral("meta.xml")) const {
    // For the source metadata the result would begin with <nondig> and end with <fees>. The
    // entries stand between them by file name, so a test checks their order and their place at
    // once.
    const QByteArray Xml = ReadTestFile(Archive + QStringLiteral("/webrelease/") + AName);
    pugi::xml_document Document;
    EXPECT_TRUE(Document.load_buffer(Xml.constData(), static_cast<size_t>(Xml.size())));
    QStringList Children;
    for (pugi::xml_node Child : Document.document_element().child("distinfo").child("stdorder").children()) {
      // The string_view makes this compare characters; == on two char pointers would compare
      // addresses. A digform without a formname gives an empty string.
      Children << (std::string_view(Child.name()) == "digform"
                       ? QString::fromUtf8(Child.child("digtinfo").child("formname").text().get())
                       : QLatin1Char('<') + QString::fromUtf8(Child.name()) + QLatin1Char('>'));
    }
    return Children;
  }
};

}  // namespace

TEST_F(UpdateCommands, AfterCreateOnlyTheRewrittenFilesDiffer) {
  Create();
  // These two differ from their sources even right after create, because the archive's readme.txt
  // has the listings added and its meta.xml the download entries. Other tests use the same pair as
  // the sign that an archive is in line.
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "changed\tchecked\twebrelease/meta.xml"}));
  // Run once more directly, because Differences drops the very lines that are looked for here.
  const TProgramRun Run = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--dry-run")});
  EXPECT_TRUE(Run.Out.contains(QStringLiteral("unchanged\tunchecked\tmodel.zip!model.Regional/arrays/top.ref\n")));
  EXPECT_TRUE(Run.Out.contains(QStringLiteral("unchanged\tunchecked\tbin.zip!solver.exe\n")));
}

TEST_F(UpdateCommands, TouchedAddedAndRemovedFilesAreBroughtInLine) {
  Create();
  SetTime(QStringLiteral("models/regional/run.wel"), Past.addSecs(10));  // more than 8.64 s later
  SetTime(QStringLiteral("models/regional/run.nam"), Past.addSecs(5));   // within the tolerance
  // Made with the default old time: a new file is found by its absence from the archive, not by
  // its age.
  Make(QStringLiteral("models/regional/new.oc"), "new");
  Make(QStringLiteral("bin/tool.exe"), "tool");
  ModelFiles << QStringLiteral("models/regional/new.oc");
  // bin/old.exe only leaves the layout; its source stays on disk. That is what "removed" means
  // here, as opposed to a file that is missing.
  BinFiles = QStringList{QStringLiteral("bin/solver.exe"), QStringLiteral("bin/tool.exe")};
  WriteLayout();

  // The order counts. run.nam is not listed, as its 5 seconds are within the tolerance, while the
  // 10 seconds of run.wel are not.
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "removed\tchecked\tbin.zip!old.exe",
                                        "absent\tchecked\tbin.zip!tool.exe",
                                        "changed\tchecked\tmodel.zip!model.Regional/run.wel",
                                        "absent\tchecked\tmodel.zip!model.Regional/new.oc",
                                        "changed\tchecked\twebrelease/meta.xml"}));

  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--delete-removed")});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  // The order differs from that of the dry run: readme.txt and meta.xml come after the changes to
  // the zips.
  EXPECT_EQ(Update.Out, QStringLiteral("deleted\tbin.zip!old.exe\nadded\tbin.zip!tool.exe\n"
                                       "replaced\tmodel.zip!model.Regional/run.wel\n"
                                       "added\tmodel.zip!model.Regional/new.oc\nreplaced\treadme.txt\n"
                                       "replaced\twebrelease/meta.xml\nDone\n"));
  // Back to the two standing differences, so a second update would find nothing else to do.
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "changed\tchecked\twebrelease/meta.xml"}));
  // The complete list also shows that no temporary file stayed behind and that the empty nonpublic
  // and extra data categories got no zip.
  EXPECT_EQ(ArchiveFiles(), (QStringList{"bin.zip", "georef.zip", "model.zip", "modelgeoref.txt", "readme.txt",
                                         "webrelease/meta.xml", "webrelease/thumb.png"}));
  ExpectZipsPassUnzipTest();

  // The readme has the listings of the new layout once, the metadata one entry per file.
  const QString Readme = QString::fromUtf8(ReadTestFile(Archive + QStringLiteral("/readme.txt")));
  // One occurrence shows that the readme was built anew from its source: listings added to the
  // archive's old readme would give the entries of the kept files twice.
  EXPECT_EQ(Readme.count(QStringLiteral("bin\\tool.exe:")), 1);
  EXPECT_EQ(Readme.count(QStringLiteral("bin\\old.exe:")), 0);
  // "stale" is gone, one entry per archive file stands in its place, meta.xml itself included, and
  // nondig and fees keep their positions.
  EXPECT_EQ(StdOrder(), (QStringList{"<nondig>", "modelgeoref.txt", "readme.txt", "bin.zip", "georef.zip", "model.zip",
                                      "meta.xml", "thumb.png", "<fees>"}));
  const QByteArray Metadata = ReadTestFile(Archive + QStringLiteral("/webrelease/meta.xml"));
  // Apart from the entries the metadata must be what the source says, with the second distinfo's
  // digital form still there.
  EXPECT_EQ(WithoutDigitalForms(Metadata), WithoutDigitalForms(SourceMetadata));
}

// With the default checks a file no longer in the layout leaves its category's zip, so that
// the listings describe exactly what the archive holds; kept on request, it is named.
TEST_F(UpdateCommands, RemovedFilesGoByDefaultAndAreNamedWhenKept) {
  Create();
  BinFiles = QStringList{QStringLiteral("bin/solver.exe")};
  WriteLayout();
  // Kept on request: the update names it and fails.
  EXPECT_EQ(RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--keep-removed"),
                          QStringLiteral("--delete-removed")})
                .ExitCode,
            2);
  // Marked unchecked: the dry run lists the file but the update will not act on it. Under
  // --delete-removed the same line reads checked.
  EXPECT_TRUE(Differences({QStringLiteral("--keep-removed")}).contains(QStringLiteral("removed\tunchecked\tbin.zip!old.exe")));
  const TProgramRun Keep = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--keep-removed")});
  // Exit code 1 although the update ran, because the archive holds a file its readme does not
  // describe. The contradictory pair of options above is refused as a usage error with 2.
  EXPECT_EQ(Keep.ExitCode, 1);
  EXPECT_TRUE(Keep.Out.contains(QStringLiteral("kept\tbin.zip!old.exe\n"))) << S(Keep.Out);
  EXPECT_TRUE(Keep.Err.contains(QStringLiteral("error: The archive is not in line with the layout: 1 file no longer in "
                                               "the layout stayed in the archive, undescribed in readme.txt: "
                                               "bin.zip!old.exe")))
      << S(Keep.Err);

  // With the default checks it leaves its category's zip, so that the listings describe
  // exactly what the archive holds.
  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  // No option is given here, so deletion is the default for a file inside a category's zip.
  EXPECT_TRUE(Update.Out.contains(QStringLiteral("deleted\tbin.zip!old.exe\n"))) << S(Update.Out);
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "changed\tchecked\twebrelease/meta.xml"}));
  const QString Readme = QString::fromUtf8(ReadTestFile(Archive + QStringLiteral("/readme.txt")));
  EXPECT_EQ(Readme.count(QStringLiteral("bin\\old.exe:")), 0);
  EXPECT_EQ(Readme.count(QStringLiteral("bin\\solver.exe:")), 1);
}

TEST_F(UpdateCommands, AMissingSourceStopsTheUpdateBeforeAnythingChanges) {
  Create();
  const QStringList Before = ArchiveFiles();
  // The bytes are kept as well as the names, since a rewritten zip would leave the list of files
  // the same.
  const QByteArray Zip = ReadTestFile(Archive + QStringLiteral("/model.zip"));
  // Missing on disk but still in the layout: the opposite of a removed file. The update must treat
  // it as an error and not delete the entry from model.zip.
  QFile::remove(Project + QStringLiteral("models/regional/run.wel"));
  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout});
  EXPECT_EQ(Update.ExitCode, 1);
  EXPECT_TRUE(Update.Err.contains(QStringLiteral("error: The file ")) && Update.Err.contains(QStringLiteral(" does not exist")))
      << S(Update.Err);
  EXPECT_EQ(ArchiveFiles(), Before);
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/model.zip")), Zip);
}

TEST_F(UpdateCommands, UnsafeZipEntriesAreListedAndLeftAlone) {
  Create();
  // georef.zip replaced by one holding names that lead out of the archive.
  const QString Georef = Archive + QStringLiteral("/georef.zip");
  QFile::remove(Georef);
  int Error = 0;
  // ZIP_CREATE makes a new zip, as the old one was just removed.
  zip_t* Zip = zip_open(QFile::encodeName(Georef).constData(), ZIP_CREATE, &Error);
  ASSERT_NE(Zip, nullptr);
  // One ordinary name, then one that climbs out of the folder, one absolute path and one with a
  // drive letter.
  for (const char* Name : {"outline.shp", "../../evil.txt", "/tmp/absolute.txt", "C:/drive.txt"}) {
    // libzip does not copy the buffer, and the last argument 0 tells it not to free it. A string
    // literal lives long enough: the data is read in zip_close.
    zip_source_t* Source = zip_source_buffer(Zip, "x", 1, 0);
    ASSERT_GE(zip_file_add(Zip, Name, Source, ZIP_FL_ENC_UTF_8), 0) << Name;
  }
  // libzip writes the file only on closing, so this must succeed before the program is run on it.
  ASSERT_EQ(zip_close(Zip), 0);
  WriteTestFile(Dir.filePath(QStringLiteral("evil.txt")), "outside");

  const TProgramRun DryRun = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--dry-run"),
                                           QStringLiteral("--delete-removed")});
  ASSERT_EQ(DryRun.ExitCode, 0) << S(DryRun.Err);
  for (const char* Name : {"../../evil.txt", "/tmp/absolute.txt", "C:/drive.txt"}) {
    // Unchecked in spite of --delete-removed: the entries are reported, with a warning on the
    // error output, but left out of what the update does.
    EXPECT_TRUE(DryRun.Out.contains(QStringLiteral("removed\tunchecked\tgeoref.zip!") + QLatin1String(Name) + QLatin1Char('\n')))
        << Name;
    EXPECT_TRUE(DryRun.Err.contains(QStringLiteral("warning: georef.zip!") + QLatin1String(Name))) << Name;
  }

  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--delete-removed")});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  QStringList Names;
  int Count = 0;
  zip_t* Read = zip_open(QFile::encodeName(Georef).constData(), ZIP_RDONLY, &Error);
  ASSERT_NE(Read, nullptr);
  Count = static_cast<int>(zip_get_num_entries(Read, 0));
  for (int I = 0; I < Count; ++I) {
    // The name belongs to libzip and ends with the open zip, so it is copied into a QString before
    // zip_discard.
    Names << QString::fromUtf8(zip_get_name(Read, static_cast<zip_uint64_t>(I), 0));
  }
  // Closes the zip without writing anything back.
  zip_discard(Read);
  Names.sort();
  // The three odd names are still there, and outline.dbf and outline.shx, which the replaced zip
  // lacked, have been added from the layout. Sorting goes by character code: full stop, slash,
  // capital C, small o.
  EXPECT_EQ(Names, (QStringList{"../../evil.txt", "/tmp/absolute.txt", "C:/drive.txt", "outline.dbf", "outline.shp",
                                "outline.shx"}));
  EXPECT_EQ(ReadTestFile(Dir.filePath(QStringLiteral("evil.txt"))), QByteArray("outside"));
  // Nothing new appeared beside the project folder either.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"evil.txt", "proj"}));
}

TEST_F(UpdateCommands, UpdateMetadataChecksCopiesAndWritesOneEntryPerFile) {
  Create();
  const TProgramRun NoDirectory = RunRavelstow({QStringLiteral("update-metadata"), Layout, QStringLiteral("--archive-dir"),
                                                Dir.filePath(QStringLiteral("none"))});
  EXPECT_EQ(NoDirectory.ExitCode, 1);
  // The whole error output is compared, so the command may print nothing besides this one line.
  EXPECT_EQ(NoDirectory.Err, QStringLiteral("error: The archive directory does not exist\n"));

  const TProgramRun NoFile = RunRavelstow({QStringLiteral("update-metadata"), Layout, QStringLiteral("--metadata"),
                                           Dir.filePath(QStringLiteral("missing.xml"))});
  EXPECT_EQ(NoFile.ExitCode, 1);
  EXPECT_EQ(NoFile.Err, QStringLiteral("error: The metadata file %1 does not exist\n")
                            .arg(QDir::toNativeSeparators(Dir.filePath(QStringLiteral("missing.xml")))));

  // Another metadata file: copied into webrelease under its own name; that copy receives
  // the entries, one per file of the archive.
  WriteTestFile(Dir.filePath(QStringLiteral("other/zz.xml")), SourceMetadata);
  const TProgramRun Other = RunRavelstow({QStringLiteral("update-metadata"), Layout, QStringLiteral("--metadata"),
                                          Dir.filePath(QStringLiteral("other/zz.xml")), QStringLiteral("--url-root"),
                                          QStringLiteral("https://data.example.org/releases")});
  ASSERT_EQ(Other.ExitCode, 0) << S(Other.Err);
  EXPECT_EQ(Other.Out, QStringLiteral("Done\n"));
  const QByteArray Written = ReadTestFile(Archive + QStringLiteral("/webrelease/zz.xml"));
  // The archive now has eight files, zz.xml next to the meta.xml from create, so there are ten
  // children: eight entries plus nondig and fees.
  EXPECT_EQ(StdOrder(QStringLiteral("zz.xml")).size(), ArchiveFiles().size() + 2);
  // The address is the given root, the name of the archive folder and the path inside it. The root
  // on the command line wins over the one in the settings file.
  EXPECT_TRUE(Written.contains("<networkr>https://data.example.org/releases/archive/webrelease/zz.xml</networkr>"));
  EXPECT_EQ(WithoutDigitalForms(Written), WithoutDigitalForms(SourceMetadata));
  // The entries go into the copy; the file the user named stays as it was.
  EXPECT_EQ(ReadTestFile(Dir.filePath(QStringLiteral("other/zz.xml"))), QByteArray(SourceMetadata));
}

namespace {

// Every file below a folder with its content, and every folder, to see that nothing changed.
QMap<QString, QByteArray> Snapshot(const QString& AFolder) {
  QMap<QString, QByteArray> Result;
  // Folders and hidden files count too, so a folder created and left empty or a forgotten
  // temporary file makes two snapshots differ.
  QDirIterator It(AFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString Path = It.next();
    const QString Relative = QDir(AFolder).relativeFilePath(Path);
    // A folder has no bytes to read, so a fixed text stands for it; the map then notices when it
    // appears, disappears or becomes a file.
    Result.insert(Relative, It.fileInfo().isDir() ? QByteArray("<folder>") : ReadTestFile(Path));
  }
  return Result;
}

}  // namespace

// Without a real download root, or with a record that does not read, update and
// update-metadata stop before they change anything.
TEST_F(UpdateCommands, ThePlaceholderRootAndAMalformedRecordStopTheUpdatesFirst) {
  Create();
  // Gives the update real work to do. Without a changed source the archive would stay the same
  // even if the command had not stopped early.
  Make(QStringLiteral("bin/solver.exe"), "changed\r\n", QDateTime::currentDateTimeUtc());
  const QMap<QString, QByteArray> Before = Snapshot(Archive);
  // Without the settings file the built-in download root applies, which the commands refuse.
  QFile::remove(Settings);
  for (const QStringList& Command : {QStringList{QStringLiteral("update"), Layout},
                                     QStringList{QStringLiteral("update-metadata"), Layout}}) {
    const TProgramRun Run = RunRavelstow(Command);
    EXPECT_EQ(Run.ExitCode, 1) << S(Command.join(' '));
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("placeholder"))) << S(Run.Err);
    // The message has to name the option that solves the problem as well as the cause.
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("--url-root"))) << S(Run.Err);
    EXPECT_EQ(Snapshot(Archive), Before) << S(Command.join(' '));
  }
  Make(QStringLiteral("web/meta.xml"), "<metadata>\r\n<idinfo>\r\n</metadata>\r\n");
  // A root is given this time, so the commands get past that check and it is the record that stops
  // them.
  for (const QStringList& Command :
       {QStringList{QStringLiteral("update"), Layout, QStringLiteral("--url-root"), QStringLiteral("https://a.example.org")},
        QStringList{QStringLiteral("update-metadata"), Layout, QStringLiteral("--url-root"),
                    QStringLiteral("https://a.example.org")}}) {
    const TProgramRun Run = RunRavelstow(Command);
    EXPECT_EQ(Run.ExitCode, 1) << S(Command.join(' '));
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("meta.xml: line 3: "))) << S(Run.Err);
    EXPECT_EQ(Snapshot(Archive), Before) << S(Command.join(' '));
  }
}

// A folder that is no archive of the layout (a copy of the project, a folder without
// readme.txt) is refused by every command that changes an archive, before anything changes.
TEST_F(UpdateCommands, CommandsThatChangeAnArchiveRefuseAFolderThatIsNotOne) {
  Create();
  // A copy of the project with a readme at its top and a georef folder of its own.
  const QString Copy = Dir.filePath(QStringLiteral("copy"));
  // readme.txt, bin and georef are names the layout accepts at the top, so the copy looks like an
  // archive at first sight. docs, layout.asxml and models give it away, and the message lists
  // exactly those three.
  for (const char* File : {"readme.txt", "layout.asxml", "georef/outline.shp", "bin/solver.exe", "models/regional/run.nam",
                           "docs/readme.txt"}) {
    WriteTestFile(Copy + QLatin1Char('/') + QLatin1String(File), QByteArray("copy of ") + File);
  }
  const QString NoReadme = Dir.filePath(QStringLiteral("noreadme"));
  WriteTestFile(NoReadme + QStringLiteral("/bin/solver.exe"), "exe");

  // The first word is the command and the rest are options, because the layout and --archive-dir
  // are put between them below. The dry run is refused as well, although it would write nothing.
  const QList<QStringList> Commands{{QStringLiteral("update")},
                                    {QStringLiteral("update"), QStringLiteral("--delete-removed")},
                                    {QStringLiteral("update"), QStringLiteral("--dry-run")},
                                    {QStringLiteral("update-readme")},
                                    {QStringLiteral("update-metadata")}};
  // Each folder with the complete error output expected, which is the same for all the commands.
  const QList<QPair<QString, QString>> Folders{
      {Copy, QStringLiteral("error: The directory %1 is not an archive of this layout: it holds docs, layout.asxml, "
                            "models at its top, which the layout does not place there, so it is left as it is\n")
                 .arg(QDir::toNativeSeparators(Copy))},
      {NoReadme, QStringLiteral("error: The directory %1 is not an archive: it has no readme.txt at its top, so it "
                                "is left as it is\n")
                     .arg(QDir::toNativeSeparators(NoReadme))}};
  for (const auto& Folder : Folders) {
    // Taken once per folder: since no command may change it, the same snapshot serves for all of
    // them.
    const QMap<QString, QByteArray> Before = Snapshot(Folder.first);
    for (const QStringList& Command : Commands) {
      const TProgramRun Run = RunRavelstow(
          QStringList{Command.first(), Layout, QStringLiteral("--archive-dir"), Folder.first} + Command.mid(1));
      EXPECT_EQ(Run.ExitCode, 1) << S(Command.join(' ')) << S(Run.Err);
      EXPECT_EQ(Run.Err, Folder.second) << S(Command.join(' '));
      EXPECT_EQ(Snapshot(Folder.first), Before) << S(Command.join(' '));
    }
  }

  // The archive itself, with what the builder leaves at its top, is one.
  WriteTestFile(Archive + QStringLiteral("/SkippedFiles.txt"), "\"Skipped file\" \"Archive location\" \"Zip file\"\r\n");
  // A hidden part file of this name at the top must not make the archive count as a foreign
  // folder, and neither must SkippedFiles.txt.
  WriteTestFile(Archive + QStringLiteral("/.ravelstow-0a1b2c3d.part"), "half a zip");
  const TProgramRun DryRun = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--dry-run")});
  EXPECT_EQ(DryRun.ExitCode, 0) << S(DryRun.Err);
  EXPECT_EQ(RunRavelstow({QStringLiteral("update-readme"), Layout}).ExitCode, 0);
}

// A name holding control characters is quoted with them escaped (\xNN), so that it cannot
// break the message's line or steer the terminal: the folder's own path and the names found at
// its top, in the refusal of the update and in the check of an unfinished archive.
TEST_F(UpdateCommands, NamesWithControlCharactersAreShownEscaped) {
  // The escape character sits in the folder's own name. The hex escape ends before the p, which is
  // no hex digit.
  const QString Folder = Dir.filePath(QStringLiteral("co\x1bpy"));
  WriteTestFile(Folder + QStringLiteral("/readme.txt"), "readme");
  WriteTestFile(Folder + QStringLiteral("/bell\x07"), "x");
  WriteTestFile(Folder + QStringLiteral("/two\nlines"), "x");
  // The doubled backslash gives the visible text \x1B, which is what the message has to show in
  // place of the control character.
  const QString Shown = QDir::toNativeSeparators(Dir.filePath(QStringLiteral("co\\x1Bpy")));
  const TProgramRun Update =
      RunRavelstow({QStringLiteral("update-readme"), Layout, QStringLiteral("--archive-dir"), Folder});
  EXPECT_EQ(Update.ExitCode, 1);
  // Only the two names the layout does not place there are listed, not readme.txt. The line feed
  // becomes \x0A, so the message stays on one line.
  EXPECT_EQ(Update.Err, QStringLiteral("error: The directory %1 is not an archive of this layout: it holds bell\\x07, "
                                       "two\\x0Alines at its top, which the layout does not place there, so it is "
                                       "left as it is\n")
                            .arg(Shown));

  // This marker makes check report an unfinished archive. The check then lists what the folder
  // holds, this time with readme.txt but without the marker itself.
  WriteTestFile(Folder + QStringLiteral("/.ravelstow-unfinished"), "create\n");
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), Layout, QStringLiteral("--archive-dir"), Folder});
  EXPECT_EQ(Check.ExitCode, 1);
  EXPECT_TRUE(Check.Out.contains(
      QStringLiteral("The archive directory %1 holds an unfinished archive: a create into it did not end. It holds "
                     "bell\\x07, readme.txt, two\\x0Alines\n")
          .arg(Shown)))
      << S(Check.Out);
  // The raw characters may not occur anywhere in the output. The line feed is left out of this
  // test, as ordinary output ends its lines with it.
  for (const QString& Output : {Update.Err, Check.Out, Check.Err}) {
    EXPECT_FALSE(Output.contains(QChar(0x1b)) || Output.contains(QChar(0x07))) << S(Output);
  }
}

// --delete-removed deletes inside the places the categories own, never the archive's own
// files at its top.
TEST_F(UpdateCommands, DeleteRemovedDeletesOnlyInsideTheCategoriesPlaces) {
  Create();
  // The archive's modelgeoref.txt now has no source in the layout, just like bin/old.exe, but it
  // lies at the top and not in a category's zip.
  WithModelGeoref = false;
  BinFiles = QStringList{QStringLiteral("bin/solver.exe")};
  WriteLayout();
  const QByteArray ModelGeoref = ReadTestFile(Archive + QStringLiteral("/modelgeoref.txt"));
  EXPECT_TRUE(Differences().contains(QStringLiteral("removed\tunchecked\tmodelgeoref.txt")));
  // The option does not change the mark for the file at the top, while the next check shows that
  // it does apply to old.exe in the same run.
  EXPECT_TRUE(Differences({QStringLiteral("--delete-removed")}).contains(QStringLiteral("removed\tunchecked\tmodelgeoref.txt")));
  EXPECT_TRUE(Differences({QStringLiteral("--delete-removed")}).contains(QStringLiteral("removed\tchecked\tbin.zip!old.exe")));

  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--delete-removed")});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  EXPECT_TRUE(Update.Out.contains(QStringLiteral("deleted\tbin.zip!old.exe\n"))) << S(Update.Out);
  // Still there with its content, although the update succeeded and deleted old.exe.
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/modelgeoref.txt")), ModelGeoref);
}

// update-readme whose archive directory is the folder of the project's readme: the readme
// would be copied onto itself and grow by the listings on every run.
TEST_F(UpdateCommands, TheProjectsOwnReadmeIsNeverTheTarget) {
  // Both names are ones the layout places at the top, so the folder passes for an archive and the
  // check for the project's own files has to catch it.
  const QString Docs = Project + QStringLiteral("docs");  // holds readme.txt and modelgeoref.txt only
  const QByteArray Readme = ReadTestFile(Docs + QStringLiteral("/readme.txt"));
  const QMap<QString, QByteArray> Before = Snapshot(Docs);
  const TProgramRun Run = RunRavelstow({QStringLiteral("update-readme"), Layout, QStringLiteral("--archive-dir"), Docs});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err, QStringLiteral("error: The readme.txt of the layout, %1, is the readme.txt of the archive "
                                    "directory; the archive directory must be another folder\n")
                         .arg(QDir::toNativeSeparators(Docs + QStringLiteral("/readme.txt"))));
  // The readme must not have grown by even one listing.
  EXPECT_EQ(ReadTestFile(Docs + QStringLiteral("/readme.txt")), Readme);

  // Nor does update write into it.
  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout, QStringLiteral("--archive-dir"), Docs});
  EXPECT_EQ(Update.ExitCode, 1);
  EXPECT_TRUE(Update.Err.contains(QStringLiteral("holds the layout's own file"))) << S(Update.Err);
  // Covers modelgeoref.txt too, which is also both a source and a file of this folder.
  EXPECT_EQ(Snapshot(Docs), Before);
}

// Files added later to nonpublic and to a user category are packed as create packs them, so
// update and create make one archive.
TEST_F(UpdateCommands, UpdatePacksTheFoldersCreatePacks) {
  Create();
  Make(QStringLiteral("private/contacts.txt"), "names");
  Make(QStringLiteral("data/wells.csv"), "wells");
  // Create ran while both categories were empty, so the update has to make their zips from
  // nothing.
  NonPublic = QStringLiteral("private/contacts.txt");
  Extra = QStringLiteral("data/wells.csv");
  WriteLayout();
  const TProgramRun Update = RunRavelstow({QStringLiteral("update"), Layout});
  ASSERT_EQ(Update.ExitCode, 0) << S(Update.Err);
  // The category "extra data" becomes extra_data.zip, with an underscore for the space.
  EXPECT_EQ(ArchiveFiles(), (QStringList{"bin.zip", "extra_data.zip", "georef.zip", "model.zip", "modelgeoref.txt",
                                         "nonpublic.zip", "readme.txt", "webrelease/meta.xml", "webrelease/thumb.png"}));
  ExpectZipsPassUnzipTest();

  // The same layout created afresh gives the same files.
  const QString Fresh = Dir.filePath(QStringLiteral("fresh"));
  QDir().mkpath(Fresh);
  ASSERT_EQ(RunRavelstow({QStringLiteral("create"), Layout, QStringLiteral("--yes"), QStringLiteral("--archive-dir"), Fresh})
                .ExitCode,
            0);
  // Still asks about the updated archive, since Archive has not been switched to the fresh one
  // yet.
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "changed\tchecked\twebrelease/meta.xml"}));
  const QStringList Updated = ArchiveFiles();
  // ArchiveFiles reads this member, so the list of the updated archive has to be taken before the
  // switch. Names are compared here, not contents.
  Archive = Fresh;
  EXPECT_EQ(ArchiveFiles(), Updated);
}

// A changed source that cannot be read is not stored: the rest is done, and the update says
// what was left out and fails.
TEST_F(UpdateCommands, AFileThatCouldNotBeStoredFailsTheUpdate) {
  // File modes do not bind root, so the unreadable file would be read after all and the test would
  // prove nothing.
  if (!CanRunBoundByFileModes()) {
    GTEST_SKIP() << "runs as root without setpriv, whom file modes do not stop";
  }
  Create();
  // Both files are well past the tolerance. One can be stored and the other cannot, which shows
  // that a failure does not stop the rest.
  SetTime(QStringLiteral("models/regional/run.wel"), Past.addSecs(60));
  SetTime(QStringLiteral("bin/solver.exe"), Past.addSecs(60));
  // An empty configuration folder for the restricted run; the download root is therefore given on
  // the command line.
  const QString Config = Dir.filePath(QStringLiteral("config"));
  QDir().mkpath(Config);
  OpenToEveryone(Dir.path());
  // Takes away all permissions, after the tree was opened to everyone: in the other order the
  // opening could give them back.
  ASSERT_TRUE(QFile::setPermissions(Project + QStringLiteral("models/regional/run.wel"), QFileDevice::Permissions()));

  const TProgramRun Update = RunRavelstowBoundByFileModes(
      {QStringLiteral("update"), Layout, QStringLiteral("--url-root"), QStringLiteral("https://files.example.org/releases")},
      Config);
  EXPECT_EQ(Update.ExitCode, 1) << S(Update.Out) << S(Update.Err);
  EXPECT_TRUE(Update.Out.contains(QStringLiteral("replaced\tbin.zip!solver.exe\n"))) << S(Update.Out);
  // The third field carries the reason from the system.
  EXPECT_TRUE(Update.Out.contains(QStringLiteral("not stored\tmodel.zip!model.Regional/run.wel\tPermission denied\n")))
      << S(Update.Out);
  EXPECT_TRUE(Update.Err.endsWith(QStringLiteral("error: The archive is not in line with the layout: 1 file was not "
                                                 "stored or not replaced: model.zip!model.Regional/run.wel "
                                                 "(Permission denied)\n")))
      << S(Update.Err);
  // Readable again, so the dry run below and the removal of the directory meet an ordinary file.
  QFile::setPermissions(Project + QStringLiteral("models/regional/run.wel"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // solver.exe is in line, while run.wel is still reported as changed: its old entry stayed in the
  // zip, and a later update will pick it up.
  EXPECT_EQ(Differences(), (QStringList{"changed\tchecked\treadme.txt", "changed\tchecked\tmodel.zip!model.Regional/run.wel",
                                        "changed\tchecked\twebrelease/meta.xml"}));
}

// Nothing is written through a link inside the archive directory: a readme.txt, a metadata
// file or a webrelease folder that is a link to something elsewhere is refused, naming the
// link, and what it points to stays as it was. Run as a user whom file modes bind, with the
// link's target writable by that user.
TEST_F(UpdateCommands, NothingIsWrittenThroughALinkInsideTheArchive) {
  if (!CanRunBoundByFileModes()) {
    GTEST_SKIP() << "runs as root without setpriv, whom file modes do not stop";
  }
  Create();
  const QString Outside = Dir.filePath(QStringLiteral("outside"));
  WriteTestFile(Outside + QStringLiteral("/victim.txt"), "not the archive's\r\n");
  // This folder has the same file names as webrelease, so when it is linked in its place nothing
  // but the link itself is a reason to refuse.
  WriteTestFile(Outside + QStringLiteral("/web/meta.xml"), SourceMetadata);
  WriteTestFile(Outside + QStringLiteral("/web/thumb.png"), "png");
  const QString Config = Dir.filePath(QStringLiteral("config"));
  QDir().mkpath(Config);
  const QString Url = QStringLiteral("https://files.example.org/releases");
  struct TCase {
    QString Link;    // in the archive
    QString Target;  // what it points to
    QStringList Args;
  };
  // Pairs each link with a command that would write through it. readme.txt and meta.xml are tried
  // with update as well as with their own command; webrelease is a link to a whole folder, so
  // there the link is a parent of the file to be written.
  const QList<TCase> Cases{
      {QStringLiteral("readme.txt"), Outside + QStringLiteral("/victim.txt"), {QStringLiteral("update-readme"), Layout}},
      {QStringLiteral("readme.txt"), Outside + QStringLiteral("/victim.txt"),
       {QStringLiteral("update"), Layout, QStringLiteral("--url-root"), Url}},
      {QStringLiteral("webrelease/meta.xml"), Outside + QStringLiteral("/web/meta.xml"),
       {QStringLiteral("update-metadata"), Layout, QStringLiteral("--url-root"), Url}},
      {QStringLiteral("webrelease"), Outside + QStringLiteral("/web"),
       {QStringLiteral("update-metadata"), Layout, QStringLiteral("--url-root"), Url}},
      {QStringLiteral("webrelease/meta.xml"), Outside + QStringLiteral("/web/meta.xml"),
       {QStringLiteral("update"), Layout, QStringLiteral("--url-root"), Url}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(S(Case.Link + QLatin1Char(' ') + Case.Args.first()));
    const QString Link = Archive + QLatin1Char('/') + Case.Link;
    const QString Kept = Dir.filePath(QStringLiteral("kept"));  // the archive's own, meanwhile
    // Moved aside rather than deleted, because the next cases need the archive complete, and some
    // use the same path again.
    ASSERT_TRUE(QFile::rename(Link, Kept));
    ASSERT_TRUE(QFile::link(Case.Target, Link));
    OpenToEveryone(Dir.path());
    // Taken after the tree was opened and just before the run, so it holds the state the command
    // finds.
    const QMap<QString, QByteArray> Before = Snapshot(Outside);
    const TProgramRun Run = RunRavelstowBoundByFileModes(Case.Args, Config);
    EXPECT_EQ(Run.ExitCode, 1) << S(Run.Out);
    // The message has to name both ends, the link in the archive and what it points to.
    EXPECT_TRUE(Run.Err.contains(QStringLiteral("%1 is a symbolic link to %2; nothing is written through a link")
                                     .arg(QDir::toNativeSeparators(Link), QDir::toNativeSeparators(Case.Target))))
        << S(Run.Err);
    EXPECT_EQ(Snapshot(Outside), Before);
    // Removes the link and not its target. It must go first, as QFile::rename does not replace an
    // existing file.
    ASSERT_TRUE(QFile::remove(Link));
    ASSERT_TRUE(QFile::rename(Kept, Link));
  }
}
