#pragma once
// The library's export table. The host finds procedures by their upper-case
// exported names ("PRINTLABOUR") and calls them through a uniform adapter that
// converts the host's texts into the procedure's own argument kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tv {
class ErrorClass;
class INIClass;
}  // namespace tv

namespace tv::lib {

// One call through the export table: arguments as texts (a group passed by
// value is its bytes), and the procedure's returned text, if it has one.
struct ProcedureCall {
  std::vector<std::string> args;
  std::string result;
};

using ProcedureAdapter = void (*)(ProcedureCall&);

// Whether a procedure writes its documents to files it names itself, so that
// an answer to the previewer (a file to save the run's pages to) may never
// be used.
enum class OwnFiles : unsigned char {
  None,        // its pages go to the previewer
  Only,        // each document to its own file, never to the previewer
  OrHardcopy,  // as Only, and to the previewer too when the request asks for a hardcopy
  OrPrinted,   // as Only, and to the previewer when printed (OUTPUTTO=PRINT) or a PDF's hardcopy is asked
};

struct Export {
  std::string_view name;       // upper case: "PRINTLABOUR"
  std::string_view prototype;  // the argument list and result: "(STRING,BYTE),STRING"
  std::size_t argc = 0;        // how many arguments the adapter takes
  ProcedureAdapter call = nullptr;
  OwnFiles own_files = OwnFiles::None;
  // The arguments' names as the procedure declares them, comma-separated
  // ("request,attachments"); empty where they are not known.
  std::string_view argument_names{};
};

// The exported procedures' argument names, read from their declarations
// when the library is built (a generated table).
struct ArgumentNames {
  std::string_view procedure;  // upper case
  std::string_view names;      // comma-separated
};
extern const ArgumentNames kArgumentNames[];
extern const std::size_t kArgumentNamesCount;

// The names of a procedure's `argc` arguments, empty when the table has none
// of that number.
std::string_view ArgumentNamesOf(std::string_view upper_name, std::size_t argc);

// The argument list as a reader wants it: "(STRING request, BYTE attachments),STRING"
// (the host shows it; it reads the table, so it is defined here).
inline std::string NamedPrototype(const Export& e) {
  if (e.argument_names.empty()) return std::string(e.prototype);
  // The prototype's types, each followed by its name.
  const auto close = e.prototype.find(')');
  if (e.prototype.empty() || e.prototype.front() != '(' || close == std::string_view::npos)
    return std::string(e.prototype);
  std::string out = "(";
  std::string_view types = e.prototype.substr(1, close - 1), names = e.argument_names;
  while (!types.empty()) {
    const auto tc = std::min(types.find(','), types.size()), nc = std::min(names.find(','), names.size());
    if (out.size() > 1) out += ", ";
    out += types.substr(0, tc);
    if (!names.substr(0, nc).empty()) (out += ' ') += names.substr(0, nc);
    types.remove_prefix(std::min(tc + 1, types.size()));
    names.remove_prefix(std::min(nc + 1, names.size()));
  }
  return out + std::string(e.prototype.substr(close));
}

using InitEntry = void (*)(ErrorClass* errors, INIClass* settings);
using KillEntry = void (*)();

// What dlsym("tolvan_exports") yields.
struct ExportTable {
  static constexpr int kVersion = 4;
  int version = kVersion;
  InitEntry report_init = nullptr;  // REPORT:INIT
  KillEntry report_kill = nullptr;  // REPORT:KILL
  std::span<const Export> procedures;
  // Why the library refuses to be loaded (a procedure whose rows are not
  // whole), one sentence; empty: it may be used.
  std::string_view refusal{};
};

// Procedures register themselves at load, one static Registration per
// procedure: Exported<&Procedure>("Procedure") in the procedure's file. The
// constructor that takes a prototype and an adapter is for callers whose
// arguments are not a C++ signature (test doubles).
struct Registration {
  // `argument_names` as Export's: a procedure registered by hand names its
  // arguments here, where no declaration shows them.
  Registration(std::string_view name, std::string_view prototype, std::size_t argc, ProcedureAdapter call,
               OwnFiles own_files = OwnFiles::None, std::string_view argument_names = {});
};

// How the host's texts become a procedure's arguments: one converter per
// argument type, named as the host's prototypes name it. A converter that
// cannot hold the text refuses it (nullopt and `why`); the procedure then does
// not run. A type without a converter does not compile into an export.
template <class T>
struct ExportArgument;

// The text as it came: a group passed by value, a name, a file.
template <>
struct ExportArgument<std::string_view> {
  static constexpr std::string_view kType = "STRING";
  static std::optional<std::string_view> From(const std::string& text, std::string&) { return text; }
};
template <>
struct ExportArgument<std::string> {
  static constexpr std::string_view kType = "STRING";
  static std::optional<std::string> From(const std::string& text, std::string&) { return text; }
};

// A whole number in decimal and nothing else: "300" is not a BYTE and "7x"
// is not 7.
std::optional<std::int64_t> WholeArgument(std::string_view text, std::int64_t lo, std::int64_t hi,
                                          std::string& why);

template <>
struct ExportArgument<std::uint8_t> {
  static constexpr std::string_view kType = "BYTE";
  static std::optional<std::uint8_t> From(const std::string& text, std::string& why) {
    auto v = WholeArgument(text, 0, 255, why);
    if (!v) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
  }
};
template <>
struct ExportArgument<std::int16_t> {
  static constexpr std::string_view kType = "SHORT";
  static std::optional<std::int16_t> From(const std::string& text, std::string& why) {
    auto v = WholeArgument(text, INT16_MIN, INT16_MAX, why);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
  }
};
template <>
struct ExportArgument<std::int32_t> {
  static constexpr std::string_view kType = "LONG";
  static std::optional<std::int32_t> From(const std::string& text, std::string& why) {
    auto v = WholeArgument(text, INT32_MIN, INT32_MAX, why);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }
};

// A number with or without decimals ("15", "-7.5") and nothing else.
template <>
struct ExportArgument<double> {
  static constexpr std::string_view kType = "REAL";
  static std::optional<double> From(const std::string& text, std::string& why);
};

// What a procedure answers, as the host reads it back.
template <class T>
struct ExportResult;
template <>
struct ExportResult<std::string> {
  static constexpr std::string_view kType = "STRING";
  static std::string Text(std::string v) { return v; }
};
template <>
struct ExportResult<std::uint8_t> {
  static constexpr std::string_view kType = "BYTE";
  static std::string Text(std::uint8_t v) { return std::to_string(v); }
};

// Shows why an argument was refused; the run ends without output.
void RefuseArgument(ProcedureAdapter procedure, std::size_t position, std::string_view type,
                    const std::string& text, const std::string& why);

namespace export_detail {

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  static constexpr std::size_t kArgc = sizeof...(A);
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

// A parameter passed by value or by const reference converts its text; one
// passed by reference (std::string&) is the caller's variable: the procedure
// fills it and the host reads it back ("*STRING").
template <class P>
constexpr bool kByAddress = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P>
std::string ParameterType() {
  if constexpr (kByAddress<P>) {
    static_assert(std::is_same_v<std::remove_reference_t<P>, std::string>, "only a STRING passes by address");
    return "*STRING";
  } else {
    return std::string(ExportArgument<std::remove_cvref_t<P>>::kType);
  }
}

template <class F>
std::string Prototype() {
  using S = Signature<F>;
  std::string p = "(";
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((p += (I == 0 ? "" : ","), p += ParameterType<std::tuple_element_t<I, typename S::Args>>()), ...);
  }
  (std::make_index_sequence<S::kArgc>{});
  p += ")";
  if constexpr (!std::is_void_v<typename S::Result>) {
    p += ",";
    p += ExportResult<typename S::Result>::kType;
  }
  return p;
}

// Converts every argument first, so that a refused one leaves the procedure
// unrun rather than run on part of its arguments.
template <class P>
auto Held(ProcedureAdapter self, std::string& text, std::size_t position, bool& refused) {
  if constexpr (kByAddress<P>) {
    return std::ref(text);
  } else {
    using T = std::remove_cvref_t<P>;
    std::optional<T> v;
    if (!refused) {
      std::string why;
      v = ExportArgument<T>::From(text, why);
      if (!v) {
        refused = true;
        RefuseArgument(self, position, ExportArgument<T>::kType, text, why);
      }
    }
    return v;
  }
}

template <class P, class H>
decltype(auto) Pass(H& held) {
  if constexpr (kByAddress<P>)
    return held.get();
  else
    return std::move(*held);
}

template <auto Procedure>
void Adapter(ProcedureCall& call) {
  using S = Signature<decltype(Procedure)>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    bool refused = false;
    // Braced: the arguments convert in order, first to last.
    std::tuple held{Held<std::tuple_element_t<I, typename S::Args>>(&Adapter<Procedure>, call.args[I], I + 1,
                                                                    refused)...};
    if (refused) return;
    if constexpr (std::is_void_v<typename S::Result>) {
      Procedure(Pass<std::tuple_element_t<I, typename S::Args>>(std::get<I>(held))...);
    } else {
      call.result = ExportResult<typename S::Result>::Text(
          Procedure(Pass<std::tuple_element_t<I, typename S::Args>>(std::get<I>(held))...));
    }
  }
  (std::make_index_sequence<S::kArgc>{});
}

