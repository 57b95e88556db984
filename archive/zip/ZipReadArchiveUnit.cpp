/*
 * Turns what libzip knows of an open archive's entries into Qt values. EntriesOf walks the indexes
 * and asks EntryTime for each entry's time, while ExtraFields gathers one entry's raw fields. The
 * archive stays the caller's. An exception held back by a source callback surfaces only through
 * TReadArchive::Check, which ExtraFields calls itself and callers of EntriesOf must call
 * afterwards.
 */
#include "zip/ZipReadArchiveUnit.h"

#include "zip/ZipFormatUnit.h"

namespace ZipInternal {

// The text is copied into the QString, so it outlives the error object that TReadArchive's
// constructor finalizes right after.
QString ErrorText(zip_error_t* AError) { return QString::fromUtf8(zip_error_strerror(AError)); }

QString ArchiveErrorText(zip_t* AArchive) { return QString::fromUtf8(zip_strerror(AArchive)); }

QByteArray ExtraFields(zip_t* AArchive, zip_uint64_t AIndex, zip_flags_t AWhere, TReadArchive& AReader) {
  QByteArray Result;
  const zip_int16_t Count = zip_file_extra_fields_count(AArchive, AIndex, AWhere);
  if (Count < 0) {
    // Check comes first so that an exception caught in a callback wins over libzip's general error
    // text.
    AReader.Check();
    throw EZipError(ArchiveErrorText(AArchive));
  }
  for (zip_int16_t K = 0; K < Count; ++K) {
    zip_uint16_t Id = 0;
    zip_uint16_t Length = 0;
    const zip_uint8_t* Data =
        zip_file_extra_field_get(AArchive, AIndex, static_cast<zip_uint16_t>(K), &Id, &Length, AWhere);
    if (!Data) {
      AReader.Check();
      throw EZipError(ArchiveErrorText(AArchive));
    }
    // Zip64 sizes and offsets describe the entry's place in this archive, so they are not handed
    // on with the other fields.
    if (Id == Zip64FieldId) {
      continue;
    }
    Put16(Result, Id);
    Put16(Result, Length);
    Result.append(reinterpret_cast<const char*>(Data), Length);
  }
  return Result;
}

QDateTime EntryTime(zip_t* AArchive, zip_uint64_t AIndex, const zip_stat_t& AStat) {
  for (const zip_flags_t Where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t Length = 0;
    const zip_uint8_t* Data =
        zip_file_extra_field_get_by_id(AArchive, AIndex, UnixTimeFieldId, 0, &Length, Where);
    // Five bytes are one flag byte and a four-byte time; bit 0 of the flags says that the
    // modification time is present.
    if (Data && Length >= 5 && (Data[0] & 1)) {
      // Little-endian and signed: bytes 80 51 01 00 give 86400, and four FF bytes give -1, a
      // second before 1970.
      const std::int32_t T = static_cast<std::int32_t>(static_cast<std::uint32_t>(Data[1]) |
                                                       (static_cast<std::uint32_t>(Data[2]) << 8) |
                                                       (static_cast<std::uint32_t>(Data[3]) << 16) |
                                                       (static_cast<std::uint32_t>(Data[4]) << 24));
      return QDateTime::fromSecsSinceEpoch(T, Qt::UTC);
    }
  }
  if (AStat.valid & ZIP_STAT_MTIME) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(AStat.mtime), Qt::UTC);
  }
  // An invalid time means unknown; ExtractZipEntry then leaves the file's time alone.
  return QDateTime();
}

QList<TZipEntryInfo> EntriesOf(zip_t* AArchive) {
  QList<TZipEntryInfo> Result;
  const zip_int64_t Count = zip_get_num_entries(AArchive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    const auto Index = static_cast<zip_uint64_t>(I);
    zip_stat_t St;
    if (zip_stat_index(AArchive, Index, 0, &St) < 0) {
      continue;  // deleted
    }
    TZipEntryInfo E;
    E.Name = QString::fromUtf8(St.name);
    E.IsDirectory = E.Name.endsWith(QLatin1Char('/'));
    // Without its valid bit a value was not supplied by libzip, so 0 here can mean unknown as well
    // as empty.
    E.Size = (St.valid & ZIP_STAT_SIZE) ? St.size : 0;
    E.CompressedSize = (St.valid & ZIP_STAT_COMP_SIZE) ? St.comp_size : 0;
    E.Crc = (St.valid & ZIP_STAT_CRC) ? St.crc : 0;
    E.Modified = EntryTime(AArchive, Index, St);
    Result.append(E);
  }
  return Result;
}

}  // namespace ZipInternal
