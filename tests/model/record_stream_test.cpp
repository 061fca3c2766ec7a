#include "model/record_stream.h"

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace {

class RecordStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRecordStream(); }
  void TearDown() override { ResetRecordStream(); }
};

// Takes one scrambled call of n plain bytes (n + 1 written) back to the plain bytes.
std::vector<uint8_t> Unscramble(const uint8_t* in, int n, const uint8_t key[8]) {
  std::vector<uint8_t> t(static_cast<size_t>(n));
  // Output byte k holds the low half of t[n - k] (k > 0) and the high half of t[n - 1 - k].
  for (int k = 0; k + 1 < n; ++k) {
    int i = n - 1 - k;
    uint8_t high = static_cast<uint8_t>(in[k] & 0x0F);
    uint8_t low = static_cast<uint8_t>(in[k + 1] >> 4);
    t[static_cast<size_t>(i)] = static_cast<uint8_t>((high << 4) | low);
  }
  // The last byte of the call is t[0] whole; its high half also stands in the byte before it.
  t[0] = in[n];
  EXPECT_EQ(in[n - 1] & 0x0F, in[n] >> 4);
  std::vector<uint8_t> plain(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) plain[static_cast<size_t>(i)] = static_cast<uint8_t>(t[static_cast<size_t>(i)] ^ key[i % 8]);
  return plain;
}

// Decodes a whole scrambled stream call by call.
std::vector<uint8_t> UnscrambleStream(const MemoryRecordStream& s, const uint8_t key[8]) {
  std::vector<uint8_t> plain;
  size_t at = 0;
  for (int64_t size : s.WriteSizes()) {
    std::vector<uint8_t> part = Unscramble(s.Bytes().data() + at, static_cast<int>(size - 1), key);
    plain.insert(plain.end(), part.begin(), part.end());
    at += static_cast<size_t>(size);
  }
  return plain;
}

const uint8_t kTestKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST_F(RecordStreamTest, CountedStringsHaveTheirGoldenBytes) {
  MemoryRecordStream out;
  SetCurrentStream(&out);
  WriteCountedString("abc");
  WriteCountedString(nullptr);
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));
  // One call per field: the length, then one per byte.
  EXPECT_EQ(out.WriteSizes(), (std::vector<int64_t>{4, 1, 1, 1, 4}));

  MemoryRecordStream in(out.Bytes());
  SetCurrentStream(&in);
  char* text = ReadCountedString();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  delete[] text;
  EXPECT_EQ(ReadCountedString(), nullptr);
  EXPECT_FALSE(StreamAtEnd());
}

TEST_F(RecordStreamTest, CountedStringLengthsThatCannotBeTrusted) {
  struct Case {
    int32_t length;
    size_t bytesAfter;
    bool atEnd;
  } cases[] = {
      {0, 0, false},           // empty: null
      {-1, 3, false},          // below 1: null, nothing consumed
      {-2147483647 - 1, 0, false},
      {4, 3, true},            // longer than what is left: consumed, null
      {2147483647, 10, true},  // a huge length allocates nothing
  };
  for (const Case& c : cases) {
    Bytes b;
    b.I32(c.length);
    for (size_t i = 0; i < c.bytesAfter; ++i) b.U8('x');
    MemoryRecordStream in(b.data);
    SetCurrentStream(&in);
    EXPECT_EQ(ReadCountedString(), nullptr) << c.length;
    EXPECT_EQ(StreamAtEnd(), c.atEnd) << c.length;
    if (!c.atEnd) {
      EXPECT_EQ(StreamBytesLeft(), static_cast<int64_t>(c.bytesAfter));
    }
  }
}

TEST_F(RecordStreamTest, ReadsPastTheEndGiveZerosAndAStickyEndFlag) {
  MemoryRecordStream in(std::vector<uint8_t>{0x11, 0x22});
  SetCurrentStream(&in);
  uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(ReadBytes(buffer, 4), 2);
  EXPECT_EQ(buffer[0], 0x11);
  EXPECT_EQ(buffer[1], 0x22);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 0);
  EXPECT_TRUE(StreamAtEnd());
  EXPECT_EQ(ReadI32(), 0);
  EXPECT_TRUE(StreamAtEnd());

  // A read that ends exactly at the end of the input is not past it.
  MemoryRecordStream exact(Le32(-99));
  SetCurrentStream(&exact);
  EXPECT_EQ(ReadI32(), -99);
  EXPECT_FALSE(StreamAtEnd());
  EXPECT_EQ(ReadU8(), 0);
  EXPECT_TRUE(StreamAtEnd());

  // Without a current stream everything reads as zero at the end.
  SetCurrentStream(nullptr);
  EXPECT_EQ(ReadI32(), 0);
  EXPECT_TRUE(StreamAtEnd());
}

