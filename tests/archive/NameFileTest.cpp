// Reading name files: the files a run reads and writes, with their roles; the name files that
// are refused; the name files of the examples.
#include "io/NameFileUnit.h"
#include "project/ModelFilesUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "PathHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <utility>
#include <vector>

namespace {

using TFiles = std::vector<std::pair<const char*, const char*>>;  // relative path, content

// Files are written below a temporary folder under their relative paths, and NameFile is the one
// of them that is read. What Expected calls missing is left out of Files, such as run/gone.wel.
struct TShape {
  const char* Name;
  TFiles Files;
  const char* NameFile;
  TNameFileKind Kind;
  const char* ModelName;
  // One line per file reached: relative path, role, file type, found or missing.
  QStringList Expected;
};

// A reading as lines "path TAB role TAB type TAB found|missing", paths relative to AFolder.
QStringList Dump(const TNameFileReading& AReading, const QString& AFolder) {
  QStringList Lines;
  const QDir Folder(AFolder);
  for (const TNameFileEntry& Entry : AReading.Files) {
    // relativeFilePath makes the lines independent of the temporary folder; a file outside AFolder
    // comes out with dots, as ../flow/f.dis does. The order of the reading is kept, so a
    // comparison tests it too.
    Lines.append(Folder.relativeFilePath(Entry.Path) + QLatin1Char('\t') + NameFileRoleText(Entry.Role) +
                 QLatin1Char('\t') + Entry.FileType + QLatin1Char('\t') +
                 (Entry.Exists ? QStringLiteral("found") : QStringLiteral("missing")));
  }
  return Lines;
}

QString L(const char* AText) { return QString::fromUtf8(AText); }

// In the classic shape the DATA lines show how a role is chosen: start.dat is OLD and is read,
// a.cbc is REPLACE and a.txt is NEW and both are written, a.hsave sits on unit 30, which the
// output control names in HEAD SAVE UNIT 30, obs.hob_out falls to the extension rules, and
// plain.dat, with none of these, counts as a model file. Files found through OPEN/CLOSE come after
// all lines of the name file; the keyword may be in either letter case, and a backslash separates
// folders, so arrays\rate1.arr is found as arrays/rate1.arr.
const std::vector<TShape>& Shapes() {
  // The table is built once, on the first call. In the simulation shape each file is followed at
  // once by the files it names, and paths count from the folder of simulation.nam even inside
  // m2/m2.nam, where m2/m2.dis means sim/m2/m2.dis. Some files are expected though no line names
  // them: simulation.lst, t.mplog, SOLUTEX.CNF and SOLUTEX001.UCN, while SOLUTEX_notes.txt beside
  // the last two must stay out. coast.nam has the form of a classic name file, but with its VDF
  // and BTN lines it is expected as nkVariableDensity.
  static const std::vector<TShape> Table = {
      {"classic with comments, statuses, output control and OPEN/CLOSE arrays",
       {{"run/a.nam",
         "# a comment\r\n"
         "LIST      7  a.lst\r\n"
         "\r\n"
         "BAS6      8  a.bas\r\n"
         "  # an indented comment\r\n"
         "DIS      11  'sub dir/a.dis'\r\n"
         "RCH      12  a.rch\r\n"
         "OC       13  a.oc\r\n"
         "WEL      14  gone.wel\r\n"
         "GLOBAL    9  a.glo\r\n"
         "DATA(BINARY)  30  a.hsave\r\n"
         "DATA(BINARY)  31  a.cbc  replace\r\n"
         "DATA     32  start.dat  OLD\r\n"
         "DATA     33  a.txt  NEW\r\n"
         "DATA     34  obs.hob_out\r\n"
         "DATA     35  plain.dat\r\n"},
        {"run/a.lst", "listing"},
        {"run/a.bas", "basic"},
        {"run/sub dir/a.dis", "dis"},
        {"run/a.rch", "# recharge\n 1 0\nOPEN/CLOSE arrays\\rate1.arr 1.0 (FREE) 3\n  open/close rate2.arr 1.0\n"
                      "INTERNAL 1.0 (FREE) 3\n"},
        {"run/arrays/rate1.arr", "1"},
        {"run/a.oc", "HEAD SAVE UNIT 30\nCOMPACT BUDGET\nPERIOD 1 STEP 1\n  SAVE HEAD\n"},
        {"run/a.glo", "g"},
        {"run/a.hsave", "h"},
        {"run/a.cbc", "c"},
        {"run/start.dat", "s"},
        {"run/obs.hob_out", "o"},
        {"run/plain.dat", "p"}},
       "run/a.nam",
       nkFlowModel,
       "a",
       {L("a.nam\tmodel\tname file\tfound"),
        L("a.lst\toutput\tLIST\tfound"),
        L("a.bas\tmodel\tBAS6\tfound"),
        L("sub dir/a.dis\tmodel\tDIS\tfound"),
        L("a.rch\tmodel\tRCH\tfound"),
        L("a.oc\tmodel\tOC\tfound"),
        L("gone.wel\tmodel\tWEL\tmissing"),
        L("a.glo\toutput\tGLOBAL\tfound"),
        L("a.hsave\toutput\tDATA(BINARY)\tfound"),  // the unit output control saves heads to
        L("a.cbc\toutput\tDATA(BINARY)\tfound"),
        L("start.dat\tmodel\tDATA\tfound"),
        L("a.txt\toutput\tDATA\tmissing"),
        L("obs.hob_out\toutput\tDATA\tfound"),  // by the extension rules
        L("plain.dat\tmodel\tDATA\tfound"),
        L("arrays/rate1.arr\tmodel\tRCH OPEN/CLOSE\tfound"),
        L("rate2.arr\tmodel\tRCH OPEN/CLOSE\tmissing")}},

      {"simulation with two models, an exchange, output control and observations",
       {{"sim/simulation.nam",
         "BEGIN OPTIONS\n  CONTINUE\nEND OPTIONS\n"
         "# the time steps\n"
         "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n"
         "BEGIN MODELS\n  gwf6  m1.nam  m1\n  GWF6  m2/m2.nam  m2\nEND MODELS\n"
         "BEGIN EXCHANGES\n  GWF6-GWF6  m1m2.exg  m1  m2\nEND EXCHANGES\n"
         "BEGIN SOLUTIONGROUP 1\n  MXITER 1\n  IMS6  sim.ims  m1 m2\nEND SOLUTIONGROUP\n"},
        {"sim/sim.tdis", "BEGIN PERIODDATA\n 1.0 1 1.0\nEND PERIODDATA\n"},
        {"sim/m1.nam",
         "BEGIN OPTIONS\n  LIST  m1.list\nEND OPTIONS\n"
         "BEGIN PACKAGES\n  DIS6  m1.dis  dis\n  NPF6  m1.npf\n  OC6  m1.oc\nEND PACKAGES\n"},
        {"sim/m1.dis", "BEGIN GRIDDATA\n  top\n    CONSTANT 10.0\nEND GRIDDATA\n"},
        {"sim/m1.npf", "BEGIN GRIDDATA\n  k\n    OPEN/CLOSE  m1.k.arr  FACTOR 1.0\nEND GRIDDATA\n"},
        {"sim/m1.k.arr", "1.0"},
        {"sim/m1.oc",
         "BEGIN OPTIONS\n  BUDGET FILEOUT m1.cbc\n  HEAD FILEOUT m1.hds\nEND OPTIONS\n"},
        {"sim/m1.hds", "h"},
        {"sim/m1.list", "l"},
        {"sim/m2/m2.nam", "BEGIN PACKAGES\n  DIS6  m2/m2.dis\n  CHD6  m2/m2.chd\nEND PACKAGES\n"},
        {"sim/m2/m2.dis", "d"},
        {"sim/m2/m2.chd",
         "BEGIN OPTIONS\n  TS6 FILEIN m2/m2.ts\n  OBS6 FILEIN m2/m2.obs\nEND OPTIONS\n"},
        {"sim/m2/m2.ts", "BEGIN ATTRIBUTES\nEND ATTRIBUTES\n"},
        {"sim/m2/m2.obs", "BEGIN CONTINUOUS FILEOUT m2/m2.obs.csv\n  h1 HEAD 1 1 1\nEND CONTINUOUS\n"},
        {"sim/m1m2.exg", "BEGIN OPTIONS\n  MVR6 FILEIN m1m2.mvr\nEND OPTIONS\n"},
        {"sim/m1m2.mvr", "m"},
        {"sim/sim.ims", "i"},
        {"sim/simulation.lst", "l"}},
       "sim/simulation.nam",
       nkSimulation,
       "sim",
       {L("simulation.nam\tmodel\tsimulation name file\tfound"),
        L("sim.tdis\tmodel\tTDIS6\tfound"),
        L("m1.nam\tmodel\tGWF6\tfound"),
        L("m1.list\toutput\tLIST\tfound"),
        L("m1.dis\tmodel\tDIS6\tfound"),
        L("m1.npf\tmodel\tNPF6\tfound"),
        L("m1.k.arr\tmodel\tNPF6 OPEN/CLOSE\tfound"),
        L("m1.oc\tmodel\tOC6\tfound"),
        L("m1.cbc\toutput\tOC6 BUDGET FILEOUT\tmissing"),
        L("m1.hds\toutput\tOC6 HEAD FILEOUT\tfound"),
        L("m2/m2.nam\tmodel\tGWF6\tfound"),
        L("m2/m2.dis\tmodel\tDIS6\tfound"),
        L("m2/m2.chd\tmodel\tCHD6\tfound"),
        L("m2/m2.ts\tmodel\tCHD6 TS6 FILEIN\tfound"),
        L("m2/m2.obs\tmodel\tCHD6 OBS6 FILEIN\tfound"),
        L("m2/m2.obs.csv\toutput\tOBS6 CONTINUOUS FILEOUT\tmissing"),
        L("m1m2.exg\tmodel\tGWF6-GWF6\tfound"),
        L("m1m2.mvr\tmodel\tGWF6-GWF6 MVR6 FILEIN\tfound"),
        L("sim.ims\tmodel\tIMS6\tfound"),
        L("simulation.lst\toutput\tLIST\tfound")}},

      {"Trackwell simulation file with its name file",
       {{"pt/t.mpsim",
         "# backward tracking\nt.mpn\nt.mplst\n2  2  1  1  0  0\nt.endpoint\nt.pathline\n1\n2  1  121.0\nt.sloc\n"},
        {"pt/t.mpn", "# Trackwell name file\nMPBAS 21 t.mpbas\nDIS 22 ..\\flow\\f.dis\nHEAD 23 ../flow/f.hds\n"
                     "BUDGET 24 ../flow/f.cbc\n"},
        {"pt/t.mpbas", "b"},
        {"flow/f.dis", "d"},
        {"flow/f.hds", "h"},
        {"pt/t.endpoint", "e"},
        {"pt/t.sloc", "s"},
        {"pt/t.mplog", "log"}},
       "pt/t.mpsim",
       nkTrackwellSimulation,
       "t_Trackwell",
       {L("t.mpsim\tmodel\tTrackwell simulation file\tfound"),
        L("t.mpn\tmodel\tTrackwell name file\tfound"),
        L("t.mplst\toutput\tLIST\tmissing"),
        L("t.endpoint\toutput\tsimulation output\tfound"),
        L("t.pathline\toutput\tsimulation output\tmissing"),
        L("t.sloc\tmodel\tstarting locations\tfound"),
        L("t.mpbas\tmodel\tMPBAS\tfound"),
        L("../flow/f.dis\tmodel\tDIS\tfound"),
        L("../flow/f.hds\toutput\tHEAD\tfound"),
        L("../flow/f.cbc\toutput\tBUDGET\tmissing"),
        L("t.mplog\toutput\tLOG\tfound")}},

      {"SOLUTEX name file with its outputs under fixed names",
       {{"tr/Plume.mt_nam", "LIST 16 plume.mls\nFTL 10 plume.ftl\nBTN 31 plume.btn\n"},
        {"tr/plume.btn", "b"},
        {"tr/plume.ftl", "f"},
        {"tr/SOLUTEX001.UCN", "u"},
        {"tr/SOLUTEX.CNF", "c"},
        {"tr/SOLUTEX_notes.txt", "not written by the run"}},
       "tr/Plume.mt_nam",
       nkSolutex,
       "Plume_SOLUTEX",
       {L("Plume.mt_nam\tmodel\tSOLUTEX name file\tfound"),
        L("plume.mls\toutput\tLIST\tmissing"),
        L("plume.ftl\toutput\tFTL\tfound"),
        L("plume.btn\tmodel\tBTN\tfound"),
        L("SOLUTEX.CNF\toutput\tSOLUTEX output\tfound"),
        L("SOLUTEX001.UCN\toutput\tSOLUTEX output\tfound")}},

      {"variable-density classic name file",
       {{"vd/coast.nam", "LIST 7 coast.lst\nBAS6 1 coast.bas\nVDF 2 coast.vdf\nBTN 3 coast.btn\n"},
        {"vd/coast.bas", "b"}},
       "vd/coast.nam",
       nkVariableDensity,
       "coast",
       {L("coast.nam\tmodel\tvariable-density name file\tfound"),
        L("coast.lst\toutput\tLIST\tmissing"),
        L("coast.bas\tmodel\tBAS6\tfound"),
        L("coast.vdf\tmodel\tVDF\tmissing"),
        L("coast.btn\tmodel\tBTN\tmissing")}},
  };
  return Table;
}

TExtensionRules& DefaultRules() {
  static TExtensionRules Rules;
  // The initializer of this static runs the setup once, at the first call, so the tests share one
  // filled rule set. They share it by reference: a change made by one test would be seen by those
  // after it.
  static const bool Ready = [] {
    Rules.SetDefaultExtensions();
    Rules.InitializeDescriptionSearchObjects();
    return true;
  }();
  (void)Ready;
  return Rules;
}

}  // namespace

