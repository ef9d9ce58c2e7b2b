#include "library/framework/design_catalogue.h"

#include <algorithm>

#include "platform/core/strfun.h"
#include "platform/data/schema.h"

namespace tv::lib {

void DesignFieldQueue::AddCatalogueField(const FieldRef& ref, std::string_view name) {
  q.Clear();
  q.buffer.FIELDNAME = name;
  q.buffer.FIELD = ref;
  q.Add();
}

std::size_t DesignFieldQueue::AddFile(const data::Schema& schema, std::span<std::byte> buffer,
                                      std::span<const std::string> only) {
  if (!files_.insert(Upper(schema.file)).second) return 0;
  // A buffer that does not hold the whole record would give references past
  // its end: such a file offers nothing.
  if (buffer.size() < schema.size) return 0;
  std::size_t added = 0;
  auto offerable = [](const data::FieldDef& f) {
    // A dimensioned field has no single label a design could name.
    return f.offered && !f.secret && f.Named() && !f.group && f.type != data::FieldType::Raw &&
           f.Elements() == 1;
  };
  // With names given, those of them the file offers, in their order.
  std::vector<const data::FieldDef*> fields;
  if (only.empty()) {
    for (const auto& f : schema.fields)
      if (offerable(f)) fields.push_back(&f);
  } else {
    for (const auto& l : only) {
      const int i = schema.FindField(Clip(l));
      if (i >= 0 && offerable(schema.fields[static_cast<std::size_t>(i)]))
        fields.push_back(&schema.fields[static_cast<std::size_t>(i)]);
    }
  }
  for (const data::FieldDef* field : fields) {
    const data::FieldDef& f = *field;
    std::string label = Upper(f.label.empty() ? schema.prefix + ":" + f.name : f.label);
    FieldRef ref;
    ref.addr = buffer.data() + f.offset;
    ref.kind = data::KindOf(f.type);
    ref.places = f.places;
    ref.digits = f.digits;
    ref.size = f.size;
    AddCatalogueField(ref, label);
    ++added;
  }
  return added;
}

bool DesignFieldQueue::Find(std::string_view name) {
  std::string wanted = Upper(Clip(name));
  if (wanted.size() > 50) return false;
  // A design binds each of its controls by name: an index of the catalogue's
  // some thousand rows instead of a walk through them per control.
  if (indexed_rows_ != q.Records()) {
    first_.clear();
    for (std::size_t pos = 1; pos <= q.Records(); ++pos) first_.emplace(q.At(pos).FIELDNAME.clipped(), pos);
    indexed_rows_ = q.Records();
  }
  if (auto it = first_.find(wanted);
      it != first_.end() && it->second <= q.Records() && q.At(it->second).FIELDNAME.clipped() == wanted)
    return q.Get(it->second);
  return q.GetIf([&](const DesignField& e) { return e.FIELDNAME.clipped() == wanted; });
}

std::optional<FieldRef> DesignFieldQueue::Lookup(std::string_view name) {
  if (!Find(name)) return std::nullopt;
  return q.buffer.FIELD;
}

void DesignFieldQueue::Free() {
  q.Free();
  files_.clear();
  first_.clear();
  indexed_rows_ = 0;
}

}  // namespace tv::lib
