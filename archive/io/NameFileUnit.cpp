/*
 * Lists the files a model run reads and writes, starting from its name file, each with a role, a
 * type, the place that names it and whether it exists. TNameFileReader::Read picks the Trackwell,
 * block or classic reader from the extension or the first meaningful line. These readers enter
 * files through Add, which keeps one entry per path, so the first mention fixes a file's role and
 * the order of the steps matters. Packages are opened in turn for further names. A name file that
 * breaks its form throws EArchiveLayoutError, while a package that cannot be opened as text merely
 * adds nothing. ReadNameFilesAmong merges several readings and turns those exceptions into a list
 * of problems.
 */
#include "io/NameFileUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "TextFileUnit.h"
#include "layout/ArchiveLayoutUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// The words of a line: separated by blanks; a word in quotes (' or ") may hold blanks.
QStringList SplitWords(const QString& ALine) {
  QStringList Words;
  QString Word;
  // The quote that is open, or null outside quotes. Only the same character closes it, so "it's
  // here" in double quotes keeps its apostrophe.
  QChar Quote;
  bool InWord = false;
  for (const QChar C : ALine) {
    if (!Quote.isNull()) {
      if (C == Quote) {
        // Closing a quote does not end the word: 'my dir'/a.dat becomes the single word my
        // dir/a.dat.
        Quote = QChar();
      } else {
        Word += C;
      }
      continue;
    }
    if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
      Quote = C;
      // Set by the quote itself, so that '' still yields a word, an empty one, and the words after
      // it keep their positions.
      InWord = true;
    } else if (C.isSpace()) {
      if (InWord) {
        Words.append(Word);
        Word.clear();
        InWord = false;
      }
    } else {
      Word += C;
      InWord = true;
    }
  }
  // The last word has no blank after it. A quote left open also ends here, having taken the rest
  // of the line.
  if (InWord) {
    Words.append(Word);
  }
  return Words;
}

// Expects trimmed text, since only the first characters are compared. A blank line counts as a
// comment, which lets callers skip both with one test.
bool IsComment(const QString& ATrimmed) {
  return ATrimmed.isEmpty() || ATrimmed.startsWith(QLatin1Char('#')) || ATrimmed.startsWith(QLatin1Char('!')) ||
         ATrimmed.startsWith(QLatin1String("//"));
}

bool IsNumber(const QString& AWord) {
  QString Word = AWord;
  Word.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('E'));
  bool Ok = false;
  Word.toDouble(&Ok);
  return Ok;
}

// Opens a package to read the files it names: only a regular file (a device or a pipe that a
// name file names is never read: it could block or never end) whose first bytes hold no NUL
// (a binary file names no file).
bool OpenTextFile(QFile& AFile) {
  if (!QFileInfo(AFile.fileName()).isFile() || !AFile.open(QIODevice::ReadOnly)) {
    return false;
  }
  // peek leaves the read position at the start, so the caller still gets the first line. Only
  // these 4096 bytes are checked here, which is why the scanners test each line for NUL again.
  return !AFile.peek(4096).contains('\0');
}

// Whether ALine holds AWord (upper case, ASCII) ignoring case, anywhere.
bool ContainsIgnoringCase(const QByteArray& ALine, const char* AWord) {
  const qsizetype Length = static_cast<qsizetype>(std::strlen(AWord));
  for (qsizetype I = 0; I + Length <= ALine.size(); ++I) {
    // Clearing bit 0x20 turns an ASCII small letter into its capital ('f' 0x66 becomes 'F' 0x46),
    // so most positions are dismissed without a call. This needs AWord to begin with a letter; the
    // loop's bound keeps the comparison inside ALine.
    if ((ALine[I] & 0xDF) == AWord[0] && qstrnicmp(ALine.constData() + I, AWord, static_cast<size_t>(Length)) == 0) {
      return true;
    }
  }
  return false;
}

// The lines of a name file that are not comments: their number (from 1), text and words.
struct TWordLine {
  // The order of the fields is part of the contract: WordLines fills them by position and the
  // readers unpack them by position.
  int Number = 0;
  QString Text;  // trimmed
  QStringList Words;  // never empty
};
std::vector<TWordLine> WordLines(const QStringList& ALines) {
  std::vector<TWordLine> Lines;
  for (int I = 0; I < ALines.size(); ++I) {
    QString Trimmed = ALines[I].trimmed();
    if (!IsComment(Trimmed)) {
      QStringList Words = SplitWords(Trimmed);
      // The number counts the skipped comment lines too, so messages and entries point at the line
      // as an editor shows it.
      Lines.push_back({I + 1, std::move(Trimmed), std::move(Words)});
    }
  }
  return Lines;
}