TEST(NameFile, ShapesGiveTheirFilesWithRolesAndTypes) {
  for (const TShape& Shape : Shapes()) {
    SCOPED_TRACE(Shape.Name);
    QTemporaryDir Dir;
    for (const auto& [Relative, Content] : Shape.Files) {
      // No folder is made here, so subfolders such as run/arrays are left to WriteTestFile.
      WriteTestFile(Dir.filePath(QString::fromUtf8(Relative)), Content);
    }
    const QString NameFile = Dir.filePath(QString::fromUtf8(Shape.NameFile));
    const TNameFileReading Reading = ReadNameFile(NameFile, &DefaultRules());
    EXPECT_EQ(Reading.Kind, Shape.Kind);
    EXPECT_EQ(S(Reading.ModelName), Shape.ModelName);
    // Lists compare by position, so a file in the wrong place, listed twice or left out fails just
    // as a wrong role does. Paths count from the folder of the name file, not from Dir.
    EXPECT_EQ(Dump(Reading, QFileInfo(NameFile).absolutePath()), Shape.Expected);
  }
}

TEST(NameFile, WithoutRulesADataFileOutsideOutputControlIsRead) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("a.nam")), "LIST 7 a.lst\nDATA 30 obs.hob_out\n");
  const TNameFileReading Reading = ReadNameFile(Dir.filePath(QStringLiteral("a.nam")));
  ASSERT_EQ(Reading.Files.size(), 3u);
  // Files[0] is the name file itself and Files[1] the listing, so Files[2] is obs.hob_out. With no
  // OC line and no status to go by, it falls to the model role; the default rules turn the same
  // file into an output.
  EXPECT_EQ(Reading.Files[2].Role, nrModel);
  EXPECT_EQ(ReadNameFile(Dir.filePath(QStringLiteral("a.nam")), &DefaultRules()).Files[2].Role, nrOutput);
}

