/*
 * Builds one text of ten-cell records, one for each field or field group chosen from the given
 * files, and reads the labels back out of such a text. QueryDefinitions walks the files in the
 * caller's order, chooses fields by each file's settings and has Rule turn the field's type into
 * picture, width and kind. Check-box captions come next and the caller's overrides after them, so
 * an override has the last word on both. Cells are joined as they stand, without escaping, so
 * their text must not hold either separator byte.
 */
#include "modules/dictionary/query_definitions.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "modules/dictionary/registry.h"
#include "platform/core/cp1252.h"
#include "platform/core/strfun.h"

namespace tv::dictionary {
namespace {

constexpr char kRecordEnd = '\xAB';
constexpr char kCellSeparator = '\xA6';

// The part of a record that follows from the field's type. Rule gives kind 1 to text, 2 to
// numbers, 4 to dates and 5 to times.
struct Cells {
  std::string picture;
  int width = 0;
  int kind = 1;
};

// Returns false and leaves `c` untouched for a type without a rule; the caller then writes no
// record for that field. Only decimals and reals take the field's own picture here; the other
// types get it solely through own_pictures.
bool Rule(const data::FieldDef& f, Cells& c) {
  using T = data::FieldType;
  switch (f.type) {
    case T::CString:
      // The size counts the closing NUL, which is no typed character: a size of 31 gives "@s30"
      // and width 30. The String case below has no NUL and uses its full size.
      c = {"@s" + std::to_string(f.size - 1), static_cast<int>(f.size - 1), 1};
      return true;
    case T::String:
      c = {"@s" + std::to_string(f.size), static_cast<int>(f.size), 1};
      return true;
    case T::Byte:
      c = {"@n3", 1, 2};
      return true;
    case T::Short:
    case T::UShort:
      c = {"@n-7", 2, 2};
      return true;
    case T::Long:
    case T::ULong:
      c = {"@n-14", 4, 2};
      return true;
    case T::Decimal:
      // The width is the number of digits here, not a byte count as for the integers.
      c = {f.picture.empty() ? "@n-14.2" : f.picture, f.digits, 2};
      return true;
    case T::SReal:
    case T::Real:
      c = {f.picture.empty() ? "@n-14.2" : f.picture, 8, 2};
      return true;
    case T::Date:
      c = {"@d17", 4, 4};
      return true;
    case T::Time:
      c = {"@t7", 4, 5};
      return true;
    default:
      return false;
  }
}

// The material's flags, offered as check boxes with these texts wherever
// the material's fields are.
constexpr std::pair<std::string_view, std::string_view> kCheckBoxes[] = {
    {"MTL:CutOff", "Use the default cut-off in calculation"},
    {"MTL:BasisCustom", "Custom basis size"},
    {"MTL:VariableWidth", "Variable reel width (can be cut)"},
    {"MTL:PreTrim", "Always pre-trim this material"},
    {"MTL:InkByColour", "Apply ink coverage to each colour"},
    {"MTL:InkDryAllow", "Allow ink drying time"},
    {"MTL:InkMonoClick", "Ink mono click"},
    {"MTL:SellQtyListOnly", "Restrict the quantity to the bands or choices"},
    {"MTL:IsPallet", "Package is a pallet"},
    {"MTL:UseStanding", "Use standing"},
    {"MTL:SectionOnly", "Item must be applied to a section"},
    {"MTL:PrintLitho", "Litho printing"},
    {"MTL:PrintScreen", "Screen printing"},
    {"MTL:PrintDigital", "Digital printing"},
    {"MTL:PrintInkjet", "Wide-format printing"},
    {"MTL:PrintWeb", "Web-offset printing"},
    {"MTL:PrintFlexo", "Flexo printing"},
    {"MTL:PrintOther", "Other printing"},
    {"MTL:RoundBaseQty", "Base quantity rounded before calculating"},
    {"MTL:RoundGroup", "Rounding to the nearest group"},
    {"MTL:RoundQty", "Rounding to the nearest whole quantity"},
    {"MTL:RoundPrice", "Calculated price rounded"},
    {"MTL:Stock", "Stock-control this item"},
    {"MTL:StockAtSupplier", "Stock held at the supplier"},
    {"MTL:CombineBasket", "Combine basket items into one order"},
    {"MTL:CombineOnPO", "Combine common materials on a purchase order"},
    {"MTL:ChargeDelivery", "Charge delivery"},
    {"MTL:DoNotTurn", "Sheet may not be turned"},
    {"MTL:DoNotTrim", "Do not pre-trim sheets"},
    {"MTL:Origination", "Include in origination cost"},
    {"MTL:Schedule", "Include in the production schedule"},
    {"MTL:AssignTypes", "Synchronise number of section types"},
    {"MTL:POrderReqd", "Raise a purchase order for this item"},
    {"MTL:InvoiceReqd", "Invoice the client on stock issue"},
    {"MTL:PInvoiceReqd", "Supplier-held stock invoiced on call-off"},
    {"MTL:IncludeWeight", "Include weight"},
    {"MTL:WebEnable", "Allow web module access"},
    {"MTL:UseTracking", "Use item-reference tracking"},
    {"MTL:UseSerialNo", "Item requires a serial number"},
    {"MTL:AutoItemRef", "Auto-number the item reference"},
    {"MTL:CustomAverage", "Use a custom average price"},
    {"MTL:CustomPrice", "Use the price list on quotes"},
    {"MTL:HasAttachments", "Has attachments"},
    {"MTL:HasLocations", "Has locations"},
    {"MTL:HasChildren", "Has children"},
    {"MTL:HasOwners", "Has owners"},
    {"MTL:HasOvers", "Has overs"},
    {"MTL:HasTasks", "Has tasks"},
    {"MTL:HasParts", "Has kit parts"},
    {"MTL:HasTabs", "Has tabs"},
    {"MTL:Punchout", "Available to punch-out users"},
    {"MTL:Favourite", "Record is a favourite"},
    {"MTL:PrintLine", "Print as a line item on quotes"},
    {"MTL:Inactive", "Inactive or discontinued item"},
    {"MTL:Adhoc", "Ad-hoc item"},
    {"MTL:Extra", "Default to optional extra"},
};

// The label as EqualsNoCase compares it: without its trailing spaces, each
// character in capitals.
std::string Compared(std::string_view label) {
  std::string out(Clip(label));
  for (char& c : out) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return out;
}

// The check box's caption of a label that is one of the material's flags
// (in any case), else null.
const std::string_view* CheckBoxText(std::string_view label) {
  // Built once, on the first call. The captions are views of string literals and the map never
  // changes afterwards, so the returned pointer stays valid after the call.
  static const std::unordered_map<std::string, std::string_view> kByFlag = [] {
    std::unordered_map<std::string, std::string_view> map;
    for (const auto& [flag, text] : kCheckBoxes) map.emplace(Compared(flag), text);
    return map;
  }();
  // Every flag is a material's: a label of another file is none.
  constexpr std::string_view kPrefix = "MTL:";
  // Turns other labels away before a capitalised copy is made and hashed. Only the label's side is
  // raised to capitals, so kPrefix itself must be written in capitals.
  if (label.size() < kPrefix.size()) return nullptr;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (UpperCp1252(static_cast<unsigned char>(label[i])) != static_cast<unsigned char>(kPrefix[i]))
      return nullptr;
  const auto it = kByFlag.find(Compared(label));
  return it == kByFlag.end() ? nullptr : &it->second;
}

}  // namespace

std::string QueryDefinitions(std::span<const DefinitionFile> files,
                             std::span<const DefinitionOverride> overrides) {
  std::string out;
  // The steps run in a fixed order: caption, overrides, clearing of options, writing. `c` is taken
  // by value, so an override changes this record only.
  auto emit = [&](const std::string& label, Cells c, int control, std::string options) {
    // Only a plain entry (control 1) turns into a check box; a field with choices arrives as 3 and
    // keeps its list.
    if (control == 1)
      if (const std::string_view* text = CheckBoxText(label)) {
        control = 2;
        options = *text;
      }
    // Every matching override applies in turn, so a later one wins. Zero or empty means "leave as
    // it is", hence an override cannot set a width of 0 or blank a picture.
    for (const auto& o : overrides) {
      if (!EqualsNoCase(o.label, label)) continue;
      if (o.control) control = o.control;
      if (!o.options.empty()) options = o.options;
      if (!o.picture.empty()) c.picture = o.picture;
      if (o.width) c.width = o.width;
    }
    // Must follow the overrides: one that puts MTL:Stock back to control 1 thereby also drops its
    // caption. Options given to an entry that stays plain are dropped too.
    if (control == 1) options.clear();
    // The label stands first and third; DefinitionLabels reads the third. With | for the
    // separator, a plain CString of size 31 labelled ABC:Name gives
    // ABC:Name|0|ABC:Name|@s30|30|1|1||| and then the record end.
    const std::string cells[] = {label,
                                 "0",
                                 label,
                                 c.picture,
                                 std::to_string(c.width),
                                 std::to_string(c.kind),
                                 std::to_string(control),
                                 "",
                                 options,
                                 ""};
    for (int k = 0; k < 10; ++k) out += cells[k] + (k < 9 ? kCellSeparator : kRecordEnd);
  };
  for (const auto& df : files) {
    int index = FindFile(df.file);
    if (index < 0) continue;
    const auto& info = Files()[static_cast<std::size_t>(index)];
    const auto& schema = SchemaOf(static_cast<std::size_t>(index));
    if (!schema) continue;
    const std::string prefix(info.prefix);
    const auto& primary = schema->PrimaryKey();
    const auto left_out = [&](const std::string& label) {
      return std::any_of(df.leave_out.begin(), df.leave_out.end(),
                         [&](std::string_view l) { return EqualsNoCase(l, label); });
    };
    auto field = [&](std::size_t i) {
      const auto& f = schema->fields[i];
      // These tests also hold for fields named in `only`, so naming a secret field there does not
      // bring it out. Arrays are left out as well.
      if (!f.Named() || f.secret || f.added || f.group || f.Elements() > 1) return;
      const std::string label = prefix + ":" + f.name;
      if (left_out(label)) return;
      Cells c;
      if (!Rule(f, c)) return;
      if (df.own_pictures && !f.picture.empty()) c.picture = f.picture;
      emit(label, c, f.choices.empty() ? 1 : 3, f.choices);
    };
    // An explicit list gives its own order, may include primary key fields and writes no groups; a
    // label not found is passed over.
    if (!df.only.empty()) {
      for (const auto label : df.only)
        if (const int i = schema->FindField(label); i >= 0) field(static_cast<std::size_t>(i));
      continue;
    }
    // The groups that begin with each field, in the schema's order.
    std::vector<std::vector<std::size_t>> groups_at;
    // The same condition guards the reading of groups_at below; without it the vector is empty and
    // must not be indexed.
    if (df.offered || df.groups) {
      groups_at.resize(schema->fields.size());
      for (std::size_t g = 0; g < schema->fields.size(); ++g) {
        const auto& group = schema->fields[g];
        if (group.group && !group.members.empty() && group.members.front() < groups_at.size())
          groups_at[group.members.front()].push_back(g);
      }
    }
    for (std::size_t i = 0; i < schema->fields.size(); ++i) {
      const auto& f = schema->fields[i];
      // Offered fields may be part of the primary key; otherwise key fields are skipped. Either
      // skip comes before the groups are written, so a group beginning with a skipped field is
      // left out with it.
      if (df.offered) {
        if (f.group || !f.offered) continue;
      } else if (std::any_of(primary.components.begin(), primary.components.end(),
                             [&](const data::KeyComponent& k) { return k.field == i; })) {
        continue;
      }
      // The groups that begin with this field come just ahead of it.
      if (df.offered || df.groups)
        for (const std::size_t at : groups_at[i]) {
          const auto& g = schema->fields[at];
          if (!left_out(prefix + ":" + g.name))
            emit(prefix + ":" + g.name,
                 {g.picture.empty() ? "@s255" : g.picture, static_cast<int>(g.size), 1}, 1, {});
        }
      field(i);
    }
  }
  return out;
}

// Returns the labels in record order, repeats included. A last record without its end byte still
// counts; one with fewer than three separators gives no label.
std::vector<std::string> DefinitionLabels(std::string_view definitions) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < definitions.size()) {
    std::size_t end = definitions.find(kRecordEnd, start);
    if (end == std::string_view::npos) end = definitions.size();
    auto record = definitions.substr(start, end - start);
    std::size_t a = record.find(kCellSeparator);
    // "Not found" is handed on rather than searched from, since npos + 1 wraps to 0 and would
    // start again at the front. For AB:Id|0|AB:Id|@n3 the separators are at 5, 7 and 13, so the
    // label is the 5 characters from 8.
    std::size_t b = a == std::string_view::npos ? a : record.find(kCellSeparator, a + 1);
    std::size_t c = b == std::string_view::npos ? b : record.find(kCellSeparator, b + 1);
    if (c != std::string_view::npos) out.emplace_back(record.substr(b + 1, c - b - 1));
    start = end + 1;
  }
  return out;
}

}  // namespace tv::dictionary
