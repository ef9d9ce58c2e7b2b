// The facts of a document kind are kept in more than one table (the mail
// rows, the tag-copy rules, the dispatcher rows); these checks hold them to
// each other, so that a row edited in one table and not the other is caught
// before a dispatcher walks the wrong tag set or two kinds write one file.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "library/framework/tag_sets.h"
#include "library/output/batch_dispatch.h"
#include "library/documents/document_mail.h"

namespace tv::lib {
namespace {

std::string_view FileOf(std::string_view label) { return label.substr(0, label.find(':')); }

TEST(DocumentKindTables, EveryDispatcherWalksTheSetOfItsOwnDocuments) {
  for (const dispatch::DispatchKind& k : dispatch::Kinds()) {
    SCOPED_TRACE(std::string(k.procedure));
    const auto rule = tagset::FindTaggedCopy(k.procedure);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->orphan_field, k.id_field);
    if (!k.gate_flag.empty()) {
      EXPECT_EQ(FileOf(k.gate_flag), FileOf(k.id_field)) << "the gate is the document's own flag";
    }
    if (k.print_procedure.empty()) continue;
    // "PRINT" rows go to the printed procedure through the set it reads.
    const auto printed = tagset::FindTaggedCopy(k.print_procedure);
    ASSERT_TRUE(printed.has_value()) << k.print_procedure;
    EXPECT_EQ(printed->memory_set, k.print_set);
    EXPECT_EQ(printed->orphan_field, k.id_field);
  }
}

TEST(DocumentKindTables, EveryCopiedSetIsANamedSet) {
  std::set<std::int32_t> named;
  for (const auto& s : tagset::kTagSets) named.insert(s.number);
  for (const auto& rule : tagset::kTaggedCopies) {
    EXPECT_TRUE(named.count(rule.memory_set)) << rule.procedure << " reads " << rule.memory_set;
    EXPECT_TRUE(named.count(rule.disk_set)) << rule.procedure << " writes " << rule.disk_set;
  }
}

TEST(DocumentKindTables, KindsSharingAFolderNumberTheirPdfsAlike) {
  // Two kinds writing into one folder by different numbers would overwrite
  // each other's PDFs; only twins of one kind may share a folder.
  std::map<std::string_view, const DocumentKind*> by_folder;
  for (const DocumentKind& k : DocumentKinds()) {
    if (k.pdf_folder.empty()) continue;
    EXPECT_FALSE(k.number.empty()) << k.name << " makes PDFs without a number";
    auto [it, fresh] = by_folder.emplace(k.pdf_folder, &k);
    if (fresh) continue;
    EXPECT_EQ(it->second->number, k.number) << k.name << " and " << it->second->name;
    EXPECT_EQ(it->second->revision, k.revision) << k.name << " and " << it->second->name;
  }
}

}  // namespace
}  // namespace tv::lib
