// A record judged against the standard's XML schema (libxml2), with every error of the
// record rather than the first of each element's content, in words an author understands:
// the element by its catalog number and long name, its path of tags and the line of its
// start tag. The schema file ships with the programs (beside the Help pages).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

enum TFindingSeverity { fsError, fsWarning };

// One thing wrong with a record.
struct TMetaDataFinding {
  TFindingSeverity Severity = fsError;
  int Line = 0;       // the element's start tag (a missing element: its parent's); 0 unknown
  QString ID;         // the catalog's number, "-" for what the catalog does not know
  QString Element;    // "1.2.1 Abstract", or "element foo"
  QString Path;       // tags from the root, "metadata/idinfo/descript" ("attr[2]" for a repeat)
  QString Message;    // a sentence
  QString Detail;     // the schema's own messages (errors), the rule's name (warnings)
  // An element missing from its parent: Path names it, Line is the parent's (a warning: no
  // alternative of a radio group is given).
  bool Missing = false;
};

// "csdgm-schema.xsd".
QString SchemaFileName();
// The schema beside Ravelstow's help pages, found as they are (beside the program in "Help",
// in the install prefix's share/ravelstow/Help, or the build folder's copy there); empty
// when there is none.
QString FindSchemaFile(const QString& AProgramDir);
// FindSchemaFile of the running program.
QString SchemaFile();

// A value as a finding quotes it: blanks simplified, at most 60 characters.
QString QuotedValue(QString AText);
// "a", "a or b", "a, b or c".
QString OrList(const QStringList& AItems);
// One level of a path of tags, "attr" or "attr[2]": the tag and the position among the
// siblings of that tag (1 when none is given); false for what is no such level.
bool ReadTagPathStep(const QString& AStep, QString& ATag, int& APosition);

class TMetaDataSchema;

// One validation of one record's bytes. The document stays readable after Validate (what
// was set aside to judge the rest is put back), so that lines of other findings can be
// looked up by their path of tags.
class TSchemaValidation {
 public:
  TSchemaValidation(const TMetaDataSchema& ASchema, const QByteArray& ABytes, const QString& AName);
  ~TSchemaValidation();
  TSchemaValidation(const TSchemaValidation&) = delete;
  TSchemaValidation& operator=(const TSchemaValidation&) = delete;

  // Parses the bytes; false with "<name>: line N: <reason>" for what is no XML document.
  bool Read(QString& AError);
  // Every error the schema finds, in document order of their lines. Read first.
  std::vector<TMetaDataFinding> Validate();
  // The start line of the element at a path of tags (ElementTagPath's form); 0 when there
  // is none.
  int LineOfPath(const QString& ATagPath);

 private:
  struct TRun;
  std::unique_ptr<TRun> F;
};

class TMetaDataSchema {
 public:
  // Reads and compiles a schema file; null with the reason in AError.
  static std::shared_ptr<const TMetaDataSchema> Load(const QString& AFileName, QString& AError);
  // The schema of SchemaFile(), read once per process; null with the reason when it is not
  // there or does not compile.
  static std::shared_ptr<const TMetaDataSchema> Standard(QString& AError);
  ~TMetaDataSchema();
  TMetaDataSchema(const TMetaDataSchema&) = delete;
  TMetaDataSchema& operator=(const TMetaDataSchema&) = delete;

 private:
  TMetaDataSchema();
  struct TData;
  std::unique_ptr<TData> F;
  friend class TSchemaValidation;
};
