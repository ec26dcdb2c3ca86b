// Reading a WAD's header and lump directory, and finding its maps in it.
#include "core/run/UWad.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/text/UNativeName.h"
#include "core/text/UServerLine.h"

namespace {

// Classifies a WAD by its size and header, then turns its directory into the list of maps it
// holds. ReadWadBytes and ReadWadFile wrap their source in a callback that fetches bytes at an
// offset, and ReadWadDirectory does the rest through it. Count and offset from the header are
// checked against the file's size before the directory is allocated or read. The entries become
// upper-case lumps, over which FindMaps makes one forward pass.
constexpr size_t HeaderSize = 12;
constexpr size_t EntrySize = 16;

// The lumps that follow a map's marker, in the order a map editor writes them.
constexpr std::array<std::string_view, 12> MapLumps = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                                       "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                                       "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};

// Each byte passes through unsigned char, since a plain char of 0x80 or more could sign-extend and
// set the higher bits. The bytes 10 01 00 00 give 0x110, or 272, on a host of either byte order.
uint32_t Le32(const char* p) {
  const auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

struct TLump {
  std::string Name;
  uint32_t Offset = 0;
  uint32_t Size = 0;
};

bool IsMapLump(std::string_view name) {
  return std::find(MapLumps.begin(), MapLumps.end(), name) != MapLumps.end();
}

bool EndsWithNoCase(std::string_view name, std::string_view end) {
  return name.size() >= end.size() && SameName(name.substr(name.size() - end.size()), end);
}

// The maps of a directory: a lump followed by at least one map lump is a marker; a marker
// followed by TEXTMAP is a map in text form.
void FindMaps(const std::vector<TLump>& lumps, uint64_t fileSize, TWadContents& wad) {
  // A marker needs a lump after it, so the last one is not tried; writing i + 1 also keeps an
  // empty list from wrapping below zero.
  for (size_t i = 0; i + 1 < lumps.size(); ++i) {
    const TLump& marker = lumps[i];
    if (IsMapLump(marker.Name) || marker.Name == "TEXTMAP") continue;
    if (lumps[i + 1].Name == "TEXTMAP") {
      wad.UdmfMaps.push_back(marker.Name);
      continue;
    }
    // The run may hold map lumps in any order. With a marker at 0 and ten map lumps at 1 to 10,
    // end becomes 11.
    size_t end = i + 1;
    while (end < lumps.size() && IsMapLump(lumps[end].Name)) ++end;
    if (end == i + 1) continue;
    bool cut = false;
    bool ssectors = false;
    for (size_t k = i + 1; k < end; ++k) {
      const TLump& lump = lumps[k];
      // Summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
      // pass.
      if (uint64_t{lump.Offset} + lump.Size > fileSize) cut = true;
      if (lump.Name == "SSECTORS" && lump.Size > 0) ssectors = true;
    }
    // Problem keeps the first such map only; Kind stays Wad and the remaining maps are still
    // listed.
    if (cut) {
      // Its lumps run past the end of the file: the server does not find such a map.
      if (wad.Problem.empty()) wad.Problem = "a lump of " + marker.Name + " runs past the end";
      i = end - 1;
      continue;
    }
    wad.Maps.push_back(marker.Name);
    if (!ssectors) wad.EmptyMaps.push_back(marker.Name);
    // The loop's own increment then lands on end, the first lump after this map.
    i = end - 1;
  }
}

}  // namespace

TWadContents ReadWadDirectory(std::string_view name, uint64_t fileSize,
                              const std::function<bool(uint64_t, size_t, char*)>& read) {
  TWadContents wad;
  if (fileSize == 0) {
    wad.Kind = TWadKind::Empty;
    return wad;
  }
  const bool archive = EndsWithNoCase(name, ".pk3") || EndsWithNoCase(name, ".zip");
  char header[HeaderSize];
  // header stays unfilled when the file is under 12 bytes or the read fails, so every comparison
  // with it is guarded by hasHeader.
  const bool hasHeader = fileSize >= HeaderSize && read(0, HeaderSize, header);
  const bool tagged =
      hasHeader && (std::memcmp(header, "IWAD", 4) == 0 || std::memcmp(header, "PWAD", 4) == 0);
  if (!tagged) {
    wad.Kind = archive || (hasHeader && std::memcmp(header, "PK\x03\x04", 4) == 0)
                   ? TWadKind::Archive
                   : TWadKind::NotWad;
    return wad;
  }
  wad.Iwad = header[0] == 'I';
  // Holds for each early return below, until the directory has been read.
  wad.Kind = TWadKind::Damaged;
  const uint32_t count = Le32(header + 4);
  const uint32_t offset = Le32(header + 8);
  // Caps the allocation below at 16 MiB, 2^20 entries of 16 bytes.
  if (count > MaxWadLumps) {
    wad.Problem = "its directory claims " + std::to_string(count) + " lumps";
    return wad;
  }
  if (count > 0 && offset < HeaderSize) {
    wad.Problem = "its directory begins inside its header";
    return wad;
  }
  if (uint64_t{offset} + uint64_t{count} * EntrySize > fileSize) {
    wad.Problem = "its directory runs past the end of the file";
    return wad;
  }
  std::string directory(size_t{count} * EntrySize, '\0');
  if (count > 0 && !read(offset, directory.size(), directory.data())) {
    wad.Problem = "its directory could not be read";
    return wad;
  }
  std::vector<TLump> lumps(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* entry = directory.data() + size_t{i} * EntrySize;
    lumps[i].Offset = Le32(entry);
    lumps[i].Size = Le32(entry + 4);
    const char* text = entry + 8;
    // A name of the full eight characters has no terminating zero, so the length is bounded.
    lumps[i].Name.assign(text, strnlen(text, 8));
    // IsMapLump and the TEXTMAP test compare exactly, so letter case is evened out here.
    for (char& c : lumps[i].Name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  wad.Kind = TWadKind::Wad;
  FindMaps(lumps, fileSize, wad);
  return wad;
}

TWadContents ReadWadBytes(std::string_view name, std::string_view bytes) {
  return ReadWadDirectory(name, bytes.size(), [bytes](uint64_t offset, size_t size, char* out) {
    // Subtracting after the first test cannot wrap, whereas offset + size could.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, size);
    return true;
  });
}

// A path that is no regular file, or cannot be sized or opened, gives the default result, whose
// Kind is Missing.
TWadContents ReadWadFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file = NativePath(path);
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return ReadWadDirectory(path, size, [&in](uint64_t offset, size_t count, char* out) {
    // A short read leaves the stream failed, and a later seek would then fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out, static_cast<std::streamsize>(count));
    return in.gcount() == static_cast<std::streamsize>(count);
  });
}

bool HoldsMap(const std::vector<std::string>& maps, std::string_view map) {
  return std::any_of(maps.begin(), maps.end(),
                     [map](const std::string& held) { return SameName(held, map); });
}
