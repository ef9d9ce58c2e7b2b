#pragma once
// The payment-link group and PAYMENTURL: a link by which a client pays an
// open invoice. No payment provider is reached from here: the link is made
// from the group's own fields, under the provider's name in the reserved
// ".invalid" domain, so that the same invoice always gives the same link.
#include "platform/core/layout.h"

namespace tv::shell {

// PAY_P:<name>; handed by reference.
struct PaymentLinkGroup {
  CString<4001> DESCRIPTION;   // 0    what the payment is for
  CString<11> ACCOUNT;         // 4001 the customer's account
  CString<21> REFERENCE;       // 4012 the invoice number
  CString<31> GATEWAY;         // 4033 the payment provider
  CString<4> CURRENCY;         // 4064
  DecimalField<15, 2> AMOUNT;  // 4068 the open balance
  LeLong COUNTRYID;            // 4076
  CString<81> TOADDRESS;       // 4080 the payer's e-mail address
  CString<81> FROMADDRESS;     // 4161 the merchant's
  CString<1001> BUTTONURL;     // 4242 returned
  CString<2001> PAYMENTURL;    // 5243 returned; blank when none was made
  CString<3001> HTML;          // 7244
  CString<301> FILENAME;       // 10245 a file the link leaves behind (none here)
  CString<513> ERRORMSG;       // 10546
};
TV_ASSERT_SIZE(PaymentLinkGroup, 11059);
TV_ASSERT_OFFSET(PaymentLinkGroup, DESCRIPTION, 0);
TV_ASSERT_OFFSET(PaymentLinkGroup, ACCOUNT, 4001);
TV_ASSERT_OFFSET(PaymentLinkGroup, REFERENCE, 4012);
TV_ASSERT_OFFSET(PaymentLinkGroup, GATEWAY, 4033);
TV_ASSERT_OFFSET(PaymentLinkGroup, CURRENCY, 4064);
TV_ASSERT_OFFSET(PaymentLinkGroup, AMOUNT, 4068);
TV_ASSERT_OFFSET(PaymentLinkGroup, COUNTRYID, 4076);
TV_ASSERT_OFFSET(PaymentLinkGroup, TOADDRESS, 4080);
TV_ASSERT_OFFSET(PaymentLinkGroup, FROMADDRESS, 4161);
TV_ASSERT_OFFSET(PaymentLinkGroup, BUTTONURL, 4242);
TV_ASSERT_OFFSET(PaymentLinkGroup, PAYMENTURL, 5243);
TV_ASSERT_OFFSET(PaymentLinkGroup, HTML, 7244);
TV_ASSERT_OFFSET(PaymentLinkGroup, FILENAME, 10245);
TV_ASSERT_OFFSET(PaymentLinkGroup, ERRORMSG, 10546);

// PAYMENTURL(group): fills PAYMENTURL and BUTTONURL. Without a provider, a
// reference or an amount above zero no link is made: both stay blank and
// ERRORMSG says why.
void PAYMENTURL(PaymentLinkGroup& group);

}  // namespace tv::shell
