#pragma once
// A report's SQL statement set on a file (the SQL back end reads child
// records this way): its values bound, never written into the text, its rows
// through the file's Next. A statement the database refuses ends the run:
// the statement, its values written in, goes to the clipboard and shows in
// the "SQL script error" message, and the run is reported as failed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/file.h"

namespace tv::classlib {
class FileManager;
}

namespace tv::lib {

inline constexpr std::string_view kSqlScriptErrorCaption = "SQL script error";
inline constexpr std::string_view kSqlScriptErrorText =
    "An error occured executing an SQL script, please check the source code: ";

// Sets `sql` with `params` on the file. True when it ran (its rows then come
// through Next); false after the message was shown.
bool SetSqlStatement(classlib::FileManager& file, std::string_view sql,
                     std::vector<data::SqlParam> params = {});

// The message's text for a statement as people read it.
std::string SqlScriptErrorText(std::string_view shown_statement);

}  // namespace tv::lib
