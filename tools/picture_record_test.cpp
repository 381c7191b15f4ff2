/*
 * Checks ReadPictureRecord on PNG files built in memory, sound ones and spoiled ones. Whole
 * pictures come from PictureText and PngFileBytes, so what the writing side makes is read back by
 * the reader under test. Records it would not make are put together by hand: Text builds on Chunk,
 * and WithChunks splices the result into a finished picture. Chunk takes its checksum from zlib
 * and not from the reader's own table, so a mistake in that table cannot cancel out, and a chunk
 * with bad content still gets past the checksum to the check it is meant for.
 */
#include "tools/picture_record.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "machine/graphics_screen.hpp"
#include "host/picture_text.hpp"
#include "host/png_file.hpp"

namespace fx {
namespace {

PictureRecord Read(const std::string& bytes) {
  std::istringstream in(bytes);
  return ReadPictureRecord(in);
}

// What the screen shows is of no matter: the reader runs the image data through the checksum but
// does not decode it.
std::string Picture(const std::vector<PngText>& text) { return PngFileBytes(GraphicsScreen(16, 10), text); }

// A chunk as a PNG holds it: length, type, data, checksum.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string c;
  // Most significant byte first, as BigEndian reads it; the cast keeps the low 8 bits of each
  // shift. A size of 300 gives the bytes 0, 0, 1, 44.
  for (int shift = 24; shift >= 0; shift -= 8) c.push_back(static_cast<char>(data.size() >> shift));
  c += type + data;
  // The checksum runs over type and data as one sequence, so the second call goes on from the
  // first one's value. The length is left out of it. The type must be four characters long.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  for (int shift = 24; shift >= 0; shift -= 8) c.push_back(static_cast<char>(crc >> shift));
  return c;
}

// A text chunk: the keyword, its zero byte, then `rest`.
std::string Text(const std::string& keyword, const std::string& rest, const std::string& type = "tEXt") {
  // The zero byte is built by count, since a "\0" literal would be taken as an empty C string and
  // add nothing.
  return Chunk(type, keyword + std::string(1, '\0') + rest);
}

// The picture with `chunks` put right after its IHDR chunk.
std::string WithChunks(const std::string& png, const std::string& chunks) {
  // The signature (8), then IHDR's length and type (8), data (13) and checksum (4): 33 bytes. IHDR
  // has to stay first, or the reader faults the file before it looks at any text.
  const size_t after_header = 8 + 8 + 13 + 4;
  return png.substr(0, after_header) + chunks + png.substr(after_header);
}

TEST(PictureRecordTest, ReadsBackWhatThePictureSays) {
  // Spaces, an empty answer, bytes above 7Fh, CR and TAB must all come back unchanged; none of
  // them counts as a control character to the reader.
  const std::vector<std::string> answers = {"640", " 400 ", "-2.000", "", "マップ.dat", "a\rb", "\t1"};
  for (const auto& screen : {std::optional<ScreenSize>{}, std::optional<ScreenSize>{{3840, 2400}}}) {
    const PictureRecord r = Read(Picture(PictureText("connset5", screen, answers)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.program, "connset5");
    EXPECT_EQ(r.screen, screen);
    // A line feed ends each answer, so the empty one shows as two line feeds in a row.
    EXPECT_EQ(r.answers, "640\n 400 \n-2.000\n\nマップ.dat\na\rb\n\t1\n");
  }
  // The bands where other than 1, as --bands takes them.
  for (const int bands : {1, 7, 2147483647}) {
    const PictureRecord b = Read(Picture(PictureText("connset5", std::nullopt, answers, std::nullopt, bands)));
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.bands, bands == 1 ? std::nullopt : std::optional<int>(bands));
  }
  // A screen size with leading zeros, as --screen takes it.
  const PictureRecord zeros =
      Read(WithChunks(Picture({}), Text("Software", "connset5") + Text("Answers", "1\n") +
                                       Text("Screen", "000640x0400")));
  ASSERT_TRUE(zeros.ok) << zeros.error;
  // The text is 11 characters long, within the 16 that kLongestScreenText allows, so the zeros do
  // not make it too long.
  EXPECT_EQ(zeros.screen, (ScreenSize{640, 400}));
  // A record after the picture's data is read as well.
  const std::string plain = Picture({});
  // IEND has no data: 4 bytes each of length, type and checksum. The reader returns at IEND, so
  // the late chunks must go before it.
  const size_t end = plain.size() - 12;  // the IEND chunk
  const PictureRecord late =
      Read(plain.substr(0, end) + Text("Software", "relief") + Text("Answers", "\n") + plain.substr(end));
  ASSERT_TRUE(late.ok) << late.error;
  EXPECT_EQ(late.program, "relief");
  EXPECT_EQ(late.answers, "\n");
}

// Answers of any length are read whole: four ranges of 65536 bits in
// decimal, each about 19,730 digits (the deepest zoom's), and three of a
// hundred thousand digits.
TEST(PictureRecordTest, ReadsAnswersOfAnyLength) {
  // With their line feeds the first set of answers comes to 78,950 bytes and the second to
  // 300,023. Both are more than the 65,536 bytes ReadChunk takes at a time, so the text has to be
  // joined from several blocks.
  const std::string range = "-0." + std::string(19730, '7');
  const std::string digits = "0." + std::string(100000, '3');
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{"640", "400", range, range, range, range, "32000"},
        std::vector<std::string>{"640", "400", digits, digits, digits, "1", "100"}}) {
    const PictureRecord r = Read(Picture(PictureText("connset5", std::nullopt, answers)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.answers, AnswersText(answers));
  }
}

