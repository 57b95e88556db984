#include "Windows1252Unit.h"

namespace {

// The characters of the bytes 0x80 to 0x9F; every other byte is the character of its number.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Windows1252Character(unsigned char AByte) {
  return AByte >= 0x80 && AByte < 0xA0 ? Windows1252High[AByte - 0x80] : char16_t(AByte);
}

int Windows1252Byte(char32_t ACharacter) {
  if (ACharacter < 0x80 || (ACharacter >= 0xA0 && ACharacter <= 0xFF)) {
    return static_cast<int>(ACharacter);
  }
  for (int I = 0; I < 32; ++I) {
    if (Windows1252High[I] == ACharacter) {
      return 0x80 + I;
    }
  }
  return -1;
}
