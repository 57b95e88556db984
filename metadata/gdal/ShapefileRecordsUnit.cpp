#include "ShapefileRecordsUnit.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFileInfo>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

std::uint32_t LittleEndian32(const unsigned char* ABytes) {
  return static_cast<std::uint32_t>(ABytes[0]) | static_cast<std::uint32_t>(ABytes[1]) << 8 |
         static_cast<std::uint32_t>(ABytes[2]) << 16 | static_cast<std::uint32_t>(ABytes[3]) << 24;
}

std::uint32_t BigEndian32(const unsigned char* ABytes) {
  return static_cast<std::uint32_t>(ABytes[3]) | static_cast<std::uint32_t>(ABytes[2]) << 8 |
         static_cast<std::uint32_t>(ABytes[1]) << 16 | static_cast<std::uint32_t>(ABytes[0]) << 24;
}

double LittleEndianDouble(const unsigned char* ABytes) {
  std::uint64_t Bits = 0;
  for (int I = 7; I >= 0; --I) Bits = Bits << 8 | ABytes[I];
  double Value = 0;
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

bool IsDigit(unsigned char AChar) { return AChar >= '0' && AChar <= '9'; }

// Moves ABegin past the blanks at the start of AText[ABegin, AEnd) and AEnd before those at
// its end, eight bytes at a time: in each word (read in the order of its bytes' addresses),
// the bytes that differ from a blank are the set bits of its exclusive or with eight blanks.
void TrimBlanks(const unsigned char* AText, int& ABegin, int& AEnd) {
  constexpr std::uint64_t KBlanks = 0x2020202020202020ULL;
  const auto Word = [AText](int AAt) {
    std::uint64_t Value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&Value, AText + AAt, 8);
    } else {
      for (int I = 7; I >= 0; --I) Value = Value << 8 | AText[AAt + I];  // byte 0 lowest
    }
    return Value ^ KBlanks;
  };
  for (;;) {
    if (AEnd - ABegin < 8) {
      while (AEnd > ABegin && AText[AEnd - 1] == ' ') --AEnd;
      break;
    }
    if (const std::uint64_t Other = Word(AEnd - 8); Other != 0) {
      AEnd -= std::countl_zero(Other) / 8;
      break;
    }
    AEnd -= 8;
  }
  for (;;) {
    if (AEnd - ABegin < 8) {
      while (ABegin < AEnd && AText[ABegin] == ' ') ++ABegin;
      break;
    }
    if (const std::uint64_t Other = Word(ABegin); Other != 0) {
      ABegin += std::countr_zero(Other) / 8;
      break;
    }
    ABegin += 8;
  }
}

// Whether AText[0, ALength) are all digits, eight at a time: a byte is one when its high half
// is 3 and stays 3 with 6 added (so that its low half is at most 9).
bool AllDigits(const unsigned char* AText, int ALength) {
  constexpr std::uint64_t KHigh = 0xF0F0F0F0F0F0F0F0ULL, KThrees = 0x3030303030303030ULL, KSixes = 0x0606060606060606ULL;
  int I = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; I + 8 <= ALength; I += 8) {
      std::uint64_t Word = 0;
      std::memcpy(&Word, AText + I, 8);
      if ((Word & KHigh) != KThrees || ((Word + KSixes) & KHigh) != KThrees) return false;
    }
  }
  for (; I < ALength; ++I)
    if (!IsDigit(AText[I])) return false;
  return true;
}

