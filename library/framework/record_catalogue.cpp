#include "library/framework/record_catalogue.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "library/framework/catalogue_order.h"
#include "library/framework/design_catalogue.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/layout.h"
#include "platform/core/strfun.h"
#include "platform/data/schema.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// The element number of a tab-column label ("TAB:TEXTVALUE07" -> 7 with the
// stem "TAB:TEXTVALUE"); 0 when the label is not one of them.
int TabElement(std::string_view upper, std::string_view stem) {
  if (upper.size() != stem.size() + 2 || upper.substr(0, stem.size()) != stem) return 0;
  int n = 0;
  auto digits = upper.substr(stem.size());
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 30) return 0;
  return n;
}

constexpr std::string_view kTabValue = "TAB:TEXTVALUE";
constexpr std::string_view kTabPrompt = "TAB:TEXTPROMPT";

// The schema of a file and its index in the dictionary, or null.
const data::Schema* SchemaNamed(std::string_view file, int* index = nullptr) {
  int i = dict::FindFile(file);
  if (i < 0) return nullptr;
  const auto& s = dict::SchemaOf(static_cast<std::size_t>(i));
  if (!s) return nullptr;
  if (index) *index = i;
  return s.get();
}

// A record field a catalogue may offer: named, scalar, not a group or raw
// range, marked offered and not secret.
bool Offerable(const data::FieldDef& f) {
  return f.offered && !f.secret && f.Named() && !f.group && f.type != data::FieldType::Raw &&
         f.Elements() == 1;
}

// The field a leading row names in the record buffers, when its file offers
// it. Null otherwise.
const data::FieldDef* OfferedRecordField(std::string_view label) {
  auto colon = label.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const data::Schema* s = SchemaNamed(label.substr(0, colon));
  if (!s || Upper(s->prefix) != label.substr(0, colon)) return nullptr;
  int i = s->FindField(label);
  if (i < 0) return nullptr;
  const auto& f = s->fields[static_cast<std::size_t>(i)];
  return Offerable(f) ? &f : nullptr;
}

// The names a record's catalogue block offers, in their catalogue order
// (upper-cased, with the file's prefix left off), where the record has an
// order of its own; null for a record whose block offers its marked fields in
// record order.
const std::vector<std::string>* CatalogueOrderOf(const data::Schema& schema) {
  static const std::map<std::string, std::vector<std::string>> table = [] {
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& order : CatalogueOrders()) {
      std::vector<std::string>& names = rows[Upper(order.file)];
      std::string_view list = order.names;
      while (!list.empty()) {
        const auto comma = list.find(',');
        names.push_back(Upper(list.substr(0, comma)));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    }
    return rows;
  }();
  auto it = table.find(Upper(schema.file));
  return it == table.end() ? nullptr : &it->second;
}

bool InSubset(const CatalogueBlock& block, const std::string& upper_label) {
  if (block.only.empty()) return true;
  return std::any_of(block.only.begin(), block.only.end(),
                     [&](const std::string& l) { return Upper(Clip(l)) == upper_label; });
}

// Which leading rows resolve without a reference of the procedure's own.
bool LeadingRowKnown(const std::string& upper) {
  if (TabElement(upper, kTabValue) || TabElement(upper, kTabPrompt)) return true;
  if (dict::GlobalField(upper).valid()) return true;
  return OfferedRecordField(upper) != nullptr;
}

}  // namespace

std::vector<std::string> TabColumnRows() {
  std::vector<std::string> rows;
  rows.reserve(60);
  for (const char* stem : {"TAB:TextValue", "TAB:TextPrompt"})
    for (int n = 1; n <= 30; ++n) rows.push_back(std::string(stem) + (n < 10 ? "0" : "") + std::to_string(n));
  return rows;
}

std::vector<std::string> BlockLabels(const CatalogueBlock& block) {
  std::vector<std::string> out;
  const data::Schema* s = SchemaNamed(block.file);
  if (!s) return out;
  if (const auto* order = CatalogueOrderOf(*s)) {
    const std::string prefix = Upper(s->prefix) + ":";
    for (const auto& name : *order) {
      std::string label = prefix + name;
      const int i = s->FindField(label);
      if (i < 0 || !Offerable(s->fields[static_cast<std::size_t>(i)])) continue;
      if (InSubset(block, label)) out.push_back(std::move(label));
    }
    return out;
  }
  for (const auto& f : s->fields) {
    if (!Offerable(f)) continue;
    std::string label = Upper(f.label);
    if (InSubset(block, label)) out.push_back(std::move(label));
  }
  return out;
}

std::size_t FillCatalogue(DesignFieldQueue& queue, const CatalogueSpec& spec,
                          std::span<const CatalogueLocal> locals) {
  std::size_t added = 0;
  for (const auto& row : spec.leading) {
    const std::string upper = Upper(Clip(row));
    FieldRef ref;
    for (const auto& local : locals)
      if (Upper(Clip(local.label)) == upper) {
        ref = local.ref;
        break;
      }
    if (!ref.valid()) {
      if (int n = TabElement(upper, kTabValue)) {
        ref = RefOf(dict::GLO::TABSPECS[static_cast<std::size_t>(n - 1)]);
      } else if (int m = TabElement(upper, kTabPrompt)) {
        ref = RefOf(dict::GLO::TABPROMPTS[static_cast<std::size_t>(m - 1)]);
      } else if (FieldRef g = dict::GlobalField(upper); g.valid()) {
        ref = g;
      } else if (OfferedRecordField(upper)) {
        ref = dict::FindFieldRef(upper);
      }
    }
    if (!ref.valid()) continue;
    queue.AddCatalogueField(ref, upper);
    ++added;
  }
  for (const auto& block : spec.blocks) {
    int index = -1;
    const data::Schema* s = SchemaNamed(block.file, &index);
    if (!s) continue;
    const auto& info = dict::Files()[static_cast<std::size_t>(index)];
    // The block's names, in its catalogue order; a block left with none adds
    // nothing.
    const std::vector<std::string> labels = BlockLabels(block);
    if (labels.empty()) continue;
    added += queue.AddFile(*s, info.buffer(), labels);
  }
  return added;
}

std::vector<std::string> CatalogueLabels(const CatalogueSpec& spec,
                                         std::span<const std::string_view> local_labels) {
  std::vector<std::string> out;
  for (const auto& row : spec.leading) {
    const std::string upper = Upper(Clip(row));
    bool local = std::any_of(local_labels.begin(), local_labels.end(),
                             [&](std::string_view l) { return Upper(Clip(l)) == upper; });
    if (local || LeadingRowKnown(upper)) out.push_back(upper);
  }
  std::set<std::string> listed;
  for (const auto& block : spec.blocks) {
    const data::Schema* s = SchemaNamed(block.file);
    if (!s || !listed.insert(Upper(s->file)).second) continue;
    auto labels = BlockLabels(block);
    out.insert(out.end(), labels.begin(), labels.end());
  }
  return out;
}

}  // namespace tv::lib
