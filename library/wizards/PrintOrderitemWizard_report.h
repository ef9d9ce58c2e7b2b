#pragma once

namespace tv::lib {

void PrintOrderitemWizard();

}  // namespace tv::lib