QString DecodeLine(const QByteArray& ALine) {
  // Set afresh for each line, so nothing found out about one line's encoding carries over to the
  // next.
  TTextEncoding Encoding = teUtf8;
  return DecodeText(ALine, Encoding);
}

// One reading: the entries made so far and what is known of the run.
class TNameFileReader {
 public:
  // FFolder comes from the name file the reading starts with and stays the base for every relative
  // name, even for names found in a package or a model name file that lies in another folder.
  TNameFileReader(const QString& ANameFile, const TExtensionRules* ARules)
      : FRules(ARules), FFolder(IncludeTrailingDelimiter(QFileInfo(ANameFile).absolutePath())) {
    FReading.NameFile = QDir::cleanPath(QFileInfo(ANameFile).absoluteFilePath());
  }

  // Can be called once per reader, as the result is moved out at the end. The name file itself is
  // entered before anything it names and so is always the first entry.
  TNameFileReading Read() {
    const QString& NameFile = FReading.NameFile;
    if (!QFileInfo(NameFile).isFile()) {
      throw EArchiveLayoutError(QStringLiteral("The name file %1 does not exist.").arg(ShownPath(NameFile)));
    }
    const QString Extension = AsciiLower(ExtractLastExtension(NameFile));
    const QStringList Lines = ReadLines(NameFile);
    // The extension is tested first because this file has no mark of its own in its text; the
    // other two forms are told apart by their first meaningful line.
    if (Extension == QLatin1String(".mpsim")) {
      FReading.Kind = nkTrackwellSimulation;
      Add(NameFile, nrModel, KindCaption(FReading.Kind), QString(), 0);
      ReadTrackwellSimulation(NameFile, Lines);
    } else if (IsBlockForm(Lines)) {
      const std::vector<TBlock> Blocks = ReadBlocks(NameFile, Lines);
      // One block of these names is enough to make it a simulation; otherwise the blocks are taken
      // as those of a single model.
      const bool Simulation = std::any_of(Blocks.begin(), Blocks.end(), [](const TBlock& ABlock) {
        return ABlock.Name == QLatin1String("TIMING") || ABlock.Name == QLatin1String("MODELS") ||
               ABlock.Name == QLatin1String("EXCHANGES") || ABlock.Name == QLatin1String("SOLUTIONGROUP");
      });
      FReading.Kind = Simulation ? nkSimulation : nkModelNameFile;
      Add(NameFile, nrModel, KindCaption(FReading.Kind), QString(), 0);
      if (Simulation) {
        ReadSimulation(NameFile, Blocks);
      } else {
        ReadModelNameFile(NameFile, Blocks);
      }
    } else {
      // The kind of a classic file is known only after its lines are read, yet its entry must come
      // first. It is entered without a type, which is filled in afterwards through the index, as
      // the list grows in between.
      const size_t Own = Add(NameFile, nrModel, QString(), QString(), 0);
      FReading.Kind = ReadClassic(NameFile, Lines, Extension == QLatin1String(".mpn"));
      FReading.Files[Own].FileType = KindCaption(FReading.Kind);
    }
    FReading.ModelName = ModelNameOf(NameFile, FReading.Kind);
    return std::move(FReading);
  }

 private:
  struct TBlock {
    QString Name;  // upper case
    int Line = 0;
    std::vector<std::pair<int, QStringList>> Lines;  // line number and words
  };

  static QString KindCaption(TNameFileKind AKind) {
    switch (AKind) {
      case nkFlowModel:
        return QStringLiteral("name file");
      case nkVariableDensity:
        return QStringLiteral("variable-density name file");
      case nkSolutex:
        return QStringLiteral("SOLUTEX name file");
      case nkTrackwellName:
        return QStringLiteral("Trackwell name file");
      case nkTrackwellSimulation:
        return QStringLiteral("Trackwell simulation file");
      case nkSimulation:
        return QStringLiteral("simulation name file");
      case nkModelNameFile:
        return QStringLiteral("model name file");
    }
    return QString();
  }

  // Gives the name without its last extension ("basin.v2.nam" gives "basin.v2"), or the folder's
  // name for a simulation: "/runs/basin/sim.nam" gives "basin".
  static QString ModelNameOf(const QString& ANameFile, TNameFileKind AKind) {
    const QFileInfo Info(ANameFile);
    // A simulation is its folder (its name file has one name for every simulation).
    QString Name = AKind == nkSimulation ? Info.absoluteDir().dirName() : Info.completeBaseName();
    // Adds the program's name only where it is not there yet, in any case: "basin" becomes
    // "basin_SOLUTEX", while "basin_solutex" is kept. This keeps a transport run apart from a flow
    // run whose name file has the same base name.
    const auto Suffixed = [&Name](const char* AProgram, const QString& ASuffix) {
      return AsciiUpper(Name).contains(QLatin1String(AProgram)) ? Name : Name + ASuffix;
    };
    if (AKind == nkSolutex) {
      return Suffixed("SOLUTEX", QStringLiteral("_SOLUTEX"));
    }
    if (AKind == nkTrackwellName || AKind == nkTrackwellSimulation) {
      return Suffixed("TRACKWELL", QStringLiteral("_Trackwell"));
    }
    return Name;
  }

