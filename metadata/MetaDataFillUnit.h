// Filling a record's spatial and attribute sections from what a data set tells about itself
// (TDataSetFacts): the bounding coordinates (1.5.1), the spatial data organisation (3), the
// spatial reference (4) and the entities and attributes (5). The fill is planned first, as a
// list of element values with the value the record holds beside the new one, so that the
// author reviews it; then the chosen ones are applied to the record in one step.
//
// Elements are found in the record by tag, repeated ones by what identifies them (an entity
// by its label, an attribute by its label, an enumerated value by the value, an object type
// by its name), so that filling a record filled before from the same data changes nothing.
// Elements that are missing are made in the standard's order; an alternative of a choice
// (a geographic reference where the record has a planar one) replaces the other only when
// the author applies it. Definitions are left for the author: the record shows them empty.
#pragma once

#include "DataSetFactsUnit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

class TMetaDataRecord;

enum TFillSection : unsigned {
  flsBounding = 1,
  flsOrganization = 2,
  flsReference = 4,
  flsEntities = 8,
  flsAll = 15
};

// The names of the sections on the command line ("bounding", "organization", "reference",
// "entities"), and reading a comma-separated list of them (false with the unknown name).
QStringList FillSectionNames();
bool ParseFillSections(const QString& AText, unsigned& ASections, QString& AUnknown);

// One step of an element's path from "metadata": the tag, and for a repeated element what
// identifies it (the text at KeyPath below it, equal to KeyValue) or else its occurrence
// among its like siblings (1 for the first).
struct TFillStep {
  QString Tag;
  QString KeyPath;
  QString KeyValue;
  int Occurrence = 1;
};

struct TFillChange {
  QString ID;        // the element's number in the standard ("1.5.1.1")
  QString LongName;  // its name
  QString Path;      // "metadata/idinfo/spdom/bounding/westbc", repeated ones with "[n]"
  QString Old;       // what the record holds (empty when nothing)
  QString New;       // what the data set says
  // The record holds a value of its own here (or another alternative of a choice the
  // element belongs to, named in Old): the review leaves the change unchosen at first.
  bool Given = false;
  TFillSection Section = flsBounding;
  std::vector<TFillStep> Steps;
};

struct TFillPlan {
  std::vector<TFillChange> Changes;
  // Why a section asked for was left as it is ("4 Spatial Reference: ...").
  QStringList Notes;
  // The changes chosen at first: those where the record holds no value of its own.
  std::vector<bool> DefaultSelection() const;
};

// Plans the fill of the sections in ASections (TFillSection bits) into the record whose
// "metadata" element is AMetadata: every element whose value would change.
TFillPlan PlanFill(pugi::xml_node AMetadata, const TDataSetFacts& AFacts, unsigned ASections);
// Applies the chosen changes (ASelected[i] for APlan.Changes[i]) to AMetadata.
void ApplyFill(pugi::xml_node AMetadata, const TFillPlan& APlan, const std::vector<bool>& ASelected);

// The same on a record: its document as it would be saved. PlanRecordFill answers false
// with the reason when the record cannot be written. FilledRecordBytes answers the bytes of
// the record with the chosen changes applied, to be opened into the record (one change).
bool PlanRecordFill(TMetaDataRecord& ARecord, const TDataSetFacts& AFacts, unsigned ASections, TFillPlan& APlan,
                    QString& AError);
bool FilledRecordBytes(TMetaDataRecord& ARecord, const TFillPlan& APlan, const std::vector<bool>& ASelected,
                       QByteArray& ABytes, QString& AError);
