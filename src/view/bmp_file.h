// BMP files: the reader every picture from disk goes through, and the 24-bit writer.
//
// The reader takes uncompressed 1-, 4-, 8- and 24-bit files with an information header of 40 bytes or
// one of its later, longer versions (52, 56, 108, 124 bytes, as most programs write today), or with the
// 12-byte core header, rows bottom-up. It trusts nothing in the file: every size is checked
// against the file's real length before anything is allocated or read, and a file it cannot read
// completely and correctly is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image24.h"

// Why a BMP file was refused (kOk: read). Callers see only 1 / -1; the reasons are for tests and
// diagnostics.
enum class BmpReadStatus {
  kOk,
  kCannotOpen,         // empty path, or the file cannot be opened or read
  kNotBmp,             // too short for the file header, or no 'B' 'M' signature
  kUnknownHeader,      // information header size not one of 12, 40, 52, 56, 108, 124
  kTruncatedHeader,    // the information header or the colour table runs past the end of the file
  kBadSize,            // width or height 0 or less (a top-down file stores a negative height)
  kTooLarge,           // the picture's byte count does not fit in memory sizes
  kUnsupportedFormat,  // bits per pixel other than 1, 4, 8, 24, or a compressed file
  kTruncatedPixels,    // the pixel rows run past the end of the file
  kOutOfMemory,
};

// Reads a BMP file. The image's four fields are set to zero first; the reader never frees a block the
// record already held (the caller frees it first). On success the image holds the picture (pixels from
// the C allocator, padding bytes zero) and the result is 1. On failure the result is -1 and the pixel
// pointer is null; a file refused for a width or height of 0 or less leaves width, height and rowBytes
// as the header gave them, every other failure leaves the record all zero.
int ReadBmpFile(const std::string& path, Image24& image);

// The same reading on a file held in memory, with the reason for a refusal.
BmpReadStatus ReadBmpData(const uint8_t* data, size_t size, Image24& image);
// ReadBmpFile with the reason.
BmpReadStatus ReadBmpFileStatus(const std::string& path, Image24& image);

// Creates (or truncates) the file for binary writing and writes the 14-byte file header and the 40-byte
// information header of a 24-bit picture of that size, with the given pixels-per-metre values. Returns
// the open file, positioned behind the 54-byte header, for WriteBmpRows; the caller closes it. Null
// when the path is empty, the size is not positive or too large for the file's 32-bit size field, or
// the file cannot be created or the header not written.
std::FILE* WriteBmpHeader(const std::string& path, int32_t width, int32_t height, int32_t xPixelsPerMetre,
                          int32_t yPixelsPerMetre);

// Writes `height` rows in the order of the array (the first pointer is the bottom row of the picture),
// each as 3 x width bytes of blue, green, red followed by its padding to a multiple of 4 bytes. Writes
// nothing for a height of 0 or less; does not close the file. False when a write failed (or no rows
// or a null row were given).
bool WriteBmpRows(std::FILE* file, const uint8_t* const* rows, int32_t width, int32_t height);

// The bytes of the 24-bit BMP file of the image, as WriteBmpFile writes them; empty when the image
// cannot be written (see WriteBmpFile).
std::vector<uint8_t> EncodeBmp(const Image24& image, int32_t xPixelsPerMetre = 0, int32_t yPixelsPerMetre = 0);

// Writes the whole image as a 24-bit BMP file. The file is written under a temporary name beside the
// path and renamed into place once every byte is written and the file is closed, so an existing file
// is kept whole when anything fails. False on failure (an empty image, one whose rowBytes cannot hold
// its rows, or a write that failed).
bool WriteBmpFile(const std::string& path, const Image24& image, int32_t xPixelsPerMetre = 0,
                  int32_t yPixelsPerMetre = 0);
