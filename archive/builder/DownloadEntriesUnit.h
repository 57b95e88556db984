// The download entries of the archive's metadata file: one digital form (digform) per file
// of the archive in the first standard order process of the first distribution section,
// everything else of the document left as it was.
#pragma once


#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

// One downloadable file of the finished archive.
struct TFileData {
  QString FileName;     // without folder
  double FileSize = 0;  // megabytes, with fraction
  QString FileType;     // "ZIP File", or the extension in upper case and " File"
  QString Description;
  QString URL;
  QString FullFileName;  // where the file lies in the archive directory
};

// The texts of one digital form, as they go into the XML.
struct TDigitalFormText {
  QString FormName;  // formname: the file's name
  QString FormSpec;  // formspec: the file's type, e.g. "ZIP File"
  QString FormCont;  // formcont: the file's description
  QString TransSize; // transize: the size in megabytes
  QString NetworkR;  // networkr: the download address
};

// The transize text of a size in megabytes: general number format with "." as decimal
// separator in every locale (1 MB gives "1", an empty file "0"), with at most
// ASignificantDigits significant digits (15 at most).
QString TransferSizeText(double AMegabytes, int ASignificantDigits = 15);
// A description with leading and trailing blanks and control characters removed.
QString TrimDescription(const QString& ADescription);

// The digital forms of file records, in their order.
QList<TDigitalFormText> DigitalFormTexts(const std::vector<TFileData>& AFileData);

// Replaces the digital forms of the first stdorder of the first distinfo below the document
// element by AForms, adding distinfo and stdorder where the standard's order of their
// parents places them when missing (distinfo before metainfo, stdorder before custom,
// techpreq and availabl; at the end when nothing follows). The other children of stdorder
// keep their order, nondig before the new entries and the rest after them; the text and
// attributes of stdorder are dropped.
void WriteDigitalFormsToDocument(pugi::xml_document& ADocument, const QList<TDigitalFormText>& AForms);

// Loads AInputFile (AOutputFile when AInputFile is empty) in the metadata style, writes the
// digital forms and saves the result to AOutputFile in the style it was read with. The form
// at index AOwnForm (when there is one) describes AOutputFile itself: its transize is the
// size the written file has. On failure answers false with the loader's or the file
// system's message in AError; when the input cannot be read nothing is written, and a
// failed write leaves the old file intact.
bool WriteDigitalFormsToFile(const QString& AOutputFile, const QString& AInputFile,
                             const QList<TDigitalFormText>& AForms, QString& AError, qsizetype AOwnForm = -1);
