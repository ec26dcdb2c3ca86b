// The WAD reader on small WADs made by the test: maps found as the server finds them, and
// damaged or hostile files answered with their kind, never a crash or a large read.
#include "core/run/UWad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WadBytes.h"

using Names = std::vector<std::string>;

TEST(ReadWad, findsTheMapsAsTheServerDoes) {
  // Each group of lumps stands for one decision of the reader. MAP09 has the next map's marker
  // right behind it, so it has no lumps and is no map. MAP02 is followed by TEXTMAP, which makes
  // it a UDMF map.
  const std::string withLumps =
      WadBytes("PWAD", Joined({MapLumps("MAP01"),
                               {{"PLAYPAL", "pp"}},
                               MapLumps("e1m1"),
                               {{"MAP09", ""}},  // a marker alone
                               {{"MAP02", ""}, {"TEXTMAP", "x"}, {"ENDMAP", ""}},
                               MapLumps("MAP03", true)}));
  const TWadContents wad = ReadWadBytes("maps.wad", withLumps);
  EXPECT_EQ(wad.Kind, TWadKind::Wad);
  EXPECT_FALSE(wad.Iwad);
  // In the order of the file, with e1m1 turned into capitals. MAP03 is listed here and among the
  // empty maps as well; the UDMF map is kept out of this list.
  EXPECT_EQ(wad.Maps, (Names{"MAP01", "E1M1", "MAP03"}));
  EXPECT_EQ(wad.UdmfMaps, Names{"MAP02"});
  EXPECT_EQ(wad.EmptyMaps, Names{"MAP03"});
  EXPECT_TRUE(HoldsMap(wad.Maps, "map01"));
  EXPECT_FALSE(HoldsMap(wad.Maps, "MAP09"));
  // The first four bytes alone decide this; the lumps are of the same kind as above.
  EXPECT_TRUE(ReadWadBytes("doom2.wad", WadBytes("IWAD", MapLumps("MAP01"))).Iwad);
}

TEST(ReadWad, damagedAndHostileFilesGiveTheirKind) {
  const std::string good = WadBytes("PWAD", MapLumps("MAP01"));
  // A 12 byte header with any claim in it: the signature, the lump count and the directory's
  // offset, both as little-endian 32-bit numbers. Unless rest is given nothing follows, so the
  // claim has no bytes behind it.
  const auto hostile = [](uint32_t count, uint32_t offset, std::string rest = {}) {
    std::string bytes = "PWAD";
    PutLe32(bytes, count);
    PutLe32(bytes, offset);
    return bytes + rest;
  };
  // The map lumps pointing far past the end.
  std::string pastEnd = good;
  // The directory ends the file, with 16 bytes for each entry, so this walks the last ten, the
  // lumps after the marker. Byte 3 is the highest of an entry's little-endian position, which
  // therefore becomes at least 0x7F000000; sizes and names stay as they were.
  for (size_t entry = pastEnd.size() - 10 * 16; entry < pastEnd.size(); entry += 16)
    pastEnd[entry + 3] = '\x7F';
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    TWadKind kind;
    std::string problem;
    Names maps;
  };
  // The directory inside the header would fit the file: from 4, two entries end at 36 of 52 bytes,
  // so only its start can be the reason. No lumps at offset 0 is still a sound WAD. Lumps past the
  // end keep the kind Wad, but the map is dropped and the problem named.
  const std::vector<Case> cases = {
      {"0 bytes", "a.wad", "", TWadKind::Empty, "", {}},
      {"no header", "a.wad", "hello, no WAD", TWadKind::NotWad, "", {}},
      {"header cut", "a.wad", "PWA", TWadKind::NotWad, "", {}},
      {"a pk3 by name", "maps.PK3", "anything", TWadKind::Archive, "", {}},
      {"a zip by its bytes",
       "maps.wad",
       "PK\x03\x04" + std::string(20, '\0'),
       TWadKind::Archive,
       "",
       {}},
      {"2^31 lumps",
       "a.wad",
       hostile(0x80000000u, 12),
       TWadKind::Damaged,
       "its directory claims 2147483648 lumps",
       {}},
      {"directory inside the header",
       "a.wad",
       hostile(2, 4, std::string(40, 'x')),
       TWadKind::Damaged,
       "its directory begins inside its header",
       {}},
      {"directory past the end",
       "a.wad",
       hostile(1, 1000),
       TWadKind::Damaged,
       "its directory runs past the end of the file",
       {}},
      {"cut short",
       "a.wad",
       good.substr(0, good.size() - 1),
       TWadKind::Damaged,
       "its directory runs past the end of the file",
       {}},
      {"lumps past the end",
       "a.wad",
       pastEnd,
       TWadKind::Wad,
       "a lump of MAP01 runs past the end",
       {}},
      {"no lumps", "a.wad", hostile(0, 0), TWadKind::Wad, "", {}},
      {"a sound one", "a.wad", good, TWadKind::Wad, "", {"MAP01"}},
  };
  for (const Case& c : cases) {
    // The file name counts too: maps.PK3 is an archive whatever its bytes are.
    const TWadContents wad = ReadWadBytes(c.file, c.bytes);
    EXPECT_EQ(wad.Kind, c.kind) << c.name;
    EXPECT_EQ(wad.Problem, c.problem) << c.name;
    EXPECT_EQ(wad.Maps, c.maps) << c.name;
  }
}

TEST(ReadWad, aFileOnDiskIsReadOnlyAsFarAsItsDirectory) {
  TTempDir dir;
  const std::string path = dir.Write("extra.wad", WadBytes("PWAD", MapLumps("MAP05")));
  EXPECT_EQ(ReadWadFile(path).Maps, Names{"MAP05"});
  EXPECT_EQ(ReadWadFile(dir.Path("missing.wad")).Kind, TWadKind::Missing);
  // A folder gives the same answer as a file that does not exist.
  EXPECT_EQ(ReadWadFile(dir.Dir()).Kind, TWadKind::Missing);
}
