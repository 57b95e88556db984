// The download entries written into the metadata file: placement inside the first
// distinfo/stdorder, order of the other children, structure of a digform, the transize
// text in every locale, and the file round trip in the metadata style.
#include "builder/DownloadEntriesUnit.h"

#include "TestHelpers.h"

#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

// Gathers the serializer's output in memory. pugixml may hand over a document in several pieces,
// each with its length and no terminating zero, so every call appends exactly ASize bytes.
struct TStringWriter final : pugi::xml_writer {
  std::string Text;
  void write(const void* AData, size_t ASize) override { Text.append(static_cast<const char*>(AData), ASize); }
};

// Serializes without indentation, line breaks or a declaration, so that expected documents can be
// written as plain joined literals and a difference always means different nodes.
std::string Raw(const pugi::xml_document& ADocument) {
  TStringWriter Writer;
  ADocument.save(Writer, "", pugi::format_raw | pugi::format_no_declaration);
  return Writer.Text;
}

// Parses, rewrites and serializes one document. Comments are dropped by pugixml's default parsing,
// so parse_comments is added to let a case check where they end up. The parse check is an EXPECT
// because a gtest ASSERT needs a function returning void.
std::string Transformed(const char* AXml, const QList<TDigitalFormText>& AForms) {
  pugi::xml_document Document;
  EXPECT_TRUE(Document.load_string(AXml, pugi::parse_default | pugi::parse_comments));
  WriteDigitalFormsToDocument(Document, AForms);
  return Raw(Document);
}

// The second entry has an empty description and a size of 0, which covers an entry whose elements
// are written although they carry nothing.
const QList<TDigitalFormText> TwoForms = {
    {QStringLiteral("bin.zip"), QStringLiteral("ZIP File"), QStringLiteral("Executables"), QStringLiteral("1.5"),
     QStringLiteral("https://example.org/Lake/bin.zip")},
    {QStringLiteral("readme.txt"), QStringLiteral("TXT File"), QString(), QStringLiteral("0"),
     QStringLiteral("https://example.org/Lake/readme.txt")},
};

// What TwoForms must become, in list order; change both together. The formvern 1.0 is in no field
// of the entries, and the empty description gives an empty formcont instead of leaving it out.
const char* const TwoFormsXml =
    "<digform><digtinfo><formname>bin.zip</formname><formvern>1.0</formvern><formspec>ZIP File</formspec>"
    "<formcont>Executables</formcont><transize>1.5</transize></digtinfo><digtopt><onlinopt><computer>"
    "<networka><networkr>https://example.org/Lake/bin.zip</networkr></networka></computer></onlinopt>"
    "</digtopt></digform>"
    "<digform><digtinfo><formname>readme.txt</formname><formvern>1.0</formvern><formspec>TXT File</formspec>"
    "<formcont/><transize>0</transize></digtinfo><digtopt><onlinopt><computer>"
    "<networka><networkr>https://example.org/Lake/readme.txt</networkr></networka></computer></onlinopt>"
    "</digtopt></digform>";

}  // namespace

// Only the first stdorder of the first distinfo is rewritten. Both nondig elements move to the
// front in their own order, the new entries follow, and fees, the comment and ordering keep their
// sequence. Both old digforms, the kind attribute and the loose text are gone, while the second
// stdorder and the second distinfo keep their digforms.
TEST(MetadataUpdate, NewEntriesFollowNondigAndPrecedeTheOtherChildren) {
  const char* Input =
      "<metadata><idinfo><citation>c</citation></idinfo>"
      "<distinfo><distrib>d</distrib>"
      "<stdorder kind=\"x\">loose text<nondig>first</nondig><digform><old/></digform><fees>None</fees>"
      "<digform><old2/></digform><!-- note --><ordering>o</ordering><nondig>second</nondig></stdorder>"
      "<stdorder><digform>second order</digform></stdorder></distinfo>"
      "<distinfo><stdorder><digform>other section</digform></stdorder></distinfo>"
      "<metainfo>m</metainfo></metadata>";
  const std::string Expected =
      std::string("<metadata><idinfo><citation>c</citation></idinfo>"
                  "<distinfo><distrib>d</distrib>"
                  "<stdorder><nondig>first</nondig><nondig>second</nondig>") +
      TwoFormsXml +
      "<fees>None</fees><!-- note --><ordering>o</ordering></stdorder>"
      "<stdorder><digform>second order</digform></stdorder></distinfo>"
      "<distinfo><stdorder><digform>other section</digform></stdorder></distinfo>"
      "<metainfo>m</metainfo></metadata>";
  EXPECT_EQ(Transformed(Input, TwoForms), Expected);
}

