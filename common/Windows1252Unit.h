// The Windows-1252 code page, shared by the plain text files and the metadata records. The
// five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of
// the same number, so that every byte reads and writes back unchanged.
#pragma once

// The character of a byte.
char16_t Windows1252Character(unsigned char AByte);
// The byte of a character, or -1 when Windows-1252 has none for it.
int Windows1252Byte(char32_t ACharacter);
