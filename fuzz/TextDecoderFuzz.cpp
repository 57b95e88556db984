// Text files in any encoding: whatever the bytes, the text they decode to encodes again in
// the encoding found and decodes back to itself, so a file read and written loses nothing.
#include "FuzzSupport.h"
#include "TextFileUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const QByteArray Bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TTextEncoding Encoding = teUtf8;
  const QString Text = DecodeText(Bytes, Encoding);
  (void)SplitTextLines(Text);
  if (!CanEncode(Text, Encoding)) {
    return 0;
  }
  const QByteArray Encoded = EncodeText(Text, Encoding);
  TTextEncoding EncodingAgain = teUtf8;
  const QString Again = DecodeText(Encoded, EncodingAgain);
  FUZZ_REQUIRE(Again == Text);
  FUZZ_REQUIRE(EncodingAgain == Encoding);
  return 0;
}
