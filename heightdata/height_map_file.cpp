#include "heightdata/height_map_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/number_text.hpp"
#include "platform/line_reader.hpp"
#include "platform/platform_error.hpp"
#include "platform/regular_file.hpp"
#include "machine/print_using.hpp"

namespace fx {

std::string IntegerLine(Int16 v) {
  const int n = v.value();
  std::string line(1, n < 0 ? '-' : ' ');
  line += std::to_string(n < 0 ? -n : n);
  line += " \r\n";
  return line;
}

std::string ValueLine(Real v) { return FormatUsing("###.####", {v}) + "\r\n"; }

HeightMapWriter::HeightMapWriter(const std::string& file_name) : file_(file_name) {}

namespace {
// The writer's longest line is 15 bytes and CR LF (a "%" and a value in the
// form d.dddddddE+XX, signed); 1 KiB leaves room for blanks put around a
// number by hand.
constexpr size_t kLongestLine = 1024;
}  // namespace

struct HeightMapReader::State {
  std::string name;
  std::FILE* file = nullptr;
  int line = 0;      // lines read so far
  std::string item;  // the text of the current item

  // The next line that holds anything but blanks, without its outer blanks;
  // the file error when the file ends first. A line longer than any the
  // writer writes, blanks and all, is a bad number, and not read on.
  void NextItem() {
    for (;;) {
      const LineRead read = ReadLine(file, kLongestLine, item);
      if (read == LineRead::Error) {
        RaiseFileError(std::string("Cannot read file (") + std::strerror(errno) + ")", name);
      }
      if (read == LineRead::End) RaiseFileError("Input past end after line " + std::to_string(line), name);
      ++line;
      if (read == LineRead::TooLong) {
        item.erase(0, std::min(item.find_first_not_of(" \t"), item.size()));
        BadNumber();
      }
      if (!item.empty() && item.back() == '\r') item.pop_back();
      const size_t first = item.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      item.erase(item.find_last_not_of(" \t") + 1);
      item.erase(0, first);
      return;
    }
  }

  [[noreturn]] void BadNumber() const {
    std::string shown = item.substr(0, 24);
    // A number is plain ASCII: any other byte (a control code, a byte of a
    // binary file) is shown as "?" so that the message stays one readable line.
    for (char& ch : shown) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte < 0x20 || byte > 0x7E) ch = '?';
    }
    if (shown.size() < item.size()) shown += "...";
    RaiseFileError("Bad number \"" + shown + "\" at line " + std::to_string(line), name);
  }
};

HeightMapReader::HeightMapReader(const std::string& file_name)
    : state_(std::make_unique<State>()) {
  state_->name = file_name;
  // The file system ends a name at a NUL byte: "map\0.dat" would open "map".
  if (file_name.find('\0') != std::string::npos) {
    std::string shown = file_name;
    for (char& ch : shown) {
      if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
    }
    RaiseFileError("Bad file name", shown);
  }
  OpenedFile opened;
  state_->file = OpenRegularFileStream(file_name, opened);
  if (!state_->file) {
    // A directory is what reading it would have found: the message of old.
    const char* what = opened.error == EISDIR ? "Cannot read file (" : "Cannot open file (";
    RaiseFileError(what + opened.reason() + ")", file_name);
  }
}

HeightMapReader::~HeightMapReader() {
  if (state_->file) std::fclose(state_->file);
}

Int16 HeightMapReader::ReadInteger() {
  state_->NextItem();
  const std::optional<Int16> v = ParseInteger(state_->item);
  if (!v) state_->BadNumber();
  return *v;
}

Real HeightMapReader::ReadReal() {
  state_->NextItem();
  std::string_view text = state_->item;
  if (text.front() == '%') text.remove_prefix(1);
  const std::optional<Real> v = ParseReal(text);
  if (!v) state_->BadNumber();
  // "-0.0000", the writer's form of a value just below 0, is read as 0.
  if (v->value() == 0.0f) return Real(0);
  return *v;
}

}  // namespace fx