TEST(MetadataUpdate, MissingSectionsAreAddedInTheStandardsOrder) {
  // Each case lacks stdorder, and some lack distinfo too. With no later standard element to stand
  // before, the new section goes last: after eainfo in the third case, and after the unknown
  // element "other" in the fifth.
  const struct {
    const char* Input;
    std::string Expected;
  } Cases[] = {
      // distinfo comes before metainfo, stdorder before custom, techpreq and availabl.
      {"<metadata><idinfo/><metainfo/></metadata>",
       std::string("<metadata><idinfo/><distinfo><stdorder>") + TwoFormsXml +
           "</stdorder></distinfo><metainfo/></metadata>"},
      {"<metadata><idinfo/><!-- c --><eainfo/><metainfo/><extra/></metadata>",
       std::string("<metadata><idinfo/><!-- c --><eainfo/><distinfo><stdorder>") + TwoFormsXml +
           "</stdorder></distinfo><metainfo/><extra/></metadata>"},
      {"<metadata><idinfo/><eainfo/></metadata>",
       std::string("<metadata><idinfo/><eainfo/><distinfo><stdorder>") + TwoFormsXml +
           "</stdorder></distinfo></metadata>"},
      {"<metadata><distinfo><distrib/><distliab>x</distliab><custom>x</custom><availabl/></distinfo></metadata>",
       std::string("<metadata><distinfo><distrib/><distliab>x</distliab><stdorder>") + TwoFormsXml +
           "</stdorder><custom>x</custom><availabl/></distinfo></metadata>"},
      {"<metadata><distinfo><distrib/><other/></distinfo></metadata>",
       std::string("<metadata><distinfo><distrib/><other/><stdorder>") + TwoFormsXml +
           "</stdorder></distinfo></metadata>"},
      // Letter case counts: DistInfo is another element.
      {"<metadata><DistInfo/></metadata>",
       std::string("<metadata><DistInfo/><distinfo><stdorder>") + TwoFormsXml + "</stdorder></distinfo></metadata>"},
  };
  for (const auto& C : Cases) {
    // Streaming the input names the failing case, as all cases share this line.
    EXPECT_EQ(Transformed(C.Input, TwoForms), C.Expected) << C.Input;
  }
}

TEST(MetadataUpdate, RunningTwiceGivesTheSameEntries) {
  pugi::xml_document Document;
  ASSERT_TRUE(Document.load_string("<metadata><distinfo><stdorder><nondig>n</nondig><fees>f</fees></stdorder>"
                                   "</distinfo></metadata>"));
  WriteDigitalFormsToDocument(Document, TwoForms);
  const std::string Once = Raw(Document);
  // The second run meets the digforms of the first and must replace them; adding to them would
  // leave four.
  WriteDigitalFormsToDocument(Document, TwoForms);
  EXPECT_EQ(Raw(Document), Once);
  // An empty list still removes the old entries, which brings back exactly the document loaded
  // above.
  WriteDigitalFormsToDocument(Document, {});
  EXPECT_EQ(Raw(Document), "<metadata><distinfo><stdorder><nondig>n</nondig><fees>f</fees></stdorder></distinfo></metadata>");
}

TEST(MetadataUpdate, TransferSizeUsesAPointInEveryLocale) {
  // A default-constructed QLocale takes the current default, so this must come before setDefault.
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // A null locale only asks for the current setting. The answer is copied because a later
  // setlocale call may overwrite the returned text.
  const std::string SavedC = std::setlocale(LC_ALL, nullptr);
  // If the locale is not installed the call fails and changes nothing; the German QLocale default
  // is then the only one being tested.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where installed
  // Exact values, with no trailing zeros and no digit grouping: 1536 bytes are 1536 / 1048576 =
  // 0.00146484375 megabytes, and 2560.25 stays without a thousands separator. Very small values
  // take an exponent, written 1E-6.
  const struct {
    double Megabytes;
    const char* Text;
  } Cases[] = {{1.0, "1"}, {0.0, "0"}, {1.5, "1.5"}, {1536.0 / 1048576.0, "0.00146484375"}, {2560.25, "2560.25"},
               {0.000001, "1E-6"}};
  // The check in the loop does not abort the test, so a failing case still reaches the lines that
  // restore both process-wide locales for the tests after this one.
  for (const auto& C : Cases) {
    EXPECT_EQ(TransferSizeText(C.Megabytes), QString::fromLatin1(C.Text)) << C.Megabytes;
  }
  std::setlocale(LC_ALL, SavedC.c_str());
  QLocale::setDefault(Saved);
}

