#include "modules/shell/payment.h"

#include <cctype>
#include <string>

#include "platform/core/cp1252.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::shell {
namespace {

// Percent-encoding of everything but unreserved characters: a reference or
// account can never add a parameter or a path of its own.
// The record's text is taken as UTF-8 first, as a link's query is read.
std::string Encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Utf8FromCp1252(text)) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The provider's name as a domain label: letters and digits, lower case.
std::string Label(std::string_view provider) {
  std::string out;
  for (unsigned char c : provider)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

}  // namespace

void PAYMENTURL(PaymentLinkGroup& group) {
  group.PAYMENTURL = "";
  group.BUTTONURL = "";
  group.ERRORMSG = "";
  const std::string provider = Label(Clip(group.GATEWAY.view()));
  const std::string reference(Clip(group.REFERENCE.view()));
  const Decimal amount = group.AMOUNT.get();
  if (provider.empty()) {
    group.ERRORMSG = "No payment provider";
    return;
  }
  if (reference.empty() || amount <= Decimal()) {
    group.ERRORMSG = "Nothing to pay";
    return;
  }
  // No provider is reached: the request is recorded as it would be sent.
  ui::Session::Current().Note("PAYMENTURL " + reference + " from " +
                              std::string(Clip(group.FROMADDRESS.view())) + " to " +
                              std::string(Clip(group.TOADDRESS.view())));
  const std::string base = "https://pay." + provider + ".invalid/";
  group.PAYMENTURL = base + "pay?account=" + Encoded(Clip(group.ACCOUNT.view())) +
                     "&reference=" + Encoded(reference) + "&amount=" + amount.Round(2).ToString() +
                     "&currency=" + Encoded(Clip(group.CURRENCY.view()));
  group.BUTTONURL = base + "button.png";
}

}  // namespace tv::shell