TEST(NameFile, RefusedNameFilesNameTheirLine) {
  const std::vector<std::tuple<const char*, const char*, const char*>> Cases = {
      {"a.nam", "# c\nLIST 7 a.lst\nBAS6 8\n", "line 3 is not FTYPE UNIT FNAME [STATUS]: BAS6 8"},
      {"a.nam", "LIST seven a.lst\n", "line 1 is not FTYPE UNIT FNAME [STATUS]: LIST seven a.lst"},
      {"a.nam", "LIST 7 a.lst\nBAS6 8 a.bas\nDIS 7 a.dis\n",
       "line 3 uses the unit 7, which line 1 uses already: DIS 7 a.dis"},
      {"simulation.nam", "BEGIN OPTIONS\nEND OPTIONS\nBEGIN MODELS\n  GWF6 m.nam m\n",
       "line 3 begins the block MODELS, which is not closed: BEGIN MODELS"},
      {"simulation.nam", "BEGIN MODELS\n  GWF6 m.nam m\nEND TIMING\n",
       "line 3 ends the block TIMING while the block MODELS begun on line 1 is open: END TIMING"},
      {"simulation.nam", "BEGIN MODELS\nBEGIN TIMING\n",
       "line 2 begins a block while the block MODELS begun on line 1 is not closed: BEGIN TIMING"},
      {"m.nam", "BEGIN PACKAGES\n  DIS6 m.dis\nEND PACKAGES\nDIS6 m.dis\n",
       "line 4 is outside a BEGIN ... END block: DIS6 m.dis"},
      {"m.nam", "BEGIN PACKAGES\n  DIS6\nEND PACKAGES\n", "line 2 is not FTYPE FNAME: DIS6"},
  };
  for (const auto& [Name, Content, Expected] : Cases) {
    SCOPED_TRACE(Content);
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QString::fromUtf8(Name));
    WriteTestFile(File, Content);
    // EXPECT_THROW would test only the type; the message is compared as well, so the exception is
    // caught by hand. An exception of another type passes this catch and is reported as a failure
    // by Google Test itself.
    try {
      ReadNameFile(File);
      ADD_FAILURE() << "not refused";
    } catch (const EArchiveLayoutError& Error) {
      // Both texts go into one arg() call, so a percent sign with a digit in the path is not taken
      // for a placeholder of the second.
      EXPECT_EQ(S(Error.Message()),
                S(QStringLiteral("The name file %1 does not read: %2").arg(QDir::toNativeSeparators(File), Expected)));
    }
  }
}

