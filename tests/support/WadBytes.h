// Small WAD files made in memory: a header, the lumps' bytes and the directory after them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TLumps = std::vector<std::pair<std::string, std::string>>;  // name, content

inline void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string WadBytes(std::string_view tag, const TLumps& lumps) {
  std::string data;
  std::string directory;
  uint32_t offset = 12;
  for (const auto& [name, content] : lumps) {
    PutLe32(directory, offset);
    PutLe32(directory, static_cast<uint32_t>(content.size()));
    std::string padded = name.substr(0, 8);
    padded.resize(8, '\0');
    directory += padded;
    data += content;
    offset += static_cast<uint32_t>(content.size());
  }
  std::string wad(tag.substr(0, 4));
  PutLe32(wad, static_cast<uint32_t>(lumps.size()));
  PutLe32(wad, offset);
  return wad + data + directory;
}

// A map's marker and its ten lumps, each of four bytes, or empty.
inline TLumps MapLumps(const std::string& marker, bool empty = false) {
  TLumps lumps = {{marker, ""}};
  for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                           "NODES", "SECTORS", "REJECT", "BLOCKMAP"})
    lumps.emplace_back(name, empty ? "" : "data");
  return lumps;
}

inline TLumps Joined(std::initializer_list<TLumps> parts) {
  TLumps all;
  for (const TLumps& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
