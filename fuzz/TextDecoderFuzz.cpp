// Text files in any encoding: whatever the bytes, the text they decode to encodes again in
// the encoding found and decodes back to itself, so a file read and written loses nothing.
#include "FuzzSupport.h"
#include "TextFileUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const QByteArray Bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TTextEncoding Encoding = teUtf8;
  const QString Text = DecodeText(Bytes, Encoding);
  (void)SplitTextLines(Text);
  // UTF-16LE text that begins with U+0000 starts with the bytes of the UTF-32LE mark: the one
  // text that byte-order marks cannot tell apart.
  if (!CanEncode(Text, Encoding) || (Encoding == teUtf16LE && Text.startsWith(QChar(0)))) {
    return 0;
  }
  const QByteArray Encoded = EncodeText(Text, Encoding);
  TTextEncoding EncodingAgain = teUtf8;
  const QString Again = DecodeText(Encoded, EncodingAgain);
  FUZZ_REQUIRE(Again == Text);
  FUZZ_REQUIRE(EncodingAgain == Encoding);
  return 0;
}
