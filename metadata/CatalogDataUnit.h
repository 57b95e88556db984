// The CSDGM element catalog as plain definition records, read from the catalog's data files
// (CsdgmCatalog.txt, CsdgmDefinitions.tsv and CsdgmNotes.txt, compiled in as resources).
// Every element built from a definition shares the definition's texts and choice lists.
#pragma once

#include "MetaDataElementsUnit.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The kind's word in the catalog table ("compound", "choice+text", ...).
QString CatalogKindName(TMetaDataItemKind AKind);

// One use of a definition as a child, with what the parent changes on the child it built.
struct TCatalogChildUse {
  int Definition = -1;  // index into TCatalog::Definitions()
  std::optional<bool> Required;
  std::optional<TRequiredType> RequiredType;
  std::optional<TCheckType> CheckType;
  std::optional<QString> RadioGroupName;
  bool Repeatable = false;  // sets MoreThanOneAllowed
  bool Used = false;
  bool RadioCheck = false;
  bool HasChanges() const {
    return Required || RequiredType || CheckType || RadioGroupName || Repeatable || Used ||
           RadioCheck;
  }
};

struct TCatalogDefinition {
  QString ID;
  QString Tag;
  QString LongName;
  TMetaDataItemKind Kind = mkCompound;
  bool Required = false;
  TRequiredType RequiredType = rtOptional;
  bool MoreThanOneAllowed = false;
  QString RadioGroupName;  // not empty for the alternatives of a radio group
  TCheckType CheckType = ctCheckBox;
  float TextHeight = 80;

  // Limits (numbers and integers); a limit not given keeps the class default.
  std::optional<double> MinValue;
  std::optional<double> MaxValue;
  bool MinExclusive = false;  // value > MinValue
  bool MaxExclusive = false;  // value < MaxValue
  std::optional<double> DefaultValue;
  QList<int> IllegalValues;

  QStringList Choices;
  QStringList AlternativeChoices;  // display texts of the choices (format names)
  QString InitialChoice;

  bool RadioCheck = false;          // gets the radio-group validity rule
  bool Deselectable = false;        // radio button that a double-click clears
  bool ChildrenOnFirstUse = false;  // children built when the element first becomes used
  bool ChoicesFromSources = false;  // choices rebuilt from the used source abbreviations
  bool ReviewDate = false;          // the record's review item (Metadata Date)
  // Keeps its default or initial choice also where a record read from a file lacks it (the
  // standard's own name and version); every other value of such a record is left empty.
  bool DefaultWhenRead = false;
  // Groups of children that repeat together (the standard's repeated sequences and
  // choices): their copies keep the file's order, and a copy goes after the group's run.
  QList<QStringList> RepeatedGroups;
  bool HasNote = false;

  QString Description;  // long name, " -- ", the definition, then the note lines
  QList<TCatalogChildUse> Children;
  int Line = 0;  // line in CsdgmCatalog.txt
};

// Values of the {Name} placeholders of the notes (maker-specific addresses, numbers, web
// locations). The defaults are placeholders.
QHash<QString, QString> DefaultCatalogNoteValues();

class TCatalog {
 public:
  // The catalog compiled into the program, read once. A fault in the data is a programming
  // error and stops the program with its message.
  static const TCatalog& Standard();

  // Reads the three data texts. On failure returns null and sets AError to
  // "<file>: line <n>: <message>".
  static std::unique_ptr<TCatalog> Parse(const QByteArray& ATable, const QByteArray& ADefinitions,
                                         const QByteArray& ANotes,
                                         const QHash<QString, QString>& ANoteValues,
                                         QString& AError);

  const std::vector<TCatalogDefinition>& Definitions() const { return FDefinitions; }
  const TCatalogDefinition& Definition(int AIndex) const { return FDefinitions.at(AIndex); }
  const TCatalogDefinition& Root() const { return FDefinitions.front(); }
  // Index of the definition with this ID, or -1.
  int IndexOfID(const QString& AID) const { return FByID.value(AID, -1); }
  // Indexes of the definitions with this tag, in table order.
  QList<int> IndexesOfTag(const QString& ATag) const { return FByTag.value(ATag); }

 private:
  std::vector<TCatalogDefinition> FDefinitions;
  QHash<QString, int> FByID;
  QHash<QString, QList<int>> FByTag;
  QHash<QString, QStringList> FLists;
  friend class TCatalogReader;
};