// Whether the number written -ddd.ddd in AText (digits on either side of the point or both)
// lies strictly between AMin and AMax (infinite while nothing is read) for its integer part
// alone: the value is less than one away from it. False also for any other text.
bool SurelyWithin(const unsigned char* AText, int ALength, double AMin, double AMax) {
  const bool Negative = AText[0] == '-';
  int I = Negative ? 1 : 0;
  long long Integer = 0;
  const int IntegerStart = I;
  while (I < ALength && IsDigit(AText[I])) {
    if (I - IntegerStart == 15) return false;
    Integer = Integer * 10 + (AText[I++] - '0');
  }
  if (I < ALength) {
    if (AText[I] != '.' || !AllDigits(AText + I + 1, ALength - I - 1) || (I == IntegerStart && I + 1 == ALength))
      return false;
  } else if (I == IntegerStart) {
    return false;
  }
  const double Truncated = Negative ? -static_cast<double>(Integer) : static_cast<double>(Integer);
  return Truncated - 1 >= AMin && Truncated + 1 <= AMax;
}

// Encodings in which every ASCII byte stands for the same character, so that an ASCII text
// needs no recoding. Any other is recoded text by text, as the library does.
bool AsciiCompatible(const std::string& AEncoding) {
  if (AEncoding.empty()) return true;
  const QString Name = QString::fromStdString(AEncoding).toUpper();
  static const QStringList Prefixes{"UTF-8", "UTF8", "ISO-8859-", "ISO8859-", "ISO8859_", "CP125", "WINDOWS-125"};
  for (const QString& Prefix : Prefixes)
    if (Name.startsWith(Prefix)) return true;
  static const QStringList Names{"CP437", "CP850", "CP852", "CP866", "ASCII", "US-ASCII"};
  return Names.contains(Name);
}

// A file read through a window of it kept in memory: a range asked for that the window does
// not hold is read, with what follows it up to the window's size. (Read rather than mapped,
// so that a file cut short meanwhile is a short read, not a fault.)
class TFileWindow {
 public:
  bool Open(const QString& AName) {
    FFile.setFileName(AName);
    return FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // The bytes from AOffset on, ALength of them; null when the file does not hold them.
  const unsigned char* At(long long AOffset, long long ALength) {
    if (AOffset < FStart || AOffset + ALength > FStart + FLength) {
      constexpr long long KWindow = 256LL << 10;
      const long long Wanted = std::max(ALength, KWindow);
      if (static_cast<long long>(FBytes.size()) < Wanted) FBytes.resize(static_cast<size_t>(Wanted));
      FLength = 0;
      if (!FFile.seek(AOffset)) return nullptr;
      const qint64 Read = FFile.read(reinterpret_cast<char*>(FBytes.data()), Wanted);
      if (Read < ALength) return nullptr;
      FStart = AOffset;
      FLength = Read;
    }
    return FBytes.data() + (AOffset - FStart);
  }

 private:
  QFile FFile;
  std::vector<unsigned char> FBytes;
  long long FStart = 0;
  long long FLength = 0;
};

}  // namespace

// What a thread keeps while it reads: its windows on the files, the text being recoded and
// the dates already turned into their texts.
struct TShapefileRecords::TScanWork {
  TFileWindow Dbf, Shx, Shp;
  std::string Text;
  std::unordered_map<int, std::string> Dates;
};

