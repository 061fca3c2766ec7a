// The NC dialect writers: each turns the milling generator's moves into the text of one machine's
// language on an output file it neither opens nor closes. Every line ends in CR LF.
#pragma once

#include <cstdio>
#include <string>

// The feed rate of the cutting moves until the user sets one: 100 units per minute, which a small
// mill takes in millimetres and in inches alike.
inline constexpr float kNcDefaultFeedRate = 100.0f;

class CNcWriter {
 public:
  explicit CNcWriter(std::FILE* file) : file(file) {}
  virtual ~CNcWriter() = default;
  CNcWriter(const CNcWriter&) = delete;
  CNcWriter& operator=(const CNcWriter&) = delete;

  // The text and a line end; a failed write is remembered in `failed`.
  virtual void WriteLine(const char* text);
  virtual void Begin() = 0;
  virtual void End() = 0;
  virtual void FeedMode() = 0;
  virtual void RapidMode() = 0;
  virtual void MoveTo(float x, float y, float z) = 0;

  std::FILE* file;
  float lastX = 0.0f, lastY = 0.0f, lastZ = 0.0f;
  char axisLetters[3] = {'X', 'Y', 'Z'};
  // Output units per minute; the G-code dialect writes it after G94, whose feed rate is otherwise
  // zero (an interpreter then refuses every G01).
  float feedRate = kNcDefaultFeedRate;
  bool failed = false;
};

// "Standard GM Code".
class CGmCodeWriter final : public CNcWriter {
 public:
  using CNcWriter::CNcWriter;
  void Begin() override;
  void End() override;
  void FeedMode() override;
  void RapidMode() override;
  void MoveTo(float x, float y, float z) override;

 private:
  // Set by Begin: the machine may stand anywhere, so the first move names every axis, whatever the
  // last position says.
  bool positionUnknown_ = false;
};

// "Micromaster CNC".
class CMicromasterWriter final : public CNcWriter {
 public:
  using CNcWriter::CNcWriter;
  void Begin() override;
  void End() override;
  void FeedMode() override;
  void RapidMode() override;
  void MoveTo(float x, float y, float z) override;
  bool rapid = false;
};

// "Roland MDX-15/20": steps of 0.025.
class CMdx15Writer : public CNcWriter {
 public:
  using CNcWriter::CNcWriter;
  void Begin() override;
  void End() override;
  void FeedMode() override;
  void RapidMode() override;
  void MoveTo(float x, float y, float z) override;

 protected:
  // Steps per output unit.
  virtual double StepsPerUnit() const { return 40.0; }
};

// "Roland MDX-500/650": steps of 0.01; feed mode as the MDX-15/20.
class CMdx500Writer final : public CMdx15Writer {
 public:
  using CMdx15Writer::CMdx15Writer;
  void Begin() override;
  void End() override;
  void RapidMode() override;

 protected:
  double StepsPerUnit() const override { return 100.0; }
};

// The number of dialects and the list texts of the three with fixed names (index 0 is a UI string).
constexpr int kNcDialectCount = 4;
extern const char* const kNcDialectNames[kNcDialectCount];

// The writer of dialect 0 to 3 on the file (null for any other index).
CNcWriter* NewNcWriter(int dialect, std::FILE* file);

// Six significant digits as "%.6g" writes them, but never with an exponent: G-code readers refuse
// or misread "5e-05", so such values are spelt out in plain digits ("0.00005", "1234570").
std::string FormatNcNumber(double value);
