// Formatting a record as read (quenmark format without a date change) without building the
// element tree. Reading a file into the tree and saving it again changes the document only
// where the tree puts an element elsewhere, adds one, or writes a value it holds; for a record
// read and saved unchanged, the catalog alone tells whether any of that happens. When none
// does, the document as parsed is written as saving the record would write it, byte for byte;
// otherwise the record goes through the tree as before.
#pragma once

#include "CatalogDataUnit.h"
#include "MetaDataXmlUnit.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

// Whether reading ADocument (parsed as the record parses it, element text held by the
// elements) into the element tree of ACatalog and writing the tree back leaves the document as
// it is: the top-level element is "metadata" in any letter case, and below it every element's
// children stay in the order the tree gives them, none is added and none removed, and no
// value is rewritten. When true, ADocument is also brought to the form reading leaves it in
// (the text of elements read as compounds, boxes and rings moved into nodes of their own), so
// that writing it gives the record's bytes. When false ADocument is unchanged.
bool TreeKeepsDocument(pugi::xml_document& ADocument, const TCatalog& ACatalog);

enum TFormatAsRead {
  faWritten,    // written to ATarget
  faFailed,     // not read, not well-formed, or not written: AError says why
  faNeedsTree,  // the record must be read into the tree and saved: ADocument is the parsed file
};

// Reads AInput ("-": standard input) and writes it to ATarget ("-": standard output) as
// TMetaDataRecord's OpenFile and SaveXml would with the review date kept, when
// TreeKeepsDocument; messages are the record's own. Otherwise ADocument and AEncoding are
// the file as parsed, for TMetaDataRecord::OpenDocument.
TFormatAsRead FormatMetaDataAsRead(const QString& AInput, const QString& ATarget,
                                   std::unique_ptr<pugi::xml_document>& ADocument, TMetaDataXmlEncoding& AEncoding,
                                   QString& AError);
