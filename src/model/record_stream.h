// The record stream: the one current file that object and material records are read from and
// written to, as raw little-endian bytes, plus the scrambled write mode of the viewer file.
//
// Reading never goes past the end of the input: a read that comes up short fills the rest of its
// buffer with zeros and sets the stream's end flag, which stays set (every loop over file data stops
// on it). Record readers check the bytes left before they allocate for a count read from the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/vector_math.h"

// A source or sink of record bytes.
class RecordStream {
 public:
  virtual ~RecordStream() = default;

  // Reads up to n bytes; returns how many were there. Short reads set the end flag.
  virtual int64_t ReadRaw(void* buffer, int64_t n) = 0;
  // Writes n bytes; returns how many were written. A short write sets the error flag.
  virtual int64_t WriteRaw(const void* buffer, int64_t n) = 0;
  // Bytes that a reader can still get; 0 for a writing stream.
  virtual int64_t BytesLeft() const = 0;
  // Consumes every byte that is left (a record that claims more bytes than the input holds).
  virtual void SkipToEnd() = 0;

  bool AtEnd() const { return atEnd_; }
  bool HasWriteError() const { return writeError_; }
  // A read failed for another reason than the end of the input (an I/O error): what was read is not
  // the whole file.
  bool HasReadError() const { return readError_; }

 protected:
  bool atEnd_ = false;
  bool writeError_ = false;
  bool readError_ = false;
};

// Bytes in memory: what tests and the fuzz target read, and what they capture writes into.
class MemoryRecordStream : public RecordStream {
 public:
  MemoryRecordStream() = default;
  explicit MemoryRecordStream(std::vector<uint8_t> input) : data_(std::move(input)) {}
  MemoryRecordStream(const uint8_t* data, size_t size) : data_(data, data + size) {}

  int64_t ReadRaw(void* buffer, int64_t n) override;
  int64_t WriteRaw(const void* buffer, int64_t n) override;
  int64_t BytesLeft() const override;
  void SkipToEnd() override;

  const std::vector<uint8_t>& Bytes() const { return data_; }
  // The size of every raw write, in order (a scrambled call of n bytes writes n + 1 at once).
  const std::vector<int64_t>& WriteSizes() const { return writeSizes_; }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
  std::vector<int64_t> writeSizes_;
};

// An open file, read or written as it is. The stream owns the file handle.
class FileRecordStream : public RecordStream {
 public:
  // mode "rb" or "wb"; IsOpen() tells whether the file could be opened.
  FileRecordStream(const std::string& path, const char* mode);
  ~FileRecordStream() override;
  FileRecordStream(const FileRecordStream&) = delete;
  FileRecordStream& operator=(const FileRecordStream&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // Closes the file; false when the close (the final flush of a written file) failed.
  bool Close();
  // The system's reason (errno) for the first write or close that failed; 0 when none did.
  int WriteErrorNumber() const { return writeErrorNumber_; }

  int64_t ReadRaw(void* buffer, int64_t n) override;
  int64_t WriteRaw(const void* buffer, int64_t n) override;
  int64_t BytesLeft() const override;
  void SkipToEnd() override;

 private:
  void NoteWriteError();

  FILE* file_ = nullptr;
  int writeErrorNumber_ = 0;
  int64_t size_ = 0;      // bytes in a file opened for reading
  int64_t position_ = 0;  // bytes read so far
};

// Writes a file whole through `write` (the file is the current stream meanwhile): into a temporary
// file beside `path`, synced and renamed into place only when everything was written; otherwise the
// file at `path` stays as it was (and LastWriteFailure tells why). With `backup` named, the file
// replaced is kept under it (ReplacementFile::Place). True when `path` now holds the new file.
bool WriteFileWhole(const std::string& path, const std::function<void()>& write,
                    const std::string& backup = std::string());

// Replaces the current stream (null: none) and returns the previous one.
RecordStream* SetCurrentStream(RecordStream* stream);
RecordStream* GetCurrentStream();

// Makes a stream current for the life of the guard and puts the previous one back on every path.
class CurrentStreamGuard {
 public:
  explicit CurrentStreamGuard(RecordStream* stream) : previous_(SetCurrentStream(stream)) {}
  ~CurrentStreamGuard() { SetCurrentStream(previous_); }
  CurrentStreamGuard(const CurrentStreamGuard&) = delete;
  CurrentStreamGuard& operator=(const CurrentStreamGuard&) = delete;

 private:
  RecordStream* previous_;
};

// Switches scrambled writing on (non-zero) or off.
void SetWriteScramble(int on);

// Reads n bytes from the current stream into the buffer; returns how many bytes the input had.
// Bytes the input lacks are zeros. Without a current stream nothing is read and the result is 0.
int ReadBytes(void* buffer, int n);
// Writes n bytes (plain) or n + 1 bytes (scrambled); returns the number of bytes written.
int WriteBytes(const void* buffer, int n);

// True once a read came up short on the current stream (and from then on).
bool StreamAtEnd();
// Bytes the current stream can still give.
int64_t StreamBytesLeft();
// Consumes the rest of the input: the record being read cannot be complete.
void SkipStreamToEnd();

// A counted string: i32 length, then that many bytes, no terminator. A length below 1 reads as null;
// a length longer than the input left consumes the input and reads as null. The caller owns the
// returned text (delete[]); it ends with a 0 after the bytes read.
char* ReadCountedString();
// Writes the length (0 for null), then each byte by its own 1-byte call.
void WriteCountedString(const char* text);
void WriteCountedString(const char* text, int length);

void ReadMatrix4(Matrix4& matrix);
void WriteMatrix4(const Matrix4& matrix);

// Single fields, little-endian, each written by one call of its own size.
int32_t ReadI32();
int16_t ReadI16();
uint8_t ReadU8();
float ReadF32();
void WriteI32(int32_t value);
void WriteI16(int16_t value);
void WriteU8(uint8_t value);
void WriteF32(float value);

// The 8-byte key of scrambled writing. Tests put their own key in; null puts the program's back.
void SetScrambleKey(const uint8_t* key);
const uint8_t* GetScrambleKey();
// Seeds the generator of the first half-byte of each scrambled call.
void SeedScrambleGenerator(uint32_t seed);

// Puts the stream state back to its start-up values: no current stream, plain writing, the
// program's key.
void ResetRecordStream();
