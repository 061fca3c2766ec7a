// Writing 24-bit pictures as JPEG files (libjpeg-turbo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image24.h"

// Encodes the picture (bottom-up rows of blue, green, red) as a baseline JPEG with 4:2:0 chroma at the
// given quality (1 to 100). Empty on failure (no pixels, a size JPEG cannot hold).
std::vector<uint8_t> EncodeJpeg(const Image24& image, int quality = 90);

// Encodes and writes the file. The file is written under a temporary name next to it and renamed into
// place, so an existing file is kept whole when anything fails. False on failure.
bool WriteJpegFile(const std::string& path, const Image24& image, int quality = 90);
