// Conversions between the runtime's value kinds.
#include "platform/core/value.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/numtext.h"

namespace tv {

std::int64_t Value::ToLong() const {
  switch (type()) {
    case Type::Long:
      return std::get<std::int64_t>(v_);
    case Type::Real:
      return RealToLong(std::get<double>(v_));
    case Type::Decimal:
      return std::get<Decimal>(v_).ToInt();
    case Type::String:
      return LeadingDecimal(std::get<std::string>(v_)).ToInt();
  }
  return 0;
}

double Value::ToReal() const {
  switch (type()) {
    case Type::Long:
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Real:
      return std::get<double>(v_);
    case Type::Decimal:
      return std::get<Decimal>(v_).ToDouble();
    case Type::String:
      return LeadingDecimal(std::get<std::string>(v_)).ToDouble();
  }
  return 0;
}

Decimal Value::ToDecimal() const {
  switch (type()) {
    case Type::Long:
      return Decimal::FromInt(std::get<std::int64_t>(v_));
    case Type::Real:
      return RealToDecimal(std::get<double>(v_));
    case Type::Decimal:
      return std::get<Decimal>(v_);
    case Type::String:
      return LeadingDecimal(std::get<std::string>(v_));
  }
  return {};
}

std::string Value::ToString() const {
  switch (type()) {
    case Type::Long:
      return std::to_string(std::get<std::int64_t>(v_));
    case Type::Real:
      return RealToText(std::get<double>(v_));
    case Type::Decimal:
      return DecimalToText(std::get<Decimal>(v_));
    case Type::String:
      return std::get<std::string>(v_);
  }
  return {};
}

bool Value::ToBool() const {
  switch (type()) {
    case Type::Long:
      return std::get<std::int64_t>(v_) != 0;
    case Type::Real:
      return std::get<double>(v_) != 0.0;
    case Type::Decimal:
      return !std::get<Decimal>(v_).IsZero();
    case Type::String: {
      for (char c : std::get<std::string>(v_))
        if (c != ' ' && c != '\0') return true;
      return false;
    }
  }
  return false;
}

}  // namespace tv
