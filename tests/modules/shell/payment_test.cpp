#include "modules/shell/payment.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/session.h"

namespace tv::shell {
namespace {

TEST(PaymentUrl, SameInvoiceSameLinkInTheReservedDomain) {
  PaymentLinkGroup g{};
  g.GATEWAY = "Stripe";
  g.ACCOUNT = "ACME";
  g.REFERENCE = "5001&x=1";
  g.CURRENCY = "GBP";
  g.AMOUNT = Decimal::Parse("120.5");
  PAYMENTURL(g);
  const std::string first(g.PAYMENTURL.view());
  EXPECT_EQ(first,
            "https://pay.stripe.invalid/pay?account=ACME&reference=5001%26x%3D1&amount=120.50&currency=GBP");
  EXPECT_EQ(g.BUTTONURL.view(), "https://pay.stripe.invalid/button.png");
  PAYMENTURL(g);
  EXPECT_EQ(g.PAYMENTURL.view(), first);
}

// The record's Windows-1252 text goes into the link as UTF-8; a reference
// with a line break notes one transcript line, never a forged second one.
TEST(PaymentUrl, AReferenceIsEncodedAsUtf8AndNotedOnOneLine) {
  ui::Session session;
  ui::Session::Scope scope(session);
  struct Case {
    const char* reference;
    const char* encoded;
  } cases[] = {
      {"Caf\xE9"
       "12",
       "Caf%C3%A912"},
      {"12\r\nnote forged", "12%0D%0Anote%20forged"},
  };
  for (const auto& c : cases) {
    PaymentLinkGroup g{};
    g.GATEWAY = "Stripe";
    g.ACCOUNT = "ACME";
    g.REFERENCE = c.reference;
    g.CURRENCY = "GBP";
    g.AMOUNT = Decimal::Parse("1");
    const std::size_t before = session.GetTranscript().Lines().size();
    PAYMENTURL(g);
    EXPECT_NE(std::string(g.PAYMENTURL.view()).find(std::string("reference=") + c.encoded + "&"),
              std::string::npos)
        << g.PAYMENTURL.view();
    const auto& lines = session.GetTranscript().Lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
  }
}

TEST(PaymentUrl, NoProviderOrNothingToPayMakesNoLink) {
  struct Case {
    const char* gateway;
    const char* reference;
    const char* amount;
  };
  for (const Case c : {Case{"", "5001", "10"}, Case{"STRIPE", "", "10"}, Case{"STRIPE", "5001", "0"},
                       Case{"PAYPAL", "5001", "-3"}}) {
    PaymentLinkGroup g{};
    g.PAYMENTURL = "stale";
    g.GATEWAY = c.gateway;
    g.REFERENCE = c.reference;
    g.AMOUNT = Decimal::Parse(c.amount);
    PAYMENTURL(g);
    EXPECT_EQ(g.PAYMENTURL.view(), "") << c.gateway << c.reference << c.amount;
    EXPECT_EQ(g.BUTTONURL.view(), "");
    EXPECT_NE(g.ERRORMSG.view(), "");
  }
}

}  // namespace
}  // namespace tv::shell