TEST(PictureRecordTest, SaysWhatIsWrong) {
  const std::string good = Picture(PictureText("connset5", std::nullopt, {"640", "400"}));
  const std::string plain = Picture({});
  const std::string program = Text("Software", "connset5");
  const std::string answers = Text("Answers", "1\n");
  std::string flipped = good;
  // The answer turns into 740 while the chunk keeps the checksum made for 640.
  flipped[flipped.find("640")] = '7';
  struct Case {
    std::string file;
    // Only a part of the error, looked for with find below.
    const char* says;
  };
  // Cutting 20 bytes takes IEND and the last 8 bytes before it; cutting 12 takes IEND alone, so
  // the file ends between chunks. A Software chunk is kept up to 8 + 1 + 34 + 64 + 1 = 108 bytes:
  // 300 characters make 309 and fail as a chunk, while 65 make 74, are kept whole and fail as a
  // text. The length 7FFFFFF0h is still one a chunk may have, so that file fails only where its
  // bytes run out; FFFFFFFFh is refused at once. Strings with zero bytes inside are given their
  // size, as they would otherwise end at the first.
  const Case cases[] = {
      {"", "not a PNG file"},
      {"GIF89a and the rest of it", "not a PNG file"},
      {good.substr(0, good.size() - 20), "not a whole PNG: it ends inside its IDAT chunk"},
      {good.substr(0, good.size() - 12), "ends before its IEND chunk"},
      {flipped, "the checksum of its tEXt chunk is wrong"},
      {plain, "it has no Software text"},
      {WithChunks(plain, program), "it has no Answers text"},
      {WithChunks(good, program), "it has two Software chunks"},
      {WithChunks(plain, Text("Software", "") + answers), "Software text is empty"},
      {WithChunks(plain, program + Text("Answers", "1\n2")), "Answers text does not end with a line feed"},
      {WithChunks(plain, program + answers + Text("Screen", "0x5")),
       "Screen text \"0x5\" is not WIDTHxHEIGHT"},
      {WithChunks(plain, program + answers + Text("Screen", "12\x1b[2J")), "Screen text \"12?[2J\""},
      {WithChunks(plain, Text("Software", std::string(300, 'c')) + answers),
       "its Software chunk is 309 bytes long, more than replay reads"},
      // A chunk that says it is longer than the file: not kept ahead.
      {WithChunks(plain, program).substr(0, 33) + std::string("\x7f\xff\xff\xf0tEXtAnswers\0" "1\n", 18),
       "it ends inside its tEXt chunk"},
      {WithChunks(plain, program + answers + Text("Bands", "0")), "Bands text \"0\" is not a number of counts"},
      {WithChunks(plain, program + answers + Text("Bands", "2147483648")), "Bands text \"2147483648\""},
      {WithChunks(plain, program + Text("Answers", "640\n400\n\x1b]0;title\x07\n")),
       "its Answers text holds a control character (1Bh) in line 3"},
      {WithChunks(plain, program + Text("Answers", "1\n\x7f\n")), "control character (7Fh) in line 2"},
      {WithChunks(plain, program + Text("Answers", "\x01\n")), "control character (01h) in line 1"},
      {WithChunks(plain, Text("Software", std::string(65, 'c')) + answers),
       "its Software text is 65 bytes long, more than 64"},
      {WithChunks(plain, program + Text("Answers", std::string("\0x", 2), "zTXt")), "compressed"},
      {WithChunks(plain, program + Text("Answers", std::string("\1\0\0\0x", 5), "iTXt")), "compressed"},
      {WithChunks(plain, program + Text("Answers", std::string("\0\0", 2), "iTXt")), "chunk is cut short"},
      {WithChunks(plain, program + Text("Answers", std::string("1\0\n", 3))), "holds a zero byte"},
      {WithChunks(plain, Chunk("tEXt", "no keyword")), "a tEXt chunk has no keyword"},
      {WithChunks(plain, Chunk("t3Xt", "")), "chunk 2 has no valid type"},
      {plain.substr(0, 8) + program + plain.substr(8), "does not start with an IHDR chunk"},
      {plain.substr(0, 8) + "\xff\xff\xff\xffIHDR" + plain.substr(16), "too long to be a chunk"},
  };
  for (const Case& c : cases) {
    const PictureRecord r = Read(c.file);
    EXPECT_FALSE(r.ok) << c.says;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.says << "\n  got: " << r.error;
  }
}

// Ties the two sides together: PictureText drops the answers and keeps the program's name, and the
// reader then refuses the picture for having no answers instead of taking it with a part of them.
TEST(PictureRecordTest, AnswersWithAZeroByteAreLeftOut) {
  const std::vector<PngText> text = PictureText("relief", std::nullopt, {std::string("a\0b", 3)});
  // Stops the test here if the count differs, since the next line indexes the first entry.
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].keyword, "Software");
  EXPECT_NE(Read(Picture(text)).error.find("no Answers text"), std::string::npos);
}

}  // namespace
}  // namespace fx