  [[noreturn]] static void Refuse(const QString& AFile, int ALine, const QString& AReason, const QString& AText) {
    throw EArchiveLayoutError(QStringLiteral("The name file %1 does not read: line %2 %3: %4")
                                  .arg(ShownPath(AFile))
                                  .arg(ALine)
                                  .arg(AReason, AText.trimmed()));
  }

  // Stricter than OpenTextFile: a name file that cannot be read or holds a NUL anywhere stops the
  // reading with an exception, whereas a package in that state is passed over.
  static QStringList ReadLines(const QString& AFile) {
    TTextFile Text;
    QString Error;
    if (!ReadTextFile(AFile, Text, Error)) {
      throw EArchiveLayoutError(
          QStringLiteral("The name file %1 cannot be read: %2").arg(ShownPath(AFile), Error));
    }
    for (const QString& Line : Text.Lines) {
      if (Line.contains(QChar(0))) {
        throw EArchiveLayoutError(
            QStringLiteral("The name file %1 does not read: it is not a text file.").arg(ShownPath(AFile)));
      }
    }
    return Text.Lines;
  }

  // The first line that is no comment decides for the whole file. A file of comments alone counts
  // as classic and ends up with just its own entry.
  static bool IsBlockForm(const QStringList& ALines) {
    for (const QString& Line : ALines) {
      const QString Trimmed = Line.trimmed();
      if (!IsComment(Trimmed)) {
        return Trimmed.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0;
      }
    }
    return false;
  }