TEST(NameFile, ABinaryFileIsNoNameFile) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("t.mpsim"));
  // The length is given because a NUL ends a plain C string: without it the array would hold 18
  // bytes, up to "name", and look like text. With it all 30 bytes are written, the NUL being the
  // nineteenth.
  WriteTestFile(File, QByteArray("t.mpn\nt.lst\n1\nname\0with a NUL\n", 30));
  try {
    ReadNameFile(File);
    ADD_FAILURE() << "not refused";
  } catch (const EArchiveLayoutError& Error) {
    EXPECT_EQ(S(Error.Message()),
              S(QStringLiteral("The name file %1 does not read: it is not a text file.").arg(QDir::toNativeSeparators(File))));
  }
}

TEST(NameFile, AModelNameFileThatDoesNotReadRefusesItsSimulation) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.filePath(QStringLiteral("simulation.nam")), "BEGIN MODELS\n  GWF6 m.nam m\nEND MODELS\n");
  WriteTestFile(Dir.filePath(QStringLiteral("m.nam")), "BEGIN PACKAGES\n  DIS6 m.dis\n");
  try {
    ReadNameFile(Dir.filePath(QStringLiteral("simulation.nam")));
    ADD_FAILURE() << "not refused";
  } catch (const EArchiveLayoutError& Error) {
    // The message must point to m.nam and not to the file the call was given, and its line number
    // counts within m.nam.
    EXPECT_TRUE(Error.Message().contains(QDir::toNativeSeparators(Dir.filePath(QStringLiteral("m.nam")))));
    EXPECT_TRUE(Error.Message().contains(QStringLiteral("line 1 begins the block PACKAGES, which is not closed")));
  }
}

