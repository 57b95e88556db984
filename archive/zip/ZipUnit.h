// The one wrapper over libzip: writing files into a zip (new or existing), reading the
// entries of a zip, deleting and replacing entries.
//
// Zips are written by this unit itself, entries compressed with deflate on all cores:
// worker threads compress small files in batches and large files in independent blocks
// of 1 MiB, each block primed with the 32 KiB before it and ended on a byte boundary, so
// that the blocks joined make one ordinary deflate stream (and one entry that every unzip
// reads, its CRC-32 combined from the blocks'). Memory stays bounded whatever the file
// sizes: the work begun ahead of the writer is bounded in bytes, and nothing is written
// to temporary files but the zip itself. Zip64 is used automatically where a size, an
// offset or the number of entries needs it. A zip is written under a temporary name in
// its folder and renamed when complete, so an interrupted run never leaves a truncated
// zip under the final name. A file that cannot be read (no permission, vanished, read
// error, changed while it was read) is left out and reported, never aborting the zip;
// the rest is written in the same pass. libzip reads existing zips.
//
// The units: ZipTypesUnit (errors, entries, options), ZipWriterUnit (new zips and changes of
// existing ones), ZipReaderUnit (entries and extraction); inside them ZipPipelineUnit (the
// compression threads), ZipFormatUnit (the records of the format) and ZipReadArchiveUnit
// (libzip reading).
#pragma once

#include "zip/ZipReaderUnit.h"
#include "zip/ZipTypesUnit.h"
#include "zip/ZipWriterUnit.h"
