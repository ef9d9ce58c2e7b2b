/*
 * Normalises the path before the shell opener sees it and turns the answer into a code.
 */
#include "modules/component/open_doc.h"

#include "platform/gen/report_generator.h"
#include "platform/gen/shell_verbs.h"

namespace tv::component {

int oi_OpenDoc(std::string_view path) { return gen::ShellOpen(gen::NormalisePath(path)) ? 0 : -1; }

}  // namespace tv::component
