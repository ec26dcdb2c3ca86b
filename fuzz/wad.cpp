// The WAD reader: any bytes give an answer, never more read than the file holds, and the maps
// found are lumps of the file's directory.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/run/UWad.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = InputOf(data, size);
  size_t largest = 0;
  const TWadContents wad =
      ReadWadDirectory("fuzz.wad", bytes.size(), [&](uint64_t offset, size_t count, char* out) {
        FuzzCheck(offset <= bytes.size() && count <= bytes.size() - offset,
                  "no read goes past the end of the file");
        largest = std::max(largest, count);
        std::copy_n(bytes.data() + offset, count, out);
        return true;
      });
  FuzzCheck(largest <= bytes.size(), "no read is larger than the file");
  FuzzCheck(wad.Kind != TWadKind::Missing, "bytes in memory are never a missing file");
  FuzzCheck((size == 0) == (wad.Kind == TWadKind::Empty), "only 0 bytes are an empty file");
  FuzzCheck(wad.Kind == TWadKind::Wad || wad.Maps.empty(), "only a WAD read holds maps");
  FuzzCheck(wad.Kind != TWadKind::Damaged || !wad.Problem.empty(), "a damaged WAD says why");
  // Each map's marker and lumps take 16 bytes each of the directory.
  FuzzCheck(wad.Maps.size() * 32 <= size, "each map stands in the directory");
  for (const std::string& map : wad.EmptyMaps)
    FuzzCheck(HoldsMap(wad.Maps, map), "an empty map is one of the maps");
  const TWadContents again = ReadWadBytes("fuzz.wad", bytes);
  FuzzCheck(again.Maps == wad.Maps && again.Kind == wad.Kind, "the same bytes give the same maps");
  return 0;
}
