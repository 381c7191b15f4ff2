#include "tools/picture_record.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "host/picture_text.hpp"

namespace fx {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr uint32_t kLongestChunk = 0x7FFFFFFF;  // what a chunk's length may say
constexpr size_t kLongestKeyword = 79;
// What an iTXt chunk holds between its keyword and its text: the
// compression flag and method, and a language tag and translated keyword
// (empty in the pictures the programs write, a few bytes in others).
constexpr size_t kTextHeaderRoom = 2 + 32;

// The PNG checksum: CRC-32 over a chunk's type and data.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}();

uint32_t UpdateCrc(uint32_t crc, const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    crc = kCrcTable[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

uint32_t BigEndian(const char* b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 8 | static_cast<uint8_t>(b[3]);
}

bool Read(std::istream& in, char* out, size_t size) {
  in.read(out, static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

struct Fault {
  std::string what;
};

// One chunk as read: its type, the first bytes of its data (the rest read
// only for the checksum), its length.
struct Chunk {
  std::string type;
  std::string data;
  uint32_t length = 0;
};

// Reads the next chunk, keeping the first `head` bytes of its data and then
// as many in all as keep(chunk) says, given those; a damaged or cut-off
// chunk is a fault. The data kept grows as it is read, so a chunk that
// claims more than the file holds takes no more memory than the file.
Chunk ReadChunk(std::istream& in, size_t head, const std::function<size_t(const Chunk&)>& keep, int index) {
  char bytes[8];
  if (!Read(in, bytes, 8)) throw Fault{"not a whole PNG: it ends before its IEND chunk"};
  Chunk chunk;
  chunk.length = BigEndian(bytes);
  chunk.type.assign(bytes + 4, 4);
  const std::string where = "chunk " + std::to_string(index);
  for (char c : chunk.type) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      throw Fault{"damaged: " + where + " has no valid type"};
    }
  }
  if (chunk.length > kLongestChunk) {
    throw Fault{"damaged: " + where + " (" + chunk.type + ") is too long to be a chunk"};
  }
  uint32_t crc = UpdateCrc(0xFFFFFFFFu, bytes + 4, 4);
  const auto cut_off = [&] { return Fault{"not a whole PNG: it ends inside its " + chunk.type + " chunk"}; };
  std::vector<char> block(1 << 16);
  size_t kept = std::min<size_t>(head, chunk.length);
  bool asked = false;
  for (size_t done = 0; done < chunk.length;) {
    if (!asked && done == kept) {
      kept = std::clamp<size_t>(keep(chunk), kept, chunk.length);
      asked = true;
    }
    // Up to the end of what is kept (or of the head), or of the chunk.
    const size_t until = done < kept ? kept : chunk.length;
    const size_t n = std::min(until - done, block.size());
    if (!Read(in, block.data(), n)) throw cut_off();
    crc = UpdateCrc(crc, block.data(), n);
    if (done < kept) chunk.data.append(block.data(), n);
    done += n;
  }
  char stored[4];
  if (!Read(in, stored, 4)) throw cut_off();
  if (BigEndian(stored) != (crc ^ 0xFFFFFFFFu)) {
    throw Fault{"damaged: the checksum of its " + chunk.type + " chunk is wrong"};
  }
  return chunk;
}

// The line (from 1) of the first control character in `answers`, and the
// byte; line 0 when there is none.
std::pair<int, unsigned> ControlCharacter(const std::string& answers) {
  int line = 1;
  for (const char c : answers) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      ++line;
    } else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) {
      return {line, byte};
    }
  }
  return {0, 0};
}

bool IsText(const std::string& type) { return type == "tEXt" || type == "iTXt" || type == "zTXt"; }

// The keyword of a text chunk's data, if it has one within bounds.
std::optional<std::string> Keyword(const std::string& data) {
  const size_t end = data.find('\0');
  if (end == std::string::npos || end == 0 || end > kLongestKeyword) return std::nullopt;
  return data.substr(0, end);
}

struct RecordField {
  const char* keyword;
  size_t longest;
  std::optional<std::string> text;
};

// The text of one of the record's chunks, whole in `chunk`.
std::string TextOf(const Chunk& chunk, const std::string& keyword) {
  const std::string& d = chunk.data;
  size_t at = keyword.size() + 1;
  if (chunk.type == "zTXt") {
    throw Fault{"its " + keyword + " text is compressed, which replay does not read"};
  }
  if (chunk.type == "iTXt") {
    if (d.size() < at + 2) throw Fault{"damaged: its " + keyword + " chunk is cut short"};
    if (d[at] != 0) {
      throw Fault{"its " + keyword + " text is compressed, which replay does not read"};
    }
    at += 2;
    for (int field = 0; field < 2; ++field) {  // language tag, translated keyword
      const size_t end = d.find('\0', at);
      if (end == std::string::npos) throw Fault{"damaged: its " + keyword + " chunk is cut short"};
      at = end + 1;
    }
  }
  std::string text = d.substr(at);
  if (text.find('\0') != std::string::npos) {
    throw Fault{"damaged: its " + keyword + " text holds a zero byte"};
  }
  return text;
}