  // Turns a name as written into a full, cleaned path. With FFolder "/runs/basin/", the name
  // "..\common\k.dat" gives "/runs/common/k.dat".
  QString FullPath(const QString& AWritten) const {
    QString Written = AWritten;
    Written.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir::isAbsolutePath(Written) ? Written : FFolder + Written);
  }

  // Adds a file once (by path); returns its index, or the index it had.
  size_t Add(const QString& APath, TNameFileRole ARole, const QString& AType, const QString& ANamedIn, int ALine) {
    const QString Key = PathKey(APath);
    // A later mention changes nothing, neither role nor type nor line. Callers rely on this by
    // entering the mention that should count first.
    if (const auto Found = FIndex.constFind(Key); Found != FIndex.constEnd()) {
      return Found.value();
    }
    TNameFileEntry Entry;
    Entry.Path = APath;
    Entry.Role = ARole;
    Entry.FileType = AType;
    Entry.NamedIn = ANamedIn;
    Entry.Line = ALine;
    // A folder of that name does not count as existing. The entry is kept either way, so that
    // missing files can be reported.
    Entry.Exists = QFileInfo(APath).isFile();
    FReading.Files.push_back(std::move(Entry));
    FIndex.insert(Key, FReading.Files.size() - 1);
    return FReading.Files.size() - 1;
  }

  // Adds a file and tells whether it was new.
  bool AddNew(const QString& APath, TNameFileRole ARole, const QString& AType, const QString& ANamedIn, int ALine) {
    // Add returns an index for old and new files alike, so only the growth of the list tells them
    // apart. Callers open a file for further names only when it is new, which spares a second
    // scan.
    const size_t Before = FReading.Files.size();
    Add(APath, ARole, AType, ANamedIn, ALine);
    return FReading.Files.size() > Before;
  }

  // Files a program writes under fixed names in the run's folder, taken when they are there.
  void AddPresent(const QRegularExpression& APattern, const QString& AType) {
    const QStringList Names = QDir(FFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& Name : Names) {
      if (APattern.match(Name).hasMatch()) {
        Add(QDir::cleanPath(FFolder + Name), nrOutput, AType, QString(), 0);
      }
    }
  }

  // Without rules, or without a rule that matches, the answer is no, and the file stays with the
  // model.
  bool RuleSaysOutput(const QString& APath) const {
    if (!FRules) {
      return false;
    }
    const TExtensionObject* Rule = FRules->FindRule(APath);
    if (!Rule) {
      return false;
    }
    switch (Rule->ExtensionType) {
      case etModelOutput:
      case etTrackwellOutput:
      case etTallywickOutput:
      case etSolutexOutput:
      case etOtherOutput:
        return true;
      default:
        return false;
    }
  }

  // ---- The classic form ----------------------------------------------------------------

  struct TClassicLine {
    // ReadClassic fills these fields by position, so their order must match the initializer there.
    QString FileType;  // upper case
    int Unit = 0;
    QString Path;
    QString Status;  // upper case
    int Line = 0;
  };

  // The units that output control saves heads, drawdowns or boundaries to.
  static QSet<int> OutputControlUnits(const QString& AOutputControl) {
    QSet<int> Units;
    QFile File(AOutputControl);
    // An output control file that cannot be opened gives no units; DATA files without a status are
    // then judged by the extension rules alone.
    if (!OpenTextFile(File)) {
      return Units;
    }
    bool First = true;
    while (!File.atEnd()) {
      const QString Line = DecodeLine(File.readLine()).trimmed();
      if (IsComment(Line)) {
        continue;
      }
      const QStringList Words = SplitWords(Line);
      // Only the first meaningful line can be in the numeric form; four integers further down are
      // no units to save to. For "0 0 51 52" the result is the units 51 and 52, and nothing more
      // is read.
      if (First && Words.size() >= 4 && std::all_of(Words.begin(), Words.begin() + 4, [](const QString& W) {
            bool Ok = false;
            W.toInt(&Ok);
            return Ok;
          })) {
        // The numeric form: IHEDFM IDDNFM IHEDUN IDDNUN.
        Units.insert(Words[2].toInt());
        Units.insert(Words[3].toInt());
        return Units;
      }
      First = false;
      // Takes lines such as "HEAD SAVE UNIT 30", which adds 30. The first word is not checked, so
      // whatever is saved to a unit counts.
      if (Words.size() >= 4 && Words[1].compare(QLatin1String("SAVE"), Qt::CaseInsensitive) == 0 &&
          Words[2].compare(QLatin1String("UNIT"), Qt::CaseInsensitive) == 0) {
        bool Ok = false;
        const int Unit = Words[3].toInt(&Ok);
        if (Ok) {
          Units.insert(Unit);
        }
      }
    }
    return Units;
  }

  // Works in passes: all lines are parsed first, then the roles are set, then the packages are
  // scanned. The role of a DATA file depends on the output control file, which may stand below it,
  // and the files named directly must have their entries before a package can mention them.
  TNameFileKind ReadClassic(const QString& ANameFile, const QStringList& ALines, bool ATrackwell) {
    std::vector<TClassicLine> Entries;
    QHash<int, int> UnitLines;
    QSet<QString> Types;
    for (const auto& [LineNumber, Trimmed, Words] : WordLines(ALines)) {
      bool UnitOk = false;
      // With fewer than three words UnitOk stays false, so the test below refuses the line before
      // Words[2] is touched.
      const int Unit = Words.size() >= 3 ? Words[1].toInt(&UnitOk) : 0;
      if (!UnitOk || Words[2].isEmpty()) {
        Refuse(ANameFile, LineNumber, QStringLiteral("is not FTYPE UNIT FNAME [STATUS]"), Trimmed);
      }
      // A unit stands for one file within a name file, and the saved units are matched to DATA
      // lines by number, so a second use is refused with both lines named.
      if (const auto Used = UnitLines.constFind(Unit); Used != UnitLines.constEnd()) {
        Refuse(ANameFile, LineNumber,
               QStringLiteral("uses the unit %1, which line %2 uses already").arg(Unit).arg(Used.value()), Trimmed);
      }
      UnitLines.insert(Unit, LineNumber);
      TClassicLine Entry{AsciiUpper(Words[0]), Unit, FullPath(Words[2]),
                         Words.size() > 3 ? AsciiUpper(Words[3]) : QString(), LineNumber};
      Types.insert(Entry.FileType);
      Entries.push_back(std::move(Entry));
    }

    // The order decides mixed files: one with both VDF and BTN is variable-density, and a
    // Trackwell name file is known by the caller's flag, whatever its types.
    TNameFileKind Kind = nkFlowModel;
    if (ATrackwell) {
      Kind = nkTrackwellName;
    } else if (Types.contains(QStringLiteral("VDF")) || Types.contains(QStringLiteral("VSC"))) {
      Kind = nkVariableDensity;
    } else if (Types.contains(QStringLiteral("BTN"))) {
      Kind = nkSolutex;
    }

    QSet<int> SavedUnits;
    for (const TClassicLine& Entry : Entries) {
      if (Entry.FileType == QLatin1String("OC")) {
        SavedUnits.unite(OutputControlUnits(Entry.Path));
      }
    }
    // The listings, and what another run wrote that this one reads: Trackwell's heads and
    // budgets, SOLUTEX's flow-transport link.
    static const QSet<QString> OutputTypes{QStringLiteral("LIST"), QStringLiteral("GLOBAL"), QStringLiteral("HEAD"),
                                           QStringLiteral("BUDGET"), QStringLiteral("FTL")};
    std::vector<std::pair<size_t, QString>> Packages;  // entries to read for the files they name
    for (const TClassicLine& Entry : Entries) {
      const bool Data = Entry.FileType.startsWith(QLatin1String("DATA"));
      TNameFileRole Role = nrModel;
      // The first match wins. An output status or type comes before OLD, so a LIST file marked OLD
      // is still output. OLD comes before the saved units: DATA on unit 51, saved to by output
      // control, is output, but with OLD it is a file the run reads.
      if (Entry.Status == QLatin1String("REPLACE") || Entry.Status == QLatin1String("NEW") ||
          OutputTypes.contains(Entry.FileType)) {
        Role = nrOutput;
      } else if (Entry.Status == QLatin1String("OLD")) {
        Role = nrModel;
      } else if (Data && (SavedUnits.contains(Entry.Unit) || RuleSaysOutput(Entry.Path))) {
        Role = nrOutput;
      }
      const bool New = AddNew(Entry.Path, Role, Entry.FileType, ANameFile, Entry.Line);
      // Outputs and binary files are not searched for names. A file that already had an entry is
      // left out too, as the index taken here is right only for one just appended.
      if (New && Role == nrModel && !Entry.FileType.endsWith(QLatin1String("(BINARY)"))) {
        Packages.emplace_back(FReading.Files.size() - 1, Entry.FileType);
      }
    }
    for (const auto& [Index, Type] : Packages) {
      // A copy, not a reference: the scan adds entries to Files, which may move the ones already
      // there.
      const QString Path = FReading.Files[Index].Path;
      ScanClassicPackage(Path, Type);
    }
    // Tests the type and not Kind, because a variable-density run with BTN writes these files as
    // well. The pattern takes "SOLUTEX001.UCN", "SOLUTEX001S.UCN" and "SOLUTEX.CNF" but not
    // "SOLUTEX1.UCN", as three digits are required.
    if (Types.contains(QStringLiteral("BTN"))) {
      static const QRegularExpression Fixed(QStringLiteral("^SOLUTEX(\\d{3}S?\\.(UCN|MAS)|\\.CNF)$"),
                                            QRegularExpression::CaseInsensitiveOption);
      AddPresent(Fixed, QStringLiteral("SOLUTEX output"));
    }
    return Kind;
  }

  // A classic package: its array control lines "OPEN/CLOSE FNAME ..." name files it reads,
  // the link-to-transport package's "OUTPUT_FILE_NAME FNAME" the file it writes.
  void ScanClassicPackage(const QString& APath, const QString& AType) {
    // Goes one level deep: the files found here are entered but not opened for further names.
    QFile File(APath);
    if (!OpenTextFile(File)) {
      return;
    }
    int LineNumber = 0;
    while (!File.atEnd()) {
      const QByteArray Bytes = File.readLine();
      ++LineNumber;
      qsizetype Start = 0;
      while (Start < Bytes.size() && (Bytes[Start] == ' ' || Bytes[Start] == '\t')) {
        ++Start;
      }
      // Both keywords begin with O, so rows of numbers and comment lines are dropped on the raw
      // bytes, before the dearer decoding and splitting. Large arrays make up much of such files.
      if (Start >= Bytes.size() || (Bytes[Start] & 0xDF) != 'O' || Bytes.contains('\0')) {
        continue;
      }
      const QStringList Words = SplitWords(DecodeLine(Bytes));
      if (Words.size() < 2) {
        continue;
      }
      if (Words[0].compare(QLatin1String("OPEN/CLOSE"), Qt::CaseInsensitive) == 0) {
        Add(FullPath(Words[1]), nrModel, AType + QStringLiteral(" OPEN/CLOSE"), APath, LineNumber);
      } else if (Words[0].compare(QLatin1String("OUTPUT_FILE_NAME"), Qt::CaseInsensitive) == 0) {
        Add(FullPath(Words[1]), nrOutput, AType + QStringLiteral(" OUTPUT_FILE_NAME"), APath, LineNumber);
      }
    }
  }

  // ---- The block form ------------------------------------------------------------------

  static std::vector<TBlock> ReadBlocks(const QString& AFile, const QStringList& ALines) {
    // Blocks do not nest, so one open block is enough. Each line must be a BEGIN, an END or lie
    // inside a block; a file without blocks gives an empty list.
    std::vector<TBlock> Blocks;
    std::optional<TBlock> Open;
    for (const auto& [LineNumber, Trimmed, Words] : WordLines(ALines)) {
      const QString First = AsciiUpper(Words[0]);
      if (First == QLatin1String("BEGIN")) {
        if (Open) {
          Refuse(AFile, LineNumber,
                 QStringLiteral("begins a block while the block %1 begun on line %2 is not closed")
                     .arg(Open->Name)
                     .arg(Open->Line),
                 Trimmed);
        }
        if (Words.size() < 2) {
          Refuse(AFile, LineNumber, QStringLiteral("begins a block without a name"), Trimmed);
        }
        // Words after the name are ignored: "BEGIN solutiongroup 1" opens SOLUTIONGROUP, so
        // numbered blocks of one name come out as separate blocks with the same name.
        Open = TBlock{AsciiUpper(Words[1]), LineNumber, {}};
      } else if (First == QLatin1String("END")) {
        if (!Open) {
          Refuse(AFile, LineNumber, QStringLiteral("ends a block that was not begun"), Trimmed);
        }
        // An END without a name closes whichever block is open; one with a name must match it.
        if (Words.size() >= 2 && AsciiUpper(Words[1]) != Open->Name) {
          Refuse(AFile, LineNumber,
                 QStringLiteral("ends the block %1 while the block %2 begun on line %3 is open")
                     .arg(AsciiUpper(Words[1]), Open->Name)
                     .arg(Open->Line),
                 Trimmed);
        }
        Blocks.push_back(std::move(*Open));
        // Moving the block out leaves the optional filled, so without the reset the next BEGIN
        // would be refused as nested.
        Open.reset();
      } else if (!Open) {
        Refuse(AFile, LineNumber, QStringLiteral("is outside a BEGIN ... END block"), Trimmed);
      } else {
        Open->Lines.emplace_back(LineNumber, Words);
      }
    }
    if (Open) {
      // Line numbers start at 1 and the list at 0, hence the minus one to quote the BEGIN line.
      Refuse(AFile, Open->Line, QStringLiteral("begins the block %1, which is not closed").arg(Open->Name),
             ALines[Open->Line - 1]);
    }
    return Blocks;
  }

  // The "FTYPE FNAME ..." lines of a block, each checked to have both.
  static void CheckFileLine(const QString& AFile, int ALine, const QStringList& AWords) {
    if (AWords.size() < 2) {
      Refuse(AFile, ALine, QStringLiteral("is not FTYPE FNAME"), AWords.join(QLatin1Char(' ')));
    }
  }

  void ReadSimulation(const QString& AFile, const std::vector<TBlock>& ABlocks) {
    for (const TBlock& Block : ABlocks) {
      if (Block.Name == QLatin1String("OPTIONS")) {
        continue;
      }
      for (const auto& [Line, Words] : Block.Lines) {
        // MXITER sets a number in this block and names no file; without this test its value would
        // be entered as a path.
        if (Block.Name == QLatin1String("SOLUTIONGROUP") &&
            Words[0].compare(QLatin1String("MXITER"), Qt::CaseInsensitive) == 0) {
          continue;
        }
        CheckFileLine(AFile, Line, Words);
        const QString Type = AsciiUpper(Words[0]);
        const QString Path = FullPath(Words[1]);
        // A file named twice was already followed at its first mention.
        if (!AddNew(Path, nrModel, Type, AFile, Line)) {
          continue;
        }
        if (Block.Name == QLatin1String("MODELS")) {
          // A model name file that is not there stays in the list as missing, but one that is
          // there and breaks the block form ends the whole reading with an exception.
          if (QFileInfo(Path).isFile()) {
            ReadModelNameFile(Path, ReadBlocks(Path, ReadLines(Path)));
          }
        } else {
          ScanBlockPackage(Path, Type);
        }
      }
    }
    AddListingBeside(AFile);
  }

  // The listing a run writes beside its name file's name (".lst" for ".nam"), when it is there.
  void AddListingBeside(const QString& AFile) {
    // Escaped so that the base name is matched literally: for "basin.v2.nam" the dot stands for a
    // dot alone. AddPresent searches FFolder, also when AFile lies in a subfolder.
    const QString Base = QRegularExpression::escape(QFileInfo(AFile).completeBaseName());
    AddPresent(QRegularExpression(QStringLiteral("^%1\\.lst$").arg(Base), QRegularExpression::CaseInsensitiveOption),
               QStringLiteral("LIST"));
  }

  // Serves a model read on its own as well as each model of a simulation. Blocks other than
  // OPTIONS and PACKAGES are passed over, and of the options only LIST names a file here.
  void ReadModelNameFile(const QString& AFile, const std::vector<TBlock>& ABlocks) {
    bool Listing = false;
    for (const TBlock& Block : ABlocks) {
      const bool Options = Block.Name == QLatin1String("OPTIONS");
      if (!Options && Block.Name != QLatin1String("PACKAGES")) {
        continue;
      }
      for (const auto& [Line, Words] : Block.Lines) {
        if (Options) {
          if (Words[0].compare(QLatin1String("LIST"), Qt::CaseInsensitive) == 0) {
            CheckFileLine(AFile, Line, Words);
            Add(FullPath(Words[1]), nrOutput, QStringLiteral("LIST"), AFile, Line);
            Listing = true;
          }
          continue;
        }
        CheckFileLine(AFile, Line, Words);
        const QString Type = AsciiUpper(Words[0]);
        const QString Path = FullPath(Words[1]);
        if (AddNew(Path, nrModel, Type, AFile, Line)) {
          ScanBlockPackage(Path, Type);
        }
      }
    }
    if (!Listing) {
      AddListingBeside(AFile);  // without a LIST option
    }
  }

  // A package of the block form: "FILEIN FNAME" names a file it reads (read in turn),
  // "FILEOUT FNAME" one it writes, "OPEN/CLOSE FNAME" an array or list it reads.
  void ScanBlockPackage(const QString& APath, const QString& AType) {
    // The path is marked before the file is opened. Together with AddNew this keeps FILEIN lines
    // that lead back to an earlier file from recursing without end.
    if (!FScanned.contains(PathKey(APath))) {
      FScanned.insert(PathKey(APath));
    } else {
      return;
    }
    QFile File(APath);
    if (!OpenTextFile(File)) {
      return;
    }
    // Collected first and scanned after this file is closed, so a long chain of FILEIN files never
    // holds more than one file open.
    std::vector<std::pair<QString, QString>> Read;  // FILEIN files and their types
    int LineNumber = 0;
    while (!File.atEnd()) {
      const QByteArray Bytes = File.readLine();
      ++LineNumber;
      // A cheap test on the raw bytes that spares decoding long runs of numbers. "FILE" covers
      // both FILEIN and FILEOUT; the exact words are checked after splitting.
      if ((!ContainsIgnoringCase(Bytes, "FILE") && !ContainsIgnoringCase(Bytes, "OPEN/CLOSE")) || Bytes.contains('\0')) {
        continue;
      }
      const QString Trimmed = DecodeLine(Bytes).trimmed();
      if (IsComment(Trimmed)) {
        continue;
      }
      const QStringList Words = SplitWords(Trimmed);
      // A keyword that is the last word has no name after it and is ignored.
      for (qsizetype I = 0; I + 1 < Words.size(); ++I) {
        const QString Word = AsciiUpper(Words[I]);
        const bool In = Word == QLatin1String("FILEIN");
        const bool Out = Word == QLatin1String("FILEOUT");
        const bool Array = Word == QLatin1String("OPEN/CLOSE");
        if (!In && !Out && !Array) {
          continue;
        }
        // The word before FILEIN or FILEOUT tells what the file is. In a package of type WEL6,
        // "TS6 FILEIN wel.ts" gives the type "WEL6 TS6 FILEIN", and the file is later scanned as
        // TS6. For OPEN/CLOSE the word before is left out.
        const QString Before = I > 0 ? AsciiUpper(Words[I - 1]) + QLatin1Char(' ') : QString();
        const QString Type = AType + QLatin1Char(' ') + (Array ? QString() : Before) + Word;
        const QString Path = FullPath(Words[I + 1]);
        if (AddNew(Path, Out ? nrOutput : nrModel, Type, APath, LineNumber) && In) {
          Read.emplace_back(Path, I > 0 ? AsciiUpper(Words[I - 1]) : AType);
        }
        // Steps over the file name, so that a name spelled like a keyword is not taken for one.
        ++I;
      }
    }
    File.close();
    for (const auto& [Path, Type] : Read) {
      ScanBlockPackage(Path, Type);
    }
  }

  // ---- Trackwell's simulation file -----------------------------------------------------

  // Its name file, its listing, a line of options, the output files (one a line), then the
  // files it reads further on (the starting locations), each a line holding a name alone.
  void ReadTrackwellSimulation(const QString& AFile, const QStringList& ALines) {
    const std::vector<TWordLine> Lines = WordLines(ALines);
    // Counts lines that are not comments. The three fixed lines are reached by index below, so
    // this must hold first.
    if (Lines.size() < 3) {
      throw EArchiveLayoutError(
          QStringLiteral("The name file %1 does not read: a Trackwell simulation file names its name file, its "
                         "listing file and its options on its first three lines.")
              .arg(ShownPath(AFile)));
    }
    const QString NameFile = FullPath(Lines[0].Words[0]);
    Add(NameFile, nrModel, KindCaption(nkTrackwellName), AFile, Lines[0].Number);
    Add(FullPath(Lines[1].Words[0]), nrOutput, QStringLiteral("LIST"), AFile, Lines[1].Number);
    // True until the first line that is not a single name, and never set again. With "run.end",
    // "run.pth", "1 1 0.0", "start.loc" after the options, the first two are outputs and the last
    // a file the run reads.
    bool Outputs = true;
    // Index 2 is the line of options, which names no file.
    for (size_t I = 3; I < Lines.size(); ++I) {
      const auto& [Line, Text, Words] = Lines[I];
      // A single number is a setting, not a file; IsNumber also knows the Fortran form, so "1.0D0"
      // is not taken for a name.
      const bool Name = Words.size() == 1 && !IsNumber(Words[0]);
      if (!Name) {
        Outputs = false;
        continue;
      }
      Add(FullPath(Words[0]), Outputs ? nrOutput : nrModel,
          Outputs ? QStringLiteral("simulation output") : QStringLiteral("starting locations"), AFile, Line);
    }
    // Read after the simulation file's own entries, so the roles given there win over those in the
    // name file. The kind that ReadClassic returns is dropped: the reading stays a Trackwell
    // simulation.
    if (QFileInfo(NameFile).isFile()) {
      ReadClassic(NameFile, ReadLines(NameFile), true);
    }
    const QString Base = QRegularExpression::escape(QFileInfo(AFile).completeBaseName());
    AddPresent(QRegularExpression(QStringLiteral("^%1\\.mplog$").arg(Base), QRegularExpression::CaseInsensitiveOption),
               QStringLiteral("LOG"));
  }

  // Not owned and may be null; the rules must outlive the reader.
  const TExtensionRules* FRules;
  const QString FFolder;
  TNameFileReading FReading;
  // From a path's key to its place in FReading.Files. Entries are only ever appended, so a stored
  // place stays right.
  QHash<QString, size_t> FIndex;
  // The keys of the block packages already scanned, whether or not they could be opened.
  QSet<QString> FScanned;
};

}  // namespace

