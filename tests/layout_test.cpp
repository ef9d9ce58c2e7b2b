// docs/layout.md against the tree: every folder is named there, every name
// it gives in backticks for a file or folder is one the tree has, and the
// procedure files follow its naming rules (a header beside each, each
// registering the procedure it is named after). Reads the source tree only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* dir = std::getenv("TOLVAN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(".");
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders of the tree's code, as the layout names them.
const std::vector<std::string> kRoots = {"library", "platform", "modules", "host", "bench", "tests"};
// The top-level folders besides them.
const std::vector<std::string> kOtherFolders = {"cmake", "scripts", "docs", ".ci"};

// Every folder (with a '/' after it) and file under the roots, relative to the
// source folder.
struct Tree {
  std::set<std::string> folders;
  std::set<std::string> files;
};

const Tree& SourceTree() {
  static const Tree tree = [] {
    Tree t;
    std::vector<std::string> tops = kRoots;
    tops.insert(tops.end(), kOtherFolders.begin(), kOtherFolders.end());
    for (const std::string& top : tops) {
      const fs::path root = SourceDir() / top;
      if (!fs::is_directory(root)) continue;
      t.folders.insert(top + "/");
      for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        // What tools leave beside the sources (__pycache__/, editors' files) is not the tree's.
        const std::string leaf = entry.path().filename().string();
        if (leaf.starts_with('.') || leaf == "__pycache__") {
          if (entry.is_directory()) it.disable_recursion_pending();
          continue;
        }
        const std::string rel = fs::relative(entry.path(), SourceDir()).generic_string();
        if (entry.is_directory()) {
          t.folders.insert(rel + "/");
        } else {
          t.files.insert(rel);
        }
      }
    }
    for (const auto& entry : fs::directory_iterator(SourceDir())) {
      if (entry.is_regular_file()) t.files.insert(entry.path().filename().string());
    }
    return t;
  }();
  return tree;
}

// Every text the layout gives in backticks.
const std::vector<std::string>& LayoutNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    const std::string text = ReadText(SourceDir() / "docs/layout.md");
    const std::regex quoted("`([^`\n]+)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator();
         ++it) {
      n.push_back((*it)[1]);
    }
    return n;
  }();
  return names;
}

// What matches the paths that end with the name `name` gives, whole
// components: `documents/` names library/documents/, `record_fetches.*` names
// library/framework/record_fetches.h. A '*' stands for any letters within one
// component.
std::regex NamePattern(const std::string& name) {
  std::string pattern;
  for (char c : name) {
    if (c == '*') {
      pattern += "[^/]*";
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/') {
      pattern += c;
    } else {
      pattern += '\\';
      pattern += c;
    }
  }
  return std::regex("(.*/)?" + pattern, std::regex::optimize);
}

// A name the layout gives for a file or folder: a path with a '/' or a name
// with an extension, without a placeholder (`<Procedure>_report.h`), an
// argument or a space.
bool IsPathName(const std::string& name) {
  static const std::regex path(R"([A-Za-z0-9_.$*/-]+)");
  if (!std::regex_match(name, path) || name.find('/') == 0) return false;
  if (name.back() == '/') return true;
  static const std::regex file(R"(([A-Za-z0-9_$*-]+/)*[A-Za-z0-9_$*-]+\.([a-z]+|\*))");
  // What the build makes (libtolvan.so) is not in the source tree.
  static const std::regex built(R"(.*\.(so|a|o))");
  return std::regex_match(name, file) && !std::regex_match(name, built);
}

// A folder the layout names by a placeholder (`documents/<kind>/`,
// `listings/<family>/`): what the name gives with one component, any, where
// the placeholder stands. Such a folder is named when it holds a procedure
// file of its own, so that a new kind's or family's folder needs no line
// here; a folder of anything else still does.
std::optional<std::regex> PlaceholderPattern(const std::string& name) {
  static const std::regex placeholder(R"(([A-Za-z0-9_/]*)<[a-z]+>/)");
  std::smatch m;
  if (!std::regex_match(name, m, placeholder)) return std::nullopt;
  return std::regex("(.*/)?" + m[1].str() + "[^/]+/", std::regex::optimize);
}

// Whether `folder` ("library/documents/labels/") directly holds a procedure
// file among `files`.
bool HoldsProcedureFile(const std::string& folder, const std::set<std::string>& files);

// Whether the layout's names (`names`) name `folder` of a tree whose files
// are `files`: by its path, or by a placeholder when it holds a procedure file.
bool FolderNamed(const std::string& folder, const std::vector<std::string>& names,
                 const std::set<std::string>& files) {
  for (const std::string& name : names) {
    if (IsPathName(name) && name.back() == '/' && std::regex_match(folder, NamePattern(name))) return true;
    const auto pattern = PlaceholderPattern(name);
    if (pattern && std::regex_match(folder, *pattern) && HoldsProcedureFile(folder, files)) return true;
  }
  return false;
}

TEST(Layout, APlaceholderNamesAFolderThatHoldsAProcedureFile) {
  const std::vector<std::string> names = {"documents/", "documents/<kind>/", "listings/<family>/",
                                          "documents/quotes/"};
  const std::set<std::string> files = {"library/documents/labels/PrintLabels_report.cpp",
                                       "library/documents/labels/PrintLabels_report.h",
                                       "library/documents/scraps/notes.txt",
                                       "library/listings/tools/PrintTools_report.cpp",
                                       "library/documents/labels/more/PrintMore_report.cpp",
                                       "library/wizards/odd/PrintOdd_report.cpp"};
  struct Case {
    const char* folder;
    bool named;
  } cases[] = {
      {"library/documents/", true},               // by its path
      {"library/documents/quotes/", true},        // by its path, whatever it holds
      {"library/documents/labels/", true},        // a new kind's folder with its procedure file
      {"library/listings/tools/", true},          // a new family's folder
      {"library/documents/scraps/", false},       // no procedure file: not a kind's folder
      {"library/documents/labels/more/", false},  // the placeholder is one component
      {"library/wizards/odd/", false},            // no placeholder names it
  };
  for (const auto& c : cases) EXPECT_EQ(FolderNamed(c.folder, names, files), c.named) << c.folder;
}

