// The maps of a WAD file, read from its lump directory as the server finds them: a marker lump
// followed by the lumps of a map. Only the header and the directory are read, each checked
// against the file's size first, so a damaged or hostile file costs no more than its directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TWadKind {
  Wad,      // an IWAD or a PWAD whose directory was read
  Missing,  // no such file
  Empty,    // 0 bytes
  NotWad,   // no WAD header: the server loads it as one lump
  Archive,  // a .pk3 or .zip: the server loads it as one lump and does not open it
  Damaged,  // a WAD header whose directory cannot be read: the server finds none of its maps
};

struct TWadContents {
  TWadKind Kind = TWadKind::Missing;
  bool Iwad = false;                   // tagged IWAD
  std::string Problem;                 // what is wrong with a damaged WAD
  std::vector<std::string> Maps;       // marker names of the maps, as written in the directory
  std::vector<std::string> EmptyMaps;  // maps among them whose SSECTORS lump is missing or empty
  std::vector<std::string> UdmfMaps;   // markers followed by TEXTMAP, not counted as maps
};

// More lumps than any real WAD holds: a directory this long is not read.
inline constexpr uint32_t MaxWadLumps = uint32_t{1} << 20;

// The directory of a WAD of fileSize bytes; read(offset, size, out) fills out with the bytes
// at offset and answers whether it could. name decides only whether the file is an archive.
TWadContents ReadWadDirectory(std::string_view name, uint64_t fileSize,
                              const std::function<bool(uint64_t, size_t, char*)>& read);

// The same for a WAD held in memory.
TWadContents ReadWadBytes(std::string_view name, std::string_view bytes);

// The same for a file on disk.
TWadContents ReadWadFile(const std::string& path);

// Whether a name, in any letter case, is one of a loaded WAD's maps.
bool HoldsMap(const std::vector<std::string>& maps, std::string_view map);
