/*
 * Reads and writes record fields as little-endian bytes through one current stream, held in memory
 * or in a file. A caller installs the stream first; each field then goes through ReadBytes or
 * WriteBytes, and scrambling applies to writing only. Failures are not reported field by field: a
 * short read yields zeros and sets the end flag, and a failed file write is remembered by its
 * stream, so the caller asks once afterwards. WriteFileWhole combines these steps for a complete
 * file.
 */
#include "model/record_stream.h"
#include "platform/program_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_reading.h"
#include "platform/safe_file.h"

namespace {

// The program's own scramble key.
constexpr uint8_t kProgramScrambleKey[8] = {0x5A, 0xC3, 0x17, 0x9E, 0x64, 0xB1, 0x2D, 0xF8};

// The settings shared by all the functions below. ResetRecordStream restores the same start values
// by hand, so a new field has to be added there too.
struct StreamState {
  RecordStream* current = nullptr;
  int scramble = 0;
  uint8_t key[8];
  uint32_t random = 0x2545F491u;
};

StreamState& State() {
  // Built at the first call, so it is ready even for code that runs during static initialisation.
  // The key has no initialiser of its own and is filled here.
  static StreamState state = [] {
    StreamState s;
    std::memcpy(s.key, kProgramScrambleKey, sizeof s.key);
    return s;
  }();
  return state;
}

// A small linear congruential generator: the first half-byte of a scrambled call carries nothing,
// so any generator serves; this one keeps runs reproducible after a seed.
uint32_t NextRandom() {
  StreamState& s = State();
  s.random = s.random * 1103515245u + 12345u;
  // Takes bits 16 to 30, because the low bits of such a generator repeat in short cycles.
  return (s.random >> 16) & 0x7FFF;
}

}  // namespace

// ---- MemoryRecordStream ----

int64_t MemoryRecordStream::ReadRaw(void* buffer, int64_t n) {
  if (n <= 0) return 0;
  int64_t available = static_cast<int64_t>(data_.size() - position_);
  int64_t got = std::min(n, available);
  if (got > 0) {
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(got));
    position_ += static_cast<size_t>(got);
  }
  // Only a read that comes up short sets the flag. With exactly 4 bytes left, reading an int32
  // succeeds and the stream does not yet count as ended.
  if (got < n) atEnd_ = true;
  return got;
}

int64_t MemoryRecordStream::WriteRaw(const void* buffer, int64_t n) {
  if (n <= 0) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  // Writing appends to the data and leaves the read position where it was.
  data_.insert(data_.end(), bytes, bytes + n);
  writeSizes_.push_back(n);
  return n;
}

int64_t MemoryRecordStream::BytesLeft() const { return static_cast<int64_t>(data_.size() - position_); }

void MemoryRecordStream::SkipToEnd() {
  position_ = data_.size();
  atEnd_ = true;
}

// ---- FileRecordStream ----

FileRecordStream::FileRecordStream(const std::string& path, const char* mode) {
  if (mode[0] != 'r') {
    file_ = std::fopen(path.c_str(), mode);
    return;
  }
  // Only a plain file is read (nothing else could be sized), and opening never waits on the path.
  struct stat info;
  file_ = OpenFileForReading(path, &info);
  if (file_) size_ = static_cast<int64_t>(info.st_size);
}

FileRecordStream::~FileRecordStream() { Close(); }

bool FileRecordStream::Close() {
  if (!file_) return true;
  // Closing flushes buffered data, so a full disk may show up only here. The pointer is cleared
  // either way, which makes a second Close, or the destructor after it, do nothing.
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) NoteWriteError();
  return ok;
}

void FileRecordStream::NoteWriteError() {
  // Keeps the number of the first failure, since later ones are often just its consequences.
  if (!writeError_) writeErrorNumber_ = errno;
  writeError_ = true;
}

int64_t FileRecordStream::ReadRaw(void* buffer, int64_t n) {
  if (n <= 0) return 0;
  int64_t got = 0;
  if (file_) got = static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(n), file_));
  position_ += got;
  if (got < n) {
    atEnd_ = true;
    // Tells a real read failure from the plain end of the file; both come up short.
    if (file_ && std::ferror(file_)) readError_ = true;
  }
  return got;
}

int64_t FileRecordStream::WriteRaw(const void* buffer, int64_t n) {
  if (n <= 0) return 0;
  int64_t put = 0;
  if (file_) put = static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(n), file_));
  if (put < n) NoteWriteError();
  return put;
}

// A file that grew after it was opened can be read beyond the recorded size, and the difference
// would then be negative.
int64_t FileRecordStream::BytesLeft() const { return std::max<int64_t>(0, size_ - position_); }

void FileRecordStream::SkipToEnd() {
  if (file_) std::fseek(file_, 0, SEEK_END);
  position_ = size_;
  atEnd_ = true;
}

// ---- the current stream ----

RecordStream* SetCurrentStream(RecordStream* stream) {
  RecordStream* previous = State().current;
  State().current = stream;
  return previous;
}

RecordStream* GetCurrentStream() { return State().current; }

void SetWriteScramble(int on) { State().scramble = on ? 1 : 0; }

int ReadBytes(void* buffer, int n) {
  if (n <= 0) return 0;
  RecordStream* stream = State().current;
  int64_t got = stream ? stream->ReadRaw(buffer, n) : 0;
  // Most field readers ignore the count, so missing bytes must be defined: a field cut off after 2
  // of 4 bytes keeps those two and gets zeros for the rest.
  if (got < n) std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(n - got));
  return static_cast<int>(got);
}

