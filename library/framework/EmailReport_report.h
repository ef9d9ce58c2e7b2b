#pragma once
// The offer to e-mail a file a report has just written (a PDF, a spreadsheet,
// a text file): on Yes the dictionary's e-mail dialog opens with the file
// attached. The host calls it after a run; no procedure of the library does.
//
// Only a path that names an existing regular file and fits the attachment
// name (512 characters) is offered; any other is not, and the error manager
// says why: a cut path would attach another file or none.
#include <string_view>

#include "modules/dictionary/mail.h"

namespace tv::lib {

// What EmailReport handed to the dialog; nothing when it did not open it.
struct EmailReportCall {
  const dictionary::EMAILPARAMTYPE* send = nullptr;
  const dictionary::EMAILBUFFERTYPE* buffer = nullptr;
  dictionary::MailOutcome outcome;
};

// EmailReport(file). Answers true when the dialog was opened.
bool EmailReport(std::string_view file, EmailReportCall* seen = nullptr);

}  // namespace tv::lib