std::unique_ptr<TShapefileRecords> TShapefileRecords::Open(GDALDataset& ADataset, OGRLayer& ALayer) {
  GDALDriver* Driver = ADataset.GetDriver();
  if (Driver == nullptr || !EQUAL(Driver->GetDescription(), "ESRI Shapefile") || ADataset.GetLayerCount() != 1 ||
      ALayer.GetSpatialFilter() != nullptr)
    return nullptr;
  const char* Encoding = ALayer.GetMetadataItem("SOURCE_ENCODING", "SHAPEFILE");
  if (Encoding == nullptr) return nullptr;

  // The layer's three files, one of each, as the library lists them (on disk, not in one of
  // its virtual file systems such as an archive's).
  QString Files[3];
  int Found[3] = {0, 0, 0};
  const char* const Extensions[3] = {"shp", "shx", "dbf"};
  char** List = ADataset.GetFileList();
  for (char** Item = List; Item != nullptr && *Item != nullptr; ++Item) {
    const QString Name = QString::fromUtf8(*Item);
    for (int E = 0; E < 3; ++E) {
      if (QFileInfo(Name).suffix().compare(QLatin1String(Extensions[E]), Qt::CaseInsensitive) != 0) continue;
      Files[E] = Name;
      ++Found[E];
    }
  }
  CSLDestroy(List);
  for (int E = 0; E < 3; ++E)
    if (Found[E] != 1 || Files[E].startsWith(QLatin1String("/vsi"))) return nullptr;

  std::unique_ptr<TShapefileRecords> Records(new TShapefileRecords);
  TShapefileRecords& R = *Records;
  R.FShpName = Files[0];
  R.FShxName = Files[1];
  R.FDbfName = Files[2];
  R.FShpSize = QFileInfo(R.FShpName).size();
  const long long ShxSize = QFileInfo(R.FShxName).size();
  TFileWindow Shp, Dbf;
  const unsigned char* ShpHeader = Shp.Open(R.FShpName) ? Shp.At(0, 100) : nullptr;
  const unsigned char* DbfHeader = Dbf.Open(R.FDbfName) ? Dbf.At(0, 32) : nullptr;
  if (ShpHeader == nullptr || DbfHeader == nullptr) return nullptr;
  R.FShapeType = static_cast<int>(LittleEndian32(ShpHeader + 32));
  const int HeaderLength = DbfHeader[8] | DbfHeader[9] << 8;
  const unsigned char* Header = Dbf.At(0, std::max(32, HeaderLength));
  const long long DbfSize = QFileInfo(R.FDbfName).size();
  if (Header == nullptr) return nullptr;
  R.FCount = ALayer.GetFeatureCount(TRUE);
  R.FEncoding = Encoding;
  R.FAsciiSafe = AsciiCompatible(R.FEncoding);

  // The shapes: one type for the file; points, lines and polygons (with Z or M or not).
  if (ShxSize < 100 + 8 * R.FCount || R.FCount <= 0) return nullptr;
  switch (R.FShapeType) {
    case 1: case 11: case 21: R.FObjectType = "Point"; break;
    case 3: case 13: case 23: R.FObjectType = "String"; break;
    case 5: case 15: case 25: R.FObjectType = "G-polygon"; break;
    default: return nullptr;
  }

  // The table's header: its records, their length, and the fields, each of the width its
  // descriptor gives, one after the other from the byte after the deletion flag.
  const long long Records32 = Header[4] | Header[5] << 8 | Header[6] << 16 | (Header[7] & 0x7f) << 24;
  R.FHeaderLength = Header[8] | Header[9] << 8;
  R.FRecordLength = Header[10] | Header[11] << 8;
  if (Records32 != R.FCount || R.FRecordLength == 0 || R.FHeaderLength < 32 ||
      DbfSize < R.FHeaderLength + R.FCount * R.FRecordLength)
    return nullptr;
  OGRFeatureDefn* Definition = ALayer.GetLayerDefn();
  const int Descriptors = (R.FHeaderLength - 32) / 32;
  int Offset = 1;
  for (int F = 0; F < Descriptors; ++F) {
    const unsigned char* Descriptor = Header + 32 + 32 * F;
    if (Descriptor[0] == 0x0D) break;
    const char Type = static_cast<char>(Descriptor[11]);
    TField Field;
    Field.Offset = Offset;
    Field.Width = Descriptor[16];
    Offset += Field.Width;
    if (F >= Definition->GetFieldCount()) return nullptr;
    const OGRFieldDefn* Defn = Definition->GetFieldDefn(F);
    const bool Numeric = Type == 'N' || Type == 'F';
    if (Defn->GetSubType() != OFSTNone) return nullptr;
    if (Numeric && Defn->GetType() == OFTInteger) Field.Kind = fkInteger;
    else if (Numeric && Defn->GetType() == OFTInteger64) Field.Kind = fkInteger64;
    else if (Numeric && Defn->GetType() == OFTReal) Field.Kind = fkReal;
    else if (Type == 'D' && Defn->GetType() == OFTDate) Field.Kind = fkDate;
    else if (Type == 'C' && Defn->GetType() == OFTString) Field.Kind = fkText;
    else return nullptr;
    R.FFields.push_back(Field);
  }
  if (static_cast<int>(R.FFields.size()) != Definition->GetFieldCount() || Offset > R.FRecordLength) return nullptr;
  return Records;
}