TEST(MetadataUpdate, DescriptionsLoseOuterBlanksAndControlCharacters) {
  // Only the ends are trimmed: the trailing \x01 goes together with the blanks around it, while
  // the line break inside the text stays.
  EXPECT_EQ(TrimDescription(QStringLiteral(" \t Model input\r\n files \x01\n")), QStringLiteral("Model input\r\n files"));
  EXPECT_EQ(TrimDescription(QStringLiteral(" \r\n")), QString());
}

TEST(MetadataUpdate, FileKeepsItsDeclarationAndEncodingInTheMetadataStyle) {
  QTemporaryDir Dir;
  const QString Latin1 = Dir.filePath(QStringLiteral("latin1.xml"));
  // The byte E9 is an accented e in ISO-8859-1 but not valid UTF-8 on its own, so the text
  // survives only if the declared encoding is used for both reading and writing.
  WriteTestFile(Latin1, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<metadata>\n"
                                   "<idinfo><descript><abstract>Caf\xE9</abstract></descript></idinfo>\n"
                                   "<distinfo><stdorder><fees>none</fees></stdorder></distinfo>\n</metadata>\n"));
  QString Error;
  const QList<TDigitalFormText> Forms = {{QStringLiteral("r\u00E9sum\u00E9.txt"), QStringLiteral("TXT File"),
                                          QStringLiteral("D"), QStringLiteral("0"), QStringLiteral("u")}};
  // With an empty input path the file is rewritten from its own content.
  ASSERT_TRUE(WriteDigitalFormsToFile(Latin1, QString(), Forms, Error)) << Error.toStdString();
  const QByteArray Bytes = ReadTestFile(Latin1);
  // The style is CRLF line ends and one tab per level, although the file came with bare line feeds
  // and no indentation.
  EXPECT_TRUE(Bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<metadata>\r\n\t<idinfo>"));
  EXPECT_TRUE(Bytes.contains("<abstract>Caf\xE9</abstract>"));
  EXPECT_TRUE(Bytes.contains("\t\t<stdorder>\r\n\t\t\t<digform>\r\n\t\t\t\t<digtinfo>\r\n"
                             "\t\t\t\t\t<formname>r\xE9sum\xE9.txt</formname>\r\n"));
  // The entries go in front of fees, which was already in stdorder.
  EXPECT_LT(Bytes.indexOf("</digform>"), Bytes.indexOf("<fees>"));
  EXPECT_FALSE(Bytes.contains("\n\n"));
  // Once each CRLF is removed no line feed may remain, so none was written bare. The copy is
  // needed because replace works in place and Bytes is const.
  EXPECT_FALSE(QByteArray(Bytes).replace("\r\n", "").contains('\n'));
}

