// Reading refuses what is not well-formed XML (compared with xmllint where it is installed),
// expands the document type's internal entities, keeps line ends and whitespace-only text
// stable, refuses what is not a regular file; writing never produces broken XML.
#include "MetaDataRecordUnit.h"
#include "MetaDataElementsUnit.h"
#include "MetaDataValidityUnit.h"
#include "MetaDataXmlUnit.h"
#include "TestCatalog.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QByteArray Body(const QByteArray& AInside) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>" + AInside + "</metadata>\n";
}

QByteArray WithEntities(const QByteArray& ADeclarations, const QByteArray& AInside) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE metadata [" + ADeclarations + "]>\n<metadata>" +
         AInside + "</metadata>\n";
}

// Entities e0 to eN, each but the last referring to the next.
QByteArray Chain(int AN) {
  // Chain(2) gives e0 as "&e1;", e1 as "&e2;" and e2 as "x", so there are AN + 1 entities and
  // "&e0;" expands to a single "x" after AN nested references. The text stays tiny, which lets a
  // case test the nesting limit without touching the limit on expanded text.
  QByteArray Declarations;
  for (int I = 0; I < AN; ++I) {
    Declarations += "<!ENTITY e" + QByteArray::number(I) + " \"&e" + QByteArray::number(I + 1) + ";\">";
  }
  return Declarations + "<!ENTITY e" + QByteArray::number(AN) + " \"x\">";
}

// The encoder writes no byte-order mark by default, so the mark is put in front by hand when AMark
// asks for it. AText is UTF-8, as the literals of the table are.
QByteArray Utf16LE(const char* AText, bool AMark) {
  QStringEncoder Encoder(QStringConverter::Utf16LE);
  return (AMark ? QByteArray("\xFF\xFE", 2) : QByteArray()) + QByteArray(Encoder(QString::fromUtf8(AText)));
}

// Whether xmllint reads the bytes as well-formed XML (it must be installed).
bool XmllintReads(const QString& AXmllint, const QByteArray& ABytes, const QString& AFolder) {
  // One file name serves every call with the same folder, so each case overwrites the one before
  // and two calls must not run at once on one folder.
  const QString Path = AFolder + QStringLiteral("/case.xml");
  WriteTestFile(Path, ABytes);
  QProcess Process;
  // With --noout xmllint only parses and prints no document; --nonet keeps it from fetching
  // anything over the network, so a case naming an outside document type does not depend on a
  // connection.
  Process.start(AXmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), Path});
  Process.waitForFinished(30000);
  // The exit status is looked at first because the exit code means nothing after a crash. A mere
  // warning leaves the code at 0, so a file xmllint only warns about counts as read.
  return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

// The content of the first element named ATag, as the document holds it.
QString TextOf(const pugi::xml_document& ADocument, const char* ATag) {
  // The search goes depth first and stops at the first match. If no element matches, the null node
  // yields an empty string instead of failing, so a caller comparing with a non-empty text still
  // notices the loss. Only the first text or CDATA child is returned, not the text of nested
  // elements.
  const pugi::xml_node Node = ADocument.find_node(
      [&](const pugi::xml_node& N) { return N.type() == pugi::node_element && std::strcmp(N.name(), ATag) == 0; });
  return QString::fromUtf8(Node.text().get());
}

}  // namespace

