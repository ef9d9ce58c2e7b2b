/*
 * Splits paths into drive, directory, name and extension and checks each text together with the
 * flag sum that tells which parts are present. The setters are then tried one at a time on a path
 * already split, where a refusal returns 255 and success 0. A last test checks that long parts go
 * through Split and GetPath without being cut.
 */
#include "library/output/file_name_parts.h"

#include <gtest/gtest.h>

namespace tv::lib::output {
namespace {

TEST(FileNameParts, SplitTable) {
  struct Case {
    const char* path;
    // With folder set, the last segment joins the directory and gains a closing separator:
    // "C:\docs" gives "\docs\" and flags 24. Without it, "docs" is the name and the flags are 28.
    bool folder;
    const char *drive, *dir, *name, *ext;
    // The sum is 16 for a drive, 8 directory, 4 name, 2 extension and 1 for a wildcard, so
    // "C:\q\*.pdf" gives 31.
    std::int16_t flags;
  } cases[] = {
      {"C:\\docs\\quote 12.pdf", false, "C:", "\\docs\\", "quote 12", ".pdf", 30},
      {"C:\\docs", true, "C:", "\\docs\\", "", "", 24},
      {"C:\\docs", false, "C:", "\\", "docs", "", 28},
      {"report", false, "", "", "report", "", 4},
      {"  report.txt  ", false, "", "", "report", ".txt", 6},
      {"/tmp/out/doc.pdf", false, "", "/tmp/out/", "doc", ".pdf", 14},
      {"/tmp/out", true, "", "/tmp/out/", "", "", 8},
      {"..\\out/x.tar.gz", false, "", "..\\out/", "x.tar", ".gz", 14},
      {"C:\\q\\*.pdf", false, "C:", "\\q\\", "*", ".pdf", 31},
      {"", false, "", "", "", "", 0},
  };
  for (const auto& c : cases) {
    FileNameParts p;
    EXPECT_EQ(p.Split(c.path, c.folder), c.flags) << c.path;
    EXPECT_EQ(p.DRIVE, c.drive) << c.path;
    EXPECT_EQ(p.DIRECTORY, c.dir) << c.path;
    EXPECT_EQ(p.NAME, c.name) << c.path;
    EXPECT_EQ(p.EXT, c.ext) << c.path;
  }
}

TEST(FileNameParts, SettersRefuseAndKeepFlags) {
  struct Case {
    const char* part;
    const char* text;
    std::uint8_t result;
  } cases[] = {
      {"ext", "pdf", 255},      {"ext", ".pdf", 0},     {"ext", "", 0},          {"dir", "\\docs", 255},
      {"dir", "docs\\", 255},   {"dir", ".\\out\\", 0}, {"dir", "..\\out\\", 0}, {"dir", "\\docs\\", 0},
      {"dir", "/srv/docs/", 0}, {"drive", "1:", 255},   {"drive", "CC", 255},    {"drive", " C:", 255},
      {"drive", "D:", 0},       {"drive", "", 0},
  };
  for (const auto& c : cases) {
    FileNameParts p;
    // Filling all parts first means that an accepted empty text has a flag to clear.
    p.Split("C:\\a\\b.txt", false);
    const std::string part = c.part;
    const std::uint8_t r = part == "ext"   ? p.SetExtension(c.text)
                           : part == "dir" ? p.SetDirectory(c.text)
                                           : p.SetDrive(c.text);
    EXPECT_EQ(r, c.result) << c.part << " " << c.text;
    const std::string& value = part == "ext" ? p.EXT : part == "dir" ? p.DIRECTORY : p.DRIVE;
    const std::int16_t bit = part == "ext"   ? FileNameParts::kExtension
                             : part == "dir" ? FileNameParts::kDirectory
                                             : FileNameParts::kDrive;
    if (r == 0) {
      EXPECT_EQ(value, c.text) << c.part << " " << c.text;
    }
    // This holds after a refusal too: the flag must agree with whatever text the part now has.
    EXPECT_EQ((p.FLAGS & bit) != 0, !value.empty()) << c.part << " " << c.text;
  }
  FileNameParts p;
  p.SetName("  quote  ");
  EXPECT_EQ(p.GetName(), "quote");
  EXPECT_EQ(p.FLAGS, FileNameParts::kName);
  p.Clear();
  EXPECT_EQ(p.GetPath(), "");
  EXPECT_EQ(FileNameParts::SetFlag(6, 2, 2), 4);  // anything but 1 clears
  EXPECT_EQ(FileNameParts::SetFlag(4, 2, 1), 6);
}

// The path is 302 + 280 + 4 = 586 characters, with directory and name each above 255.
TEST(FileNameParts, LongPathsStayWhole) {
  const std::string dir = "/" + std::string(300, 'd') + "/";
  const std::string path = dir + std::string(280, 'n') + ".pdf";
  FileNameParts p;
  p.Split(path, false);
  EXPECT_EQ(p.GetPath(), path);
}

}  // namespace
}  // namespace tv::lib::output