TEST(NameFile, AMissingNameFileIsRefusedAndMissingFilesAreListed) {
  QTemporaryDir Dir;
  // A missing name file throws, while a missing file named in it is an ordinary result and is
  // listed as such.
  EXPECT_THROW(ReadNameFile(Dir.filePath(QStringLiteral("none.nam"))), EArchiveLayoutError);

  // a.dis is named by both a.nam and b.nam. The listings a.lst and b.lst and the package file
  // gone.bas are not made, and bad.mfn breaks off after the unit.
  WriteTestFile(Dir.filePath(QStringLiteral("m/a.nam")), "LIST 7 a.lst\nDIS 8 a.dis\nBAS6 9 gone.bas\n");
  WriteTestFile(Dir.filePath(QStringLiteral("m/a.dis")), "d");
  WriteTestFile(Dir.filePath(QStringLiteral("m/b.nam")), "LIST 7 b.lst\nDIS 8 a.dis\n");
  WriteTestFile(Dir.filePath(QStringLiteral("m/bad.mfn")), "LIST 7\n");
  WriteTestFile(Dir.filePath(QStringLiteral("m/a.nam.archive")), "not read: a copy");
  // The list mixes name files with others, and the name decides which are read. a.nam.archive must
  // be passed over: read as a name file, its text would add a second entry to Problems.
  const TNameFileReach Reach = ReadNameFilesAmong(
      {Dir.filePath(QStringLiteral("m/a.nam")), Dir.filePath(QStringLiteral("m/a.dis")),
       Dir.filePath(QStringLiteral("m/b.nam")), Dir.filePath(QStringLiteral("m/bad.mfn")),
       Dir.filePath(QStringLiteral("m/a.nam.archive"))});
  // These are a.nam and b.nam. bad.mfn does not count; its error is collected in Problems and does
  // not end the whole call.
  EXPECT_EQ(Reach.NameFilesRead, 2);
  // Missing takes files of either role, the outputs a.lst and b.lst as well as the input gone.bas,
  // in the order the name files give them.
  EXPECT_EQ(Reach.Missing, (QStringList{Dir.filePath(QStringLiteral("m/a.lst")), Dir.filePath(QStringLiteral("m/gone.bas")),
                                        Dir.filePath(QStringLiteral("m/b.lst"))}));
  ASSERT_EQ(Reach.Problems.size(), 1);
  EXPECT_TRUE(Reach.Problems[0].contains(QStringLiteral("line 1 is not FTYPE UNIT FNAME")));
  // Roles and Folders are looked up by the PathKey of a path, not by the path itself. b.lst has
  // its role although the file is not there.
  EXPECT_EQ(Reach.Roles.value(PathKey(Dir.filePath(QStringLiteral("m/a.dis")))), nrModel);
  EXPECT_EQ(Reach.Roles.value(PathKey(Dir.filePath(QStringLiteral("m/b.lst")))), nrOutput);
  EXPECT_TRUE(Reach.Folders.contains(PathKey(Dir.filePath(QStringLiteral("m")))));
  const QString Warning = NameFileReachWarning(Reach);
  EXPECT_TRUE(Warning.contains(QDir::toNativeSeparators(Dir.filePath(QStringLiteral("m/gone.bas")))));
  EXPECT_TRUE(Warning.contains(QStringLiteral("These name files do not read;")));
}