void ReadChunks(std::istream& in, std::array<RecordField, 5>& fields) {
  char signature[8];
  if (!Read(in, signature, 8) || std::memcmp(signature, kSignature, 8) != 0) {
    throw Fault{"not a PNG file"};
  }
  // Enough of a chunk to tell a text chunk's keyword; of the record's
  // chunks, all that is within bounds and one byte more.
  constexpr size_t kHead = kLongestKeyword + 1;
  const auto keep = [&](const Chunk& chunk) -> size_t {
    if (!IsText(chunk.type)) return 0;
    const std::optional<std::string> keyword = Keyword(chunk.data);
    for (const RecordField& f : fields) {
      if (keyword == f.keyword) return keyword->size() + 1 + kTextHeaderRoom + f.longest + 1;
    }
    return 0;
  };
  for (int index = 1;; ++index) {
    const Chunk chunk = ReadChunk(in, kHead, keep, index);
    if (index == 1 && chunk.type != "IHDR") {
      throw Fault{"damaged: it does not start with an IHDR chunk"};
    }
    if (chunk.type == "IEND") return;
    if (!IsText(chunk.type)) continue;
    const std::optional<std::string> keyword = Keyword(chunk.data);
    if (!keyword) throw Fault{"damaged: a " + chunk.type + " chunk has no keyword"};
    for (RecordField& f : fields) {
      if (*keyword != f.keyword) continue;
      if (f.text) throw Fault{"it has two " + *keyword + " chunks"};
      if (chunk.data.size() < chunk.length) {
        throw Fault{"its " + *keyword + " chunk is " + std::to_string(chunk.length) +
                    " bytes long, more than replay reads"};
      }
      f.text = TextOf(chunk, *keyword);
      if (f.text->size() > f.longest) {
        throw Fault{"its " + *keyword + " text is " + std::to_string(f.text->size()) +
                    " bytes long, more than " + std::to_string(f.longest)};
      }
    }
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  for (char c : text) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  return shown;
}

PictureRecord ReadPictureRecord(std::istream& file) {
  PictureRecord record;
  std::array<RecordField, 5> fields{{{kProgramKeyword, kLongestProgramText, std::nullopt},
                                     {kScreenKeyword, kLongestScreenText, std::nullopt},
                                     {kAnswersKeyword, kLongestAnswersText, std::nullopt},
                                     {kPrecisionKeyword, kLongestPrecisionText, std::nullopt},
                                     {kBandsKeyword, kLongestBandsText, std::nullopt}}};
  try {
    ReadChunks(file, fields);
    const auto& [program, screen, answers, precision, bands] = fields;
    if (!program.text || !answers.text) {
      throw Fault{std::string("it has no ") + (!program.text ? kProgramKeyword : kAnswersKeyword) +
                  " text: not a picture that says how it was drawn"};
    }
    if (program.text->empty()) {
      throw Fault{std::string("its ") + kProgramKeyword + " text is empty"};
    }
    if (!answers.text->empty() && answers.text->back() != '\n') {
      throw Fault{std::string("damaged: its ") + kAnswersKeyword +
                  " text does not end with a line feed"};
    }
    if (const auto [line, byte] = ControlCharacter(*answers.text); line != 0) {
      char code[8];
      std::snprintf(code, sizeof code, "%02Xh", byte);
      throw Fault{std::string("its ") + kAnswersKeyword + " text holds a control character (" + code +
                  ") in line " + std::to_string(line)};
    }
    if (screen.text) {
      record.screen = ParseScreenSize(*screen.text);
      if (!record.screen) {
        throw Fault{std::string("its ") + kScreenKeyword + " text \"" + Printable(*screen.text) +
                    "\" is not WIDTHxHEIGHT with each side 1 to 16384"};
      }
    }
    if (precision.text) {
      record.precision = ParsePrecision(*precision.text);
      if (!record.precision) {
        throw Fault{std::string("its ") + kPrecisionKeyword + " text \"" + Printable(*precision.text) +
                    "\" is not single, double, extended or a number of bits from 64 to 65536"};
      }
    }
    if (bands.text) {
      record.bands = ParseBands(*bands.text);
      if (!record.bands) {
        throw Fault{std::string("its ") + kBandsKeyword + " text \"" + Printable(*bands.text) +
                    "\" is not a number of counts from 1 to 2147483647"};
      }
    }
    record.program = *program.text;
    record.answers = *answers.text;
    record.ok = true;
  } catch (const Fault& fault) {
    record = PictureRecord{};
    record.error = fault.what;
  }
  return record;
}

}  // namespace fx
