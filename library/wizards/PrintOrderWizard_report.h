#pragma once

namespace tv::lib {

void PrintOrderWizard();

}  // namespace tv::lib