// Every name file of the examples gives exactly the files its model uses, all of them there.
TEST(NameFile, TheExamplesNameFilesGiveTheFilesTheirModelsUse) {
  const QString Models = QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/models");
  // Here a line holds only path and role, in the order of the reading. Transient.mpsim reaches
  // Transient.mpn, so the files that one names come again in its row, after the starting locations
  // and before Transient.mplog.
  const std::vector<std::pair<const char*, QStringList>> Expected = {
      {"Steady/Steady.nam",
       {L("Steady.nam\tmodel"), L("Steady.lst\toutput"), L("Steady.bas\tmodel"), L("Steady.dis\tmodel"),
        L("Steady.lpf\tmodel"), L("Steady.wel\tmodel"), L("Steady.drn\tmodel"), L("Steady.rch\tmodel"),
        L("Steady.ghb\tmodel"), L("Steady.pcg\tmodel"), L("Steady.oc\tmodel"), L("Steady.mlt\tmodel"),
        L("Steady.zon\tmodel"), L("Steady.ob_hob\tmodel"), L("Steady.bhd\toutput"), L("Steady.cbc\toutput"),
        L("Steady.hob_out\toutput")}},
      {"Transient/Transient.nam",
       {L("Transient.nam\tmodel"), L("Transient.lst\toutput"), L("Transient.bas\tmodel"),
        L("Transient.dis\tmodel"), L("Transient.upw\tmodel"), L("Transient.nwt\tmodel"),
        L("Transient.wel\tmodel"), L("Transient.sfr\tmodel"), L("Transient.evt\tmodel"),
        L("Transient.rch\tmodel"), L("Transient.oc\tmodel"), L("Transient.ob_hob\tmodel"),
        L("Transient.bhd\toutput"), L("Transient.bdn\toutput"), L("Transient.cbc\toutput"),
        L("Transient.hob_out\toutput"), L("Transient.sfrg1\toutput"), L("Transient.sfrg2\toutput"),
        L("Transient.rch.R_Mult1\tmodel"), L("Transient.rch.R_Mult2\tmodel")}},
      {"Transient/Transient.mpn",
       {L("Transient.mpn\tmodel"), L("Transient.mpbas\tmodel"), L("Transient.dis\tmodel"),
        L("Transient.bhd\toutput"), L("Transient.cbc\toutput")}},
      {"Transient/Transient.mpsim",
       {L("Transient.mpsim\tmodel"), L("Transient.mpn\tmodel"), L("Transient.mplst\toutput"),
        L("Transient.endpoint\toutput"), L("Transient.pathline\toutput"), L("Transient.timeseries\toutput"),
        L("Transient.sloc1\tmodel"), L("Transient.mpbas\tmodel"), L("Transient.dis\tmodel"),
        L("Transient.bhd\toutput"), L("Transient.cbc\toutput"), L("Transient.mplog\toutput")}},
      {"Transport/Transport.nam",
       {L("Transport.nam\tmodel"), L("Transport.lst\toutput"), L("Transport.bas\tmodel"),
        L("Transport.dis\tmodel"), L("Transport.lpf\tmodel"), L("Transport.wel\tmodel"),
        L("Transport.rch\tmodel"), L("Transport.pcg\tmodel"), L("Transport.oc\tmodel"),
        L("Transport.lmt\tmodel"), L("Transport.bhd\toutput"), L("Transport.cbc\toutput"),
        L("Transport.ftl\toutput")}},
      {"Transport/Transport.mt_nam",
       {L("Transport.mt_nam\tmodel"), L("Transport.mls\toutput"), L("Transport.ftl\toutput"),
        L("Transport.btn\tmodel"), L("Transport.adv\tmodel"), L("Transport.dsp\tmodel"),
        L("Transport.ssm\tmodel"), L("Transport.gcg\tmodel"), L("SOLUTEX.CNF\toutput"),
        L("SOLUTEX001.MAS\toutput"), L("SOLUTEX001.UCN\toutput")}},
  };
  // Every name file of the examples is in the table.
  QStringList Found;
  // This looks one level down: the folders of Models and the files directly in them. A name file
  // deeper in an example is not seen.
  for (const QString& Folder : QDir(Models).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    for (const QString& Name : QDir(Models + QLatin1Char('/') + Folder).entryList(QDir::Files, QDir::Name)) {
      if (IsNameFileName(Name)) {
        Found.append(Folder + QLatin1Char('/') + Name);
      }
    }
  }
  QStringList Listed;
  for (const auto& [Relative, Files] : Expected) {
    Listed.append(QString::fromUtf8(Relative));
  }
  // The table has Transport.nam before Transport.mt_nam, while the folders are read in order of
  // name; sorting both lists leaves only differences of content.
  Found.sort();
  Listed.sort();
  // This fails in both directions, for an example without a row and for a row whose file is gone.
  EXPECT_EQ(Found, Listed);

  for (const auto& [Relative, Files] : Expected) {
    SCOPED_TRACE(Relative);
    const QString NameFile = Models + QLatin1Char('/') + QString::fromUtf8(Relative);
    const TNameFileReading Reading = ReadNameFile(NameFile, &DefaultRules());
    QStringList Got;
    const QDir Folder(QFileInfo(NameFile).absolutePath());
    for (const TNameFileEntry& Entry : Reading.Files) {
      Got.append(Folder.relativeFilePath(Entry.Path) + QLatin1Char('\t') + NameFileRoleText(Entry.Role));
      // Outputs must be there as well, so an example has to keep the files its run writes.
      EXPECT_TRUE(Entry.Exists) << S(Entry.Path);
    }
    EXPECT_EQ(Got, Files);
  }
}

