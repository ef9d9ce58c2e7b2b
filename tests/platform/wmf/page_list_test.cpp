// The page list: numbered pages kept as numbers, any other file by its name,
// both given back exactly as they were listed.
#include "platform/wmf/page_list.h"

#include <gtest/gtest.h>

namespace tv::wmf {
namespace {

const std::filesystem::path kFolder = "/tmp/tolvan-run-1";

TEST(PageList, GivesBackEveryNameInOrder) {
  PageList list;
  list.SetNumbering(kFolder, "page");
  const std::vector<std::string> names{
      PageList::NumberedName(kFolder, "page", 1),
      PageList::NumberedName(kFolder, "page", 2),
      "/elsewhere/marked.wmf",                          // another folder
      (kFolder / "page7.wmf").string(),                 // not the engine's spelling of 7
      (kFolder / "page0000x.wmf").string(),             // not a number
      (kFolder / "other00003.wmf").string(),            // another prefix
      PageList::NumberedName(kFolder, "page", 123456),  // wider than five digits
      PageList::NumberedName(kFolder, "page", 2),       // listed twice
  };
  for (const auto& n : names) list.push_back(n);
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(list.Name(i), names[i]) << i;
    EXPECT_EQ(list[i], std::filesystem::path(names[i])) << i;
  }
  std::vector<std::string> iterated;
  for (const auto& p : list) iterated.push_back(p.string());
  EXPECT_EQ(iterated, names);
  EXPECT_EQ(list, PageList(names));
  EXPECT_EQ(PageList::NumberedName(kFolder, "page", 1), (kFolder / "page00001.wmf").string());
}

TEST(PageList, ANumberingChosenLateKeepsTheNamesAlreadyListed) {
  PageList list{"/a/page00001.wmf"};
  list.SetNumbering("/b", "page");
  list.push_back("/b/page00002.wmf");
  list.SetNumbering("/c", "page");  // holds a numbered page: the numbering stays
  list.push_back("/c/page00003.wmf");
  EXPECT_EQ(list.Paths(),
            (std::vector<std::filesystem::path>{"/a/page00001.wmf", "/b/page00002.wmf", "/c/page00003.wmf"}));
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_THROW(list.Name(0), std::out_of_range);
}

}  // namespace
}  // namespace tv::wmf
