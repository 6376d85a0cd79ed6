/*
 * Walks the file page by page, checking each page's bounds and checksum before trusting its
 * fields. The first Vorbis stream found fixes the serial number, and later pages of that stream
 * update the sample count. A bad or incomplete page ends the walk, keeping what was read so far;
 * without a Vorbis header by then the result is absent.
 */
#include "engine/audio/OggInfo.h"

#include <array>
#include <string>

#include "base/FileReader.h"

namespace engine {
namespace {

constexpr std::size_t kPageHeader = 27;
// All bits set (-1 as a signed value) marks a page on which no packet ends, so it carries no
// position.
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

// Entry i is the CRC of the single byte i, letting pageCrc advance a byte at a time. For i = 1,
// seven shifts reach the top bit and the eighth leaves 0x04c11db7.
std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
    table[i] = r;
  }
  return table;
}

// The page checksum: CRC-32 (polynomial 0x04c11db7, not reflected) over the
// page with its checksum field read as zero.
std::uint32_t pageCrc(std::string_view page) {
  static const auto table = makeCrcTable();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const auto byte = (i >= 22 && i < 26) ? 0u : static_cast<unsigned char>(page[i]);
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xffu];
  }
  return crc;
}

// Reads a little-endian number, highest byte first: 44 ac 00 00 gives 0xac44, or 44100. The caller
// must ensure that at + bytes lies within s.
std::uint64_t le(std::string_view s, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

std::optional<OggInfo> readOggInfo(std::string_view bytes) {
  OggInfo info;
  bool haveStream = false;
  std::uint32_t serial = 0;
  std::size_t pos = 0;
  while (pos + kPageHeader <= bytes.size()) {
    const std::string_view head = bytes.substr(pos, kPageHeader);
    if (head.substr(0, 4) != "OggS" || head[4] != 0) break;
    const std::size_t segments = static_cast<unsigned char>(head[26]);
    // The segment table must be wholly present before its entries are summed.
    if (pos + kPageHeader + segments > bytes.size()) break;
    std::size_t bodySize = 0;
    // The body's size is the sum of the table: entries 255 and 10 give 265, so the page takes 27 +
    // 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) bodySize += static_cast<unsigned char>(bytes[pos + kPageHeader + i]);
    const std::size_t pageSize = kPageHeader + segments + bodySize;
    if (pos + pageSize > bytes.size()) break;  // cut off
    const std::string_view page = bytes.substr(pos, pageSize);
    if (pageCrc(page) != static_cast<std::uint32_t>(le(page, 22, 4))) break;

    const std::uint64_t granule = le(page, 6, 8);
    const auto pageSerial = static_cast<std::uint32_t>(le(page, 14, 4));
    const std::string_view body = page.substr(kPageHeader + segments);
    const bool beginsStream = (static_cast<unsigned char>(page[5]) & 0x02) != 0;
    if (!haveStream) {
      // The identification header opens the first page of a Vorbis stream.
      if (beginsStream && body.size() >= 16 && body[0] == 0x01 && body.substr(1, 6) == "vorbis") {
        info.channels = static_cast<unsigned char>(body[11]);
        info.sampleRate = static_cast<std::uint32_t>(le(body, 12, 4));
        if (info.channels == 0 || info.sampleRate == 0) return std::nullopt;
        serial = pageSerial;
        haveStream = true;
      } else if (!beginsStream) {
        // Ogg puts the opening pages of all streams first, so an ordinary page here means no
        // Vorbis stream is coming. Opening pages of other codecs are passed over.
        return std::nullopt;
      }
    } else if (pageSerial == serial && granule != kNoGranule) {
      // The position is a running total, so it overwrites rather than adds: a last value of 88200
      // at 44100 Hz means 2000 ms.
      info.samples = granule;
    }
    pos += pageSize;
  }
  if (!haveStream) return std::nullopt;
  return info;
}

std::optional<OggInfo> readOggInfo(const std::filesystem::path& path) {
  const FileRead file = readFile(path, FileKind::Resource);
  if (!file.ok()) return std::nullopt;
  // The explicit view selects the overload for bytes; a plain string converts to a path as well,
  // and the call would be ambiguous.
  return readOggInfo(std::string_view(file.bytes));
}

}  // namespace engine