#ifdef Q_OS_UNIX
// A pipe or a device that a name file names is not read for the files it names (it would
// block or never end), and is no file found.
TEST(NameFile, PipesAndDevicesAreNeverRead) {
  QTemporaryDir Dir;
  const QString Pipe = Dir.filePath(QStringLiteral("pipe.rch"));
  // Nothing opens the pipe for writing, so code that opened it for reading would wait forever, and
  // the test would hang rather than fail.
  ASSERT_EQ(mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
  // RCH and OC are types whose files are searched in the shapes above, one for OPEN/CLOSE and one
  // for save units, so a reader that did not look at the kind of file would open the pipe and the
  // endless /dev/zero.
  WriteTestFile(Dir.filePath(QStringLiteral("a.nam")), "RCH 1 pipe.rch\nOC 2 /dev/zero\nDIS 3 /dev/zero\n");
  WriteTestFile(Dir.filePath(QStringLiteral("sim.nam")),
                "BEGIN MODELS\n  GWF6 pipe.rch m\nEND MODELS\nBEGIN TIMING\n  TDIS6 /dev/zero\nEND TIMING\n");
  const TNameFileReading Classic = ReadNameFile(Dir.filePath(QStringLiteral("a.nam")));
  // Four names give three entries: a.nam, pipe.rch and /dev/zero, which OC and DIS both name and
  // which is entered once.
  ASSERT_EQ(Classic.Files.size(), 3u);
  EXPECT_FALSE(Classic.Files[1].Exists);
  EXPECT_FALSE(Classic.Files[2].Exists);
  // Here the pipe stands where a model name file belongs and /dev/zero where the time steps do.
  // The three entries are sim.nam and these two, listed without being read.
  const TNameFileReading Simulation = ReadNameFile(Dir.filePath(QStringLiteral("sim.nam")));
  EXPECT_EQ(Simulation.Files.size(), 3u);
}
#endif