// The prototype stays for the life of the library: Export holds a view of it.
std::string_view KeepPrototype(std::string prototype);

}  // namespace export_detail

// Registers a procedure under its name with the prototype and argument count
// its signature gives, and whether it writes its documents to files of its own.
template <auto Procedure>
Registration Exported(std::string_view name, OwnFiles own_files = OwnFiles::None) {
  using F = decltype(Procedure);
  return Registration(name, export_detail::KeepPrototype(export_detail::Prototype<F>()),
                      export_detail::Signature<F>::kArgc, &export_detail::Adapter<Procedure>, own_files);
}

std::span<const Export> RegisteredProcedures();

// A registration that finds its procedure unfit to run (its rows missing or
// at odds) says why in one sentence: the library then refuses to load.
void RefuseAtLoad(std::string sentence);
// A test that can run only once the whole library is loaded (a label looked
// up in the dictionary): it runs as the refusals are first asked for, and a
// sentence it answers refuses the library as RefuseAtLoad does.
void CheckAtLoad(std::function<std::string()> check);
// The sentences, in the order they were said (the checks' after the
// registrations').
std::span<const std::string> LoadRefusals();

}  // namespace tv::lib

extern "C" {
using TolvanExportsFn = const tv::lib::ExportTable* (*)();
}
