// The delivery note's rules that need no database: the web-task rule, the
// image folder of a line's job and the PDF name of a reference.
#include <gtest/gtest.h>

#include <vector>

#include "library/documents/deliveries/delivery_notes.h"
#include "library/output/document_mail.h"

namespace tv::lib {
namespace {

TEST(DeliveryNoteWebTask, OnlyANoteThatNamesAJob) {
  struct Case {
    std::vector<std::int32_t> jobs;
    bool task;
  } cases[] = {
      {{}, false},            // no delivery line
      {{0}, false},           // a line without a job
      {{0, 0}, false},
      {{7101}, true},
      {{0, 7102}, true},      // one job among lines without
      {{7101, 7101, 7102}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(DeliveryNoteNamesJob(c.jobs.data(), c.jobs.size()), c.task);
}

TEST(DeliveryNoteImages, FolderByTheJobsType) {
  struct Case {
    const char* type;
    const char* folder;
  } cases[] = {
      {"Service", "orders"}, {"Service  ", "orders"}, {"Product", "stock"},
      {"SERVICE", ""},       {"Stock", ""},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeliveryImageFolder(c.type), c.folder) << c.type;
}

TEST(DocumentPdfName, DigitsAsANumberAnyOtherReferenceAsSafeText) {
  struct Case {
    const char* number;
    const char* name;
  } cases[] = {
      {"7001", "7001"},   {"007", "7"},      {" 42 ", "42"},       {"DN-5", "DN-5"},
      {"A/B", "A_B"},     {"../x", "___x"},  {"N 1", "N_1"},       {"", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DocumentNumberText(c.number), c.name) << c.number;
}

}  // namespace
}  // namespace tv::lib
