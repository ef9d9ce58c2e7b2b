// The rules the acknowledgement's record step applies to one job, as tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/documents/acknowledgements/PrintAcknowledgements_report.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"

namespace tv::lib {
namespace {

// The payment kind is matched as a whole word with case and surrounding blanks ignored, so "
// Prepay" is paid first but "Prepaid" is not. Whatever is neither prepaid nor cod, an empty kind
// included, falls to the last terms.
TEST(AcknowledgementRules, TermsFollowThePaymentKindInAnyCase) {
  struct Case {
    const char* payment;
    const char* want;
  } cases[] = {{"Prepay", "pay first"},   {"PREPAY  ", "pay first"}, {"prepay", "pay first"},
               {"  Prepay", "pay first"}, {"cod", "cash"},           {"COD", "cash"},
               {"Account", "30 days"},    {"", "30 days"},           {"Prepaid", "30 days"}};
  // The first terms are passed with trailing blanks and expected without them: the result comes
  // back clipped.
  for (const auto& c : cases)
    EXPECT_EQ(TermsForPayment(c.payment, "pay first  ", "cash", "30 days"), c.want) << c.payment;
}

// Unlike the payment kind, the type is case-sensitive; only trailing blanks are forgiven.
TEST(AcknowledgementRules, OnlyProductSpelledSoIsAProductJob) {
  const std::pair<const char*, bool> cases[] = {{"Product", true},  {"Product   ", true}, {"product", false},
                                                {"PRODUCT", false}, {"Products", false},  {"", false}};
  for (const auto& [type, want] : cases) EXPECT_EQ(IsProductJob(type), want) << type;
}

TEST(AcknowledgementRules, TheLayoutSetsDesignElseTheCallersRemembered) {
  struct Case {
    const char* name;
    AcknowledgementDesignInputs in;
    // A wanted of 0 means no change of design. It results when the choice is 0 or equals the
    // design in use, the last input: 925 chosen with 925 in use gives 0. The saved value ignores
    // the set: 8 for a job, 7 for a product.
    std::int32_t wanted, saved;
  } cases[] = {
      {"set, job", {true, false, 925, 929, 7, 8, 1}, 925, 8},
      {"set, product", {true, true, 925, 929, 7, 8, 1}, 929, 7},
      {"set names none: the design stays, SAVEDLAYOUT moves", {true, false, 0, 929, 7, 8, 1}, 0, 8},
      {"set's design already in use", {true, false, 925, 929, 7, 8, 925}, 0, 8},
      {"no set, job", {false, false, 925, 929, 7, 8, 1}, 8, 8},
      {"no set, DEFAULTLAYOUT in use", {false, false, 925, 929, 7, 8, 8}, 0, 8},
      {"no set, product", {false, true, 925, 929, 7, 8, 1}, 7, 7},
      {"no set, product, no OTHERLAYOUT", {false, true, 925, 929, 0, 8, 1}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto d = ChooseAcknowledgementDesign(c.in);
    EXPECT_EQ(d.wanted, c.wanted) << c.name;
    EXPECT_EQ(d.saved, c.saved) << c.name;
  }
}

TEST(AcknowledgementRules, ImagesPackagingAndWebPortal) {
  // The order path is lowered whole, folder included, while the material path keeps its case. A
  // blank name gives an empty path, not the bare folder.
  EXPECT_EQ(OrderImagePath("/Data/Img", "Logo.PNG"), "/data/img/orders/logo.png");
  EXPECT_EQ(OrderImagePath("/Data/Img", "  "), "");
  EXPECT_EQ(MaterialImagePath("/Data/Img", "Paper.JPG"), "/Data/Img/stock/Paper.JPG");
  EXPECT_EQ(MaterialImagePath("/Data/Img", ""), "");

  // The first pack type wins unless blank, then the second stands in.
  EXPECT_EQ(ItemPackType("BOX250", "SHRINK"), "BOX250");
  EXPECT_EQ(ItemPackType("  ", "SHRINK"), "SHRINK");
  EXPECT_EQ(ItemPackType("", ""), "");
}

}  // namespace
}  // namespace tv::lib