TEST(Layout, NamesEveryFolderOfTheTree) {
  for (const std::string& folder : SourceTree().folders) {
    // tests/ mirrors the tree: tests/library/listings/ holds the tests of
    // library/listings/. Its other folders are named.
    const bool mirrors = folder.rfind("tests/", 0) == 0 &&
                         SourceTree().folders.contains(folder.substr(std::string("tests/").size()));
    const bool named = mirrors || FolderNamed(folder, LayoutNames(), SourceTree().files);
    EXPECT_TRUE(named) << "docs/layout.md does not name the folder " << folder;
  }
}

TEST(Layout, EveryFileOrFolderItNamesIsInTheTree) {
  const Tree& tree = SourceTree();
  for (const std::string& name : LayoutNames()) {
    if (!IsPathName(name)) continue;
    const auto& candidates = name.back() == '/' ? tree.folders : tree.files;
    bool found = false;
    if (name.find('*') == std::string::npos) {
      const std::string tail = "/" + name;
      found = std::any_of(candidates.begin(), candidates.end(),
                          [&](const std::string& path) { return path == name || path.ends_with(tail); });
    } else {
      const std::regex pattern = NamePattern(name);
      found = std::any_of(candidates.begin(), candidates.end(),
                          [&](const std::string& path) { return std::regex_match(path, pattern); });
    }
    EXPECT_TRUE(found) << "docs/layout.md names `" << name << "`, which the tree does not have";
  }
}

// The procedure names a file registers: the texts of each registration
// statement (`Exported<&P>("P")`, `ExportedKind<...>("PDFX", "PrintX")`,
// `Registration k{"P", ...}`) that are names.
std::set<std::string> RegisteredNames(const std::string& text) {
  std::set<std::string> names;
  const std::regex start(R"(^(Export\w*\s*<|Registration\s+\w+\s*\{)[^]*)");
  const std::regex literal(R"~("([A-Za-z][A-Za-z0-9$]*)")~");
  for (const std::string_view word : {"Export", "Registration"}) {
    for (std::size_t from = text.find(word); from != std::string::npos; from = text.find(word, from + 1)) {
      const std::string statement = text.substr(from, text.find(';', from) - from);
      if (!std::regex_match(statement, start)) continue;
      for (auto l = std::sregex_iterator(statement.begin(), statement.end(), literal);
           l != std::sregex_iterator(); ++l) {
        names.insert((*l)[1]);
      }
    }
  }
  return names;
}

bool LayoutNamesOne(const std::string& name) {
  const auto& names = LayoutNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A procedure's file: `<Procedure>_report.cpp`, its name beginning with a capital.
const std::regex kProcedureFile(R"(([A-Z][A-Za-z0-9_]*)_report\.(cpp|h))");

bool HoldsProcedureFile(const std::string& folder, const std::set<std::string>& files) {
  for (auto it = files.lower_bound(folder); it != files.end() && it->rfind(folder, 0) == 0; ++it) {
    const std::string rest = it->substr(folder.size());
    std::smatch m;
    if (rest.find('/') == std::string::npos && std::regex_match(rest, m, kProcedureFile) && m[2] == "cpp")
      return true;
  }
  return false;
}

TEST(Layout, EveryProcedureFileHasItsHeaderAndRegistersItsProcedure) {
  int procedure_files = 0;
  for (const std::string& file : SourceTree().files) {
    if (file.rfind("library/", 0) != 0) continue;
    const fs::path path(file);
    std::smatch m;
    const std::string leaf = path.filename().string();
    if (!std::regex_match(leaf, m, kProcedureFile) || m[2] != "cpp") continue;
    ++procedure_files;
    const std::string procedure = m[1];
    const std::string header = (path.parent_path() / (procedure + "_report.h")).generic_string();
    EXPECT_TRUE(SourceTree().files.contains(header)) << file << " has no header " << header;
    // Its registration names the procedure; a name that is no file name
    // (PDF$PAGES) is written with '_' for what is not a letter or digit.
    const std::set<std::string> registered = RegisteredNames(ReadText(SourceDir() / path));
    const bool registers = std::any_of(registered.begin(), registered.end(), [&](std::string name) {
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name == procedure;
    });
    // Sibling procedures may share a file named after what they share, as
    // the layout says of that file.
    const bool shared = registered.size() >= 2 && LayoutNamesOne(leaf);
    EXPECT_TRUE(registers || shared) << file << " registers no procedure named " << procedure
                                     << " (nor is it a file docs/layout.md names as shared by siblings)";
  }
  EXPECT_GT(procedure_files, 0) << "no procedure file found under " << SourceDir() / "library";
}

TEST(Layout, FilesOfNoProcedureHaveLowerCaseNames) {
  for (const std::string& file : SourceTree().files) {
    if (file.rfind("library/", 0) != 0) continue;
    const std::string leaf = fs::path(file).filename().string();
    const std::string ext = fs::path(file).extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    if (std::regex_match(leaf, kProcedureFile)) continue;
    EXPECT_FALSE(std::isupper(static_cast<unsigned char>(leaf[0])))
        << file << " begins with a capital but is no procedure's file (<Procedure>_report.cpp)";
  }
}

}  // namespace
