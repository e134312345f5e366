/*
 * Shows a failed OpResult in a message box, joining the caller's text and the result's message
 * with a newline, and passes the value back.
 */
#include "toolkit/ResultBox.h"

#include <string>

#include "toolkit/MessageBoxWindow.h"

int ShowResult(const OpResult& result, const char* what) {
  if (!result.failed()) return result.value();
  std::string text = what ? what : "";
  if (!result.message().empty()) text += (text.empty() ? "" : "\n") + result.message();
  if (text.empty()) text = "The operation could not be completed.";
  ShowMessageBox("Error", text.c_str(), "OK", static_cast<const char*>(nullptr));
  return result.value();
}
