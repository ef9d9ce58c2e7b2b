/*
 * Tells by its shape alone whether a whole text is a web or mail address, and completes the link
 * with the scheme it lacks.
 */
#include "platform/wmf/page_sink.h"

namespace tv::wmf {

std::string LinkTarget(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty() || t.find(' ') != std::string_view::npos) return {};
  auto starts = [&](std::string_view p) { return t.size() > p.size() && t.substr(0, p.size()) == p; };
  if (starts("http://") || starts("https://")) return std::string(t);
  if (starts("www.")) return "http://" + std::string(t);
  if (const auto at = t.find('@'); at != std::string_view::npos && at > 0 &&
                                   t.find('.', at) != std::string_view::npos && t.find('.', at) > at + 1 &&
                                   t.back() != '.')
    return "mailto:" + std::string(t);
  return {};
}

}  // namespace tv::wmf
