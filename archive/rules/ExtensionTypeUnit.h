// Extension rules: the eleven file categories with their captions and FileType values, one
// rule (extension, category, description), the owning rule list with its default table and
// sort orders, the lookup key of a file name, and reading and writing Extensions.xml.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The category of a rule. The order is the sort order of SortFunction and of the captions.
enum TExtensionType : std::uint8_t {
  etModelInput,
  etModelOutput,
  etTrackwellInput,
  etTrackwellOutput,
  etTallywickInput,
  etTallywickOutput,
  etSolutexInput,
  etSolutexOutput,
  etOtherInput,
  etOtherOutput,
  etAncillary
};
constexpr int ExtensionTypeCount = 11;

// The eleven display captions in ordinal order ("Model input", ..., "Ancillary"); a caption
// maps to its type by its index. Made once, checked to hold one entry per type.
const QStringList& ExtensionTypeCaptions();
QString ExtensionTypeCaption(TExtensionType AType);
// The written form in Extensions.xml ("Input", "Output", "TRACKWELL_Input", ...).
QString ExtensionFileTypeValue(TExtensionType AType);
// Reads a FileType value ignoring letter case; false when it names no type.
bool ExtensionTypeFromFileTypeValue(const QString& AValue, TExtensionType& AType);

// One rule. Extension keeps its own letter case; matching ignores it.
class TExtensionObject {
 public:
  QString Extension;
  TExtensionType ExtensionType = etModelInput;
  QString Description;
};

// An ordered list that owns its rules: deleting or clearing destroys them.
class TExtensionList {
 public:
  TExtensionList() = default;
  TExtensionList(const TExtensionList&) = delete;
  TExtensionList& operator=(const TExtensionList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TExtensionObject* operator[](int AIndex) const { return FItems[static_cast<size_t>(AIndex)].get(); }
  TExtensionObject* Items(int AIndex) const { return (*this)[AIndex]; }
  // Appends a new rule (type etModelInput, empty description) and returns it.
  TExtensionObject* Add();
  TExtensionObject* Add(const QString& AExtension, TExtensionType AType, const QString& ADescription);
  void Delete(int AIndex);
  void Clear();
  int IndexOf(const TExtensionObject* ARule) const;  // -1 when not in the list
  // Replaces the contents with copies of ASource's rules, in its order.
  void Assign(const TExtensionList& ASource);
  // The same rules (extension, type, description) in the same order.
  bool SameRules(const TExtensionList& AOther) const;

  // Clears the list, fills it with the default table and sorts it with SortRecords.
  void SetDefaultExtensions();
  // By Extension, ignoring case.
  void SortRecords();
  // By category ordinal, then by Extension.
  void SortFunction();
  // By Description, ignoring case.
  void SortDescription();

 private:
  std::vector<std::unique_ptr<TExtensionObject>> FItems;
};

// The number of rules in the default table.
int DefaultExtensionCount();

// The key of a file name: the run of extensions at its end, stopping after ".reference"
// (model.rch.R_Mult1 gives .rch.R_Mult1, x.y.reference.nam gives .reference.nam). Letter
// case is kept; folder names never count.
QString ExtractCompoundExtension(const QString& AFileName);

// The full path of Extensions.xml in the per-user folder (see UserConfigUnit), whose folder
// is created when missing. On failure returns false with the message in AError.
bool GetExtensionsFileName(QString& AFileName, QString& AError);

// Extensions.xml. Reading overlays the file on the rules already in AList (the caller sets
// the defaults first) and sorts with SortRecords. On failure returns false with a message
// naming the file in AError; rules changed or added before the failing item keep their
// changes and the list is not sorted. A missing file is not read here: see TExtensionRules.
// Two plain rules whose extensions differ only in letter case are both kept (only the first
// applies); AWarnings, when given, receives a warning for each later one, naming the first.
bool ReadExtensionsFile(TExtensionList& AList, const QString& AFileName, QString& AError,
                        QStringList* AWarnings = nullptr);
// The first plain rule (no "*") of AList, before AIndex, whose extension equals that of rule
// AIndex with letter case ignored; -1 when there is none. Such a later rule never applies.
int CaseTwinOf(const TExtensionList& AList, int AIndex);
// Sorts AList with SortRecords and writes it to AFileName atomically (an old file stays intact
// when writing fails). On failure returns false with a message naming the file.
bool WriteExtensionsFile(TExtensionList& AList, const QString& AFileName, QString& AError);