TEST(MetadataUpdate, InputReplacesTheOutputsContentAndFailuresWriteNothing) {
  QTemporaryDir Dir;
  const QString Output = Dir.filePath(QStringLiteral("webrelease/meta.xml"));
  const QString Input = Dir.filePath(QStringLiteral("user/meta.xml"));
  // The two files differ in the old element and in the letter case of the encoding name, so the
  // result shows which of them it was made from.
  WriteTestFile(Output, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><metadata><old/></metadata>"));
  WriteTestFile(Input, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata><idinfo/></metadata>"));
  QString Error;
  ASSERT_TRUE(WriteDigitalFormsToFile(Output, Input, TwoForms, Error)) << Error.toStdString();
  const QByteArray Bytes = ReadTestFile(Output);
  // The declaration is spelled as in the input, and a UTF-8 byte order mark is written although
  // the input has none.
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  EXPECT_FALSE(Bytes.contains("<old"));
  EXPECT_EQ(Bytes.count("<digform>"), 2);
  EXPECT_EQ(ReadTestFile(Input), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata><idinfo/></metadata>"));

  // Taken after the successful write, to compare with the bytes left after both failing calls
  // below.
  const QByteArray Before = ReadTestFile(Output);
  const QString Malformed = Dir.filePath(QStringLiteral("bad.xml"));
  // idinfo is never closed, so parsing fails, and the message must tell the line.
  WriteTestFile(Malformed, QByteArray("<metadata>\n<idinfo>\n</metadata>"));
  EXPECT_FALSE(WriteDigitalFormsToFile(Output, Malformed, TwoForms, Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("line"))) << Error.toStdString();
  EXPECT_FALSE(WriteDigitalFormsToFile(Output, Dir.filePath(QStringLiteral("missing.xml")), TwoForms, Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_EQ(ReadTestFile(Output), Before);
}

// The metadata file's own entry states the size the written file has, though writing that
// number changes the size: over many file sizes (some have no 15-digit text of their own
// length) and in every encoding the file can have.
TEST(MetadataUpdate, TheFilesOwnEntryStatesTheSizeItHasWhenWritten) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("meta.xml"));
  // The second entry describes the metadata file itself. Its 0.001 is a placeholder that the call
  // has to replace with the real size.
  const QList<TDigitalFormText> Forms = {TwoForms[0], {QStringLiteral("meta.xml"), QStringLiteral("XML File"),
                                                       QStringLiteral("Metadata"), QStringLiteral("0.001"),
                                                       QStringLiteral("https://example.org/Lake/meta.xml")}};
  const struct {
    const char* Declaration;
    bool Utf16;
  } Encodings[] = {{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
                   {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false},
                   {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", true}};
  for (const auto& E : Encodings) {
    // Each step adds 37 characters, from 0 to 2331, which is 37 bytes in the first two encodings
    // and 74 in UTF-16.
    for (int Filler = 0; Filler < 64; ++Filler) {
      SCOPED_TRACE(std::string(E.Declaration) + " " + std::to_string(Filler));
      const QString Xml = QString::fromLatin1(E.Declaration) + QStringLiteral("<metadata><idinfo><abstract>") +
                          QString(Filler * 37, QLatin1Char('a')) + QStringLiteral("</abstract></idinfo></metadata>");
      // The text is pure ASCII, so these bytes are also right for the ISO-8859-1 declaration.
      QByteArray Bytes = Xml.toUtf8();
      if (E.Utf16) {
        QStringEncoder Encoder(QStringConverter::Utf16LE);
        // The encoder writes no byte order mark by default, so the little-endian one is put in
        // front by hand.
        Bytes = QByteArray("\xFF\xFE", 2) + QByteArray(Encoder(Xml));
      }
      WriteTestFile(File, Bytes);
      QString Error;
      // The last argument is the zero-based index in Forms of the file's own entry.
      ASSERT_TRUE(WriteDigitalFormsToFile(File, QString(), Forms, Error, 1)) << Error.toStdString();
      const QByteArray Written = ReadTestFile(File);
      pugi::xml_document Document;
      // pugixml detects the encoding from the buffer and converts to UTF-8, so the checks below
      // are the same for all three encodings.
      ASSERT_TRUE(Document.load_buffer(Written.constData(), static_cast<size_t>(Written.size())));
      pugi::xml_node StdOrder = Document.child("metadata").child("distinfo").child("stdorder");
      // There is no nondig here, so the first child of stdorder is the bin.zip entry and its
      // sibling is the file's own; the next line makes sure of that.
      pugi::xml_node Own = StdOrder.first_child().next_sibling();
      ASSERT_STREQ(Own.child("digtinfo").child_value("formname"), "meta.xml");
      const double Megabytes = QString::fromUtf8(Own.child("digtinfo").child_value("transize")).toDouble();
      // Turns the stated megabytes back into whole bytes. For a file of 3000 bytes the text
      // 0.00286102294921875 gives 3000; rounding absorbs digits the text could not hold.
      EXPECT_EQ(std::llround(Megabytes * 1048576.0), Written.size()) << Own.child("digtinfo").child_value("transize");
      // The other entry keeps its text.
      EXPECT_STREQ(StdOrder.first_child().child("digtinfo").child_value("transize"), "1.5");
    }
  }
}