TEST(MetaDataXmlWellFormed, FilesThatAreNotWellFormedAreRefusedWithTheirLineAndTheOthersAreRead) {
  // Each entity holds the one before it ten times: a is 3 characters, b is 30, and j after nine
  // such steps is 3 * 10^9 characters. The input itself stays under a kilobyte, so the refusal has
  // to come from counting the expansion and not from the size of the file.
  const QByteArray Laughs =
      "<!ENTITY a \"lol\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
      "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
      "<!ENTITY j \"&i;&i;&i;&i;&i;&i;&i;&i;&i;&i;\">";
  enum TVerdict { vRead, vRefused };
  const struct {
    const char* Name;
    // A literal converted to QByteArray ends at its first zero byte. UTF-16 is full of zero bytes,
    // so such input is built by Utf16LE, and the stray surrogate is inserted with an explicit
    // length of 2.
    QByteArray Input;
    TVerdict Ours;
    int Line;            // of a refusal
    const char* Reason;  // part of the refusal's text
    // Every row states this verdict on its own instead of deriving it from Ours, so a deliberate
    // difference between the two readers is checked as strictly as their agreement.
    TVerdict Xmllint;    // where it differs from ours (said in Name)
  } Cases[] = {
      // Invalid UTF-8 in a file declared (or marked) UTF-8.
      {"a Latin-1 byte in text", Body("caf\xE9"), vRefused, 2, "invalid UTF-8", vRefused},
      {"an invalid byte in a name", Body("<t\xFF>x</t\xFF>"), vRefused, 2, "invalid UTF-8", vRefused},
      {"an overlong two-byte form", Body("a\xC0\xAF"), vRefused, 2, "overlong", vRefused},
      {"an overlong three-byte form", Body("a\xE0\x80\xAF"), vRefused, 2, "overlong", vRefused},
      {"an encoded surrogate", Body("a\xED\xA0\x80"), vRefused, 2, "surrogate", vRefused},
      {"a character beyond U+10FFFF", Body("a\xF4\x90\x80\x80"), vRefused, 2, "beyond U+10FFFF", vRefused},
      {"a lone continuation byte", Body("a\x80"), vRefused, 2, "invalid UTF-8", vRefused},
      {"a cut sequence in an attribute", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata a=\"\xE2\x82\"/>",
       vRefused, 2, "invalid UTF-8", vRefused},
      {"a byte-order mark and Latin-1", "\xEF\xBB\xBF<metadata>\n\x93q\x94</metadata>", vRefused, 2, "invalid UTF-8",
       vRefused},
      {"an unpaired surrogate in UTF-16", Utf16LE("<metadata>\n</metadata>", true).insert(24, "\x00\xD8", 2), vRefused,
       2, "surrogate", vRefused},
      // Characters XML does not allow, raw or as references.
      {"&#xFFFE;", Body("&#xFFFE;"), vRefused, 2, "&#xFFFE;", vRefused},
      {"&#xD800;", Body("&#xD800;"), vRefused, 2, "&#xD800;", vRefused},
      {"&#x110000;", Body("&#x110000;"), vRefused, 2, "&#x110000;", vRefused},
      {"&#0;", Body("&#0;"), vRefused, 2, "&#0;", vRefused},
      {"&#1; in an attribute", "<metadata\n a=\"&#1;\"/>", vRefused, 2, "&#1;", vRefused},
      {"a reference without digits", Body("&#x;"), vRefused, 2, "malformed character reference", vRefused},
      {"a raw U+0001", Body("a\x01"), vRefused, 2, "U+0001", vRefused},
      {"a raw U+001F in an attribute", "<metadata a=\"\x1F\"/>", vRefused, 1, "U+001F", vRefused},
      {"a raw U+FFFF", Body("\xEF\xBF\xBF"), vRefused, 2, "U+FFFF", vRefused},
      // Markup.
      {"a duplicated attribute", "<metadata\n a=\"1\" b=\"2\"\n a=\"3\"/>", vRefused, 3, "\"a\" is given twice",
       vRefused},
      {"an undefined entity", Body("&foo;"), vRefused, 2, "\"&foo;\" is not declared", vRefused},
      {"a bare ampersand", Body("A & B"), vRefused, 2, "bare \"&\"", vRefused},
      {"a bare ampersand in an attribute", "<metadata a=\"A & B\"/>", vRefused, 1, "bare \"&\"", vRefused},
      {"a reference without its semicolon", Body("&amp"), vRefused, 2, "lacks its \";\"", vRefused},
      {"-- inside a comment", Body("<!-- a -- b -->"), vRefused, 2, "\"--\" inside a comment", vRefused},
      {"a comment ending in --->", Body("<!-- a --->"), vRefused, 2, "\"--\" inside a comment", vRefused},
      {"mismatched tags", Body("<idinfo>\n</citation>"), vRefused, 3, "does not match", vRefused},
      {"an element left open", "<metadata>\n<idinfo>\n", vRefused, 3, "ends inside the element \"idinfo\"", vRefused},
      {"a < in an attribute value", "<metadata a=\"<\"/>", vRefused, 1, "\"<\" in an attribute value", vRefused},
      {"an unquoted attribute value", "<metadata a=1/>", vRefused, 1, "must be quoted", vRefused},
      {"an attribute without value", "<metadata a/>", vRefused, 1, "needs \"=\"", vRefused},
      {"a name beginning with a digit", Body("<1a/>"), vRefused, 2, "a name must follow", vRefused},
      {"]]> in text", Body("a ]]> b"), vRefused, 2, "\"]]>\" in text", vRefused},
      {"a declaration after the start", "\n<?xml version=\"1.0\"?><metadata/>", vRefused, 2, "very start", vRefused},
      {"a bad version", "<?xml version=\"2.0\"?><metadata/>", vRefused, 1, "version", vRefused},
      {"an unclosed CDATA section", Body("<![CDATA[x"), vRefused, 2, "CDATA", vRefused},
      {"a doctype that is not closed", "<!DOCTYPE metadata [<!ENTITY a \"x\">\n<metadata/>", vRefused, 2,
       "unexpected text", vRefused},
      // Entities of the document type.
      {"an entity that refers to itself", WithEntities("<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">", "&a;"), vRefused, 3,
       "refers to itself", vRefused},
      {"an entity that opens an element it does not close", WithEntities("<!ENTITY e \"<b>\">", "&e;</b>"), vRefused, 3,
       "not closed within the entity", vRefused},
      {"an entity with < used in an attribute", "<!DOCTYPE metadata [<!ENTITY e \"&#60;\">]>\n<metadata a=\"&e;\"/>",
       vRefused, 2, "in the entity \"e\"", vRefused},
      {"an entity not declared in the document type", WithEntities("<!ENTITY a \"x\">", "&b;"), vRefused, 3,
       "not declared", vRefused},
      {"a parameter entity inside an entity value", WithEntities("<!ENTITY % p \"x\"><!ENTITY e \"%p;\">", ""),
       vRefused, 2, "parameter-entity reference", vRefused},
      {"a billion laughs", WithEntities(Laughs, "&j;"), vRefused, 3, "entity expansion bomb", vRefused},
      {"a chain of 30 entities", WithEntities(Chain(30), "&e0;"), vRefused, 3, "nested more than", vRefused},
      // Beyond the limit of text from entities (xmllint's own limit is higher).
      {"many references to one large entity (xmllint reads it)",
       WithEntities("<!ENTITY big \"" + QByteArray(100000, 'x') + "\">", QByteArray("&big;").repeated(200)), vRefused,
       3, "entity expansion bomb", vRead},
      // xmllint does not read external entities either, but reads their references as
      // references; a reference that cannot be expanded is refused here.
      {"a reference to an external entity (xmllint reads it unexpanded)",
       WithEntities("<!ENTITY x SYSTEM \"/etc/passwd\">", "&x;"), vRefused, 3, "never read", vRead},
      {"an undeclared entity with an external document type (xmllint only warns)",
       "<!DOCTYPE metadata SYSTEM \"fgdc.dtd\">\n<metadata>&x;</metadata>", vRefused, 2,
       "declarations outside the file are not read", vRead},
      // Well-formed files are read.
      {"a usual record",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"x.xsl\"?>\r\n"
       "<!-- made by hand -->\r\n<metadata a='1' b=\"'\">\r\n<idinfo><citation><citeinfo><title>A &amp; B &lt;C&gt; "
       "caf\xC3\xA9 &#xE9;&#233; &#x1F600; \xF0\x9F\x98\x80 &quot;q&apos;</title></citeinfo></citation>"
       "<descript><abstract><![CDATA[<raw> & ]]></abstract></descript></idinfo>\r\n</metadata>\r\n<!-- after -->",
       vRead, 0, "", vRead},
      {"names and text beyond ASCII, U+007F and U+0085",
       Body("<donn\xC3\xA9\x65s \xC3\xA9t\xC3\xA9=\"\xE2\x82\xAC\">\x7F\xC2\x85</donn\xC3\xA9\x65s>"), vRead, 0, "",
       vRead},
      {"line breaks and blanks inside tags", "<metadata\r\n\ta = \"1\"\r\n>\r\n</metadata\r\n>", vRead, 0, "", vRead},
      {"an empty comment", Body("<!---->"), vRead, 0, "", vRead},
      {"windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><metadata>\x93q\x94</metadata>",
       vRead, 0, "", vRead},
      {"UTF-16 with its mark",
       Utf16LE("<?xml version=\"1.0\" encoding=\"UTF-16\"?><metadata>\xE6\x97\xA5</metadata>", true), vRead, 0, "",
       vRead},
      {"internal entities in text and attributes",
       WithEntities("<!ENTITY org \"Lake County\"><!ENTITY q 'say \"hi\"'><!ENTITY all \"&org; &amp; &q;\">",
                    "<idinfo a=\"&q;\">&all;</idinfo>"),
       vRead, 0, "", vRead},
      {"an entity holding markup", WithEntities("<!ENTITY e \"<b>x</b> &#38;#38;\">", "<p>&e;</p>"), vRead, 0, "",
       vRead},
      {"an external entity declared, not referenced",
       WithEntities("<!ENTITY x SYSTEM \"/etc/passwd\"><!ENTITY n SYSTEM \"n.png\" NDATA png><!NOTATION png "
                    "PUBLIC \"image/png\"><!ELEMENT metadata ANY><!ATTLIST metadata a CDATA \"x>y\">",
                    ""),
       vRead, 0, "", vRead},
      {"a chain of 5 entities", WithEntities(Chain(5), "&e0;"), vRead, 0, "", vRead},
      {"a parameter entity that declares an entity",
       WithEntities("<!ENTITY % decl \"<!ENTITY org 'Lake'>\"> %decl;", "&org;"), vRead, 0, "", vRead},
      {"an external document type", "<!DOCTYPE metadata PUBLIC \"-//x//EN\" \"fgdc.dtd\">\n<metadata/>", vRead, 0, "",
       vRead},
      // Read as windows-1252 so that nothing is lost, as every text file without a mark or a
      // declaration is; xmllint takes such a file for broken UTF-8.
      {"undeclared bytes that are not UTF-8 (xmllint refuses them)", "<metadata>\x93q\x94</metadata>", vRead, 0, "",
       vRefused},
      // Likewise a file declared US-ASCII that holds other bytes, and one declared UTF-16 whose
      // bytes are single (its declaration could only be read so): nothing is lost.
      {"bytes beyond ASCII in a file declared US-ASCII (xmllint refuses them)",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><metadata>caf\xE9</metadata>", vRead, 0, "", vRefused},
      {"single bytes in a file declared UTF-16 (xmllint refuses them)",
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><metadata>caf\xC3\xA9</metadata>", vRead, 0, "", vRefused},
  };
  // The result is empty when no such program is in the search path; the comparison is then left
  // out while the checks of our own reader still run.
  const QString Xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  QTemporaryDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A fresh document for each case, so that the check for an empty one after a refusal cannot be
    // met or spoilt by an earlier case.
    pugi::xml_document Document;
    TMetaDataXmlEncoding Encoding;
    QString Error;
    const bool Read = ParseMetaDataXml(Document, Case.Input, QStringLiteral("in.xml"), Encoding, Error);
    EXPECT_EQ(Read, Case.Ours == vRead) << Error.toStdString();
    // The message is examined only when a refusal was expected. A file refused by mistake has
    // already failed the check above, which prints the message, and needs no second failure.
    if (!Read && Case.Ours == vRefused) {
      EXPECT_TRUE(Error.startsWith(QStringLiteral("in.xml: line %1: ").arg(Case.Line))) << Error.toStdString();
      EXPECT_TRUE(Error.contains(QString::fromUtf8(Case.Reason))) << Error.toStdString();
      // A refused file must leave nothing behind: a caller that overlooked the result would
      // otherwise work on half a tree.
      EXPECT_EQ(Document.first_child(), pugi::xml_node());
    }
    if (!Xmllint.isEmpty()) {
      // Compared with the verdict noted for xmllint and not with ours: the undeclared bytes that
      // are not UTF-8 are read here, and xmllint must refuse them.
      EXPECT_EQ(XmllintReads(Xmllint, Case.Input, Dir.path()), Case.Xmllint == vRead) << "xmllint";
    }
  }
  // The skip comes last, after all checks of our own reader have run. Failures recorded before it
  // still make the test fail; only a test without failures is shown as skipped.
  if (Xmllint.isEmpty()) {
    GTEST_SKIP() << "xmllint is not installed: the verdicts were not compared with it";
  }
}

TEST(MetaDataXmlWellFormed, InternalEntitiesAreExpandedAndExternalOnesNeverRead) {
  QTemporaryDir Dir;
  // The file really exists and can be read, so a reader that followed the reference would bring
  // its content into the document. With a missing file the checks below would prove nothing.
  const QString Secret = Dir.filePath(QStringLiteral("secret.txt"));
  WriteTestFile(Secret, "SECRET");
  // A system identifier is a URL, so the path is given in encoded form, in which a blank or a
  // letter beyond ASCII in the temporary folder's name cannot upset the declaration.
  const QByteArray SecretUrl = QUrl::fromLocalFile(Secret).toEncoded();
  const struct {
    const char* Name;
    QByteArray Declarations;
    QByteArray Inside;
    const char* Title;      // the text read into title
    // Empty also means that the row has no attribute: none is put into the input, and the value of
    // a missing attribute reads as empty, so one comparison serves both kinds of row.
    const char* Attribute;  // the attribute a of citeinfo
  } Cases[] = {
      {"a plain entity", "<!ENTITY org \"Lake County Water Office\">", "<title>&org;</title>",
       "Lake County Water Office", ""},
      {"entities within entities, character references at once",
       "<!ENTITY org \"Lake &amp; Co\"><!ENTITY who \"&org; (&#38;#169; &#169;)\">", "<title>By &who;.</title>",
       "By Lake & Co (\xC2\xA9 \xC2\xA9).", ""},
      {"an entity with markup adds elements", "<!ENTITY t \"<title>T&#233;</title>\">", "&t;", "T\xC3\xA9", ""},
      {"quotes of an entity in an attribute stay inside the value", "<!ENTITY q 'say \"hi\" &amp; &apos;bye&apos;'>",
       "<title>x</title>", "x", "say \"hi\" & 'bye'"},
      {"a parameter entity's declarations are taken", "<!ENTITY % d \"<!ENTITY org 'Lake'>\">%d;",
       "<title>&org;</title>", "Lake", ""},
      {"the first declaration binds; the predefined keep their meaning",
       "<!ENTITY a \"one\"><!ENTITY a \"two\"><!ENTITY lt \"&#38;#60;\">", "<title>&a;&lt;</title>", "one<", ""},
      {"an external entity declared and not used is not read", "<!ENTITY s SYSTEM \"" + SecretUrl + "\">",
       "<title>x</title>", "x", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestCatalog Catalog;
    TMetaDataRecord Record(Catalog.RootBuilder());
    // The attribute refers to q, which only the row with an expected attribute value declares.
    // Adding it everywhere would get the other rows refused for an undeclared entity.
    const QByteArray Attribute = QByteArray(Case.Attribute).isEmpty() ? QByteArray() : QByteArray(" a=\"&q;\"");
    const QByteArray Input = WithEntities(Case.Declarations, "<idinfo><citation><citeinfo" + Attribute + ">" +
                                                                 Case.Inside + "</citeinfo></citation></idinfo>");
    QString Error;
    // An ASSERT leaves the whole test, not just this case, because the steps below use the opened
    // record.
    ASSERT_TRUE(Record.OpenBytes(Input, QStringLiteral("in.xml"), Error)) << Error.toStdString();
    // The cast gives null both when no item was found and when the item is of another type, so the
    // single check below covers both.
    auto* Title = dynamic_cast<TTextMetaDataItem*>(TTestCatalog::Find(Record.RootItem(), QStringLiteral("title")));
    ASSERT_NE(Title, nullptr);
    EXPECT_EQ(Title->GetStringContent(), QString::fromUtf8(Case.Title));
    const pugi::xml_node CiteInfo =
        Record.Document()->find_node([](const pugi::xml_node& N) { return std::strcmp(N.name(), "citeinfo") == 0; });
    EXPECT_EQ(QString::fromUtf8(CiteInfo.attribute("a").value()), QString::fromUtf8(Case.Attribute));
    // Written back: the expanded text; the document type as read.
    QByteArray Saved;
    ASSERT_TRUE(Record.WriteDocument(Saved, Error)) << Error.toStdString();
    // The declarations must come back byte for byte although the text no longer refers to them, so
    // an external entity that was only declared keeps its identifier in the saved file.
    EXPECT_TRUE(Saved.contains("<!DOCTYPE metadata [" + Case.Declarations + "]>")) << Saved.toStdString();
    // The search minds upper and lower case: "SECRET" is the file's content, while its path, which
    // the saved declaration may rightly hold, ends in "secret.txt".
    EXPECT_FALSE(Saved.contains("SECRET"));
    pugi::xml_document Again;
    TMetaDataXmlEncoding Encoding;
    // Reading the saved bytes again proves that expanded text was escaped on writing. "Lake & Co"
    // or "one<" put out as they are would be refused here or come back as another title.
    ASSERT_TRUE(ParseMetaDataXml(Again, Saved, QStringLiteral("saved.xml"), Encoding, Error)) << Error.toStdString();
    EXPECT_EQ(TextOf(Again, "title"), QString::fromUtf8(Case.Title));
  }
  // A reference to an external entity is refused; the file it names is never opened.
  TTestCatalog Catalog;
  TMetaDataRecord Record(Catalog.RootBuilder());
  // The same file is named once as a URL and once as a plain path, since a reader that opened
  // external entities might understand only one of the two forms.
  for (const QByteArray& Id : {SecretUrl, Secret.toUtf8()}) {
    QString Error;
    EXPECT_FALSE(Record.OpenBytes(WithEntities("<!ENTITY s SYSTEM \"" + Id + "\">", "<idinfo>&s;</idinfo>"),
                                  QStringLiteral("in.xml"), Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("never read"))) << Error.toStdString();
    EXPECT_FALSE(Error.contains(QStringLiteral("SECRET")));
    // After a refused OpenBytes the record offers no document at all, not an empty or partial one.
    EXPECT_EQ(Record.Document(), nullptr);
  }
}

// Text inside markup may still hold the CRLF of the input. A writer that then turned each LF into
// CRLF would make "one\r\ntwo" into "one\r\r\ntwo" and add another carriage return at every
// further save.
TEST(MetaDataXmlWellFormed, LineBreaksInsideMarkupGainNothingOnSaving) {
  const struct {
    const char* Name;
    QByteArray Input;
    const char* Kept;  // as it must stand in every saved file
  } Cases[] = {
      {"a processing instruction", "<?xml version=\"1.0\"?>\r\n<?app one\r\ntwo?>\r\n<metadata/>\r\n",
       "<?app one\r\ntwo?>"},
      {"a document type", "<!DOCTYPE metadata [\r\n<!ENTITY a \"x\">\r\n]>\r\n<metadata/>",
       "<!DOCTYPE metadata [\r\n<!ENTITY a \"x\">\r\n]>"},
      {"a comment", "<metadata><!-- one\r\ntwo --></metadata>", "<!-- one\r\ntwo -->"},
      {"an entity value over two lines", "<!DOCTYPE metadata [<!ENTITY e \"one\r\ntwo\">]>\r\n<metadata/>",
       "<!DOCTYPE metadata [<!ENTITY e \"one\r\ntwo\">]>"},
      {"lone carriage returns", "<?app one\rtwo?>\r<metadata/>", "<?app one\r\ntwo?>"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestCatalog Catalog;
    TMetaDataRecord Record(Catalog.RootBuilder());
    QString Error;
    ASSERT_TRUE(Record.OpenBytes(Case.Input, QStringLiteral("in.xml"), Error)) << Error.toStdString();
    QByteArray First;
    ASSERT_TRUE(Record.WriteDocument(First, Error)) << Error.toStdString();
    EXPECT_TRUE(First.contains(Case.Kept)) << First.toStdString();
    // Looked for in the whole file and not only in the part under test, so that the line ends
    // between the constructs are covered too.
    EXPECT_FALSE(First.contains("\r\r"));
    ASSERT_TRUE(Record.OpenBytes(First, QStringLiteral("first.xml"), Error)) << Error.toStdString();
    QByteArray Second;
    ASSERT_TRUE(Record.WriteDocument(Second, Error));
    // The first save may settle the line ends, as it does for lone carriage returns, which become
    // CRLF. From then on opening and saving must change nothing.
    EXPECT_EQ(Second, First);
  }
}

// Blanks are content in an element without child elements and in mixed content, but layout between
// elements otherwise. Keeping too little loses text, and keeping too much would stack new
// indentation on the old at every save.
TEST(MetaDataXmlWellFormed, WhitespaceOnlyTextIsKeptAsRead) {
  const struct {
    const char* Name;
    QByteArray Inside;
    const char* Written;  // in the saved file, with LF line ends
  } Cases[] = {
      {"blanks only", "<idinfo><descript><abstract>   </abstract></descript></idinfo>", "<abstract>   </abstract>"},
      {"a tab and a line break only", "<idinfo><descript><abstract>\t\n</abstract></descript></idinfo>",
       "<abstract>\t\n</abstract>"},
      {"the blank between two elements of mixed content",
       "<idinfo><descript><purpose>See <b>this</b> <i>and that</i> too</purpose></descript></idinfo>",
       "<purpose>See <b>this</b> <i>and that</i> too</purpose>"},
      {"blanks around a comment", "<idinfo><descript><abstract> <!-- c --> </abstract></descript></idinfo>",
       "<abstract> <!-- c --> </abstract>"},
      {"no blank is added to mixed content",
       "<idinfo><descript><purpose><b>x</b><i>y</i> and <!--c--><?pi?>z<j/></purpose></descript></idinfo>",
       "<purpose><b>x</b><i>y</i> and <!--c--><?pi?>z<j /></purpose>"},
      {"the only, blank text of an element that gets elements is layout", "<idinfo>\n</idinfo>",
       "\t<idinfo>\n\t\t<citation>"},
      {"layout between elements is indented anew",
       "\n  <idinfo>\n    <descript>\n      <abstract>A</abstract>\n    </descript>\n  </idinfo>\n",
       "\t\t<descript>\n\t\t\t<abstract>A</abstract>\n\t\t</descript>\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestCatalog Catalog;
    TMetaDataRecord Record(Catalog.RootBuilder());
    QString Error;
    // The rows start inside "metadata", so in the expected text "idinfo" is indented by one tab,
    // "descript" by two and "abstract" by three.
    ASSERT_TRUE(Record.OpenBytes(Body(Case.Inside), QStringLiteral("in.xml"), Error)) << Error.toStdString();
    QByteArray First;
    ASSERT_TRUE(Record.WriteDocument(First, Error)) << Error.toStdString();
    QByteArray Text = First;
    // Done on a copy, because the bytes as saved are opened again below and must keep their own
    // line ends.
    Text.replace("\r\n", "\n");
    EXPECT_TRUE(Text.contains(Case.Written)) << Text.toStdString();
    ASSERT_TRUE(Record.OpenBytes(First, QStringLiteral("first.xml"), Error)) << Error.toStdString();
    QByteArray Second;
    ASSERT_TRUE(Record.WriteDocument(Second, Error));
    // Equal bytes show that indentation written by the first save is recognised as layout by the
    // second and not kept as text with new indentation added to it.
    EXPECT_EQ(Second, First);
  }
}

// Keeping the text and judging it are separate: the item returns the blanks exactly as read, yet
// its validity treats them as no value. Trimming on reading would satisfy the second check and
// break the first.
TEST(MetaDataXmlWellFormed, BlankTextKeptAsReadIsStillAMissingValue) {
  TTestCatalog Catalog;
  TMetaDataRecord Record(Catalog.RootBuilder());
  QString Error;
  ASSERT_TRUE(Record.OpenBytes(Body("<idinfo><descript><abstract> \t </abstract></descript></idinfo>"),
                               QStringLiteral("in.xml"), Error));
  const TCustomMetaDataItem* Abstract = TTestCatalog::Find(Record.RootItem(), QStringLiteral("abstract"));
  EXPECT_EQ(Abstract->GetStringContent(), QStringLiteral(" \t "));
  EXPECT_EQ(ItemValidity(*Abstract), vmMissingValue);
}

TEST(MetaDataXmlWellFormed, WhatIsNotARegularFileIsRefusedUnread) {
  QTemporaryDir Dir;
  // The folder is tried on every platform; the other kinds of path exist only on Unix.
  QStringList Paths{Dir.path()};
#ifdef Q_OS_UNIX
  const QString Fifo = Dir.filePath(QStringLiteral("pipe.xml"));
  // Mode 0600 lets the owner read and write the pipe, so a refusal cannot come from missing
  // permissions.
  ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  Paths << Fifo;  // opening it would wait for a writer for ever
  // Checked because a restricted environment may lack the device, and a missing path would give
  // another message than the one expected.
  if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
    Paths << QStringLiteral("/dev/zero");  // reading it would never end
  }
#endif
  for (const QString& Path : Paths) {
    SCOPED_TRACE(Path.toStdString());
    // A folder has its own wording, so the expected text is chosen from what the path is and not
    // from its place in the list.
    const QString Expected = QFileInfo(Path).isDir() ? QStringLiteral("it is a folder, not a file")
                                                     : QStringLiteral("it is not a regular file");
    TTestCatalog Catalog;
    TMetaDataRecord Record(Catalog.RootBuilder());
    QString Error;
    // The kind of file has to be found out before it is opened. If that order were lost, the test
    // would hang on the pipe instead of failing.
    EXPECT_FALSE(Record.OpenFile(Path, Error));
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Cannot read ") + QDir::toNativeSeparators(Path)));
    EXPECT_TRUE(Error.contains(Expected)) << Error.toStdString();
    EXPECT_EQ(Record.Document(), nullptr);
    pugi::xml_document Document;
    TMetaDataXmlEncoding Encoding;
    // The message of the record's refusal contains the same words, so without clearing it the
    // check below could pass on the old text.
    Error.clear();
    // The same paths go straight to the loading function, so the refusal is shown to hold for
    // callers that use no record.
    EXPECT_FALSE(LoadMetaDataXml(Document, Path, Encoding, Error));
    EXPECT_TRUE(Error.contains(Expected)) << Error.toStdString();
  }
}

TEST(MetaDataXmlWellFormed, WhatIsWrittenIsWellFormed) {
  const struct {
    const char* Name;
    // The literals are split after \x01 and \x1B because a hexadecimal escape takes every hex
    // digit that follows: "\x01b" would be the one character U+001B. U+007F is allowed in XML 1.0,
    // unlike the other two, and so must stay.
    QString Value;     // set into abstract
    // By XML's rule for line ends a raw carriage return is read as a line feed. The row with
    // "c\rd" therefore requires the writer to put it out in a form that survives reading.
    QString ReadBack;  // what the saved file gives back
  } Cases[] = {
      {"control characters are left out",
       QStringLiteral("a\x01"
                      "b\x1B"
                      "c\x7F"),
       QStringLiteral("abc\x7F")},
      {"U+FFFE and U+FFFF are left out", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("b"),
       QStringLiteral("ab")},
      {"tab, line feed and carriage return stay", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
      {"markup characters are escaped", QStringLiteral("<a> & ]]> \"q\""), QStringLiteral("<a> & ]]> \"q\"")},
  };
  const QString Xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  QTemporaryDir Dir;
  for (const auto& Case : Cases) {
    // A single-byte encoding cannot hold U+FFFE and would need a character reference for it, but
    // XML forbids that reference as well. The characters must therefore be dropped in both
    // encodings, not merely escaped.
    for (const char* Encoding : {"UTF-8", "ISO-8859-1"}) {
      SCOPED_TRACE(std::string(Case.Name) + " in " + Encoding);
      TTestCatalog Catalog;
      TMetaDataRecord Record(Catalog.RootBuilder());
      QString Error;
      ASSERT_TRUE(Record.OpenBytes("<?xml version=\"1.0\" encoding=\"" + QByteArray(Encoding) +
                                       "\"?><metadata><idinfo><descript><abstract>x</abstract></descript></idinfo>"
                                       "</metadata>",
                                   QStringLiteral("in.xml"), Error));
      auto* Abstract =
          dynamic_cast<TTextMetaDataItem*>(TTestCatalog::Find(Record.RootItem(), QStringLiteral("abstract")));
      ASSERT_NE(Abstract, nullptr);
      // Set through the item, as a program edits a record, so the value takes the path from item
      // to document to bytes before it is read back.
      Abstract->SetContent(Case.Value);
      QByteArray Saved;
      ASSERT_TRUE(Record.WriteDocument(Saved, Error)) << Error.toStdString();
      pugi::xml_document Again;
      TMetaDataXmlEncoding Read;
      ASSERT_TRUE(ParseMetaDataXml(Again, Saved, QStringLiteral("saved.xml"), Read, Error)) << Error.toStdString();
      // Compared in a document parsed from the saved bytes, so a character lost or altered in
      // writing cannot be hidden by the value still held in the record.
      EXPECT_EQ(TextOf(Again, "abstract"), Case.ReadBack);
      if (!Xmllint.isEmpty()) {
        EXPECT_TRUE(XmllintReads(Xmllint, Saved, Dir.path()));
      }
    }
  }
  // Whatever else a program puts into a document, what would not be well-formed is not
  // written: SaveMetaDataXml fails and leaves the old file.
  pugi::xml_document Document;
  StartMetaDataXml(Document);
  Document.append_child("metadata").append_child("1st");  // no XML name begins with a digit
  const QString Path = Dir.filePath(QStringLiteral("out.xml"));
  // The target must exist beforehand with known content, otherwise a save that destroyed it could
  // not be told from one that left it alone.
  WriteTestFile(Path, "old");
  QByteArray Bytes;
  QString Error;
  EXPECT_FALSE(MetaDataXmlBytes(Document, TMetaDataXmlEncoding(), Bytes, Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("Cannot write the document: it would not be well-formed XML (line 3: ")))
      << Error.toStdString();
  EXPECT_FALSE(SaveMetaDataXml(Document, TMetaDataXmlEncoding(), Path, Error));
  // This holds only if the check comes before the target is touched; truncating the file first and
  // checking afterwards would leave it empty.
  EXPECT_EQ(ReadTestFile(Path), "old");
}

// The writer checks only the parts of a document that can make its output ill-formed: every
// such part a program can set is still refused, in UTF-8 and in a single-byte encoding,
// and what is well-formed but unusual (a name beyond ASCII, deep nesting within the limit)
// is written.
TEST(MetaDataXmlWellFormed, WhatAProgramBreaksIsNotWritten) {
  using TBuild = std::function<void(pugi::xml_document&, pugi::xml_node)>;
  // The parent is taken by value, so the loop can walk the handle down without moving the
  // caller's. "metadata" is itself one level: KMaxXmlDepth - 1 levels below it make exactly
  // KMaxXmlDepth open elements and are written, and one more is refused.
  const auto Nest = [](pugi::xml_node AParent, int ALevels) {
    for (int I = 0; I < ALevels; ++I) {
      AParent = AParent.append_child("n");
    }
    AParent.text().set("x");  // the innermost element is open too
  };
  // Two rows turn on single characters. U+00B7 may stand inside an XML name but not begin one, so
  // a check that only asks whether a character can occur in names would miss it. The overlong form
  // C0 BC would decode to "<" in a lenient decoder.
  const struct {
    const char* Name;
    // A std::function and not a plain function pointer, because the nesting rows capture Nest. The
    // row may change the document itself as well as "metadata", which the rows about the top level
    // need.
    TBuild Build;  // given the document and its "metadata" element
    bool Written;
  } Cases[] = {
      {"plain record", [](pugi::xml_document&, pugi::xml_node) {}, true},
      {"element name beyond ASCII", [](pugi::xml_document&, pugi::xml_node M) { M.append_child("d\xC3\xA9p"); }, true},
      {"element name with a blank", [](pugi::xml_document&, pugi::xml_node M) { M.append_child("a b"); }, false},
      {"empty element name (written as pugixml's \":anonymous\")",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child(pugi::node_element); }, true},
      {"element name beyond ASCII that is no name",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child("\xC2\xB7x"); }, false},
      {"attribute name with a quote",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_attribute("a\"b") = "v"; }, false},
      {"attribute twice",
       [](pugi::xml_document&, pugi::xml_node M) {
         pugi::xml_node E = M.append_child("e");
         // Another attribute stands between the two named "a", so comparing only neighbours would
         // not find the repetition. pugixml appends an attribute without looking whether the name
         // is already used.
         E.append_attribute("a") = "1";
         E.append_attribute("b") = "2";
         E.append_attribute("a") = "3";
       },
       false},
      // pugixml writes "--" in a comment as "- -", a final "-" with a blank after it, and
      // "?>" in an instruction as "? >".
      {"\"--\" in a comment",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child(pugi::node_comment).set_value("a--b"); }, true},
      {"comment ending in \"-\"",
       [](pugi::xml_document& D, pugi::xml_node) { D.append_child(pugi::node_comment).set_value("a-"); }, true},
      {"plain comment and instruction",
       [](pugi::xml_document&, pugi::xml_node M) {
         M.append_child(pugi::node_comment).set_value(" a - b ");
         pugi::xml_node Pi = M.append_child(pugi::node_pi);
         Pi.set_name("note");
         // ">" and "?" apart are harmless in an instruction; only the pair "?>" would end it. The
         // row guards against refusing or altering too much.
         Pi.set_value("a > b ? c");
       },
       true},
      {"\"?>\" in an instruction",
       [](pugi::xml_document&, pugi::xml_node M) {
         pugi::xml_node Pi = M.append_child(pugi::node_pi);
         Pi.set_name("note");
         Pi.set_value("a?>b");
       },
       true},
      {"instruction named XML",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child(pugi::node_pi).set_name("XmL"); }, false},
      {"bytes that are not UTF-8 in a value",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child("e").text().set("a\xFF" "b"); }, false},
      {"a surrogate in UTF-8 form",
       [](pugi::xml_document&, pugi::xml_node M) { M.append_child("e").text().set("a\xED\xA0\x80"); }, false},
      {"an overlong form", [](pugi::xml_document&, pugi::xml_node M) { M.append_attribute("a") = "\xC0\xBC"; },
       false},
      {"text beside the top-level element",
       [](pugi::xml_document& D, pugi::xml_node) { D.append_child(pugi::node_pcdata).set_value("x"); }, false},
      {"a second top-level element", [](pugi::xml_document& D, pugi::xml_node) { D.append_child("more"); }, false},
      {"a document type",
       [](pugi::xml_document& D, pugi::xml_node) {
         // Placed right after the declaration, which is the first child, because XML allows a
         // document type only before the top-level element.
         D.insert_child_after(pugi::node_doctype, D.first_child()).set_value("metadata [<!ENTITY e \"v\">]");
       },
       true},
      {"a declaration of version 2",
       [](pugi::xml_document& D, pugi::xml_node) { D.first_child().attribute("version").set_value("2.0"); }, false},
      {"nesting within the limit", [&](pugi::xml_document&, pugi::xml_node M) { Nest(M, KMaxXmlDepth - 1); }, true},
      {"nesting beyond the limit", [&](pugi::xml_document&, pugi::xml_node M) { Nest(M, KMaxXmlDepth); }, false},
  };
  for (const auto& Case : Cases) {
    for (const char* Encoding : {"UTF-8", "ISO-8859-1"}) {
      SCOPED_TRACE(std::string(Case.Name) + " in " + Encoding);
      pugi::xml_document Document;
      // The declaration is built here so that its encoding can vary, and it must be the first
      // child: the rows for the document type and for the version reach it through first_child().
      pugi::xml_node Declaration = Document.append_child(pugi::node_declaration);
      Declaration.append_attribute("version") = "1.0";
      Declaration.append_attribute("encoding") = Encoding;
      pugi::xml_node Metadata = Document.append_child("metadata");
      Metadata.append_child("idinfo").text().set("x");
      // Runs on a document that is already complete and well-formed, so a refusal can only come
      // from what the row adds or changes.
      Case.Build(Document, Metadata);
      QByteArray Bytes;
      QString Error;
      const bool Written = MetaDataXmlBytes(Document, TMetaDataXmlEncoding(), Bytes, Error);
      EXPECT_EQ(Written, Case.Written) << Error.toStdString();
      if (Written) {
        pugi::xml_document Again;
        TMetaDataXmlEncoding Read;
        // Whatever the writer accepts the reader must accept too. This ties the two sets of rules
        // together, including the nesting limit, where a difference of one level would produce
        // files that cannot be opened again.
        EXPECT_TRUE(ParseMetaDataXml(Again, Bytes, QStringLiteral("saved.xml"), Read, Error)) << Error.toStdString();
      } else {
        // The prefix stops before the line number, since the faults stand at different places from
        // row to row.
        EXPECT_TRUE(
            Error.startsWith(QStringLiteral("Cannot write the document: it would not be well-formed XML (line ")))
            << Error.toStdString();
      }
    }
  }
}