TEST_F(RecordStreamTest, FieldsAreLittleEndianOneCallEach) {
  MemoryRecordStream out;
  SetCurrentStream(&out);
  WriteI32(0x01020304);
  WriteI16(-2);
  WriteU8(0x3A);
  WriteF32(1.0f);
  Matrix4 m = kIdentityMatrix;
  WriteMatrix4(m);
  EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().begin() + 11),
            (std::vector<uint8_t>{4, 3, 2, 1, 0xFE, 0xFF, 0x3A, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(out.WriteSizes().size(), 4u + 16u);
  EXPECT_EQ(out.Bytes().size(), 11u + 64u);

  MemoryRecordStream in(out.Bytes());
  SetCurrentStream(&in);
  EXPECT_EQ(ReadI32(), 0x01020304);
  EXPECT_EQ(ReadI16(), -2);
  EXPECT_EQ(ReadU8(), 0x3A);
  EXPECT_EQ(ReadF32(), 1.0f);
  Matrix4 back;
  ReadMatrix4(back);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(back[k], m[k]);
  EXPECT_FALSE(StreamAtEnd());
}

TEST_F(RecordStreamTest, ScrambledCallsWriteOneByteMoreAndDecodeWithTheKey) {
  SetScrambleKey(kTestKey);
  MemoryRecordStream out;
  SetCurrentStream(&out);
  SetWriteScramble(1);
  const uint8_t four[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  EXPECT_EQ(WriteBytes(four, 4), 5);
  EXPECT_EQ(out.Bytes().size(), 5u);
  WriteCountedString("abc");
  EXPECT_EQ(out.Bytes().size(), 5u + 11u);
  SetWriteScramble(0);
  WriteU8(0x26);  // plain again
  EXPECT_EQ(out.Bytes().size(), 17u);
  EXPECT_EQ(out.Bytes().back(), 0x26);

  // The last byte of a call is the keyed first byte whole.
  EXPECT_EQ(out.Bytes()[4], static_cast<uint8_t>(0xDE ^ kTestKey[0]));
  std::vector<int64_t> sizes(out.WriteSizes().begin(), out.WriteSizes().end() - 1);
  std::vector<uint8_t> plain;
  size_t at = 0;
  for (int64_t size : sizes) {
    auto part = Unscramble(out.Bytes().data() + at, static_cast<int>(size - 1), kTestKey);
    plain.insert(plain.end(), part.begin(), part.end());
    at += static_cast<size_t>(size);
  }
  EXPECT_EQ(plain, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 3, 0, 0, 0, 'a', 'b', 'c'}));

  // A long call too.
  std::vector<uint8_t> longCall(100);
  for (size_t i = 0; i < longCall.size(); ++i) longCall[i] = static_cast<uint8_t>(i * 7);
  MemoryRecordStream big;
  SetCurrentStream(&big);
  SetWriteScramble(1);
  EXPECT_EQ(WriteBytes(longCall.data(), 100), 101);
  SetWriteScramble(0);
  EXPECT_EQ(Unscramble(big.Bytes().data(), 100, kTestKey), longCall);
}

TEST_F(RecordStreamTest, ScrambledRecordDecodesToThePlainRecord) {
  RegisterObjectFactories();
  // A record with every kind of call: i32, f32, i16 and single name bytes.
  Bytes b;
  b.Head(2, 0x00030001, 0x301, "Silver").I32(2).Point(1, 2, 3, 1).Point(-4, 5.5f, 6).I32(0).I32(1).I32(0).I32(8).I16(1);
  ObjectPtr curve = LoadFromBytes(b.data);
  ASSERT_NE(curve, nullptr);
  std::vector<uint8_t> plain = SaveToBytes(*curve);
  EXPECT_EQ(plain, b.data);

  SetScrambleKey(kTestKey);
  for (uint32_t seed : {1u, 77u}) {
    SeedScrambleGenerator(seed);
    MemoryRecordStream out;
    SetCurrentStream(&out);
    SetWriteScramble(1);
    curve->Save();
    SetWriteScramble(0);
    SetCurrentStream(nullptr);
    EXPECT_EQ(out.Bytes().size(), plain.size() + out.WriteSizes().size());
    EXPECT_EQ(UnscrambleStream(out, kTestKey), plain);
  }
  FreeMaterialNamePool();
}

TEST_F(RecordStreamTest, SetCurrentStreamReturnsThePreviousOne) {
  MemoryRecordStream a, b;
  EXPECT_EQ(SetCurrentStream(&a), nullptr);
  EXPECT_EQ(SetCurrentStream(&b), &a);
  EXPECT_EQ(GetCurrentStream(), &b);
  EXPECT_EQ(SetCurrentStream(nullptr), &b);
}

TEST_F(RecordStreamTest, FileStreamsReadWhatTheyWrote) {
  std::string path = testing_support::ScratchDirectory() + "/records.bin";
  {
    FileRecordStream out(path, "wb");
    ASSERT_TRUE(out.IsOpen());
    SetCurrentStream(&out);
    WriteCountedString("ring");
    SetCurrentStream(nullptr);
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.HasWriteError());
  }
  FileRecordStream in(path, "rb");
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(in.BytesLeft(), 8);
  SetCurrentStream(&in);
  char* text = ReadCountedString();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "ring");
  delete[] text;
  EXPECT_EQ(StreamBytesLeft(), 0);
  EXPECT_FALSE(StreamAtEnd());
  ReadU8();
  EXPECT_TRUE(StreamAtEnd());
  SetCurrentStream(nullptr);

  FileRecordStream missing(path + ".none", "rb");
  EXPECT_FALSE(missing.IsOpen());
}

}  // namespace