bool TShapefileRecords::Scan(long long AFrom, long long ATo, TLayerScan& AScan, std::atomic<GIntBig>& ARead,
                             const std::atomic<bool>& AStop) const {
  TScanWork Work;
  if (!Work.Dbf.Open(FDbfName) || !Work.Shx.Open(FShxName) || !Work.Shp.Open(FShpName)) return false;
  for (long long I = AFrom; I < ATo; ++I) {
    const unsigned char* Record = Work.Dbf.At(FHeaderLength + I * FRecordLength, FRecordLength);
    if (Record == nullptr || Record[0] != ' ' || !ScanShape(I, AScan, Work) || !ScanRecord(Record, AScan, Work))
      return false;
    if ((I - AFrom) % 1024 == 1023) {
      ARead += 1024;
      if (AStop.load(std::memory_order_relaxed)) return false;
    }
  }
  ARead += (ATo - AFrom) % 1024;
  return !AStop.load();
}

// The shape of record AIndex, found through the index: counted unless it is a null shape.
bool TShapefileRecords::ScanShape(long long AIndex, TLayerScan& AScan, TScanWork& AWork) const {
  const unsigned char* Entry = AWork.Shx.At(100 + 8 * AIndex, 8);
  if (Entry == nullptr) return false;
  const long long Offset = 2LL * BigEndian32(Entry), Length = 2LL * BigEndian32(Entry + 4);
  if (Offset < 100 || Length < 4 || Offset + 8 + Length > FShpSize) return false;
  // The record's header and its content up to the start of its first part.
  const unsigned char* Shape = AWork.Shp.At(Offset, 8 + std::min(Length, 48LL));
  if (Shape == nullptr || 2LL * BigEndian32(Shape + 4) != Length) return false;
  const unsigned char* Content = Shape + 8;
  const int Type = static_cast<int>(LittleEndian32(Content));
  if (Type == 0) return true;
  if (Type != FShapeType) return false;
  if (Type == 1 || Type == 11 || Type == 21) {
    if (Length < (Type == 1 ? 20 : 28) || !std::isfinite(LittleEndianDouble(Content + 4)) ||
        !std::isfinite(LittleEndianDouble(Content + 12)))
      return false;
  } else {
    // Lines and polygons: parts and points, each part starting after the one before.
    if (Length < 44) return false;
    const long long Parts = static_cast<std::int32_t>(LittleEndian32(Content + 36));
    const long long Points = static_cast<std::int32_t>(LittleEndian32(Content + 40));
    if (Parts < 1 || Points < Parts || Parts > 10'000'000 || Points > 50'000'000) return false;
    long long Needed = 44 + 4 * Parts + 16 * Points;
    if (Type == 13 || Type == 15) Needed += 16 + 8 * Points;
    if (Needed > Length) return false;
    const unsigned char* Starts = AWork.Shp.At(Offset + 8 + 44, 4 * Parts);
    if (Starts == nullptr) return false;
    long long Previous = -1;
    for (long long P = 0; P < Parts; ++P) {
      const long long Start = static_cast<std::int32_t>(LittleEndian32(Starts + 4 * P));
      if ((P == 0 && Start != 0) || Start <= Previous || Start >= Points) return false;
      Previous = Start;
    }
  }
  AScan.AddObject(FObjectType);
  return true;
}

