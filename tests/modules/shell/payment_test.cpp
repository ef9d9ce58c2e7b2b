#include "modules/shell/payment.h"

#include <gtest/gtest.h>

#include <string>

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
