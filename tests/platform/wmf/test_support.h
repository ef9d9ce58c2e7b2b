/*
 * RecordingSink turns each drawing call into one Recorded entry, in call order, so a test can
 * compare a replayed page by index. RunProgram sends a child's output to a file in the scratch
 * folder and reads it back; PdfWords builds on it and parses a second file there. Both reuse fixed
 * file names, so calls sharing a folder must run one after another.
 */
#pragma once
// Small helpers shared by the page-file tests: a sink that records what it
// was handed, a scratch folder, and running a command-line reader.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wmf/page_sink.h"

// posix_spawnp below hands it to the child, which so sees the caller's environment and PATH.
extern char** environ;

namespace tv::wmf::testing {

// One flat shape for all kinds of call: what tells which fields were filled, and the rest keep
// their defaults.
struct Recorded {
  std::string what;  // "text", "line", "rect", "image", "link" (its target in text), "literal", "plain"
  std::int32_t x = 0, y = 0, x2 = 0, y2 = 0;
  std::string text, face;
  std::int32_t height = 0, weight = 0;
  // The text's own colour, the pen's for a line, the brush's for a rectangle.
  std::uint32_t colour = 0;
  TextAlign align = TextAlign::Left;
  bool clipped = false;
  Rect clip;
  std::size_t image_bytes = 0;
};

class RecordingSink : public PageSink {
  static Recorded Make(const char* what, std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2) {
    Recorded r;
    r.what = what, r.x = x, r.y = y, r.x2 = x2, r.y2 = y2;
    return r;
  }

 public:
  PageInfo page;
  int begun = 0, ended = 0;
  std::vector<Recorded> items;
  // Page calls are only counted, so index 0 of items is the first call made inside the page.
  void BeginPage(const PageInfo& p) override { page = p, ++begun; }
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font, std::uint32_t colour,
            TextAlign align, const Rect* clip) override {
    Recorded r = Make("text", x, y, 0, 0);
    r.text = text, r.face = font.face, r.height = font.height, r.weight = font.weight, r.colour = colour;
    r.align = align, r.clipped = clip != nullptr;
    // Copied, because clip may point to a local of the caller.
    if (clip) r.clip = *clip;
    items.push_back(r);
  }
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) override {
    Recorded r = Make("line", x1, y1, x2, y2);
    r.colour = pen.colour;
    items.push_back(r);
  }
  void Rectangle(const Rect& rc, const Pen&, const Brush& b) override {
    Recorded r = Make("rect", rc.left, rc.top, rc.right, rc.bottom);
    r.colour = b.colour;
    items.push_back(r);
  }
  void Image(const Rect& d, std::span<const std::uint8_t> dib) override {
    Recorded r = Make("image", d.left, d.top, d.right, d.bottom);
    r.image_bytes = dib.size();
    items.push_back(r);
  }
  void EndPage() override { ++ended; }
  void Link(std::string_view target) override {
    Recorded r = Make("link", 0, 0, 0, 0);
    r.text = target;
    items.push_back(r);
  }
  void Literal(bool on) override { items.push_back(Make(on ? "literal" : "plain", 0, 0, 0, 0)); }
};

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tvtestXXXXXX").string();
    // mkdtemp fills in the six X in place, so it needs a writable buffer; path_ takes a copy.
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& n) const { return path_ / n; }

 private:
  std::filesystem::path path_;
};

// Runs a program with an argument vector and returns what it wrote to
// standard output; empty when it could not run.
inline std::string RunProgram(std::vector<std::string> args, const std::filesystem::path& scratch) {
  auto out = scratch / "stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A file instead of a pipe, so long output cannot block the child; O_TRUNC drops what an earlier
  // run left.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The pointers refer to the strings in args, a by-value copy that outlives the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  // The child must have ended before its file is read, or the output could be cut short.
  waitpid(pid, &status, 0);
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Word boxes of a PDF page as pdftotext -bbox reports them, in points.
struct Word {
  std::string text;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
inline std::vector<Word> PdfWords(const std::filesystem::path& pdf, const std::filesystem::path& scratch,
                                  int page = 1) {
  auto html = scratch / "words.html";
  RunProgram({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(),
              html.string()},
             scratch);
  std::ifstream f(html);
  std::string line;
  std::vector<Word> words;
  while (std::getline(f, line)) {
    auto at = line.find("<word ");
    // Counts on one word element per line and skips the lines around them.
    if (at == std::string::npos) continue;
    Word w;
    // Finds key from the word element on and reads the number behind it; stod stops at the closing
    // quote.
    auto num = [&](const char* key) {
      auto k = line.find(key, at);
      return std::stod(line.substr(k + std::string(key).size()));
    };
    w.x_min = num("xMin=\""), w.y_min = num("yMin=\""), w.x_max = num("xMax=\""), w.y_max = num("yMax=\"");
    auto gt = line.find('>', at);
    auto end = line.find("</word>", gt);
    // Taken as it stands in the HTML, so character entities are not decoded.
    w.text = line.substr(gt + 1, end - gt - 1);
    words.push_back(w);
  }
  return words;
}

}  // namespace tv::wmf::testing
