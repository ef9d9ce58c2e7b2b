#pragma once
// The record catalogue: what a designed report offers its designs, stated as
// data. A procedure's catalogue is
//
//   1. its leading rows: single names in a fixed order (the session's date
//      and time, image fields, the procedure's own locals, the thread's tab
//      columns, a chosen handful of a record's fields);
//   2. an ordered list of record blocks: each block lists one file's offered
//      fields (the dictionary's `offered` marks decide, never the procedure)
//      in the record's catalogue order, optionally cut down to a subset of
//      them. A record's catalogue order is its row of CatalogueOrders()
//      where it has one (the names, and their order, every designed report's
//      block of that record offers); else record order.
//
// A file listed a second time adds nothing; an alias lists its base file's
// offered fields under its own prefix. No row and no block ever offers a
// secret, nor a field the dictionary does not mark offered.
//
// How a leading row's label is found when the procedure hands no reference
// for it (in this order):
//   - "TAB:TextValue01".."TAB:TextValue30" and "TAB:TextPrompt01".."30": the
//     calling thread's tab columns (GLO:TABSPECS, GLO:TABPROMPTS);
//   - a bindable global ("GLO:Date", "GLO:LoginUser", ...);
//   - a field of the calling thread's record buffers ("CON:Email"), only when
//     its file offers it.
// A label found nowhere is left out (a design naming it stays unbound).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fieldref.h"

namespace tv::lib {

class DesignFieldQueue;

// One record block: the offered fields of `file` ("HEADER", "CLIENTALIAS",
// "SSEC::USER"), in the record's catalogue order. With `only` given, just
// those of them (labels with the file's prefix, any case), still in that order.
struct CatalogueBlock {
  std::string file;
  std::vector<std::string> only;
};

// A whole catalogue as data. Built once per procedure (a static table), read
// on the thread that prints: every reference is made when the catalogue is
// filled, so it points into that thread's buffers.
struct CatalogueSpec {
  std::vector<std::string> leading;    // labels, in order
  std::vector<CatalogueBlock> blocks;  // record blocks, in order
};

// A reference the procedure itself owns ("LOC:TabText" -> its own string),
// for a leading row no dictionary lookup can find.
struct CatalogueLocal {
  std::string_view label;
  FieldRef ref;
};

// The leading rows of the tab columns: "TAB:TextValue01".."30", then
// "TAB:TextPrompt01".."30".
std::vector<std::string> TabColumnRows();

// Appends the catalogue to the queue: leading rows (labels upper-cased), then
// the blocks. `locals` answer the rows that name the procedure's own values.
// Answers the number of entries added.
std::size_t FillCatalogue(DesignFieldQueue& queue, const CatalogueSpec& spec,
                          std::span<const CatalogueLocal> locals = {});

// The labels the catalogue offers, upper-cased, in catalogue order, as
// FillCatalogue would add them (a repeated block adds none). Labels of locals
// count when they are named in `local_labels`. For tests, the wizards and the
// designer's field list.
std::vector<std::string> CatalogueLabels(const CatalogueSpec& spec,
                                         std::span<const std::string_view> local_labels = {});

// The labels one file's block offers, upper-cased, in the record's catalogue
// order (its `only` applied). Empty for an unknown file.
std::vector<std::string> BlockLabels(const CatalogueBlock& block);

}  // namespace tv::lib
