// A record's whole validation: the standard's schema decides (errors), and the rules of
// the standard that its schema cannot say follow as warnings, from the validity rules the
// editor's tints show, the source abbreviations of the lineage, dates and times that
// cannot exist, and mandatory-if-applicable elements that apply but are missing (the table
// of ApplicableRows in the unit). `quenmark validate`, `ravelstow check` and create, and the editors' dock of
// findings all go through here.
#pragma once

#include "MetaDataSchemaUnit.h"
#include "MetaDataElementsUnit.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct TMetaDataValidation {
  bool Read = false;  // the bytes are an XML document (and the schema was there)
  QString Error;      // why not
  bool NoSchema = false;  // the schema is not installed (or does not compile)
  int ErrorCount = 0;
  // Errors first, then warnings, each in the order of their lines.
  std::vector<TMetaDataFinding> Findings;
  bool Valid() const { return Read && ErrorCount == 0; }
};

// The warnings of a record's tree, without lines yet; read on the thread that owns the
// record. A warning of an element that an error names already is left out later.
std::vector<TMetaDataFinding> RecordWarnings(const TCustomMetaDataItem& ARoot);

// Validates the bytes of a record against the standard's schema (any thread), and gives
// the warnings AWarnings the lines of their elements in these bytes.
TMetaDataValidation ValidateMetaData(const QByteArray& ABytes, const QString& AName,
                                     std::vector<TMetaDataFinding> AWarnings = {});
// A file's bytes as they are; with AWarnings the file is also read into a record for them.
TMetaDataValidation ValidateMetaDataFile(const QString& AFileName, bool AWarnings);

// The element of a tree at a path of tags (ElementTagPath's form), or the deepest one of
// the path's elements that the tree holds (a missing element: its parent); null when the
// root's tag differs.
TCustomMetaDataItem* ItemAtTagPath(TCustomMetaDataItem& ARoot, const QString& ATagPath);

// LINE<TAB>ID<TAB>path of tags<TAB>message.
QString FindingLine(const TMetaDataFinding& AFinding);
// "error" or "warning".
QString SeverityText(TFindingSeverity ASeverity);
