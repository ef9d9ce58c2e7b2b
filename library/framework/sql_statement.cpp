/*
 * Runs an SQL statement with bound values on a file and, if it is refused, reports its text in the
 * session's notes and in a failure message.
 */
#include "library/framework/sql_statement.h"

#include "platform/classlib/file_manager.h"
#include "platform/ui/session.h"

namespace tv::lib {

std::string SqlScriptErrorText(std::string_view shown) {
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  std::string text(kSqlScriptErrorText);
  text += "\r\n";
  text += shown;
  return text;
}

bool SetSqlStatement(classlib::FileManager& file, std::string_view sql, std::vector<data::SqlParam> params) {
  if (file.Connect(true) != 0) return false;
  data::File& f = file.File();
  const data::Status st = f.SetSql(sql, std::move(params));
  if (st.ok()) return true;
  // Taken once, so the note and the message show the same statement, the message without trailing
  // spaces.
  const std::string shown = f.SqlShown();
  // No clipboard in a headless run: the hand-off shows in the transcript.
  ui::Session::Current().Note("clipboard " + shown);
  ui::Failure(SqlScriptErrorText(shown), kSqlScriptErrorCaption, ui::icon::Asterisk);
  return false;
}

}  // namespace tv::lib
