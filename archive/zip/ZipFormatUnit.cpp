/*
 * Builds the records of a zip file as byte arrays, all of them from little-endian appends. One
 * TEntryRecord feeds both the local header and the central header of its entry, so its CRC, sizes
 * and offset must be final when CentralHeader reads them. WriteDirectory takes the output's
 * current position as the directory's start and so has to follow the data of the last entry.
 * Values too large for their ordinary fields go to Zip64 fields, and the ordinary field then holds
 * its highest value as a marker.
 */
#include "zip/ZipFormatUnit.h"

#include "PathHelpersUnit.h"

#include <cstring>

namespace ZipInternal {

void Put16(QByteArray& AOut, std::uint64_t AValue) {
  const char B[2] = {static_cast<char>(AValue & 0xff), static_cast<char>((AValue >> 8) & 0xff)};
  AOut.append(B, 2);
}
// The low half goes first: 0x04034b50 becomes the bytes 50 4b 03 04. Bits above the 32nd are
// dropped.
void Put32(QByteArray& AOut, std::uint64_t AValue) {
  Put16(AOut, AValue & 0xffff);
  Put16(AOut, (AValue >> 16) & 0xffff);
}
void Put64(QByteArray& AOut, std::uint64_t AValue) {
  Put32(AOut, AValue & 0xffffffffu);
  Put32(AOut, AValue >> 32);
}

bool IsAscii(const QByteArray& AText) {
  return std::all_of(AText.begin(), AText.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

void SetDosTime(std::time_t AUnixTime, TEntryRecord& ARecord) {
  std::tm Local{};
#ifdef _WIN32
  const bool Ok = localtime_s(&Local, &AUnixTime) == 0;
#else
  const bool Ok = localtime_r(&AUnixTime, &Local) != nullptr;
#endif
  // tm_year counts from 1900, so 80 is 1980, the first year a DOS date can hold. Earlier times and
  // failed conversions become midnight of 1 January 1980.
  if (!Ok || Local.tm_year < 80) {
    ARecord.DosDate = (1u << 5) | 1u;
    ARecord.DosTime = 0;
    return;
  }
  // Year, month and day share 16 bits: 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 0x586f.
  ARecord.DosDate = static_cast<std::uint16_t>(((Local.tm_year - 80) << 9) | ((Local.tm_mon + 1) << 5) | Local.tm_mday);
  // Seconds have five bits and count in twos, so an odd second is rounded down.
  ARecord.DosTime = static_cast<std::uint16_t>((Local.tm_hour << 11) | (Local.tm_min << 5) | (Local.tm_sec / 2));
}

std::uint16_t VersionNeeded(const TEntryRecord& ARecord, bool AZip64) {
  if (AZip64) {
    return 45;
  }
  return ARecord.Method == MethodStore ? 10 : 20;
}

// The length depends only on the name, the extra fields and LocalZip64. A header made before the
// CRC and sizes are known can therefore be overwritten in place by the final one, provided those
// three stay unchanged.
QByteArray LocalHeader(const TEntryRecord& R) {
  QByteArray H;
  H.reserve(30 + R.Name.size() + R.LocalExtra.size() + 20);
  Put32(H, 0x04034b50);
  Put16(H, VersionNeeded(R, R.LocalZip64));
  Put16(H, R.Flags);
  Put16(H, R.Method);
  Put16(H, R.DosTime);
  Put16(H, R.DosDate);
  Put32(H, R.Crc);
  Put32(H, R.LocalZip64 ? Max32 : R.CompressedSize);
  Put32(H, R.LocalZip64 ? Max32 : R.Size);
  Put16(H, static_cast<std::uint64_t>(R.Name.size()));
  // The 20 bytes are the Zip64 field's id and length (2 + 2) and its two sizes (8 + 8).
  Put16(H, static_cast<std::uint64_t>(R.LocalExtra.size() + (R.LocalZip64 ? 20 : 0)));
  H.append(R.Name);
  if (R.LocalZip64) {
    Put16(H, Zip64FieldId);
    Put16(H, 16);
    Put64(H, R.Size);
    Put64(H, R.CompressedSize);
  }
  H.append(R.LocalExtra);
  return H;
}

QByteArray CentralHeader(const TEntryRecord& R) {
  // Holds only the values that do not fit, in this fixed order. A reader tells which are present
  // by the ordinary fields equal to Max32, so these conditions must agree with the std::min calls
  // below.
  QByteArray Zip64;
  if (R.Size >= Max32) {
    Put64(Zip64, R.Size);
  }
  if (R.CompressedSize >= Max32) {
    Put64(Zip64, R.CompressedSize);
  }
  if (R.Offset >= Max32) {
    Put64(Zip64, R.Offset);
  }
  QByteArray Extra;
  if (!Zip64.isEmpty()) {
    Put16(Extra, Zip64FieldId);
    Put16(Extra, static_cast<std::uint64_t>(Zip64.size()));
    Extra.append(Zip64);
  }
  Extra.append(R.CentralExtra);
  QByteArray H;
  H.reserve(46 + R.Name.size() + Extra.size() + R.Comment.size());
  Put32(H, 0x02014b50);
  Put16(H, R.MadeBy);
  Put16(H, VersionNeeded(R, R.LocalZip64 || !Zip64.isEmpty()));
  Put16(H, R.Flags);
  Put16(H, R.Method);
  Put16(H, R.DosTime);
  Put16(H, R.DosDate);
  Put32(H, R.Crc);
  Put32(H, std::min(R.CompressedSize, Max32));
  Put32(H, std::min(R.Size, Max32));
  Put16(H, static_cast<std::uint64_t>(R.Name.size()));
  Put16(H, static_cast<std::uint64_t>(Extra.size()));
  Put16(H, static_cast<std::uint64_t>(R.Comment.size()));
  Put16(H, 0);  // disk
  Put16(H, 0);  // internal attributes
  Put32(H, R.External);
  Put32(H, std::min(R.Offset, Max32));
  H.append(R.Name);
  H.append(Extra);
  H.append(R.Comment);
  return H;
}

void WriteDirectory(TZipOutput& AOut, const std::vector<TEntryRecord>& ARecords, const QByteArray& AComment) {
  QByteArray Headers;
  for (const TEntryRecord& R : ARecords) {
    Headers.append(CentralHeader(R));
  }
  WriteDirectory(AOut, Headers, ARecords.size(), AComment);
}

void WriteDirectory(TZipOutput& AOut, const QByteArray& AHeaders, std::uint64_t ACount, const QByteArray& AComment) {
  const std::uint64_t Start = AOut.Pos();
  AOut.Write(AHeaders);
  const std::uint64_t Size = AOut.Pos() - Start;
  const std::uint64_t Count = ACount;
  QByteArray End;
  // The limits themselves count as too large, being the markers: 65535 entries already need the
  // Zip64 records.
  if (Count >= 0xffff || Size >= Max32 || Start >= Max32) {
    const std::uint64_t Zip64End = AOut.Pos();
    Put32(End, 0x06064b50);
    // The length of the record after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    Put64(End, 44);
    Put16(End, (3u << 8) | 45u);
    Put16(End, 45);
    Put32(End, 0);
    Put32(End, 0);
    Put64(End, Count);
    Put64(End, Count);
    Put64(End, Size);
    Put64(End, Start);
    // The locator, by which a reader coming from the ordinary end record finds the Zip64 one. It
    // must stand directly before that end record.
    Put32(End, 0x07064b50);
    Put32(End, 0);
    Put64(End, Zip64End);
    Put32(End, 1);
  }
  Put32(End, 0x06054b50);
  Put16(End, 0);
  Put16(End, 0);
  Put16(End, std::min<std::uint64_t>(Count, 0xffff));
  Put16(End, std::min<std::uint64_t>(Count, 0xffff));
  Put32(End, std::min(Size, Max32));
  Put32(End, std::min(Start, Max32));
  Put16(End, static_cast<std::uint64_t>(AComment.size()));
  End.append(AComment);
  AOut.Write(End);
}

}  // namespace ZipInternal