int WriteBytes(const void* buffer, int n) {
  StreamState& s = State();
  if (n <= 0 || !s.current) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  if (!s.scramble) return static_cast<int>(s.current->WriteRaw(in, n));
  // Scrambled: each output byte carries the low half of one keyed byte and the high half of the
  // next, last input byte first; the first byte opens with a random half, the last is whole.
  uint8_t small[64];
  std::vector<uint8_t> large;
  uint8_t* out = small;
  // Up to 63 input bytes fit the stack buffer together with the extra output byte; longer input
  // goes to the heap.
  if (n + 1 > static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(n) + 1);
    out = large.data();
  }
  uint32_t prev = NextRandom() % 256;
  size_t k = 0;
  for (int i = n - 1; i >= 0; --i) {
    // The key byte follows the position in the input, not in the output. With an opening value of
    // 0x37 and keyed bytes 0xAB, then 0xCD, the output is 7A BC CD.
    uint32_t t = static_cast<uint32_t>(s.key[i % 8] ^ in[i]);
    out[k++] = static_cast<uint8_t>(((prev << 4) & 0xFF) | (t >> 4));
    prev = t;
  }
  out[k] = static_cast<uint8_t>(prev);
  // The result counts the extra byte, so a successful scrambled write of 4 bytes returns 5.
  return static_cast<int>(s.current->WriteRaw(out, static_cast<int64_t>(n) + 1));
}

bool StreamAtEnd() {
  RecordStream* stream = State().current;
  return !stream || stream->AtEnd();
}

int64_t StreamBytesLeft() {
  RecordStream* stream = State().current;
  return stream ? stream->BytesLeft() : 0;
}

void SkipStreamToEnd() {
  if (RecordStream* stream = State().current) stream->SkipToEnd();
}

// ---- fields ----

int32_t ReadI32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // Each byte is widened to unsigned before the shift, since a top byte of 128 or more would
  // overflow a signed int. The bytes 01 02 00 00 give 513 on any host.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

int16_t ReadI16() {
  uint8_t b[2];
  ReadBytes(b, 2);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

uint8_t ReadU8() {
  uint8_t b = 0;
  ReadBytes(&b, 1);
  return b;
}

float ReadF32() {
  uint32_t bits = static_cast<uint32_t>(ReadI32());
  float value;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&value, &bits, 4);
  return value;
}

void WriteI32(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  WriteBytes(b, 4);
}

void WriteI16(int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(b, 2);
}

void WriteU8(uint8_t value) { WriteBytes(&value, 1); }

void WriteF32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteI32(static_cast<int32_t>(bits));
}

char* ReadCountedString() {
  int32_t length = ReadI32();
  // An empty text is written as length 0 and so comes back as null, just as a null text does.
  if (length < 1) return nullptr;
  // Checked before the allocation, so that a damaged length cannot ask for gigabytes.
  if (static_cast<int64_t>(length) > StreamBytesLeft()) {
    // The text would run past the end of the input: the record is cut short.
    SkipStreamToEnd();
    return nullptr;
  }
  char* text = new char[static_cast<size_t>(length) + 1];
  for (int32_t i = 0; i < length; ++i) ReadBytes(text + i, 1);
  text[length] = 0;
  return text;
}

void WriteCountedString(const char* text) {
  WriteCountedString(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

void WriteCountedString(const char* text, int length) {
  if (!text) length = 0;
  WriteI32(length);
  // One call per character is part of the format: under scrambling each character opens with its
  // own random half and takes two bytes, while a single call would add just one byte to the whole
  // text.
  for (int i = 0; i < length; ++i) WriteBytes(text + i, 1);
}

void ReadMatrix4(Matrix4& matrix) {
  for (float& element : matrix.m) element = ReadF32();
}

void WriteMatrix4(const Matrix4& matrix) {
  for (float element : matrix.m) WriteF32(element);
}

// ---- key and reset ----

void SetScrambleKey(const uint8_t* key) {
  // A null key selects the program's own; any other must point to at least 8 bytes.
  std::memcpy(State().key, key ? key : kProgramScrambleKey, 8);
}

const uint8_t* GetScrambleKey() { return State().key; }

void SeedScrambleGenerator(uint32_t seed) { State().random = seed; }

void ResetRecordStream() {
  StreamState& s = State();
  s.current = nullptr;
  s.scramble = 0;
  std::memcpy(s.key, kProgramScrambleKey, sizeof s.key);
  s.random = 0x2545F491u;
}

bool WriteFileWhole(const std::string& path, const std::function<void()>& write, const std::string& backup) {
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  FileRecordStream file(replacement.TemporaryPath(), "wb");
  if (!file.IsOpen()) {
    NoteWriteFailure(replacement.Target(), errno);
    return false;
  }
  {
    // The inner block ends before the file is closed, so the guard is gone by then and the closed
    // stream is not left as the current one.
    CurrentStreamGuard guard(&file);
    write();
  }
  // Success is judged only after closing, because the last buffered bytes may fail there.
  bool closed = file.Close();
  if (file.HasWriteError()) NoteWriteFailure(replacement.Target(), file.WriteErrorNumber());
  // Place is called after a failure too, with false, so the replacement learns the outcome in both
  // cases.
  return replacement.Place(closed && !file.HasWriteError(), backup);
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetRecordStream);
}  // namespace