// The fields of one record. A field's value is its bytes up to the first NUL, without
// leading and trailing blanks; empty, or for a number starting with an asterisk, it is null.
bool TShapefileRecords::ScanRecord(const unsigned char* ARecord, TLayerScan& AScan, TScanWork& AWork) const {
  for (size_t F = 0; F < FFields.size(); ++F) {
    const TField& Field = FFields[F];
    TFieldScan& Scan = AScan.Fields[F];
    if (Field.Kind == fkText && Scan.Many) continue;
    const unsigned char* Value = ARecord + Field.Offset;
    int End = Field.Width;
    if (Field.Kind == fkText) {
      if (const void* Nul = std::memchr(Value, 0, static_cast<size_t>(End)))
        End = static_cast<int>(static_cast<const unsigned char*>(Nul) - Value);
    }
    // (A NUL in a number or a date is left to the library: it is no digit.)
    int Begin = 0;
    TrimBlanks(Value, Begin, End);
    if (Begin == End) continue;
    const unsigned char* Text = Value + Begin;
    const int Length = End - Begin;
    switch (Field.Kind) {
      case fkInteger:
      case fkInteger64: {
        if (Text[0] == '*') break;
        const bool Negative = Text[0] == '-';
        const int Digits = Length - (Negative ? 1 : 0);
        if (Digits < 1 || Digits > 18) return false;
        long long Number = 0;
        for (int I = Negative ? 1 : 0; I < Length; ++I) {
          if (!IsDigit(Text[I])) return false;
          Number = Number * 10 + (Text[I] - '0');
        }
        if (Negative) Number = -Number;
        if (Field.Kind == fkInteger &&
            (Number < std::numeric_limits<int>::min() || Number > std::numeric_limits<int>::max()))
          return false;
        Scan.AddInteger(Number);
        break;
      }
      case fkReal: {
        if (Text[0] == '*') break;
        // A value surely within the range found so far changes nothing: most are told so by
        // their integer part, without converting them.
        if (SurelyWithin(Text, Length, Scan.MinReal, Scan.MaxReal)) break;
        // A number as the library converts it (to the nearest double), when all of it is
        // one: -ddd.ddd, with or without an exponent. (A sign +, blanks or commas within, an
        // infinity or the like are left to the library.)
        double Number = 0;
        const char* First = reinterpret_cast<const char*>(Text);
        const auto [Last, Error] = std::from_chars(First, First + Length, Number);
        if (Error != std::errc() || Last != First + Length || !std::isfinite(Number)) return false;
        Scan.AddReal(Number);
        break;
      }
      case fkDate: {
        // YYYYMMDD; 00000000 is null.
        if (Length != 8) return false;
        int Number = 0;
        for (int I = 0; I < 8; ++I) {
          if (!IsDigit(Text[I])) return false;
          Number = Number * 10 + (Text[I] - '0');
        }
        if (Number == 0) break;
        auto It = AWork.Dates.find(Number);
        if (It == AWork.Dates.end())
          It = AWork.Dates.emplace(Number, DateText(Number / 10000, Number / 100 % 100, Number % 100)).first;
        Scan.AddDateText(It->second);
        break;
      }
      case fkText: {
        const char* Chars = reinterpret_cast<const char*>(Text);
        bool Ascii = FAsciiSafe;
        for (int I = 0; Ascii && I < Length; ++I) Ascii = Text[I] < 0x80;
        if (Ascii || FEncoding.empty()) {
          Scan.AddText(std::string_view(Chars, static_cast<size_t>(Length)));
        } else {
          AWork.Text.assign(Chars, static_cast<size_t>(Length));
          char* Recoded = CPLRecode(AWork.Text.c_str(), FEncoding.c_str(), CPL_ENC_UTF8);
          if (Recoded != nullptr && *Recoded != '\0') Scan.AddText(Recoded);
          CPLFree(Recoded);
        }
        break;
      }
    }
  }
  return true;
}
