// Name files: what a model run reads and writes, as its name files say. Read here:
// - the flow model's classic name file (one "FTYPE UNIT FNAME [STATUS]" a line, "#" comments,
//   DATA and DATA(BINARY) files, LIST, GLOBAL), which SOLUTEX and a variable-density run use
//   too, and Trackwell's name file;
// - the flow model's block form: a simulation name file (its TIMING, MODELS, EXCHANGES and
//   SOLUTIONGROUP blocks) and the models' name files (OPTIONS with LIST, PACKAGES);
// - Trackwell's simulation file (its name file, listing, output files, starting locations).
// The packages reached are read for the files they name themselves: OPEN/CLOSE arrays and
// lists, FILEIN and FILEOUT options (output control, budgets, observations, time series),
// the link-to-transport package's output file.
//
// Relative names are taken against the folder of the name file given (the folder the run
// starts in). Paths are held with "/" separators.
#pragma once

#include "rules/DescriptionAssignmentUnit.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What the run does with a file: reads it (model) or writes it (output).
enum TNameFileRole : std::uint8_t { nrModel, nrOutput };
// "model" or "output".
QString NameFileRoleText(TNameFileRole ARole);

enum TNameFileKind : std::uint8_t {
  nkFlowModel,          // classic name file of the flow model
  nkVariableDensity,    // classic name file of a variable-density run (flow and transport packages)
  nkSolutex,            // classic name file of SOLUTEX
  nkTrackwellName,      // Trackwell's name file
  nkTrackwellSimulation,
  nkSimulation,         // block form: a simulation name file
  nkModelNameFile       // block form: a model's name file
};

// One file a name file reaches.
struct TNameFileEntry {
  QString Path;           // full path, cleaned
  TNameFileRole Role = nrModel;
  QString FileType;       // the package or file type that names it ("LIST", "DIS", "OC6 HEAD FILEOUT")
  QString NamedIn;        // the file whose line names it; empty for the name file given
  int Line = 0;           // that line, from 1
  bool Exists = false;
};

struct TNameFileReading {
  QString NameFile;       // full path
  TNameFileKind Kind = nkFlowModel;
  // The model the files belong to: the name file's name without its extension (the folder's
  // name for a simulation name file), with "_SOLUTEX" or "_Trackwell" for
  // those programs' runs unless the name holds the program's name already.
  QString ModelName;
  // The name file first, then every file in the order reached, each once.
  std::vector<TNameFileEntry> Files;
};

// The extensions of name files: ".nam", ".mfn", ".mt_nam", ".mpn", ".mpsim".
const QStringList& NameFileExtensions();
// Whether AFileName is a name file by its extension (ignoring case; a ".archive" copy is not).
bool IsNameFileName(const QString& AFileName);

// Reads a name file and everything it reaches. ARules, when given and made ready with
// InitializeDescriptionSearchObjects, decide the role of a DATA file whose status and output
// control say nothing. Throws EArchiveLayoutError when the name file does not exist or does
// not read (a line that is not FTYPE UNIT FNAME, a unit used twice, a block not closed, ...),
// naming the file and the line.
TNameFileReading ReadNameFile(const QString& AFileName, const TExtensionRules* ARules = nullptr);

// The name files among AFiles (IsNameFileName), read: the files they reach with their roles,
// the folders that hold a name file read that names a file, and what went wrong. A name file that does not read
// is left out with its message in Problems.
struct TNameFileReach {
  QHash<QString, TNameFileRole> Roles;  // by PathKey of the cleaned path
  QSet<QString> Folders;                // PathKey of each folder holding a name file read
  QStringList Missing;                  // files named but not there, each once
  QStringList Problems;                 // the messages of name files that do not read
  int NameFilesRead = 0;
};
TNameFileReach ReadNameFilesAmong(const QStringList& AFiles, const TExtensionRules* ARules = nullptr);
