/*
 * Turns the bytes of a language file into UTF-8 strings and hands them out row by row as the user
 * interface is built. ReadLanguageFile loads the bytes, ParseLanguageFile checks the magic and
 * walks the strings with a Cursor, and LanguageStringReader gives them out. Strings carry no row
 * id, so the parser's count and the reader's skipping must agree on which table rows have a text.
 * The two UTF converters at the end replace malformed input with U+FFFD instead of failing.
 */
#include "app/language_file.h"

#include "platform/file_reading.h"
#include "platform/utf8.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The meaningful part of the largest valid file: magic, display name and every table string at full
// room. Bytes beyond it are never needed.
size_t MaxUsefulFileSize() {
  // Two bytes of length and 1023 code units make 2 + 2 * 1023 = 2048 bytes per string; the extra
  // one below is the display name.
  size_t perString = 2 + 2 * static_cast<size_t>(kLanguageStringRoom);
  return kLanguageMagicSize + perString * (1 + static_cast<size_t>(LanguageTableStringCount()));
}


// Reads the little-endian strings of a file image one after the other.
class Cursor {
 public:
  // The bytes must have passed CheckLanguageMagic: pos_ starts at 32, and with a shorter span the
  // unsigned subtraction in ReadString would wrap.
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  enum class Result { kOk, kEnd, kBadLength };

  // One length-prefixed string. kEnd: the file ended within it (`text` holds the whole code units read,
  // which callers may use or drop).
  Result ReadString(std::string& text) {
    text.clear();
    if (bytes_.size() - pos_ < 2) {
      pos_ = bytes_.size();
      return Result::kEnd;
    }
    // Low byte first, then read as signed: FF FF gives -1, which is refused as a bad length.
    int16_t length = static_cast<int16_t>(static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8)));
    pos_ += 2;
    if (length < 0 || length > kLanguageStringRoom) return Result::kBadLength;
    size_t wanted = static_cast<size_t>(length);
    // Whole code units only, so an odd last byte is ignored. With a length of 5 and 7 bytes left,
    // 3 units are taken and the result is kEnd.
    size_t available = (bytes_.size() - pos_) / 2;
    size_t taken = wanted < available ? wanted : available;
    std::vector<uint16_t> units(taken);
    for (size_t i = 0; i < taken; ++i) {
      units[i] = static_cast<uint16_t>(bytes_[pos_ + 2 * i] | (bytes_[pos_ + 2 * i + 1] << 8));
    }
    text = Utf16ToUtf8(units);
    if (taken < wanted) {
      pos_ = bytes_.size();
      return Result::kEnd;
    }
    // Moves by the stored length, not by the decoded text, which may be shorter because
    // Utf16ToUtf8 stops at a NUL.
    pos_ += 2 * wanted;
    return Result::kOk;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = kLanguageMagicSize;
};

// The table has two parts, each closed by a kUITableEnd row, so the first such row is passed over
// and the second ends the count. Rows with an empty text are left out, just as
// LanguageStringReader::Read takes no string for them.
int CountTableStrings() {
  int count = 0;
  std::span<const UIStringEntry> table = BuiltInUITable();
  int endRows = 0;
  for (const UIStringEntry& row : table) {
    if (row.id == kUITableEnd) {
      if (++endRows == 2) break;
      continue;
    }
    if (row.text[0] != '\0') ++count;
  }
  return count;
}

}  // namespace

int LanguageTableStringCount() {
  static const int count = CountTableStrings();
  return count;
}

bool CheckLanguageMagic(std::span<const uint8_t> bytes) {
  return bytes.size() >= kLanguageMagicSize &&
         std::memcmp(bytes.data(), kLanguageMagic, kLanguageMagicSize) == 0;
}

// Works on a local LanguageFile and moves it to `out` only at the end, so a bad length after many
// good strings leaves nothing behind. A file that ends early still gives kOk, with endsEarly set.
LanguageFileStatus ParseLanguageFile(std::span<const uint8_t> bytes, LanguageFile& out) {
  out = LanguageFile();
  if (!CheckLanguageMagic(bytes)) return LanguageFileStatus::kWrongMagic;
  LanguageFile file;
  Cursor cursor(bytes);
  Cursor::Result result = cursor.ReadString(file.displayName);
  if (result == Cursor::Result::kBadLength) return LanguageFileStatus::kOutsideFormat;
  if (result == Cursor::Result::kEnd) {
    file.endsEarly = true;
    file.endsInDisplayName = true;
  } else {
    const size_t total = static_cast<size_t>(LanguageTableStringCount());
    file.strings.reserve(total);
    std::string text;
    while (file.strings.size() < total) {
      result = cursor.ReadString(text);
      if (result == Cursor::Result::kBadLength) return LanguageFileStatus::kOutsideFormat;
      if (result == Cursor::Result::kEnd) {
        file.endsEarly = true;  // the string cut short is not kept: its row gets the empty text
        break;
      }
      file.strings.push_back(text);
    }
  }
  out = std::move(file);
  return LanguageFileStatus::kOk;
}

LanguageFileStatus ReadLanguageFile(const std::string& path, LanguageFile& out) {
  out = LanguageFile();
  std::FILE* in = OpenFileForReading(path);
  if (!in) return LanguageFileStatus::kCannotOpen;
  std::vector<uint8_t> bytes(MaxUsefulFileSize());
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  // Asked before fclose, after which the stream can't be used. A short count alone is no failure,
  // as files are normally smaller than the buffer.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return LanguageFileStatus::kCannotOpen;
  // Without this cut the zero bytes behind the data would parse as strings of length 0 and hide an
  // early end.
  bytes.resize(got);
  return ParseLanguageFile(bytes, out);
}

std::string Utf16ToUtf8(std::span<const uint16_t> units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u == 0) break;
    // A high surrogate counts only with a low one right behind it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      uint32_t low = units[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::vector<uint16_t> Utf8ToUtf16(const std::string& text) {
  std::vector<uint16_t> out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    if (c >= 0x80 && extra == 0) {
      cp = 0xFFFD;
    } else {
      for (size_t k = 0; k < extra; ++k) {
        // The byte that breaks a sequence isn't consumed and is decoded afresh in the next round:
        // E2 41 gives U+FFFD and then "A".
        if (i >= n || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
          cp = 0xFFFD;
          extra = 0;
          break;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
        ++i;
      }
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      // The reverse of the pairing in Utf16ToUtf8: U+1F600 leaves 0xF600, whose upper bits give
      // D83D and lower ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
  return out;
}

LanguageStringReader::LanguageStringReader(const LanguageFile* file)
    : file_(file), endMet_(file != nullptr && file->endsInDisplayName) {}

// The row only tells whether a string is due, not which one, so rows must be asked for in table
// order and once each. Once the end is met, every later row with a text gets the empty text too.
std::string LanguageStringReader::Read(const UIStringEntry& row) {
  if (!file_) return row.text;
  if (row.text[0] == '\0') return std::string();
  if (endMet_) return std::string();
  if (next_ < file_->strings.size()) return file_->strings[next_++];
  endMet_ = true;
  return std::string();
}