QString NameFileRoleText(TNameFileRole ARole) {
  return ARole == nrOutput ? QStringLiteral("output") : QStringLiteral("model");
}

const QStringList& NameFileExtensions() {
  // In small letters with the dot, because IsNameFileName lowers a file's extension before looking
  // it up here.
  static const QStringList Extensions{QStringLiteral(".nam"), QStringLiteral(".mfn"), QStringLiteral(".mt_nam"),
                                      QStringLiteral(".mpn"), QStringLiteral(".mpsim")};
  return Extensions;
}

// Judges by the extension alone and does not touch the disk.
bool IsNameFileName(const QString& AFileName) {
  return NameFileExtensions().contains(AsciiLower(ExtractLastExtension(AFileName)));
}

// Takes a new reader for each call, as a reader holds the state of one reading. Throws
// EArchiveLayoutError when the name file is missing, unreadable or malformed; ARules may be null.
TNameFileReading ReadNameFile(const QString& AFileName, const TExtensionRules* ARules) {
  TNameFileReader Reader(InternalPath(AFileName), ARules);
  return Reader.Read();
}

TNameFileReach ReadNameFilesAmong(const QStringList& AFiles, const TExtensionRules* ARules) {
  TNameFileReach Reach;
  QSet<QString> Missing;
  for (const QString& File : AFiles) {
    if (!IsNameFileName(File)) {
      continue;
    }
    TNameFileReading Reading;
    try {
      Reading = ReadNameFile(File, ARules);
    } catch (const EArchiveLayoutError& Error) {
      // One name file that does not read costs only its own entries: none of them are merged, its
      // message is kept, and the others are still read.
      Reach.Problems.append(Error.Message());
      continue;
    }
    ++Reach.NameFilesRead;
    if (Reading.Files.size() > 1) {  // a name file that names nothing decides nothing
      Reach.Folders.insert(PathKey(QFileInfo(Reading.NameFile).absolutePath()));
    }
    for (const TNameFileEntry& Entry : Reading.Files) {
      const QString Key = PathKey(Entry.Path);
      // The first name file in the order of AFiles decides. A file written by one run and read by
      // another gets the role of whichever is read first.
      if (!Reach.Roles.contains(Key)) {
        Reach.Roles.insert(Key, Entry.Role);
      }
      // Missing holds the keys, so a file that several name files name is reported once, with the
      // path of its first mention.
      if (!Entry.Exists && !Missing.contains(Key)) {
        Missing.insert(Key);
        Reach.Missing.append(Entry.Path);
      }
    }
  }
  return Reach;
}
